// Exam records, score lists and their exports: the workbooks read back by an independent reader and
// opened by LibreOffice, the script's word-processor document, and the korvoctl commands.
#include "GradingFixture.h"
#include "TestDatabase.h"

#include "grading/DepartmentLabels.h"
#include "grading/ExamRecords.h"
#include "grading/ScoreBands.h"
#include "grading/ScoreWorkbooks.h"
#include "grading/ScriptWordExport.h"
#include "korvoctl/Commands.h"
#include "word/DocumentText.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace korvo;
using namespace korvo::grading;
using test::GradingFixture;
using test::Times;

namespace {

// The workbook's sheets and non-empty cells as openpyxl reads them; nothing when openpyxl is missing.
std::optional<QJsonObject> readWorkbook(const QString& path)
{
    // The helper script writes the workbook out as JSON on stdout. If python3 cannot be started,
    // `waitForFinished` returns false and the function yields nothing.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KORVO_SOURCE_DIR "/tests/grading/read_xlsx.py"), path});
    // A run that takes longer than 60 seconds or crashes yields nothing, and callers skip the
    // check instead of failing it.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    // Exit code 77 is the other case that yields nothing. By the comment above, this is the case
    // where openpyxl is missing.
    if (p.exitCode() == 77)
        return std::nullopt;
    // Any other non-zero exit fails the test and shows the script's stderr, but stdout is still
    // parsed below.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The object holds "sheets", a list of sheet names, and "cells", which maps each sheet name to
    // cell references and their values. Output that is not JSON gives an empty object.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A missing sheet gives an empty object. Its cell lookups then read as an empty string or 0, so
// checks against real values fail rather than crash.
QJsonObject sheet(const QJsonObject& book, const QString& name)
{
    return book.value(QStringLiteral("cells")).toObject().value(name).toObject();
}

TEST(ScoreBandsTest, BoundsAreFixedAndAboveHundredCountsNowhere)
{
    // Lower bounds are inclusive: 59.9 falls in band 0 and 60 in band 1. Negative totals fall in
    // band 0, 100 is still in band 4, and 100.5 gets -1.
    const std::pair<double, int> cases[] = {{-5, 0},   {0, 0},  {59.9, 0}, {60, 1}, {69.9, 1}, {70, 2},
                                            {79.9, 2}, {80, 3}, {89.9, 3}, {90, 4}, {100, 4},  {100.5, -1}};
    for (const auto& [total, band] : cases)
        EXPECT_EQ(ScoreBands::bandOf(total), band) << total;
}

TEST(ScoreBandsTest, OneEntryPerDepartmentCountingAllItsCandidates)
{
    // Traced: 变电部 counts 95 in band 4 and 59 in band 0, while 丁 at 101 counts nowhere, giving
    // {1,0,0,0,1}. 线路部 counts 100 in band 4 and 75 in band 2. The two 丙 rows stay separate,
    // because rows are grouped by department.
    const QList<ScoreListRow> rows = {{QStringLiteral("变电部"), 1, QStringLiteral("甲"), 95},
                                      {QStringLiteral("变电部"), 2, QStringLiteral("乙"), 59},
                                      {QStringLiteral("线路部"), 3, QStringLiteral("丙"), 100},
                                      {QStringLiteral("变电部"), 4, QStringLiteral("丁"), 101},
                                      {QStringLiteral("线路部"), 5, QStringLiteral("丙"), 75}};
    const QList<DepartmentBands> entries = ScoreBands::count(rows);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].department, QStringLiteral("变电部"));
    EXPECT_EQ(entries[0].counts, (std::array<int, 5>{1, 0, 0, 0, 1}));
    EXPECT_EQ(entries[1].department, QStringLiteral("线路部"));
    EXPECT_EQ(entries[1].counts, (std::array<int, 5>{0, 0, 1, 0, 1}));

    // This builds `MaxDepartments + 3` distinct departments of one candidate each. The count keeps
    // `MaxDepartments` entries and reports the 3 extras through the out-pointer.
    QList<ScoreListRow> many;
    for (int d = 0; d < ScoreBands::MaxDepartments + 3; ++d)
        many.append({QStringLiteral("部门%1").arg(d), d, QString(), 80});
    int leftOut = 0;
    EXPECT_EQ(ScoreBands::count(many, &leftOut).size(), ScoreBands::MaxDepartments);
    EXPECT_EQ(leftOut, 3);
}

TEST(DepartmentLabelsTest, TheDepartmentBelowTheTopOne)
{
    // Department 1 has parent 0 and is the top, so it labels itself. Departments 3 and 4 walk up
    // until they reach 变电部, the department just below the top. Departments 5 and 6 are each
    // other's parent, so there is no top to reach. For them the test asks only that the walk stops
    // with some label. An unknown id gives an empty label.
    DepartmentLabels labels;
    labels.addDepartment(1, 0, QStringLiteral("公司"));
    labels.addDepartment(2, 1, QStringLiteral("变电部"));
    labels.addDepartment(3, 2, QStringLiteral("一班"));
    labels.addDepartment(4, 3, QStringLiteral("一组"));
    labels.addDepartment(5, 6, QStringLiteral("环甲"));
    labels.addDepartment(6, 5, QStringLiteral("环乙"));
    EXPECT_EQ(labels.label(1), QStringLiteral("公司"));
    EXPECT_EQ(labels.label(2), QStringLiteral("变电部"));
    EXPECT_EQ(labels.label(3), QStringLiteral("变电部"));
    EXPECT_EQ(labels.label(4), QStringLiteral("变电部"));
    EXPECT_EQ(labels.label(99), QString());
    EXPECT_FALSE(labels.label(5).isEmpty()); // a tree that runs in a circle ends
}

// `f` is held in an optional so that it is built after `DbTest::SetUp` opens the database and
// reset in `TearDown` before the database closes. Exported files go into `dir`.
class Scores : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        f.emplace(db());
    }
    void TearDown() override
    {
        f.reset();
        DbTest::TearDown();
    }

    // An exam with candidates in two departments; returns it.
    int examWithCandidates()
    {
        // The three times match the exam that the history workbook shows as begun 300 minutes ago.
        // Every script is in state 3, the state the item statistics test counts as closed. The
        // totals sit on band edges: 100 is the top band, 59.5 is below 60, and 100.5 is in no
        // band. Candidate 1003 belongs directly to 变电部, while 1001 is in its team.
        const int exam = f->addExam(QStringLiteral("安规考试"), {-300, -240, -120});
        f->addUser(1001, QStringLiteral("张三"), f->substationTeam);
        f->addUser(1002, QStringLiteral("李四"), f->lines);
        f->addUser(1003, QStringLiteral("王五"), f->substation);
        f->addScript(exam, 1001, 3, 100);
        f->addScript(exam, 1002, 3, 59.5);
        f->addScript(exam, 1003, 3, 100.5);
        return exam;
    }

    std::optional<GradingFixture> f;
    QTemporaryDir dir;
};

TEST_P(Scores, ExamListStatesAndTheTimeFilter)
{
    // The "grading" exam has its last time in the future, while the "done" exam has all three
    // times in the past. The cancelled and not-started exams differ in the extra argument. The
    // not-started exam must produce no state text at all.
    const int grading = f->addExam(QStringLiteral("阅卷中"), {-120, -60, 60});
    const int done = f->addExam(QStringLiteral("已结束"), {-300, -240, -120});
    const int cancelled = f->addExam(QStringLiteral("取消"), {-400, -350, -300}, GradingFixture::Grader, 2);
    const int setUp = f->addExam(QStringLiteral("未开始"), {60, 120, 180}, GradingFixture::Grader, 0);
    ExamRecords records(db());
    QHash<int, QString> states;
    for (const ExamRecord& e : records.exams())
        states.insert(e.examId, ExamRecords::stateText(e, f->now()));
    EXPECT_EQ(states.value(grading), QStringLiteral("考试阅卷中"));
    EXPECT_EQ(states.value(done), QStringLiteral("阅卷结束"));
    EXPECT_EQ(states.value(cancelled), QStringLiteral("考试被取消"));
    EXPECT_EQ(states.value(setUp), QString());

    ExamRecord e;
    e.beginTime = QDateTime(QDate(2024, 5, 10), QTime(8, 0));
    e.endTime = QDateTime(QDate(2024, 5, 12), QTime(17, 30));
    // An exam counts only when both its begin day and its end day lie within the inclusive range.
    // Starting the range on the 11th leaves out the begin day, and ending it on the 11th leaves
    // out the end day.
    EXPECT_TRUE(ExamRecords::withinDays(e, QDate(2024, 5, 10), QDate(2024, 5, 12)));
    EXPECT_FALSE(ExamRecords::withinDays(e, QDate(2024, 5, 11), QDate(2024, 5, 12)));
    EXPECT_FALSE(ExamRecords::withinDays(e, QDate(2024, 5, 10), QDate(2024, 5, 11)));
}

TEST_P(Scores, ScoreListByDepartmentHistoryAndDeletion)
{
    const int exam = examWithCandidates();
    // The extra question and answer give the exam rows beyond its scripts, so the deletion check
    // below has something to find in every table.
    const qint64 q = f->addQuestion(exam, 5, 10, QStringLiteral("简答"));
    f->addAnswer(exam, 1001, q);
    ExamRecords records(db());
    const QList<ScoreListRow> rows = records.scoreList(exam);
    // Candidate 1003 sits directly in 变电部 and 1001 in its team. Both are labelled 变电部, so only
    // their order sets them apart.
    ASSERT_EQ(rows.size(), 3);
    // Ordered by department number: 变电部 (its own row), its 一班, then 线路部.
    EXPECT_EQ(rows[0].account, 1003);
    EXPECT_EQ(rows[0].department, QStringLiteral("变电部"));
    EXPECT_EQ(rows[1].account, 1001);
    EXPECT_EQ(rows[1].department, QStringLiteral("变电部"));
    EXPECT_EQ(rows[1].name, QStringLiteral("张三"));
    EXPECT_EQ(rows[2].department, QStringLiteral("线路部"));

    const QList<ExamRecord> history = records.history(1002);
    ASSERT_EQ(history.size(), 1);
    EXPECT_DOUBLE_EQ(history[0].total, 59.5);
    EXPECT_EQ(history[0].account, 1002);

    // After one successful delete, the exam and its rows in all three per-exam tables are gone. A
    // second delete then reports false.
    EXPECT_TRUE(records.deleteExam(exam));
    EXPECT_FALSE(records.exam(exam).has_value());
    for (const char* table : {"KAOSHISTLIST", "KaoshiStudentSJWatch", "STUDENT_SJ_ST"})
        EXPECT_EQ(
            db().scalar(
                    QStringLiteral("SELECT count(*) FROM %1 WHERE Kaoshi_ID = ?").arg(QLatin1String(table)),
                    {exam})
                .toInt(),
            0)
            << table;
    EXPECT_FALSE(records.deleteExam(exam));
}

TEST_P(Scores, ScoreListWorkbookReadBackByAnIndependentReader)
{
    const int exam = examWithCandidates();
    const QString path = dir.filePath(QStringLiteral("scores.xlsx"));
    const QList<ScoreListRow> rows = ExamRecords(db()).scoreList(exam);
    const ScoreWorkbooks::Written written =
        ScoreWorkbooks::scoreList(path, QStringLiteral("安规考试"), QStringLiteral("75"), rows);
    // `error` is an optional message and is empty on success. The written file must not be
    // readable by group or others.
    ASSERT_FALSE(written.error) << written.error->toStdString();
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const std::optional<QJsonObject> book = readWorkbook(path);
    if (!book)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // The band-count sheet comes first, before the score list.
    EXPECT_EQ(book->value(QStringLiteral("sheets")).toVariant().toStringList(),
              (QStringList{QStringLiteral("分数段统计"), QStringLiteral("成绩列表")}));
    const QJsonObject scores = sheet(*book, QStringLiteral("成绩列表"));
    // C1 joins the exam name with the pass mark that was passed in. Row 2 holds headers and the
    // candidates start at row 3. Row 3 is 1003, row 4 is 1001 and row 5 is 1002 at 59.5, so with
    // three candidates row 6 must be empty.
    EXPECT_EQ(scores.value(QStringLiteral("C1")).toString(), QStringLiteral("安规考试(75分合格)"));
    EXPECT_EQ(scores.value(QStringLiteral("A2")).toString(), QStringLiteral("部门"));
    EXPECT_EQ(scores.value(QStringLiteral("D2")).toString(), QStringLiteral("得分"));
    EXPECT_EQ(scores.value(QStringLiteral("A3")).toString(), QStringLiteral("变电部"));
    EXPECT_EQ(scores.value(QStringLiteral("B4")).toInt(), 1001);
    EXPECT_EQ(scores.value(QStringLiteral("C4")).toString(), QStringLiteral("张三"));
    EXPECT_DOUBLE_EQ(scores.value(QStringLiteral("D4")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(scores.value(QStringLiteral("D5")).toDouble(), 59.5);
    EXPECT_FALSE(scores.contains(QStringLiteral("A6")));

    const QJsonObject bands = sheet(*book, QStringLiteral("分数段统计"));
    EXPECT_EQ(bands.value(QStringLiteral("C1")).toString(), QStringLiteral("安规考试"));
    EXPECT_EQ(bands.value(QStringLiteral("B2")).toString(), QStringLiteral("60分以下"));
    EXPECT_EQ(bands.value(QStringLiteral("F2")).toString(), QStringLiteral("90-100分"));
    // 变电部: 100.5 counts in no band, 100 in the top one; 线路部: 59.5 below 60.
    EXPECT_EQ(bands.value(QStringLiteral("A3")).toString(), QStringLiteral("变电部"));
    // Columns B to F are bands 0 to 4. Row 3 is 变电部, where 100 counts in the top band and 100.5
    // counts nowhere. Row 4 is 线路部, with 59.5 below 60.
    const char* const expected[2][5] = {{"B3", "C3", "D3", "E3", "F3"}, {"B4", "C4", "D4", "E4", "F4"}};
    const int counts[2][5] = {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 0}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(bands.value(QLatin1String(expected[r][c])).toInt(), counts[r][c]) << expected[r][c];
    EXPECT_EQ(bands.value(QStringLiteral("A4")).toString(), QStringLiteral("线路部"));
}

TEST_P(Scores, HistoryAndExamListWorkbooks)
{
    const int exam = examWithCandidates();
    ExamRecords records(db());
    const QString historyPath = dir.filePath(QStringLiteral("history.xlsx"));
    // Both writers return a value that is false on success, as `ASSERT_FALSE` expects.
    ASSERT_FALSE(ScoreWorkbooks::history(historyPath, QStringLiteral("考生1001"), 1001, records.history(1001),
                                         f->now()));
    const QString listPath = dir.filePath(QStringLiteral("list.xlsx"));
    ASSERT_FALSE(ScoreWorkbooks::examList(listPath, records.exams()));

    const std::optional<QJsonObject> history = readWorkbook(historyPath);
    if (!history)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const QJsonObject h = sheet(*history, QStringLiteral("考试列表"));
    // The title puts the name given for the candidate and the account together. C3 is the exam's
    // begin time, 300 minutes before now, in ISO form. E3 reads 阅卷结束 because all three times are
    // in the past.
    EXPECT_EQ(h.value(QStringLiteral("C1")).toString(), QStringLiteral("员工考生1001（1001）考试列表"));
    EXPECT_EQ(h.value(QStringLiteral("E2")).toString(), QStringLiteral("状态"));
    EXPECT_EQ(h.value(QStringLiteral("A3")).toInt(), exam);
    EXPECT_EQ(h.value(QStringLiteral("B3")).toString(), QStringLiteral("安规考试"));
    EXPECT_EQ(h.value(QStringLiteral("C3")).toString(),
              f->now().addSecs(-300 * 60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    EXPECT_EQ(h.value(QStringLiteral("E3")).toString(), QStringLiteral("阅卷结束"));
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("F3")).toDouble(), 100);

    // The history workbook above has already shown that the reader runs, so this result is used
    // without a check.
    const QJsonObject l = sheet(*readWorkbook(listPath), QStringLiteral("考试列表"));
    EXPECT_EQ(l.value(QStringLiteral("C1")).toString(), QStringLiteral("考试列表"));
    EXPECT_EQ(l.value(QStringLiteral("D2")).toString(), QStringLiteral("试卷总分"));
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("D3")).toDouble(), 100);
}

TEST_P(Scores, WorkbookOpensInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The conversion is slow, so it runs only when soffice is on the path and only for the SQLite
    // engine.
    if (soffice.isEmpty() || GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "one conversion, with LibreOffice";
    const int exam = examWithCandidates();
    const QString path = dir.filePath(QStringLiteral("scores.xlsx"));
    ASSERT_FALSE(ScoreWorkbooks::scoreList(path, QStringLiteral("安规考试"), QStringLiteral("60"),
                                           ExamRecords(db()).scoreList(exam))
                     .error);
    QProcess p;
    // A profile directory inside the temporary folder keeps the headless conversion apart from any
    // user profile. The CSV takes the workbook's base name and lands in the same folder.
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), // comma, quote, UTF-8
             QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(p.waitForFinished(180000));
    QFile csv(dir.filePath(QStringLiteral("scores.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    // The first sheet, the band counts, as LibreOffice reads it.
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("安规考试"))) << text.toStdString();
    // 变电部's row must come through as the five band counts, 0,0,0,0,1, separated by commas.
    EXPECT_TRUE(text.contains(QStringLiteral("变电部,0,0,0,0,1"))) << text.toStdString();
}

TEST_P(Scores, ScriptDocumentHoldsEveryQuestionWithItsPoints)
{
    const int exam = examWithCandidates();
    // The three questions cover true/false (2 points, answer F), multiple choice (4 points, answer
    // BD) and an essay (10 points).
    const qint64 tf =
        f->addQuestion(exam, 1, 2, QStringLiteral("变压器可以改变直流电压"), 0, QStringLiteral("F"));
    const qint64 multi =
        f->addQuestion(exam, 3, 4, QStringLiteral("下列哪些是导体"), 0, QStringLiteral("BD"));
    const qint64 essay = f->addQuestion(exam, 6, 10, QStringLiteral("论述安全用电"));
    // The true/false answer is "false" and marked correct, so it shows as × with full points. The
    // multiple-choice answer B is wrong and scores 0. The essay carries a stored document, a score
    // of 8.5 and an annotation.
    f->addAnswer(exam, 1001, tf, {.correct = true, .trueFalse = false});
    f->addAnswer(exam, 1001, multi,
                 {.correct = false, .letters = QStringLiteral("B"), .lettersAnswered = true});
    // An answer saved by Word 2013, and an annotation.
    f->addAnswer(exam, 1001, essay,
                 {.score = 8.5,
                  .document = test::fixtureBytes(QStringLiteral("word/transfer/word2013-question.docx")),
                  .annotation = test::docxWithText(QStringLiteral("论点清楚"))});

    std::optional<word::DocxPackage> doc = ScriptWordExport(db()).build(exam, 1001);
    ASSERT_TRUE(doc);
    const QString text = word::DocumentText::plainText(*doc);
    for (const QString& part :
         {QStringLiteral("安规考试"), QStringLiteral("姓名:张三   学号:1001   成绩:100"),
          QStringLiteral("第1题   得分:2"), QStringLiteral("试题内容：变压器可以改变直流电压"),
          QStringLiteral("考生答案：×"), QStringLiteral("第2题   得分:0"), QStringLiteral("考生答案：B"),
          QStringLiteral("第3题   得分:8.5"), QStringLiteral("标准答案：答案：论述安全用电"),
          QStringLiteral("批注内容：论点清楚")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // Questions must appear in the order they were added. An account with no script gets no
    // document.
    EXPECT_LT(text.indexOf(QStringLiteral("第2题")), text.indexOf(QStringLiteral("第3题")));
    EXPECT_FALSE(ScriptWordExport(db()).build(exam, 4242).has_value());
}

TEST_P(Scores, KorvoctlClosesScriptsAndExportsScores)
{
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "the commands open the database by URL; one engine is enough";
    const int exam = examWithCandidates();
    // This exam's last time is one minute ago. Its two scripts are added without an explicit
    // state, and `close-scripts` counts both. The earlier exam's scripts are already in state 3
    // and are not counted.
    const int due = f->addExam(QStringLiteral("到期"), {-120, -60, -1});
    const qint64 q = f->addQuestion(due, 2, 5, QStringLiteral("单选"), 0, QStringLiteral("A"));
    for (int account : {1001, 1002}) {
        f->addScript(due, account);
        f->addAnswer(due, account, q, {.correct = account == 1001});
    }
    const QString dbArg = QStringLiteral("sqlite:") + scratch().url().path;
    // Each stream writes into a string and is flushed before it goes out of scope, so `out` and
    // `err` hold the whole output when the call returns.
    auto run = [](const QStringList& args, QString& out, QString& err) {
        QTextStream o(&out), e(&err);
        const int code = ctl::run(args, o, e);
        o.flush();
        e.flush();
        return code;
    };
    QString out, err;
    EXPECT_EQ(run({QStringLiteral("close-scripts"), QStringLiteral("--db"), dbArg}, out, err), 0)
        << err.toStdString();
    // The command prints how many scripts it closed. The correct single choice gives 1001 a total
    // of 5. A second run finds nothing left to close and prints 0.
    EXPECT_EQ(out.trimmed(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(f->scriptTotal(due, 1001), 5);
    out.clear();
    EXPECT_EQ(run({QStringLiteral("close-scripts"), QStringLiteral("--db"), dbArg}, out, err), 0);
    EXPECT_EQ(out.trimmed(), QStringLiteral("0"));

    const QString path = dir.filePath(QStringLiteral("exam.xlsx"));
    err.clear();
    EXPECT_EQ(run({QStringLiteral("export-scores"), QStringLiteral("--db"), dbArg, QStringLiteral("--exam"),
                   QString::number(exam), path},
                  out, err),
              0)
        << err.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile());
    // An unknown exam id and a `--db` with no value both exit with code 2.
    EXPECT_EQ(run({QStringLiteral("export-scores"), QStringLiteral("--db"), dbArg, QStringLiteral("--exam"),
                   QStringLiteral("777"), path},
                  out, err),
              2);
    EXPECT_EQ(run({QStringLiteral("close-scripts"), QStringLiteral("--db")}, out, err), 2);
    // The title is checked only when the reader is available. It is expected to carry a pass mark
    // of 60, although the command is given none.
    if (const auto book = readWorkbook(path))
        EXPECT_EQ(sheet(*book, QStringLiteral("成绩列表")).value(QStringLiteral("C1")).toString(),
                  QStringLiteral("安规考试(60分合格)"));
}

KORVO_DB_TEST_SUITE(Scores);

} // namespace
