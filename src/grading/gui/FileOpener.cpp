/*
 * Keeps the installed opener in a function-local static; open calls it when one is set, else asks
 * the desktop to open the path as a local file URL.
 */
#include "grading/gui/FileOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace korvo::grading {

namespace {

FileOpener::Function& installed()
{
    static FileOpener::Function function;
    return function;
}

} // namespace

void FileOpener::open(const QString& path)
{
    if (installed())
        installed()(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void FileOpener::install(Function function)
{
    installed() = std::move(function);
}

} // namespace korvo::grading
