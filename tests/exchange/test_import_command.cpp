// korvoctl import-word: the window's import from the command line, with its messages as lines and the
// exit status saying how far it got.
#include "ExchangeTestSupport.h"

#include "exchange/ImportTexts.h"
#include "korvoctl/Commands.h"
#include "word/OfficeBridge.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace korvo;
using namespace korvo::exchange::test;
namespace T = korvo::exchange::ImportTexts;

namespace {

// The system's Python when there is one: a version manager's wrapper on PATH can take seconds to start.
QString python()
{
    // Prefers /usr/bin/python3 when it is executable and otherwise searches PATH. The result is
    // empty when neither exists, and the export test checks for that to skip itself.
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system
                                            : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs korvoctl in-process through ctl::run, capturing stdout and stderr in strings. The fixture's
// course and catalogue are read at each call, so tests retarget the command by reassigning
// catalogue.
class ImportCommandTest : public ExchangeDbTest
{
protected:
    // code is the exit status, lines are the non-empty stdout lines (one per message), and err is
    // the whole stderr text.
    struct Result
    {
        int code;
        QStringList lines;
        QString err;
    };

    QString url()
    {
        const db::DbUrl& u = scratch().url();
        if (u.engine == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + u.path;
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    // Arguments go in this order: the command, --db, --course, --catalogue, then the extra
    // options, then the fixture path last. An empty fixture omits the file so its absence can be
    // tested.
    Result run(const QStringList& extra, const QString& fixture)
    {
        QStringList args = {
            QStringLiteral("import-word"), QStringLiteral("--db"),  url(),
            QStringLiteral("--course"),    QString::number(course), QStringLiteral("--catalogue"),
            QString::number(catalogue)};
        args << extra;
        if (!fixture.isEmpty())
            args << importFixture(fixture);
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = ctl::run(args, o, e);
        // Flushing both streams moves buffered text into out and err before it is split and
        // returned.
        o.flush();
        e.flush();
        // SkipEmptyParts drops the empty piece after a trailing newline, so lines holds one entry
        // per message.
        return {code, out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), err};
    }
};

// Exit 0 means the import completed, even with a warning line. Exit 1 means it stopped:
// letters.docx keeps 3 questions. stored() follows the reassigned catalogue, giving 3 here rather
// than 9.
TEST_P(ImportCommandTest, ExitStatusSaysHowFarTheImportGot)
{
    Result r = run({}, QStringLiteral("params.docx"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, QStringList{T::AnswerCountWrong});
    EXPECT_EQ(stored().size(), 6);
    EXPECT_EQ(stored()[1].nrText, QStringLiteral("下图中的元件是：\r"));

    catalogue = addCatalogue(QStringLiteral("letters"));
    r = run({QStringLiteral("--variant"), QStringLiteral("params")}, QStringLiteral("letters.docx"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lines, QStringList{T::SingleChoiceWrong});
    EXPECT_EQ(stored().size(), 3);

    catalogue = addCatalogue(QStringLiteral("plain"));
    r = run({QStringLiteral("--variant"), QStringLiteral("plain")}, QStringLiteral("plain.docx"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(stored().size(), 2);

    // A catalogue with sub-catalogues is refused with the window's message.
    addCatalogue(QStringLiteral("child"), catalogue);
    // catalogue is still "plain", which now has a child, so the import is refused with exit 1.
    r = run({}, QStringLiteral("params.docx"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lines, QStringList{T::HasSubCatalogues});
}

// An unknown variant, an unknown option and an option without its value all exit with 2. They
// print nothing on stdout and name the command at the start of stderr.
TEST_P(ImportCommandTest, BadArgumentsExitWithTwoAndImportNothing)
{
    const QStringList bad[] = {
        {QStringLiteral("--variant"), QStringLiteral("fancy")},
        {QStringLiteral("--colour"), QStringLiteral("red")},
        {QStringLiteral("--course")},
    };
    for (const QStringList& extra : bad) {
        const Result r = run(extra, QStringLiteral("params.docx"));
        EXPECT_EQ(r.code, 2) << extra.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("korvoctl import-word: ")));
    }
    // A missing file argument, a file that does not exist and catalogue 9999 are also argument
    // errors (exit 2).
    EXPECT_EQ(run({}, QString()).code, 2); // no file
    EXPECT_EQ(run({}, QStringLiteral("no-such-file.docx")).code, 2);
    catalogue = 9999;
    EXPECT_EQ(run({}, QStringLiteral("params.docx")).code, 2); // no such catalogue
    // The question table is still empty after every refused run, so none of them stored anything.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Stid, course))
            .toInt(),
        0);
}

// The import's stored-size limit: from the command when it names one; an import beyond it stores nothing.
TEST_P(ImportCommandTest, StoredSizeLimitRefusesTheWholeImport)
{
    // With a 1 MB limit, params.docx still imports all six questions. A limit of 0 is rejected as
    // a bad argument with exit 2.
    const Result r =
        run({QStringLiteral("--max-stored-mb"), QStringLiteral("1")}, QStringLiteral("params.docx"));
    // params.docx's questions with their pictures and web copies stay well under a megabyte.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(stored().size(), 6);
    EXPECT_EQ(
        run({QStringLiteral("--max-stored-mb"), QStringLiteral("0")}, QStringLiteral("params.docx")).code, 2);

    // One picture in every question: some 3 MB to store from a 2 KB document.
    catalogue = addCatalogue(QStringLiteral("pictures"));
    const Result refused = run({QStringLiteral("--max-stored-mb"), QStringLiteral("1")},
                               QStringLiteral("repeated-picture.docx"));
    // repeated-picture.docx would go over the limit. The command exits with 1, prints the single
    // refusal line and stores nothing.
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.lines,
              QStringList{QStringLiteral("导入的试题文档及其网页副本将超过1MB的上限，没有导入任何试题。"
                                         "请拆分文档或减少重复的图片后再导入。")});
    EXPECT_TRUE(stored().isEmpty());
}

// korvoctl export-word: the questions of a catalogue subtree, numbered, each with "答案：" and its answer.
class ExportWordCommandTest : public ImportCommandTest
{
protected:
    // Runs export-word with --db and --course, then the given arguments: normally --catalogue, an
    // id and the output path.
    Result exportWord(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = ctl::run(QStringList{QStringLiteral("export-word"), QStringLiteral("--db"), url(),
                                              QStringLiteral("--course"), QString::number(course)} +
                                      args,
                                  o, e);
        o.flush();
        e.flush();
        return {code, out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), err};
    }

    // The package as an independent, namespace-aware reader sees it.
    QJsonObject checked(const QString& path)
    {
        // Runs check_docx.py on the package, waiting up to 60000 ms and expecting exit 0. It
        // returns the JSON object from stdout, read for its "problems" and "paragraphs" arrays.
        QProcess p;
        p.start(python(), {QStringLiteral(KORVO_SOURCE_DIR "/tests/exchange/check_docx.py"), path});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    // Each test gets a temporary directory for its output, which QTemporaryDir removes when the
    // fixture is destroyed.
    QTemporaryDir dir;
};

TEST_P(ExportWordCommandTest, WritesTheSubtreeNumbered)
{
    if (python().isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Two sub-sections under top receive params.docx (6 questions) and plain.docx (2), giving 8
    // questions for the export of top's subtree.
    const int top = catalogue;
    catalogue = addCatalogue(QStringLiteral("第一节"), top);
    ASSERT_EQ(run({}, QStringLiteral("params.docx")).code, 0);
    catalogue = addCatalogue(QStringLiteral("第二节"), top);
    ASSERT_EQ(run({QStringLiteral("--variant"), QStringLiteral("plain")}, QStringLiteral("plain.docx")).code,
              0);

    const QString path = dir.filePath(QStringLiteral("bank.docx"));
    const Result r = exportWord({QStringLiteral("--catalogue"), QString::number(top), path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.lines.isEmpty());
    // The written file must be unreadable by group and others.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const QJsonObject json = checked(path);
    EXPECT_TRUE(json.value(QStringLiteral("problems")).toArray().isEmpty())
        << QJsonDocument(json.value(QStringLiteral("problems")).toArray()).toJson().toStdString();
    QStringList paragraphs;
    for (const QJsonValue& v : json.value(QStringLiteral("paragraphs")).toArray())
        paragraphs << v.toString();
    ASSERT_GE(paragraphs.size(), 4);
    // The document opens with the begin marker and a blank paragraph. Then comes question 1
    // numbered "1. ", followed by its answer line, "√" for a true answer.
    EXPECT_EQ(paragraphs.mid(0, 4),
              (QStringList{QStringLiteral("$TEXT$BEGIN$"), QString(), QStringLiteral("1. 电流的单位是安培。"),
                           QStringLiteral("答案：√")}));
    EXPECT_EQ(paragraphs.last(), QStringLiteral("$TEXT$END$"));
    // Eight questions of both sections, numbered through, each with its answer.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(paragraphs.filter(QRegularExpression(QStringLiteral("^%1\\. ").arg(n))).size(), 1) << n;
    EXPECT_EQ(paragraphs.filter(QRegularExpression(QStringLiteral("^答案："))).size(), 8);
    // No ninth number appears, so the 8 questions are numbered straight through without
    // duplicates.
    EXPECT_TRUE(paragraphs.filter(QRegularExpression(QStringLiteral("^9\\. "))).isEmpty());
}

TEST_P(ExportWordCommandTest, NothingToWriteOrNoWayToWriteItExitsWithOne)
{
    const QString path = dir.filePath(QStringLiteral("empty.docx"));
    // Exporting an empty catalogue exits with 1, prints its message and creates no file.
    Result r = exportWord({QStringLiteral("--catalogue"), QString::number(catalogue), path});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lines, QStringList{QStringLiteral("所选目录中没有试题，没有输出文档！")});
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_EQ(run({}, QStringLiteral("params.docx")).code, 0);
    QDir(dir.path()).mkdir(QStringLiteral("folder.docx"));
    // The three targets cannot be written: a directory with a .docx name, /dev/null, and a path
    // under missing folders. Each exits with 1 and prints "保存文档失败！".
    for (const QString& target : {dir.filePath(QStringLiteral("folder.docx")), QStringLiteral("/dev/null"),
                                  dir.filePath(QStringLiteral("no/such/folder/x.docx"))}) {
        SCOPED_TRACE(target.toStdString());
        r = exportWord({QStringLiteral("--catalogue"), QString::number(catalogue), target});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.lines, QStringList{QStringLiteral("保存文档失败！")});
    }
    // The directory named folder.docx is left in place, not replaced by a file.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.docx"))).isDir());

    const QStringList bad[] = {
        {path},                                                        // no catalogue
        {QStringLiteral("--catalogue"), QStringLiteral("9999"), path}, // no such catalogue
        {QStringLiteral("--catalogue"), QString::number(catalogue)},   // no file
        {QStringLiteral("--catalogue"), QString::number(catalogue), path, path},
        {QStringLiteral("--catalogue"), QStringLiteral("x"), path},
    };
    // Each malformed argument list exits with 2 and names export-word at the start of stderr. None
    // of them creates the output file.
    for (const QStringList& args : bad) {
        r = exportWord(args);
        EXPECT_EQ(r.code, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("korvoctl export-word: ")));
    }
    EXPECT_FALSE(QFile::exists(path));
}

// The written document as a real word processor lays it out.
TEST_P(ExportWordCommandTest, LibreOfficeRendersTheDocument)
{
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "the document is the same on every engine";
    if (!word::OfficeBridge::isAvailable())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_EQ(run({}, QStringLiteral("params.docx")).code, 0);
    const QString path = dir.filePath(QStringLiteral("bank.docx"));
    ASSERT_EQ(exportWord({QStringLiteral("--catalogue"), QString::number(catalogue), path}).code, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // LibreOffice converts the exported package to PDF. The result must start with the PDF
    // signature and have at least one page.
    const QByteArray pdf = word::OfficeBridge().docxToPdf(file.readAll());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GE(word::OfficeBridge::pdfPageCount(pdf), 1);
}

KORVO_DB_TEST_SUITE(ImportCommandTest);
KORVO_DB_TEST_SUITE(ExportWordCommandTest);

} // namespace
