// korvoctl typeset: the paper bank's typesetting from the command line.
#include "LayoutTestSupport.h"
#include "PackageChecks.h"
#include "TestDatabase.h"

#include "korvoctl/Commands.h"
#include "paperbank/LayoutSettingsFile.h"
#include "word/DocumentText.h"

#include <QDir>
#include <QTemporaryDir>

using namespace korvo;
using layout::test::PaperBank;

namespace {

class TypesetCommandTest : public korvo::test::DbTest
{
protected:
    // DbTest::SetUp comes first so that db() is ready for PaperBank.
    void SetUp() override
    {
        DbTest::SetUp();
        // Two-column sheets are laid out by LibreOffice when it is there; these tests do without.
        qputenv("KORVO_SOFFICE", "/nonexistent/soffice");
        bank = std::make_unique<PaperBank>(db());
    }

    QString url()
    {
        const db::DbUrl& u = scratch().url();
        if (u.engine == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + u.path;
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    struct Result
    {
        int code;
        QString out;
        QString err;
    };

    // Runs the command in process, with "typeset" put in front of the arguments, and captures both
    // streams in strings.
    Result run(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = ctl::run(QStringList{QStringLiteral("typeset")} + args, o, e);
        // QTextStream buffers its writes, so both streams are flushed before their strings are
        // read.
        o.flush();
        e.flush();
        return {code, out, err};
    }

    std::unique_ptr<PaperBank> bank;
    QTemporaryDir dir;
};

// The settings come from a file with a name other than Tkpb.ini, given through --settings. The
// output directory "out/typeset" does not exist beforehand, so the command has to create it.
TEST_P(TypesetCommandTest, WritesTheThreeDocumentsWithTheNamedLayout)
{
    const int type = bank->addType(QStringLiteral("简答题"), QString(), 1);
    const int paper = bank->addPaper(QStringLiteral("命令行试卷"));
    bank->addLinked(paper, type, 1, 5, QStringLiteral("命令行里的题"));
    const QString settings = dir.filePath(QStringLiteral("other.ini"));
    paperbank::LayoutSettings s;
    s.sheet = paperbank::Sheet::A4;
    s.applyChoice(paperbank::SealAndColumns::NoSealOneColumn);
    s.organisation = QStringLiteral("命令行中学");
    ASSERT_TRUE(paperbank::LayoutSettingsFile(settings).writeLayout(s));
    const QString out = dir.filePath(QStringLiteral("out/typeset"));

    const Result r = run({QStringLiteral("--db"), url(), QStringLiteral("--course"),
                          QString::number(bank->course), QStringLiteral("--paper"), QString::number(paper),
                          QStringLiteral("--out"), out, QStringLiteral("--settings"), settings});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Each of the three documents must be a valid package and must contain the question text.
    for (const char* name : {"paper.docx", "answers.docx", "review.docx"}) {
        QFile f(QDir(out).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        word::test::expectValidPackage(bytes);
        word::DocxPackage p = word::DocxPackage::fromBytes(bytes);
        EXPECT_TRUE(word::DocumentText::plainText(p).contains(QStringLiteral("命令行里的题"))) << name;
    }
    word::DocxPackage paperDoc =
        word::DocxPackage::fromFile(QDir(out).filePath(QStringLiteral("paper.docx")));
    // In plainText paragraphs end in '\r', so the paper starts with the organisation line and then
    // the title line.
    EXPECT_TRUE(
        word::DocumentText::plainText(paperDoc).startsWith(QStringLiteral("命令行中学\r命令行试卷\r")));
    // In WordprocessingML the page width is given in twentieths of a point; 11906 is the A4 width
    // (595.3 pt).
    EXPECT_EQ(paperDoc.body().child("w:sectPr").child("w:pgSz").attribute("w:w").as_int(), 11906) << "A4";
    EXPECT_TRUE(r.out.contains(QStringLiteral("paper.docx")));
}

TEST_P(TypesetCommandTest, BadArgumentsAndUnknownPapersExitWithTwo)
{
    const int typed = bank->addPaper(QStringLiteral("手工"), false);
    const QString db = url(), course = QString::number(bank->course), out = dir.path();
    // In order: no arguments; no --out; a non-numeric paper; paper 4711, which is absent; course
    // 99; a stray positional argument; a settings file that does not exist; and an unknown option
    // --sheet.
    const QList<QStringList> bad = {
        {},
        {QStringLiteral("--db"), db, QStringLiteral("--course"), course, QStringLiteral("--paper"),
         QStringLiteral("1")},
        {QStringLiteral("--db"), db, QStringLiteral("--course"), course, QStringLiteral("--paper"),
         QStringLiteral("x"), QStringLiteral("--out"), out},
        {QStringLiteral("--db"), db, QStringLiteral("--course"), course, QStringLiteral("--paper"),
         QStringLiteral("4711"), QStringLiteral("--out"), out},
        {QStringLiteral("--db"), db, QStringLiteral("--course"), QStringLiteral("99"),
         QStringLiteral("--paper"), QStringLiteral("1"), QStringLiteral("--out"), out},
        {QStringLiteral("--db"), db, QStringLiteral("--course"), course, QStringLiteral("--paper"),
         QString::number(typed), QStringLiteral("--out"), out, QStringLiteral("stray")},
        {QStringLiteral("--db"), db, QStringLiteral("--course"), course, QStringLiteral("--paper"),
         QString::number(typed), QStringLiteral("--out"), out, QStringLiteral("--settings"),
         dir.filePath(QStringLiteral("none.ini"))},
        {QStringLiteral("--db"), db, QStringLiteral("--course"), course, QStringLiteral("--paper"),
         QString::number(typed), QStringLiteral("--out"), out, QStringLiteral("--sheet"),
         QStringLiteral("A4")},
    };
    for (const QStringList& args : bad) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("korvoctl typeset: "))) << r.err.toStdString();
    }
    // Index 3 is the 4711 case, whose message must name the paper.
    EXPECT_TRUE(run(bad.at(3)).err.contains(QStringLiteral("paper 4711 does not exist")));

    // A paper typed in by hand is refused, not typeset over.
    const Result r = run({QStringLiteral("--db"), db, QStringLiteral("--course"), course,
                          QStringLiteral("--paper"), QString::number(typed), QStringLiteral("--out"), out});
    // Valid arguments for a hand-typed paper give exit code 1, not 2, and no paper.docx is
    // written.
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("paper.docx"))));
}

KORVO_DB_TEST_SUITE(TypesetCommandTest);

} // namespace
