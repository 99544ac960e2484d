/*
 * Tests the invigilator's workflow object, Invigilation, against the scratch exam database. setUp
 * checks the minutes, grader and paper, then writes a KAOSHILIST row and copies the paper's
 * questions into KAOSHISTLIST. start moves the exam from STATE 0 to 1, refresh lists and decays
 * the KaoshiStudentSJWatch rows, and cancelling leaves STATE 2. Every Invigilation here is built
 * over the one InvigilatorStore made in SetUp. After each step the tests check the phase queries:
 * canSetUp, canStart, canWatchRunning, isRefreshing and mustAskBeforeClosing. start and
 * cancelOnClose act on an exam that setUp made, while watch attaches to an exam that is already
 * running.
 */
#include "ExamDbTest.h"

#include "exams/Invigilation.h"

using namespace korvo;
using exams::Invigilation;
using exams::InvigilatorStore;

namespace {

// SetUp runs in a fixed order: the base SetUp first, so that db() and fixture exist, then the
// standard paper, so that shortcutPapers() can list it, and only then the store over the same
// connection.
class InvigilationTest : public test::ExamDbTest
{
protected:
    void SetUp() override
    {
        ExamDbTest::SetUp();
        fixture->addStandardPaper();
        store = std::make_unique<InvigilatorStore>(db());
    }

    // Finds the fixture's paper among the store's shortcut papers by paperId. If it is missing,
    // the test records a non-fatal failure and gets a default-constructed ShortcutPaper, so the
    // calling test keeps running and reports its own errors as well.
    exams::ShortcutPaper paper()
    {
        for (const exams::ShortcutPaper& p : store->shortcutPapers())
            if (p.paperId == fixture->paper)
                return p;
        ADD_FAILURE() << "paper not on the shortcut list";
        return {};
    }

    // Passes the minutes as strings, as a user would type them: 60 exam minutes, 30 grading
    // minutes and grader account 900. A failed setUp is reported with its message, and the exam id
    // that is returned is checked by the caller.
    int setUpExam(Invigilation& inv)
    {
        const Invigilation::Result r = inv.setUp(QStringLiteral("60"), QStringLiteral("30"), 900, paper());
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return inv.examId();
    }

    // Writes a watch row straight into the table, without a candidate client. The name and IP come
    // from the account, so account 3 gives "考生3" and 10.0.0.3. count is the OnlineKaoshiCount
    // heartbeat counter and state is the row's STATE.
    void addWatchRow(int examId, int account, int count, int state)
    {
        db().exec(QStringLiteral("INSERT INTO KaoshiStudentSJWatch (Kaoshi_ID, SAccount, SName, StudentIP, "
                                 "OnlineKaoshiCount, STATE) VALUES (?, ?, ?, ?, ?, ?)"),
                  {examId, account, QStringLiteral("考生%1").arg(account),
                   QStringLiteral("10.0.0.%1").arg(account), count, state});
    }

    std::unique_ptr<InvigilatorStore> store;
};

// The six minute pairs are zero, a word instead of a number, a fraction, empty and negative, and
// all six give the same message. A missing grader and a missing paper each give their own message.
// None of the eight attempts may leave a KAOSHILIST row, and the object must still allow setUp but
// not start.
TEST_P(InvigilationTest, WrongMinutesNoGraderOrNoPaperSetUpNothing)
{
    Invigilation inv(*store, QStringLiteral("10.0.0.99"));
    const QString wrong = QStringLiteral("考试时间或阅卷时限设置错误！");
    const QList<std::pair<QString, QString>> minutes = {
        {QStringLiteral("0"), QStringLiteral("30")},
        {QStringLiteral("60"), QStringLiteral("0")},
        {QStringLiteral("六十"), QStringLiteral("30")},
        {QStringLiteral("60"), QStringLiteral("3.5")},
        {QString(), QStringLiteral("30")},
        {QStringLiteral("-60"), QStringLiteral("30")},
    };
    for (const auto& [exam, grading] : minutes) {
        const Invigilation::Result r = inv.setUp(exam, grading, 900, paper());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, wrong) << exam.toStdString() << " / " << grading.toStdString();
    }
    EXPECT_EQ(inv.setUp(QStringLiteral("60"), QStringLiteral("30"), std::nullopt, paper()).message,
              QStringLiteral("请设置阅卷人！"));
    EXPECT_EQ(inv.setUp(QStringLiteral("60"), QStringLiteral("30"), 900, std::nullopt).message,
              QStringLiteral("请选择试卷！"));
    EXPECT_EQ(fixture->count(QStringLiteral("KAOSHILIST")), 0);
    EXPECT_TRUE(inv.canSetUp());
    EXPECT_FALSE(inv.canStart());
}

// Both times are read from the server clock, so BeginTime is compared on one clock, with one
// second of slack for rounding.
TEST_P(InvigilationTest, SetUpMakesTheExamRowAndCopiesEveryQuestionWithThePapersScore)
{
    Invigilation inv(*store, QStringLiteral("10.0.0.99"));
    const QDateTime before = db().serverTime();
    const int exam = setUpExam(inv);
    ASSERT_GT(exam, 0);
    EXPECT_EQ(inv.phase(), Invigilation::Phase::SetUp);
    EXPECT_FALSE(inv.canSetUp());
    EXPECT_FALSE(inv.canWatchRunning());
    EXPECT_TRUE(inv.canStart());
    EXPECT_TRUE(inv.isRefreshing());

    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("STATE")).toInt(), 0);
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("SJ_Name")).toString(), QStringLiteral("期末试卷"));
    EXPECT_DOUBLE_EQ(fixture->examValue(exam, QStringLiteral("SJ_FENZHI")).toDouble(), 20.0);
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("YuejuanSAccount")).toLongLong(), 900);
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("TeacherIP")).toString().trimmed(),
              QStringLiteral("10.0.0.99"));
    const QDateTime begin = exams::toDateTime(fixture->examValue(exam, QStringLiteral("BeginTime")));
    const QDateTime end = exams::toDateTime(fixture->examValue(exam, QStringLiteral("EndTime")));
    const QDateTime grading = exams::toDateTime(fixture->examValue(exam, QStringLiteral("YuejuanTime")));
    EXPECT_GE(begin, before.addSecs(-1));
    // With 60 exam minutes, EndTime is 3600 s after BeginTime, and with 30 grading minutes,
    // YuejuanTime is 1800 s after EndTime.
    EXPECT_EQ(begin.secsTo(end), 60 * 60);
    EXPECT_EQ(end.secsTo(grading), 30 * 60);

    // All four questions of the standard paper are copied. For the multiple-choice copy, the next
    // checks read its type 3, its answer count 4, its key flags C and A, and its question and
    // reference documents as bytes.
    EXPECT_EQ(fixture->count(QStringLiteral("KAOSHISTLIST"), QStringLiteral("Kaoshi_ID = ?"), {exam}), 4);
    QSqlQuery q = db().exec(QStringLiteral("SELECT TX, FENZHI, ANSWERCOUNT, C, A, ST_NR, ST_DA, TORFANSWER "
                                           "FROM KAOSHISTLIST WHERE Kaoshi_ID = ? AND ST_ID = ?"),
                            {exam, fixture->multipleChoice});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 5.0); // the paper's score, not the bank's 2
    EXPECT_EQ(q.value(2).toInt(), 4);
    EXPECT_TRUE(q.value(3).toBool());
    EXPECT_TRUE(q.value(4).toBool());
    EXPECT_EQ(q.value(5).toByteArray(), QByteArray("question document"));
    EXPECT_EQ(q.value(6).toByteArray(), QByteArray("reference answer"));
}

// Dropping the course's question table makes the question copy fail. The exam row was inserted
// before that step, so finding KAOSHILIST empty shows that setUp's writes land together or not at
// all.
TEST_P(InvigilationTest, AFailedQuestionCopyLeavesNoExamBehind)
{
    db().execDdl(QStringLiteral("DROP TABLE ") + db::courseTable(db::CourseTable::Stid, fixture->course));
    Invigilation inv(*store, QStringLiteral("10.0.0.99"));
    const Invigilation::Result r = inv.setUp(QStringLiteral("60"), QStringLiteral("30"), 900, paper());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("设置考试试题信息时出错!"));
    EXPECT_EQ(fixture->count(QStringLiteral("KAOSHILIST")), 0);
    EXPECT_EQ(fixture->count(QStringLiteral("KAOSHISTLIST")), 0);
    EXPECT_TRUE(inv.canSetUp());
}

// shiftExam moves the set-up times ten minutes into the past. Because of that, start's restamping
// can be seen: the new BeginTime must be no earlier than the server time just before the call,
// less one second.
TEST_P(InvigilationTest, StartRestampsTheTimesAndASecondInvigilatorCannotStartAgain)
{
    Invigilation first(*store, QStringLiteral("10.0.0.99"));
    const int exam = setUpExam(first);
    fixture->shiftExam(exam, -10); // set up ten minutes ago
    addWatchRow(exam, 1, 30, 0);

    // A second invigilator's client on its own connection.
    auto otherDb = scratch().connectAgain(QStringLiteral("second-invigilator"));
    InvigilatorStore otherStore(*otherDb);

    const QDateTime now = db().serverTime();
    ASSERT_EQ(first.start(1), Invigilation::Start::Started);
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("STATE")).toInt(), 1);
    const QDateTime begin = exams::toDateTime(fixture->examValue(exam, QStringLiteral("BeginTime")));
    EXPECT_GE(begin, now.addSecs(-1));
    EXPECT_EQ(begin.secsTo(exams::toDateTime(fixture->examValue(exam, QStringLiteral("EndTime")))), 3600);
    EXPECT_FALSE(first.canStart());
    EXPECT_FALSE(first.canSetUp());
    EXPECT_TRUE(first.isRefreshing());

    // The store refuses a start of an exam that is no longer in state 0, whoever asks.
    EXPECT_FALSE(otherStore.startExam(exam, 60, 30));
    EXPECT_EQ(exams::toDateTime(fixture->examValue(exam, QStringLiteral("BeginTime"))), begin);
    // A window whose exam was started elsewhere meanwhile says so.
    Invigilation late(*store, QStringLiteral("10.0.0.97"));
    const int lateExam = setUpExam(late);
    ASSERT_TRUE(otherStore.startExam(lateExam, 60, 30));
    EXPECT_EQ(late.start(1), Invigilation::Start::Refused);
    EXPECT_EQ(late.startMessage(), QStringLiteral("该考试已经开始或已被取消，不能再次开始！"));
}

// Passing a candidate count of 0 to start asks the keep-waiting question instead of starting.
// Answering yes returns false and leaves STATE 0, so start stays possible. Answering no cancels
// the exam (STATE 2), returns true so that the window closes, and stops the refresh.
TEST_P(InvigilationTest, AnEmptyListAsksAndNoCancelsTheExam)
{
    Invigilation inv(*store, QStringLiteral("10.0.0.99"));
    const int exam = setUpExam(inv);
    ASSERT_TRUE(inv.refresh().has_value());
    EXPECT_EQ(inv.listedCandidates(), 0);
    EXPECT_EQ(inv.start(inv.listedCandidates()), Invigilation::Start::AskKeepWaiting);
    EXPECT_EQ(Invigilation::KeepWaitingQuestion,
              QStringLiteral("当前没有参加考试的考生，是否继续等待考生登录？选择“否”将取消改次考试！"));
    EXPECT_FALSE(inv.keepWaiting(true)); // "Yes": nothing more
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("STATE")).toInt(), 0);
    EXPECT_TRUE(inv.canStart());
    EXPECT_TRUE(inv.keepWaiting(false)); // "No": cancelled, the window closes
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("STATE")).toInt(), 2);
    EXPECT_FALSE(inv.isRefreshing());
}

// An exam that is set up but not started must be confirmed before closing. cancelOnClose sets
// STATE 2, and after that nothing is left to ask about. In the second half, cancelExam is refused
// once the exam is running, and STATE stays 1.
TEST_P(InvigilationTest, ClosingAnExamSetUpAndNotStartedCancelsIt)
{
    Invigilation inv(*store, QStringLiteral("10.0.0.99"));
    const int exam = setUpExam(inv);
    EXPECT_TRUE(inv.mustAskBeforeClosing());
    EXPECT_TRUE(inv.cancelOnClose().ok);
    EXPECT_EQ(fixture->examValue(exam, QStringLiteral("STATE")).toInt(), 2);
    EXPECT_FALSE(inv.mustAskBeforeClosing());

    // A started exam is never cancelled by closing.
    Invigilation started(*store, QStringLiteral("10.0.0.99"));
    const int exam2 = setUpExam(started);
    ASSERT_EQ(started.start(1), Invigilation::Start::Started);
    EXPECT_FALSE(started.mustAskBeforeClosing());
    EXPECT_FALSE(store->cancelExam(exam2));
    EXPECT_EQ(fixture->examValue(exam2, QStringLiteral("STATE")).toInt(), 1);
}

// Only rows of this exam with STATE 0 or 2 are listed, in account order. Rows in STATE 4 or 1 and
// the other exam's row are not listed and keep their counters.
TEST_P(InvigilationTest, RefreshShowsWaitingAndSittingCandidatesAndDecaysTheirCounters)
{
    Invigilation inv(*store, QStringLiteral("10.0.0.99"));
    const int exam = setUpExam(inv);
    addWatchRow(exam, 1, 30, 0);     // waiting, alive
    addWatchRow(exam, 2, 5, 2);      // sitting, last beat long ago
    addWatchRow(exam, 3, 4, 2);      // lost
    addWatchRow(exam, 4, 0, 2);      // closed his exam window
    addWatchRow(exam, 5, 30, 4);     // timed out while waiting: not listed
    addWatchRow(exam, 6, 30, 1);     // cancelled while waiting: not listed
    addWatchRow(exam + 1, 7, 30, 0); // another exam

    // A refresh takes 5 off each counter of 5 or more, and such a row shows alive. A counter below
    // 5 is left as it is and shows lost. So 30 becomes 25, 5 becomes 0 and is still alive, and 4
    // stays 4 and is lost.
    auto list = inv.refresh();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 4);
    EXPECT_EQ(inv.listedCandidates(), 4);
    EXPECT_EQ(list->at(0).name, QStringLiteral("考生1"));
    EXPECT_EQ(list->at(0).ip, QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(list->at(0).alive);
    EXPECT_TRUE(list->at(1).alive); // exactly 5 is alive and goes to 0
    EXPECT_FALSE(list->at(2).alive);
    EXPECT_FALSE(list->at(3).alive);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 25);
    EXPECT_EQ(fixture->watchValue(exam, 2, QStringLiteral("OnlineKaoshiCount")).toInt(), 0);
    EXPECT_EQ(fixture->watchValue(exam, 3, QStringLiteral("OnlineKaoshiCount")).toInt(), 4);
    EXPECT_EQ(fixture->watchValue(exam, 5, QStringLiteral("OnlineKaoshiCount")).toInt(), 30);
    EXPECT_EQ(fixture->watchValue(exam + 1, 7, QStringLiteral("OnlineKaoshiCount")).toInt(), 30);

    // Six refreshes without a heartbeat still show a candidate alive; the seventh shows him lost.
    for (int i = 2; i <= 6; ++i)
        EXPECT_TRUE(inv.refresh()->at(0).alive) << i;
    list = inv.refresh();
    EXPECT_FALSE(list->at(0).alive);
    EXPECT_FALSE(list->at(1).alive); // left at 0
    EXPECT_EQ(fixture->watchValue(exam, 2, QStringLiteral("OnlineKaoshiCount")).toInt(), 0);

    // The menu item "监考" needs exactly one selected candidate who is alive.
    exams::WatchedCandidate alive{1, QStringLiteral("a"), QStringLiteral("10.0.0.1"), 2, true};
    exams::WatchedCandidate lost{2, QStringLiteral("b"), QStringLiteral("10.0.0.2"), 2, false};
    EXPECT_FALSE(inv.menuOpens({alive, alive}));
    EXPECT_FALSE(inv.menuOpens({lost}));
    EXPECT_FALSE(inv.menuOpens({}));
    EXPECT_TRUE(inv.menuOpens({alive}));
    EXPECT_EQ(inv.chosenIp(), QStringLiteral("10.0.0.1"));
}

// A second invigilator attaches to an exam that is already running. watch refuses an empty choice
// with the select-paper message. After a successful watch, setUp and start are off and refresh is
// on, and closing needs no question because this window has nothing to cancel.
TEST_P(InvigilationTest, WatchingARunningExam)
{
    Invigilation setter(*store, QStringLiteral("10.0.0.99"));
    const int exam = setUpExam(setter);
    ASSERT_EQ(setter.start(1), Invigilation::Start::Started);
    const QList<exams::ExamListing> running = store->runningExams();
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running.first().examId, exam);
    EXPECT_EQ(running.first().paperName, QStringLiteral("期末试卷"));

    Invigilation watcher(*store, QStringLiteral("10.0.0.98"));
    EXPECT_EQ(watcher.watch(std::nullopt).message, QStringLiteral("请选择试卷！"));
    EXPECT_TRUE(watcher.watch(exam).ok);
    EXPECT_EQ(watcher.phase(), Invigilation::Phase::Watching);
    EXPECT_FALSE(watcher.canSetUp());
    EXPECT_FALSE(watcher.canStart());
    EXPECT_TRUE(watcher.isRefreshing());
    EXPECT_FALSE(watcher.mustAskBeforeClosing());

    // An exam whose end has passed is no longer running.
    fixture->shiftExam(exam, -61);
    EXPECT_TRUE(store->runningExams().isEmpty());
}

KORVO_DB_TEST_SUITE(InvigilationTest);

} // namespace
