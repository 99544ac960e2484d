// Whole-program timings of the DOCX engine on import-sized work:
//   split   SOURCE OUTDIR   cut a question/answer import document into one document per content
//   compose OUTDIR N        build one paper by inserting N of the split documents ("1. " + document)
//   mhtml   OUTDIR N        write the MHTML copy of N split documents
// Each prints documents per second; run it under /usr/bin/time -v for peak memory (run.sh does).

#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/MhtmlWriter.h"
#include "word/ParagraphMarkCleaner.h"
#include "word/UnitTransfer.h"
#include "word/WordError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace korvo::word;

namespace {

// Rate in documents per second. An elapsed time of 0 ms prints 0.0 rather than dividing by zero.
void report(const char* what, int documents, qint64 ms)
{
    std::printf("%s: %d documents in %.2f s = %.1f documents/s\n", what, documents, ms / 1000.0,
                ms > 0 ? documents * 1000.0 / ms : 0.0);
}

// The source is read as body units. The first unit is dropped and blank units are skipped. Each
// pass then drops one unit, cuts the content up to the next blank into q####.docx, and cuts the
// following content into a####.docx. The passes end when the first unit's text is "$TEXT$END$\r".
// Each pass adds 2 to written.
int split(const QString& sourcePath, const QString& outDir)
{
    QElapsedTimer timer;
    timer.start();
    DocxPackage source = DocxPackage::fromFile(sourcePath);
    auto first = [&] { return BodyUnits::first(source.body()); };
    auto skipBlanks = [&] {
        while (BodyUnits::isBlank(first()))
            UnitTransfer::removeFirstUnit(source);
    };
    auto cutContent = [&](const QString& name) {
        DocxPackage doc = DocxPackage::createEmpty();
        while (!BodyUnits::isBlank(first()))
            UnitTransfer::cutFirstUnit(source, doc);
        // The result is discarded. The call is there only so its cost is counted in the timing.
        DocumentText::firstParagraph(doc); // what the import stores beside the document
        // Stored documents go to database blobs: bytes, written here without the fsync of saveToFile.
        QFile out(outDir + QLatin1Char('/') + name);
        out.open(QIODevice::WriteOnly);
        out.write(doc.toBytes());
    };
    UnitTransfer::removeFirstUnit(source);
    skipBlanks();
    int written = 0;
    while (BodyUnits::text(first()) != QStringLiteral("$TEXT$END$\r")) {
        UnitTransfer::removeFirstUnit(source);
        skipBlanks();
        // written / 2 + 1, zero-padded to four digits: written 0 gives q0001 and a0001, written 2
        // gives q0002.
        cutContent(QStringLiteral("q%1.docx").arg(written / 2 + 1, 4, 10, QLatin1Char('0')));
        skipBlanks();
        cutContent(QStringLiteral("a%1.docx").arg(written / 2 + 1, 4, 10, QLatin1Char('0')));
        skipBlanks();
        written += 2;
    }
    report("split", written, timer.elapsed());
    return 0;
}

// Reads the split files in pairs: even i reads q, odd i reads a, with n = i / 2 + 1. N = 3 uses
// q0001, a0001 and q0002. Questions get an "n. " prefix and answers "答案：". A paragraph follows
// each. Double paragraph marks are cleaned once at the end, and the saved file is part of the
// timing.
int compose(const QString& dir, int count)
{
    QElapsedTimer timer;
    timer.start();
    DocxPackage paper = DocxPackage::createEmpty();
    DocumentBuilder b(paper);
    RunFormat title;
    title.fontName = QStringLiteral("黑体");
    title.pointSize = 17;
    b.setRunFormat(title);
    b.typeText(QStringLiteral("期末考试\r"));
    RunFormat body;
    body.fontName = QStringLiteral("宋体");
    body.pointSize = 12;
    b.setRunFormat(body);
    for (int i = 0; i < count; ++i) {
        const int n = i / 2 + 1;
        const QString name = QStringLiteral("%1%2.docx")
                                 .arg(i % 2 ? QLatin1Char('a') : QLatin1Char('q'))
                                 .arg(n, 4, 10, QLatin1Char('0'));
        DocxPackage doc = DocxPackage::fromFile(dir + QLatin1Char('/') + name);
        if (i % 2 == 0)
            b.typeText(QStringLiteral("%1. ").arg(n));
        else
            b.typeText(QStringLiteral("答案："));
        b.insertDocument(doc);
        b.typeParagraph();
    }
    ParagraphMarkCleaner::removeDoubleParagraphMarks(paper);
    paper.saveToFile(dir + QStringLiteral("/paper.docx"));
    report("compose (documents inserted)", count, timer.elapsed());
    return 0;
}

int mhtml(const QString& dir, int count)
{
    QElapsedTimer timer;
    timer.start();
    // Question and answer files, sorted by name, so every a* file comes before every q* file.
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("q*.docx"), QStringLiteral("a*.docx")}, QDir::Files, QDir::Name);
    int written = 0;
    // Cycles through the files with i % size when N exceeds their number, so files may be written
    // more than once. With no matching files nothing is written and the rate is 0.
    for (int i = 0; written < count && !names.isEmpty(); ++i) {
        const QString name = names.at(i % names.size());
        DocxPackage doc = DocxPackage::fromFile(dir + QLatin1Char('/') + name);
        QFile out(dir + QStringLiteral("/web%1.mht").arg(written));
        out.open(QIODevice::WriteOnly);
        out.write(MhtmlWriter::write(doc));
        ++written;
    }
    report("mhtml", written, timer.elapsed());
    return 0;
}

} // namespace

// Needs exactly three arguments after the program name. A non-numeric N becomes 0. A WordError
// from the DOCX engine gives exit status 2, and any other form of call prints the usage and gives
// 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    try {
        if (a.size() == 4 && a.at(1) == QLatin1String("split"))
            return split(a.at(2), a.at(3));
        if (a.size() == 4 && a.at(1) == QLatin1String("compose"))
            return compose(a.at(2), a.at(3).toInt());
        if (a.size() == 4 && a.at(1) == QLatin1String("mhtml"))
            return mhtml(a.at(2), a.at(3).toInt());
    } catch (const WordError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: word_bench split SOURCE OUTDIR | compose DIR N | mhtml DIR N\n");
    return 1;
}
