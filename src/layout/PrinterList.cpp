/*
 * Lists CUPS printers, reads the default and sets it by running the CUPS command-line programs.
 * Every call goes through runCups, which finds the program on the PATH, waits for it and returns
 * its standard output. Every name read or passed on is first checked by isPrinterName.
 */
#include "layout/PrinterList.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace korvo::layout {

namespace {

QString runCups(const QString& program, const QStringList& args, bool* ok = nullptr)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (ok)
        *ok = false;
    // A missing program gives empty output with *ok false.
    if (path.isEmpty())
        return {};
    QProcess p;
    p.start(path, args);
    // A program still running after 10 s is killed and given 2 s to exit; the result is then empty
    // and *ok stays false.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    // Output is returned even after a failing exit; only *ok tells the caller.
    if (ok)
        *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

bool PrinterList::isPrinterName(const QString& name)
{
    // Accepts 1 to 127 characters with no slash, whitespace or '#', and no leading '-'; "-d" and
    // "a b" fail, "Office_Laser" passes.
    static const QRegularExpression ok(QStringLiteral("^[^-/\\s#][^/\\s#]{0,126}$"));
    return ok.match(name).hasMatch();
}

QStringList PrinterList::printers()
{
    QStringList out;
    for (const QString& line :
         runCups(QStringLiteral("lpstat"), {QStringLiteral("-e")}).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        // Blank lines fail the pattern and are dropped.
        if (isPrinterName(name))
            out << name;
    }
    return out;
}

QString PrinterList::defaultPrinter()
{
    // "system default destination: pdf" (the text is translated; the name follows the last colon).
    const QString text = runCups(QStringLiteral("lpstat"), {QStringLiteral("-d")}).trimmed();
    const QString name = text.section(QLatin1Char(':'), -1).trimmed();
    // Text without a colon yields an empty name.
    return text.contains(QLatin1Char(':')) && isPrinterName(name) ? name : QString();
}

bool PrinterList::setDefaultPrinter(const QString& name)
{
    if (!isPrinterName(name))
        return false;
    bool ok = false;
    runCups(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name}, &ok);
    return ok;
}

} // namespace korvo::layout
