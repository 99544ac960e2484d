/*
 * Starts a Qt core application, passes every argument after the program name to korvo::ctl::run
 * with stdout and stderr streams, flushes both and returns its code.
 */
#include "korvoctl/Commands.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // These names shape the folder QStandardPaths gives for AppDataLocation, which typeset reads
    // its layout documents from.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvo"));
    QCoreApplication::setApplicationName(QStringLiteral("korvo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int code = korvo::ctl::run(args, out, err);
    out.flush();
    err.flush();
    return code;
}
