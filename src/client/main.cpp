/*
 * Creates the Qt application, then returns ClientStart's run result as the exit code.
 */
#include "client/ClientStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvo::client::ClientStart client;
    return client.run();
}
