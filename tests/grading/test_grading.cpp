// The grader's statements, the completion pass and the score view's statements, on both engines.
#include "GradingFixture.h"
#include "TestDatabase.h"

#include "grading/CompletionPass.h"
#include "grading/GradingStore.h"
#include "grading/ScoreViewStore.h"
#include "grading/ScriptRules.h"

#include <QSqlRecord>
#include <atomic>
#include <thread>

using namespace korvo;
using namespace korvo::grading;
using test::GradingFixture;
using test::Times;

namespace {

// Parameterized fixture: each test gets a fresh GradingFixture on the database DbTest opens, and
// the fixture is dropped before that database is torn down because it keeps a reference to it.
class Grading : public test::DbTest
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
    std::optional<GradingFixture> f;
};

TEST(ScriptRulesTest, ScoresAreNumbersFromZeroToTheScoreValue)
{
    struct Case
    {
        const char* typed;
        double scoreValue;
        std::optional<double> expected;
    };
    // Accepted scores are trimmed, lie between 0 and the score value, and come back rounded to one
    // tenth: "4.96" gives 5.0 and "2.34" gives 2.3. "5.1" exceeds 5, and "nan", "inf", empty and
    // negative input give no value.
    const Case cases[] = {
        {"5", 5, 5.0},         {"5.0", 5, 5.0},           {"5.1", 5, std::nullopt},
        {"0", 5, 0.0},         {"-0.5", 5, std::nullopt}, {"abc", 5, std::nullopt},
        {"", 5, std::nullopt}, {" 3.5 ", 5, 3.5},         {"4.96", 5, 5.0},
        {"2.34", 10, 2.3},     {"nan", 5, std::nullopt},  {"inf", 5, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = ScriptRules::parseScore(QString::fromLatin1(c.typed), c.scoreValue);
        // The typed text is streamed into the failure message, so the failing case is named.
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.typed;
        if (got && c.expected)
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.typed;
    }
}

TEST(ScriptRulesTest, ObjectiveAnswersAsTheScoreViewWritesThem)
{
    // A choice with nothing set yields the same message for question types 1 and 2.
    ScriptRules::ObjectiveChoice none;
    EXPECT_EQ(ScriptRules::objectiveAnswerText(1, none), QStringLiteral("没有选择答案！"));
    EXPECT_EQ(ScriptRules::objectiveAnswerText(2, none), QStringLiteral("没有选择答案！"));
    ScriptRules::ObjectiveChoice tf;
    tf.trueFalse = true;
    EXPECT_EQ(ScriptRules::objectiveAnswerText(1, tf), QStringLiteral("√"));
    tf.trueFalse = 0; // SQLite hands booleans back as numbers
    EXPECT_EQ(ScriptRules::objectiveAnswerText(1, tf), QStringLiteral("×"));
    ScriptRules::ObjectiveChoice bd;
    // Sets the flags at indexes 1 and 3, so a type 3 answer reads "BD".
    for (int i = 0; i < 6; ++i)
        bd.letters[i] = (i == 1 || i == 3) ? 1 : 0;
    EXPECT_EQ(ScriptRules::objectiveAnswerText(3, bd), QStringLiteral("BD"));
}

TEST_P(Grading, QueueHoldsOnlyTheGradersEndedScriptsAndNoStatementFetchesWhoWroteThem)
{
    // The default Times make this exam ended. The running exam began 30 minutes ago and ends in
    // 30, and the third belongs to the other grader, so neither of those two belongs in this
    // grader's queue.
    const int ended = f->addExam(QStringLiteral("已结束"));
    const int running = f->addExam(QStringLiteral("进行中"), {-30, 30, 90});
    const int someoneElses = f->addExam(QStringLiteral("别人阅"), {}, GradingFixture::OtherGrader);
    const qint64 q = f->addQuestion(ended, 5, 10, QStringLiteral("简答"));
    // Two open scripts with one answer each; account 1003 is added in state 3 and must be left
    // out.
    for (int account : {1002, 1001}) {
        f->addScript(ended, account);
        f->addAnswer(ended, account, q);
    }
    f->addScript(ended, 1003, 3); // closed already
    f->addScript(running, 1001);
    f->addScript(someoneElses, 1001);

    GradingStore store(db(), GradingFixture::Grader);
    const QList<QueuedScript> queue = store.queue();
    // Exactly the two open scripts of the ended exam are queued, each identified by a non-zero
    // handle rather than by its account.
    ASSERT_EQ(queue.size(), 2);
    for (const QueuedScript& s : queue) {
        EXPECT_EQ(s.examId, ended);
        EXPECT_EQ(s.paperName, QStringLiteral("已结束"));
        EXPECT_NE(s.handle, 0);
        EXPECT_EQ(s.courseId, f->course);
    }
    // An account that grades nothing gets an empty queue.
    EXPECT_TRUE(GradingStore(db(), 12345).queue().isEmpty());

    // Every column every grading statement hands back: none is an account or a name.
    for (const GradingStore::Query& query : store.queries()) {
        // Binds the first script's handle first and fills every further parameter with the
        // grader's account; a one-parameter statement gets only the account. For three parameters
        // the values are {handle, 900, 900}.
        QVariantList values{queue.first().handle};
        while (values.size() < query.parameters)
            values << GradingFixture::Grader;
        if (query.parameters == 1)
            values = {GradingFixture::Grader};
        QSqlQuery result = db().exec(query.sql, values);
        const QSqlRecord record = result.record();
        ASSERT_GT(record.count(), 0) << query.sql.toStdString();
        for (int i = 0; i < record.count(); ++i) {
            // Lower-casing catches SAccount, SACCOUNT and SName alike.
            const QString name = record.fieldName(i).toLower();
            EXPECT_FALSE(name.contains(QLatin1String("account")) || name.contains(QLatin1String("sname")))
                << name.toStdString();
        }
    }
}

TEST_P(Grading, ScoresAreCheckedAgainstTheScoreValueAndTheGrader)
{
    const int exam = f->addExam(QStringLiteral("卷一"));
    const qint64 written = f->addQuestion(exam, 5, 10, QStringLiteral("计算"));
    const qint64 choice = f->addQuestion(exam, 2, 5, QStringLiteral("单选"), 0, QStringLiteral("A"));
    f->addScript(exam, 1001);
    const QByteArray mine = test::docxWithText(QStringLiteral("我的解答"));
    // Designated initializers set only the named members; the rest keep FixtureAnswer's defaults.
    const qint64 answer = f->addAnswer(exam, 1001, written, {.document = mine});
    const qint64 objective = f->addAnswer(exam, 1001, choice, {.correct = true});

    GradingStore store(db(), GradingFixture::Grader);
    const QList<GradedQuestion> questions = store.writtenQuestions(store.queue().first().handle);
    ASSERT_EQ(questions.size(), 1); // the choice question is not graded by hand
    EXPECT_EQ(questions.first().answerId, answer);
    EXPECT_DOUBLE_EQ(questions.first().scoreValue, 10);

    const QByteArray note = test::docxWithText(QStringLiteral("步骤不全"));
    using R = GradingStore::SaveResult;
    struct Case
    {
        qint64 grader;
        qint64 answer;
        double score;
        R expected;
    };
    // Each case builds its own store for its grader. Only the first case saves, so the later
    // refused or out-of-range calls must leave DEFEN at 10.
    const Case cases[] = {
        {GradingFixture::Grader, answer, 10, R::Saved},        // the score value itself
        {GradingFixture::Grader, answer, 10.1, R::OutOfRange}, // one tenth above
        {GradingFixture::Grader, answer, -1, R::OutOfRange},   // negative
        {GradingFixture::OtherGrader, answer, 5, R::Refused},  // not named for the exam
        {GradingFixture::Grader, objective, 5, R::Refused},    // an objective answer
    };
    for (const Case& c : cases)
        EXPECT_EQ(GradingStore(db(), c.grader).saveScore(c.answer, c.score, note), c.expected) << c.score;
    EXPECT_DOUBLE_EQ(f->answerColumn(answer, "DEFEN").toDouble(), 10);
    EXPECT_EQ(f->answerColumn(answer, "YUEJUAN_PIZHU").toByteArray(), note);
    // The refused objective answer keeps the fixture's score of 0.
    EXPECT_DOUBLE_EQ(f->answerColumn(objective, "DEFEN").toDouble(), 0);

    EXPECT_TRUE(store.documents(answer).has_value());
    EXPECT_EQ(store.documents(answer)->answer, mine);
    // The other grader cannot read the documents of a script that is not assigned to them.
    EXPECT_FALSE(GradingStore(db(), GradingFixture::OtherGrader).documents(answer).has_value());

    // Leaving the script writes its total so far; the script stays open for grading.
    EXPECT_TRUE(store.writeTotal(store.queue().first().handle));
    // 15 is the written answer's 10 plus the correct choice's score value of 5, even though that
    // choice answer's DEFEN is still 0.
    EXPECT_DOUBLE_EQ(f->scriptTotal(exam, 1001), 15);
    EXPECT_EQ(f->scriptState(exam, 1001), 2);

    // A closed script can no longer be changed.
    db().exec(QStringLiteral("UPDATE KaoshiStudentSJWatch SET STATE = 3"));
    EXPECT_EQ(store.saveScore(answer, 1, note), R::Refused);
    EXPECT_TRUE(store.queue().isEmpty());
}

TEST_P(Grading, CompletionPassClosesOnlyScriptsPastTheirDeadline)
{
    const int exam = f->addExam(QStringLiteral("卷一"));
    // One script with three answers: a correct true/false worth 2, a wrong multiple choice stored
    // with 3 points, and an essay graded 7.5.
    const qint64 tf = f->addQuestion(exam, 1, 2, QStringLiteral("判断"), 0, QStringLiteral("T"));
    const qint64 multi = f->addQuestion(exam, 3, 4, QStringLiteral("多选"), 0, QStringLiteral("BD"));
    const qint64 essay = f->addQuestion(exam, 6, 10, QStringLiteral("论述"));
    f->addScript(exam, 1001);
    const qint64 right = f->addAnswer(exam, 1001, tf, {.correct = true});
    const qint64 wrong = f->addAnswer(exam, 1001, multi, {.correct = false, .score = 3});
    f->addAnswer(exam, 1001, essay, {.score = 7.5});
    // A paper of objective questions only: its total comes from the pass alone.
    const int objectiveOnly = f->addExam(QStringLiteral("只有客观题"));
    const qint64 single = f->addQuestion(objectiveOnly, 2, 5, QStringLiteral("单选"), 0, QStringLiteral("C"));
    f->addScript(objectiveOnly, 1001);
    f->addAnswer(objectiveOnly, 1001, single, {.correct = true});
    // Its deadline passed half an hour ago, but an exam in state 2 must keep its script open.
    const int cancelled = f->addExam(QStringLiteral("取消"), {-120, -60, -30}, GradingFixture::Grader, 2);
    f->addScript(cancelled, 1001);

    // Before any deadline: nothing is closed.
    EXPECT_EQ(CompletionPass::run(db()).closed, 0);
    EXPECT_EQ(f->scriptState(exam, 1001), 2);
    EXPECT_EQ(f->scriptState(objectiveOnly, 1001), 2);

    // Moving the deadlines to one minute ago makes both scripts due.
    f->setTimes(exam, {-120, -60, -1});
    f->setTimes(objectiveOnly, {-120, -60, -1});
    const CompletionPass::Result result = CompletionPass::run(db());
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.closed, 2);
    EXPECT_EQ(f->scriptState(exam, 1001), 3);
    // The pass writes 2 into the correct answer, replaces the wrong answer's 3 with 0 and keeps
    // the hand-given 7.5: 2 + 0 + 7.5 = 9.5.
    EXPECT_DOUBLE_EQ(f->scriptTotal(exam, 1001), 2 + 0 + 7.5);
    EXPECT_DOUBLE_EQ(f->answerColumn(right, "DEFEN").toDouble(), 2);
    EXPECT_DOUBLE_EQ(f->answerColumn(wrong, "DEFEN").toDouble(), 0);
    EXPECT_DOUBLE_EQ(f->scriptTotal(objectiveOnly, 1001), 5);
    EXPECT_EQ(f->scriptState(cancelled, 1001), 2);
    // A second run finds no open scripts that are due, so repeating the pass changes nothing.
    EXPECT_EQ(CompletionPass::run(db()).closed, 0);
}

TEST_P(Grading, TwoPassesAtOnceCloseEachScriptOnceWithTheSameTotals)
{
    const int scripts = 300;
    // The deadline was one minute ago, so every script of this exam is due at once.
    const int exam = f->addExam(QStringLiteral("并发"), {-120, -60, -1});
    const qint64 choice = f->addQuestion(exam, 2, 4, QStringLiteral("单选"), 0, QStringLiteral("A"));
    const qint64 essay = f->addQuestion(exam, 5, 10, QStringLiteral("简答"));
    {
        db::Transaction tx(db());
        for (int s = 0; s < scripts; ++s) {
            f->addScript(exam, 2000 + s);
            // Even-numbered scripts answer the choice correctly, and the essay gets s % 11: script
            // 12 totals 4 + 1, and script 13 totals 0 + 2.
            f->addAnswer(exam, 2000 + s, choice, {.correct = s % 2 == 0});
            f->addAnswer(exam, 2000 + s, essay, {.score = double(s % 11)});
        }
        tx.commit();
    }
    std::atomic<int> ready{0};
    int closed[2] = {0, 0};
    bool failed[2] = {false, false};
    // Each thread opens its own connection, then spins until both are connected, so the two passes
    // start together.
    auto client = [&](int i) {
        auto conn = scratch().connectAgain(QStringLiteral("pass-%1").arg(i));
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        const CompletionPass::Result r = CompletionPass::run(*conn);
        closed[i] = r.closed;
        failed[i] = r.failed;
    };
    std::thread a(client, 0), b(client, 1);
    a.join();
    b.join();
    EXPECT_FALSE(failed[0]);
    EXPECT_FALSE(failed[1]);
    // The counts add up to exactly 300: no script is closed by both passes and none is missed.
    EXPECT_EQ(closed[0] + closed[1], scripts);
    QSqlQuery q = db().exec(
        QStringLiteral("SELECT SAccount, STATE, SJ_DEFEN FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ?"),
        {exam});
    int rows = 0;
    while (q.next()) {
        // Accounts start at 2000, so subtracting 2000 gives back the loop index.
        const int s = q.value(0).toInt() - 2000;
        EXPECT_EQ(q.value(1).toInt(), 3);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), (s % 2 == 0 ? 4 : 0) + s % 11) << s;
        ++rows;
    }
    EXPECT_EQ(rows, scripts);
    // Whichever pass closed a script, its objective answer holds its points.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM STUDENT_SJ_ST WHERE Kaoshi_ID = ? "
                                         "AND KaoshiSTList_ID = ? AND DEFEN = CASE WHEN SACCOUNT % 2 = 0 "
                                         "THEN 4 ELSE 0 END"),
                          {exam, choice})
                  .toInt(),
              scripts);
}

TEST_P(Grading, ScoreViewListsEndedScriptsOnlyWithTheirState)
{
    // Running, grading (deadline an hour ahead) and finished (deadline two hours past) exams, each
    // with a script for account 1001.
    const int running = f->addExam(QStringLiteral("进行中"), {-30, 30, 90});
    const int grading = f->addExam(QStringLiteral("阅卷中"), {-120, -60, 60});
    const int finished = f->addExam(QStringLiteral("已阅"), {-300, -240, -120});
    for (int exam : {running, grading, finished})
        f->addScript(exam, 1001, exam == finished ? 3 : 2, exam == grading ? 12.5 : 80);
    const qint64 runningQuestion = f->addQuestion(running, 5, 10, QStringLiteral("进行中的题"));
    f->addAnswer(running, 1001, runningQuestion);
    const qint64 multi = f->addQuestion(grading, 3, 4, QStringLiteral("多选"), 0, QStringLiteral("BD"));
    f->addAnswer(grading, 1001, multi,
                 {.correct = true, .letters = QStringLiteral("BD"), .lettersAnswered = true});
    const qint64 single = f->addQuestion(grading, 2, 2, QStringLiteral("单选"), 0, QStringLiteral("A"));
    f->addAnswer(grading, 1001, single, {.correct = false});

    ScoreViewStore store(db(), 1001);
    const QList<ScoreRow> rows = store.scores();
    // The running exam's script is left out, and the finished exam comes first.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].examId, finished);
    EXPECT_EQ(ScoreViewStore::stateText(rows[0], f->now()), QStringLiteral("已阅毕"));
    EXPECT_EQ(rows[1].examId, grading);
    EXPECT_EQ(ScoreViewStore::stateText(rows[1], f->now()), QStringLiteral("待阅中"));
    EXPECT_DOUBLE_EQ(rows[1].total, 12.5);
    EXPECT_EQ(rows[1].graderName, QStringLiteral("阅卷老师"));

    const QList<ScriptQuestion> questions = store.questions(grading);
    ASSERT_EQ(questions.size(), 2);
    // The single choice (type 2) comes first, although it was added after the multiple choice.
    EXPECT_EQ(questions[0].tx, 2);
    // A wrong choice with no letters recorded scores 0 and reads as no answer chosen.
    EXPECT_DOUBLE_EQ(questions[0].points(), 0);
    EXPECT_EQ(ScriptRules::objectiveAnswerText(questions[0].tx, questions[0].choice),
              QStringLiteral("没有选择答案！"));
    // The test expects 4, the score value, although the answer row was stored with DEFEN 0, so the
    // points follow IsCorrect.
    EXPECT_DOUBLE_EQ(questions[1].points(), 4);
    EXPECT_EQ(ScriptRules::objectiveAnswerText(questions[1].tx, questions[1].choice), QStringLiteral("BD"));

    // Nothing of a running exam can be read, not its reference answers either; nor another person's script.
    EXPECT_TRUE(store.questions(running).isEmpty());
    EXPECT_FALSE(store.documents(running, runningQuestion).has_value());
    EXPECT_TRUE(store.documents(grading, multi).has_value());
    // Account 1002 has no script in this exam, so the same question yields nothing.
    EXPECT_FALSE(ScoreViewStore(db(), 1002).documents(grading, multi).has_value());
}

KORVO_DB_TEST_SUITE(Grading);

} // namespace
