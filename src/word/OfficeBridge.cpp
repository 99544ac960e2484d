/*
 * Drives external programs, each started through run() with a time limit: soffice for conversions,
 * pdfinfo for page counts and lp for printing. Data moves through files in a QTemporaryDir, which
 * is removed when it leaves scope. convert() is the core: docToDocx and docxToPdf call it, and
 * pageCount sends its PDF on to pdfPageCount. Failures become WordError; where a program ran, its
 * merged output goes into the message.
 */
#include "word/OfficeBridge.h"

#include "word/WordError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace korvo::word {

using Code = WordError::Code;

namespace {

// Throws Code::Io naming the path and Qt's error text.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw WordError(Code::Io, QStringLiteral("%1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// A short write counts as a failure, just like a failed open.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw WordError(Code::Io, QStringLiteral("%1: %2").arg(path, f.errorString()));
}

// Runs a program without a shell; throws on time-out or a failed start.
QByteArray run(const QString& program, const QStringList& args, int timeoutMs, int* exitCode,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    // Arguments go to the program as a list, so spaces or quotes in paths are never parsed by a
    // shell.
    QProcess p;
    p.setProcessEnvironment(env);
    // stderr is merged into stdout so that readAll returns the whole log.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // The start gets its own 10 s limit, apart from timeoutMs.
    if (!p.waitForStarted(10000))
        throw WordError(Code::OfficeFailed,
                        QStringLiteral("%1 did not start: %2").arg(program, p.errorString()));
    // On a time-out the process is killed and given up to 5 s to exit before the error is thrown.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        throw WordError(Code::OfficeFailed,
                        QStringLiteral("%1 timed out after %2 ms").arg(program).arg(timeoutMs));
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // exitCode is set to -1 after a crash, so callers that test for 0 treat a crash as failure.
    return p.readAll();
}

} // namespace

OfficeBridge::OfficeBridge(int timeoutMs) : m_timeoutMs(timeoutMs) {}

// A configured value is used as a path when that file exists, else looked up on PATH. If that
// lookup fails, the result is "" and soffice and libreoffice are not tried.
QString OfficeBridge::sofficePath()
{
    const QString configured = qEnvironmentVariable("KORVO_SOFFICE");
    if (!configured.isEmpty())
        return QFile::exists(configured) ? configured : QStandardPaths::findExecutable(configured);
    QString path = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return path;
}

bool OfficeBridge::isAvailable()
{
    return !sofficePath().isEmpty();
}

QByteArray OfficeBridge::convert(const QByteArray& input, const QString& inputSuffix,
                                 const QString& targetFormat) const
{
    const QString soffice = sofficePath();
    if (soffice.isEmpty())
        throw WordError(Code::OfficeMissing, QStringLiteral("soffice not found"));
    // The suffix becomes part of a file name, so it is limited to 1-8 letters or digits and cannot
    // carry a dot or a path separator.
    static const QRegularExpression suffixOk(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (!suffixOk.match(inputSuffix).hasMatch())
        throw WordError(Code::InvalidArgument, inputSuffix);

    QTemporaryDir work;
    if (!work.isValid())
        throw WordError(Code::Io, work.errorString());
    // The fixed base name "document" lets the output be found below as document.<extension>.
    const QString in = work.filePath(QStringLiteral("document.") + inputSuffix);
    const QString outDir = work.filePath(QStringLiteral("out"));
    // A new LibreOffice profile for each call, given to soffice as a file URL through
    // -env:UserInstallation.
    const QString profile = work.filePath(QStringLiteral("profile"));
    QDir().mkpath(outDir);
    writeFile(in, input);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work.path()); // keeps LibreOffice away from the user's files
    int exitCode = 0;
    const QByteArray log =
        run(soffice,
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
             QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
             QStringLiteral("--nologo"), QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"),
             targetFormat, QStringLiteral("--outdir"), outDir, in},
            m_timeoutMs, &exitCode, env);
    // The extension is the text before the first ':', so "docx:MS Word 2007 XML" gives "docx" and
    // "pdf" gives "pdf".
    const QString extension = targetFormat.section(QLatin1Char(':'), 0, 0);
    const QString out = outDir + QStringLiteral("/document.") + extension;
    // A nonzero exit or a missing output file counts as failure. The message carries at most 500
    // characters of the log.
    if (exitCode != 0 || !QFile::exists(out))
        throw WordError(
            Code::OfficeFailed,
            QStringLiteral("exit %1: %2").arg(exitCode).arg(QString::fromLocal8Bit(log).trimmed().left(500)));
    return readFile(out);
}

QByteArray OfficeBridge::docToDocx(const QString& docPath) const
{
    // The suffix is lowercased and defaults to "doc" when missing. One that fails the check in
    // convert, such as a nine-letter one, throws InvalidArgument.
    const QString suffix = QFileInfo(docPath).suffix().toLower();
    return convert(readFile(docPath), suffix.isEmpty() ? QStringLiteral("doc") : suffix,
                   QStringLiteral("docx:MS Word 2007 XML"));
}

QByteArray OfficeBridge::docToDocx(const QByteArray& doc) const
{
    return convert(doc, QStringLiteral("doc"), QStringLiteral("docx:MS Word 2007 XML"));
}

bool OfficeBridge::isLegacyWord(const QByteArray& bytes, const QString& fileName)
{
    // An eight-byte signature tested at the very start of the bytes.
    static const QByteArray compoundFile = QByteArray::fromHex("d0cf11e0a1b11ae1");
    if (bytes.startsWith(compoundFile))
        return true;
    // "PK" opens a zip file, so a .doc-named zip package is not counted as legacy. Empty bytes
    // with a .doc name count as legacy.
    return fileName.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive) && !bytes.startsWith("PK");
}

QByteArray OfficeBridge::docxToPdf(const QByteArray& docx) const
{
    return convert(docx, QStringLiteral("docx"), QStringLiteral("pdf"));
}

int OfficeBridge::pageCount(const QByteArray& docx) const
{
    // Each call runs a full PDF conversion through LibreOffice.
    return pdfPageCount(docxToPdf(docx));
}

int OfficeBridge::pdfPageCount(const QByteArray& pdf)
{
    // pdfinfo is used only when it is on PATH. A nonzero exit or a missing "Pages:" line falls
    // through to the scan below.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("document.pdf"));
        writeFile(path, pdf);
        int exitCode = 0;
        const QByteArray out = run(pdfinfo, {path}, 30000, &exitCode);
        static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption);
        const auto m = pages.match(QString::fromLatin1(out));
        if (exitCode == 0 && m.hasMatch())
            return m.captured(1).toInt();
    }
    // Without poppler: the largest /Count of a /Type /Pages node (LibreOffice writes the page tree
    // uncompressed).
    static const QRegularExpression tree(
        QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)|/Count\\s+(\\d+)[^>]*?/Type\\s*/Pages\\b"));
    // The pattern takes /Count before or after /Type /Pages, and [^>]*? keeps the match inside one
    // dictionary. The largest value wins because the root counts every page: a root of 12 over
    // nodes of 8 and 4 gives 12.
    int best = 0;
    auto it = tree.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        // Group 1 is filled by the first form of the pattern, group 2 by the second.
        best = qMax(best, (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt());
    }
    // A PDF with no page-tree count found throws rather than reporting 0 pages.
    if (best == 0)
        throw WordError(Code::OfficeFailed, QStringLiteral("no pages in PDF"));
    return best;
}

void OfficeBridge::printPdf(const QByteArray& pdf, const QString& printer, int firstPage, int lastPage) const
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty())
        throw WordError(Code::OfficeMissing, QStringLiteral("lp (CUPS) not found"));
    // A printer name may not start with '-', '/' or whitespace, nor contain '/', whitespace or
    // '#', up to 127 characters. An empty name leaves the destination to lp.
    static const QRegularExpression printerOk(QStringLiteral("^[^-/\\s][^/\\s#]{0,126}$"));
    if (!printer.isEmpty() && !printerOk.match(printer).hasMatch())
        throw WordError(Code::InvalidArgument, QStringLiteral("printer %1").arg(printer));
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("document.pdf"));
    writeFile(path, pdf);
    QStringList args;
    if (!printer.isEmpty())
        args << QStringLiteral("-d") << printer;
    // lastPage is raised to firstPage, so first 3 and last 0 gives "3-3", only page 3; firstPage 0
    // sends no -P and prints all.
    if (firstPage > 0)
        args << QStringLiteral("-P") << QStringLiteral("%1-%2").arg(firstPage).arg(qMax(firstPage, lastPage));
    // "--" ends lp's options, so the path is never read as one.
    args << QStringLiteral("--") << path;
    int exitCode = 0;
    const QByteArray log = run(lp, args, 60000, &exitCode);
    if (exitCode != 0)
        throw WordError(Code::OfficeFailed,
                        QStringLiteral("lp: %1").arg(QString::fromLocal8Bit(log).trimmed()));
}

} // namespace korvo::word
