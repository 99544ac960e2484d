/*
 * Database tests of the candidate's side of an exam, run once per database engine through
 * KORVO_DB_TEST_SUITE. Each test starts from the fixture's standard paper, two users and an exam
 * set up by InvigilatorStore. Candidates go through CandidateStore: login, waiting-room ticks
 * until admission, then the exam session's saves and ticks. Each candidate has a FlakyConnection,
 * so a test can cut it or refuse reopening to act out a server restart. Results are checked by
 * reading watch rows, answer rows and correctness flags straight from the tables.
 */
#include "ExamDbTest.h"

#include "exams/AnswerForms.h"
#include "exams/CandidateConnection.h"
#include "exams/CandidateStore.h"
#include "exams/ExamSelection.h"
#include "exams/ExamSession.h"
#include "exams/InvigilatorStore.h"
#include "exams/WaitingRoom.h"

#include <QThread>

using namespace korvo;
using exams::CandidateStore;
using exams::ExamSession;
using exams::WaitingRoom;
using Save = CandidateStore::Save;

namespace {

// A candidate's connection that the test can cut and whose reopening it can refuse, as a server restart
// or a network drop would.
class FlakyConnection final : public exams::CandidateConnection
{
public:
    // Wraps a real connection of the candidate's own, with the given name.
    FlakyConnection(const db::DbUrl& url, const QString& name) : m_inner(url, name) {}
    db::Database& database() override { return m_inner.database(); }
    // Each refusal uses up one from the counter: with 3 set, three reopens throw DbError and the
    // fourth reopens the real connection.
    void reopen() override
    {
        if (refusedReopens > 0) {
            --refusedReopens;
            throw db::DbError(QStringLiteral("server away"));
        }
        m_inner.reopen();
    }
    // Closing the underlying database makes the store's next statement fail.
    void cut() { m_inner.database().close(); }

    int refusedReopens = 0;

private:
    exams::OwnConnection m_inner;
};

// store keeps a reference to connection; members are destroyed in reverse order, so store goes
// first.
struct Client
{
    std::unique_ptr<FlakyConnection> connection;
    std::unique_ptr<CandidateStore> store;
};

class CandidateTest : public test::ExamDbTest
{
protected:
    // Users 1 and 2 exist in every test; the exam is set up on the standard paper, and only some
    // tests log in or start it.
    void SetUp() override
    {
        ExamDbTest::SetUp();
        fixture->addStandardPaper();
        fixture->addUser(1, QStringLiteral("张三"));
        fixture->addUser(2, QStringLiteral("李四"));
        invigilator = std::make_unique<exams::InvigilatorStore>(db());
        exam = setUpExam(fixture->paper);
    }

    // The paper is found through the shortcut list, as a published paper would be; the watch rows
    // later show the 30 and 900 passed here.
    int setUpExam(int paper)
    {
        for (const exams::ShortcutPaper& p : invigilator->shortcutPapers())
            if (p.paperId == paper)
                return invigilator->createExam(p, 60, 30, 900, QStringLiteral("10.0.0.99")).examId;
        // The test is marked failed but goes on with exam id 0.
        ADD_FAILURE() << "paper not on the shortcut list";
        return 0;
    }

    // Each client gets its own connection name, candidate-1, candidate-2 and so on, from the
    // clients counter.
    Client client(int account, const QString& ip)
    {
        Client c;
        c.connection =
            std::make_unique<FlakyConnection>(scratch().url(), QStringLiteral("candidate-%1").arg(++clients));
        c.store = std::make_unique<CandidateStore>(
            *c.connection, exams::Candidate{account, QStringLiteral("考生%1").arg(account), ip});
        return c;
    }

    // Logs the candidate in, starts the exam when it is not started yet, and waits until he is admitted.
    void admit(Client& c, int examId = 0)
    {
        // 0 stands for the test's own exam.
        examId = examId ? examId : exam;
        ASSERT_EQ(c.store->login(examId), CandidateStore::Login::LoggedIn);
        WaitingRoom room(*c.store, examId);
        invigilator->startExam(examId, 60, 30); // refused when started already
        // One tick is expected to admit once the exam is started.
        ASSERT_EQ(room.tick(), WaitingRoom::Phase::Admitted);
    }

    // Builds a save target from the exam's copy of the bank question: the candidate's answer row,
    // the copy id and the copy's type.
    exams::AnswerForms::Target target(int account, int bankQuestion, int examId = 0)
    {
        examId = examId ? examId : exam;
        const qint64 copy = fixture->copyOf(examId, bankQuestion);
        const int type =
            db().scalar(QStringLiteral("SELECT TX FROM KAOSHISTLIST WHERE KaoshiSTList_ID = ?"), {copy})
                .toInt();
        return {fixture->answerRow(examId, account, copy), copy, type};
    }

    // Reads only from the test's main exam, not from one set up separately.
    QVariant answer(int account, int bankQuestion, const QString& column)
    {
        return fixture->answerValue(exam, account, fixture->copyOf(exam, bankQuestion), column);
    }

    // The server's clock and a time read from a row, apart by about this many seconds.
    void expectSecondsFromNow(const QDateTime& t, qint64 seconds)
    {
        // Uses the server's clock, not the client's, with 10 seconds of tolerance.
        const QDateTime now = db().serverTime();
        EXPECT_NEAR(double(now.secsTo(t)), double(seconds), 10.0) << t.toString(Qt::ISODate).toStdString();
    }

    std::unique_ptr<exams::InvigilatorStore> invigilator;
    int exam = 0;
    int clients = 0;
};

TEST_P(CandidateTest, LoginWaitAndAdmissionAtTheStart)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    exams::ExamSelection selection(*a.store);
    // Logging in with no exam chosen only returns a message.
    EXPECT_EQ(selection.login(std::nullopt).message, QStringLiteral("请选择要参加的考试！"));

    const auto open = a.store->examsOpenForLogin();
    ASSERT_TRUE(open.has_value());
    ASSERT_EQ(open->size(), 1);
    EXPECT_EQ(open->first().examId, exam);
    EXPECT_EQ(open->first().paperName, QStringLiteral("期末试卷"));
    ASSERT_TRUE(selection.login(open->first()).ok);
    EXPECT_EQ(selection.ticket().examId, exam);
    // 60 minutes given to createExam come back as 3600000 ms.
    EXPECT_EQ(selection.ticket().durationMs, 3600 * 1000);
    EXPECT_TRUE(selection.ticket().isNew);

    // After login the watch row is in state 0, waiting, with its counter set to 30.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 0);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 30);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("SName")).toString(), QStringLiteral("考生1"));
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("StudentIP")).toString(),
              QStringLiteral("10.0.0.1"));
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("SJ_Name")).toString(), QStringLiteral("期末试卷"));
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("YuejuanSAccount")).toLongLong(), 900);
    // Nothing of the exam can be read before admission.
    EXPECT_TRUE(a.store->questions(exam)->isEmpty());

    WaitingRoom room(*a.store, exam);
    // Lowering every counter shows that a waiting tick refreshes it: the next check finds 30
    // again.
    db().exec(QStringLiteral("UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 10"));
    EXPECT_EQ(room.tick(), WaitingRoom::Phase::Waiting);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 30);
    // No answer rows exist before the exam starts.
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENT_SJ_ST")), 0);

    ASSERT_TRUE(invigilator->startExam(exam, 60, 30));
    EXPECT_EQ(room.tick(), WaitingRoom::Phase::Admitted);
    EXPECT_TRUE(room.message().isEmpty());
    // The waiting tick and the admitting tick make two polls.
    EXPECT_EQ(room.polls(), 2);
    // Admission moves the watch row to state 2.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 2);
    expectSecondsFromNow(room.attemptEnd(), 3600);
    EXPECT_EQ(exams::toDateTime(fixture->watchValue(exam, 1, QStringLiteral("AttemptEnd"))),
              room.attemptEnd());

    // One answer row per question, unanswered and not correct.
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENT_SJ_ST"),
                             QStringLiteral("Kaoshi_ID = ? AND SACCOUNT = 1"), {exam}),
              4);
    // Matches across all rows: four with no answer, IsCorrect false and DEFEN 0.
    EXPECT_EQ(fixture->count(
                  QStringLiteral("STUDENT_SJ_ST"),
                  QStringLiteral("FINISH_TORF IS NULL AND FINISH_A IS NULL AND IsCorrect = ? AND DEFEN = 0"),
                  {false}),
              4);

    // Admitting again (a reply that was lost) adds no rows and keeps the first end.
    fixture->shiftAttempt(exam, 1, -5);
    // The end read after moving it back 5 minutes; a fresh admission would give one about 60
    // minutes from now instead.
    const QDateTime firstEnd = exams::toDateTime(fixture->watchValue(exam, 1, QStringLiteral("AttemptEnd")));
    const CandidateStore::Admission again = a.store->admit(exam);
    EXPECT_EQ(again.status, CandidateStore::Status::Ok);
    EXPECT_EQ(again.end, firstEnd);
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENT_SJ_ST")), 4);

    // The exam window's reads: questions grouped by type, the candidate's rows, the course's type names.
    ExamSession session(*a.store, exam, fixture->course);
    ASSERT_EQ(session.open(), ExamSession::Open::Ready);
    ASSERT_EQ(session.questions().size(), 4);
    EXPECT_EQ(session.questions().at(0).type, 1);
    EXPECT_EQ(session.questions().at(1).type, 2);
    EXPECT_EQ(session.questions().at(1).answerCount, std::optional<int>(4));
    // The paper's score of 5 is shown, not the bank's 2.
    EXPECT_DOUBLE_EQ(session.questions().at(1).score, 5.0);
    EXPECT_EQ(session.questions().at(3).type, 5);
    EXPECT_EQ(session.typeName(1), QStringLiteral("判断题"));
    EXPECT_TRUE(session.answerFor(session.questions().at(2).questionId).has_value());
    // An unknown question id has no answer.
    EXPECT_FALSE(session.answerFor(-1).has_value());
    EXPECT_EQ(session.questionDocument(session.questions().at(0).questionId),
              QByteArray("question document"));
    // The written answer's row has no document yet, so it reads as empty.
    EXPECT_EQ(session.answerDocument(session.questions().at(3).questionId), QByteArray());

    // Logging in again to an exam he sits is refused: he may only continue it.
    EXPECT_EQ(selection.login(open->first()).message,
              QStringLiteral("你已经参加了该考试，不能再次登录！请选择“继续参加正在进行的考试”。"));
    // The refused login leaves the row in state 2.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 2);
}

TEST_P(CandidateTest, FiveHundredPollsWithoutAStartTimeOutAndTheCandidateMayLogInAgain)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    ASSERT_EQ(a.store->login(exam), CandidateStore::Login::LoggedIn);
    WaitingRoom room(*a.store, exam);
    // With no start, ticking goes on until the phase changes.
    while (room.tick() == WaitingRoom::Phase::Waiting) {
    }
    EXPECT_EQ(room.phase(), WaitingRoom::Phase::TimedOut);
    // After exactly 500 polls the wait ends on its own.
    EXPECT_EQ(room.polls(), 500);
    EXPECT_EQ(room.message(), QStringLiteral("等待开始考试连接超时，已经自动退出本次考试！"));
    // A timed-out wait leaves state 4 with the counter at 0.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 4);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 0);

    // The exam is still in state 0: he logs in again and his row is reset.
    ASSERT_EQ(a.store->login(exam), CandidateStore::Login::LoggedIn);
    // A new login resets the same row to state 0 and counter 30 instead of adding another row.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 0);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 30);
    EXPECT_EQ(fixture->count(QStringLiteral("KaoshiStudentSJWatch")), 1);
}

TEST_P(CandidateTest, CancellingWhileCandidatesWaitEndsEachWaitInStateOne)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    Client b = client(2, QStringLiteral("10.0.0.2"));
    ASSERT_EQ(a.store->login(exam), CandidateStore::Login::LoggedIn);
    ASSERT_EQ(b.store->login(exam), CandidateStore::Login::LoggedIn);
    WaitingRoom roomA(*a.store, exam);
    WaitingRoom roomB(*b.store, exam);
    // Only A has polled before the cancellation; B's first tick already sees it.
    EXPECT_EQ(roomA.tick(), WaitingRoom::Phase::Waiting);
    ASSERT_TRUE(invigilator->cancelExam(exam));
    for (WaitingRoom* room : {&roomA, &roomB}) {
        EXPECT_EQ(room->tick(), WaitingRoom::Phase::Cancelled);
        EXPECT_EQ(room->message(), QStringLiteral("考试被取消！"));
    }
    // Both rows end in state 1, and no answer rows were made.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 1);
    EXPECT_EQ(fixture->watchValue(exam, 2, QStringLiteral("STATE")).toInt(), 1);
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENT_SJ_ST")), 0);
}

TEST_P(CandidateTest, ContinuationNeedsARowInStateTwo)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    exams::ExamSelection selection(*a.store);
    exams::ExamListing listing;
    listing.examId = exam;
    const QString refused = QStringLiteral("你以前没有参加该考试,所有不能进行该考试!");
    EXPECT_EQ(selection.continueExam(std::nullopt).message, QStringLiteral("请选择要参加的考试！"));
    // Refused without a watch row, then with rows in state 0 and state 1.
    EXPECT_EQ(selection.continueExam(listing).message, refused); // never logged in
    ASSERT_EQ(a.store->login(exam), CandidateStore::Login::LoggedIn);
    EXPECT_EQ(selection.continueExam(listing).message, refused); // waiting, never started
    ASSERT_EQ(a.store->leaveCancelled(exam), CandidateStore::Status::Ok);
    EXPECT_EQ(selection.continueExam(listing).message, refused); // cancelled while waiting
    // No refused continuation made answer rows.
    EXPECT_EQ(fixture->count(QStringLiteral("STUDENT_SJ_ST")), 0);
}

TEST_P(CandidateTest, AContinuationAfterTheEndClosesAtTheFirstTick)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    admit(a);
    {
        ExamSession first(*a.store, exam, fixture->course);
        ASSERT_EQ(first.open(), ExamSession::Open::Ready);
        // Closing sets the counter to 0 but leaves state 2, so the candidate may continue later.
        first.close();
    }
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 0);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 2);

    fixture->shiftExam(exam, -61); // the exam ended a minute ago
    exams::ExamSelection selection(*a.store);
    exams::ExamListing listing;
    listing.examId = exam;
    // Continuing after the exam's end is allowed; the session ends it at once.
    ASSERT_TRUE(selection.continueExam(listing).ok);
    // A continuation is not a new attempt.
    EXPECT_FALSE(selection.ticket().isNew);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 30);
    // A continuation ends with the exam.
    EXPECT_EQ(exams::toDateTime(fixture->watchValue(exam, 1, QStringLiteral("AttemptEnd"))),
              exams::toDateTime(fixture->examValue(exam, QStringLiteral("EndTime"))));

    ExamSession session(*a.store, exam, fixture->course);
    ASSERT_EQ(session.open(), ExamSession::Open::Ready);
    // The first tick reaches the server and finds the end past.
    const ExamSession::Tick tick = session.tick();
    EXPECT_TRUE(tick.ran);
    EXPECT_TRUE(tick.reached);
    EXPECT_TRUE(tick.timeUp);
    EXPECT_EQ(ExamSession::TimeUpText, QStringLiteral("考试时间超时，即将退出考试。"));
    EXPECT_TRUE(tick.endText.startsWith(QStringLiteral("考试结束时间:")));
    EXPECT_TRUE(tick.nowText.startsWith(QStringLiteral("当前时间:")));
}

TEST_P(CandidateTest, ANewAttemptTwoMinutesLateEndsSixtyMinutesAfterItOpened)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    ASSERT_EQ(a.store->login(exam), CandidateStore::Login::LoggedIn);
    ASSERT_TRUE(invigilator->startExam(exam, 60, 30));
    // Moved back two minutes, the exam now ends 58 minutes from now, while the attempt opened now
    // keeps its full 60.
    fixture->shiftExam(exam, -2); // started two minutes ago
    WaitingRoom room(*a.store, exam);
    ASSERT_EQ(room.tick(), WaitingRoom::Phase::Admitted);
    expectSecondsFromNow(room.attemptEnd(), 3600);

    ExamSession session(*a.store, exam, fixture->course);
    ASSERT_EQ(session.open(), ExamSession::Open::Ready);
    EXPECT_EQ(session.end(), room.attemptEnd());

    // 59 minutes later: the exam's own end has passed, the candidate's has not.
    fixture->shiftExam(exam, -59);
    fixture->shiftAttempt(exam, 1, -59);
    EXPECT_FALSE(session.tick().timeUp);
    const auto tf = target(1, fixture->trueFalse);
    EXPECT_EQ(session.give(exams::AnswerForms::trueFalse(tf, 0)), Save::Saved);
    EXPECT_TRUE(answer(1, fixture->trueFalse, QStringLiteral("FINISH_TORF")).toBool());

    // Two more minutes: the statement itself refuses a save, whatever the client's clock says.
    fixture->shiftAttempt(exam, 1, -2);
    // TooLate comes back and the session marks its time as up.
    EXPECT_EQ(session.give(exams::AnswerForms::trueFalse(tf, 1)), Save::TooLate);
    EXPECT_TRUE(session.timeIsUp());
    // The stored answer stays true from the earlier save.
    EXPECT_TRUE(answer(1, fixture->trueFalse, QStringLiteral("FINISH_TORF")).toBool());
    EXPECT_EQ(session.unsaved(), 0); // a refused answer is not sent again
    EXPECT_TRUE(session.tick().timeUp);
}

TEST_P(CandidateTest, TheDatabaseDecidesCorrectnessFromTheExamsOwnKey)
{
    // Extra questions: a true/false keyed false, a two-option single choice keyed B, a single
    // choice with the two-letter key CD, and a three-option multiple choice keyed ABC.
    const int tfFalse = fixture->addQuestion({1, std::nullopt, false, {}});
    const int sc2 = fixture->addQuestion({2, 2, std::nullopt, QStringLiteral("B")});
    const int scBroken = fixture->addQuestion({2, 4, std::nullopt, QStringLiteral("CD")});
    const int mc3 = fixture->addQuestion({3, 3, std::nullopt, QStringLiteral("ABC")});
    const int paper = fixture->addPaper({fixture->trueFalse, fixture->singleChoice, fixture->multipleChoice,
                                         fixture->writtenAnswer, tfFalse, sc2, scBroken, mc3},
                                        QStringLiteral("判分试卷"));
    const int scored = setUpExam(paper);
    Client a = client(1, QStringLiteral("10.0.0.1"));
    // Admission makes the exam's copies and answer rows, so the bank change below cannot reach
    // them.
    admit(a, scored);
    // The key in the bank changes after the exam was set up: the exam's own copy decides.
    db().exec(QStringLiteral("UPDATE %1 SET TORFANSWER = ?")
                  .arg(db::courseTable(db::CourseTable::Stid, fixture->course)),
              {false});

    using exams::AnswerForms::multipleChoice;
    using exams::AnswerForms::singleChoice;
    using exams::AnswerForms::trueFalse;
    struct Case
    {
        int question;
        std::function<exams::CandidateAnswer(const exams::AnswerForms::Target&)> make;
        bool correct;
    };
    // Letter arrays for multiple-choice answers: A and C, A to C, and A alone.
    const std::array<bool, 6> ac{true, false, true, false, false, false};
    const std::array<bool, 6> abc{true, true, true, false, false, false};
    const std::array<bool, 6> a_{true, false, false, false, false, false};
    // The bank's true/false key is now false, yet "true" (item 0) is correct, because the exam's
    // copy still holds true; with no choice the answer is wrong.
    const QList<Case> cases = {
        {fixture->trueFalse, [](auto t) { return trueFalse(t, 0); }, true},
        {fixture->trueFalse, [](auto t) { return trueFalse(t, 1); }, false},
        {fixture->trueFalse, [](auto t) { return trueFalse(t, -1); }, false}, // no choice
        {tfFalse, [](auto t) { return trueFalse(t, 1); }, true},
        {fixture->singleChoice, [](auto t) { return singleChoice(t, 4, 1); }, true}, // item 1 is "C"
        {fixture->singleChoice, [](auto t) { return singleChoice(t, 4, 2); }, false},
        {fixture->singleChoice, [](auto t) { return singleChoice(t, 4, -1); }, false},
        {sc2, [](auto t) { return singleChoice(t, 2, 1); }, true},
        {scBroken, [](auto t) { return singleChoice(t, 4, 1); }, false}, // C, key C and D
        // A forged single-choice answer of two letters is no single choice, even where the key has two.
        {scBroken,
         [](auto t) {
             // Item 1 is C; adding D makes the letters match the key CD, yet the answer is still
             // judged wrong.
             exams::CandidateAnswer x = singleChoice(t, 4, 1);
             x.chosen[3] = true;
             return x;
         },
         false},
        {fixture->multipleChoice, [&](auto t) { return multipleChoice(t, ac); }, true},
        {fixture->multipleChoice, [&](auto t) { return multipleChoice(t, abc); }, false}, // a superset
        {fixture->multipleChoice, [&](auto t) { return multipleChoice(t, a_); }, false},
        {mc3, [&](auto t) { return multipleChoice(t, abc); }, true},
        // The type comes from the exam's question, not from the client.
        {fixture->multipleChoice,
         [&](auto t) {
             exams::CandidateAnswer x = multipleChoice(t, ac);
             x.type = 1;
             x.trueFalse = true;
             return x;
         },
         true},
    };
    // Each case is saved on the scored exam, and its IsCorrect is read back.
    for (const Case& c : cases) {
        const exams::AnswerForms::Target t = target(1, c.question, scored);
        // Whatever a client may have claimed before is of no account.
        db().exec(QStringLiteral("UPDATE STUDENT_SJ_ST SET IsCorrect = ? WHERE STUDENT_SJ_ST_ID = ?"),
                  {!c.correct, t.answerRowId});
        ASSERT_EQ(a.store->save(scored, c.make(t)), Save::Saved);
        // t.questionId is the exam's copy id, which answerValue expects.
        const QVariant isCorrect = fixture->answerValue(scored, 1, t.questionId, QStringLiteral("IsCorrect"));
        EXPECT_EQ(isCorrect.toBool(), c.correct) << "question " << c.question << " row " << t.answerRowId;
    }

    // What a choice stores: the chosen letters true, the others Null.
    const auto sc = target(1, fixture->singleChoice, scored);
    ASSERT_EQ(a.store->save(scored, singleChoice(sc, 4, 1)), Save::Saved);
    // Only the chosen letter is true; the other letters and the true/false column are Null, not
    // false.
    EXPECT_TRUE(fixture->answerValue(scored, 1, sc.questionId, QStringLiteral("FINISH_C")).toBool());
    EXPECT_TRUE(fixture->answerValue(scored, 1, sc.questionId, QStringLiteral("FINISH_A")).isNull());
    EXPECT_TRUE(fixture->answerValue(scored, 1, sc.questionId, QStringLiteral("FINISH_TORF")).isNull());
    // A written answer is stored as given and is not scored here.
    const auto w = target(1, fixture->writtenAnswer, scored);
    ASSERT_EQ(a.store->save(scored, exams::AnswerForms::written(w, "my essay")), Save::Saved);
    EXPECT_EQ(fixture->answerValue(scored, 1, w.questionId, QStringLiteral("KAOSHEN_DAAN")).toByteArray(),
              QByteArray("my essay"));
    // After a written save, IsCorrect reads false.
    EXPECT_FALSE(fixture->answerValue(scored, 1, w.questionId, QStringLiteral("IsCorrect")).toBool());
}

TEST_P(CandidateTest, ASaveNamesTheCandidatesOwnRowAndIsRefusedOnAnyOther)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    Client b = client(2, QStringLiteral("10.0.0.2"));
    admit(a);
    admit(b);
    // The target names candidate 2's own row while candidate 1 saves.
    exams::AnswerForms::Target theirs = target(2, fixture->trueFalse);
    EXPECT_EQ(a.store->save(exam, exams::AnswerForms::trueFalse(theirs, 0)), Save::NotYours);
    // The refused save changed nothing in the other row.
    EXPECT_TRUE(answer(2, fixture->trueFalse, QStringLiteral("FINISH_TORF")).isNull());
    EXPECT_FALSE(answer(2, fixture->trueFalse, QStringLiteral("IsCorrect")).toBool());
    exams::AnswerForms::Target written = target(2, fixture->writtenAnswer);
    EXPECT_EQ(a.store->save(exam, exams::AnswerForms::written(written, "not mine")), Save::NotYours);
    EXPECT_TRUE(answer(2, fixture->writtenAnswer, QStringLiteral("KAOSHEN_DAAN")).isNull());
    // Their row in another exam number fails the same way.
    EXPECT_EQ(a.store->save(exam + 1, exams::AnswerForms::trueFalse(target(1, fixture->trueFalse), 0)),
              Save::NotYours);
    // Another candidate's document is not returned; the result is empty.
    EXPECT_EQ(a.store->answerDocument(exam, written.answerRowId), std::optional<QByteArray>());
}

TEST_P(CandidateTest, ASaveWhoseReplyWasLostIsFoundByItsKeyAfterTheEnd)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    admit(a);
    const auto tf = target(1, fixture->trueFalse);
    const auto w = target(1, fixture->writtenAnswer);
    ASSERT_EQ(a.store->save(exam, exams::AnswerForms::trueFalse(tf, 0)), Save::Saved);
    ASSERT_EQ(a.store->save(exam, exams::AnswerForms::written(w, "essay")), Save::Saved);
    // Moving the end back 61 minutes puts it a minute in the past.
    fixture->shiftAttempt(exam, 1, -61);
    // Sent again after the end: the row holds it already, so it was saved in time.
    EXPECT_EQ(a.store->save(exam, exams::AnswerForms::trueFalse(tf, 0)), Save::Saved);
    EXPECT_EQ(a.store->save(exam, exams::AnswerForms::written(w, "essay")), Save::Saved);
    // A different answer is late.
    EXPECT_EQ(a.store->save(exam, exams::AnswerForms::trueFalse(tf, 1)), Save::TooLate);
    // A different answer after the end is refused, and the stored one stays.
    EXPECT_EQ(a.store->save(exam, exams::AnswerForms::written(w, "essay, longer")), Save::TooLate);
    EXPECT_EQ(answer(1, fixture->writtenAnswer, QStringLiteral("KAOSHEN_DAAN")).toByteArray(),
              QByteArray("essay"));
}

TEST_P(CandidateTest, ASecondWorkstationIsToldWhileTheFirstIsAlive)
{
    // The same account from two workstation addresses.
    Client first = client(1, QStringLiteral("10.0.0.1"));
    Client second = client(1, QStringLiteral("10.0.0.2"));
    exams::ExamSelection secondSelection(*second.store);
    exams::ExamListing listing;
    listing.examId = exam;
    ASSERT_EQ(first.store->login(exam), CandidateStore::Login::LoggedIn);
    EXPECT_EQ(secondSelection.login(listing).message,
              QStringLiteral("你已经在另一台计算机上登录了本次考试，不能在这台计算机上同时参加！"));
    // The refusal left the first address in the row.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("StudentIP")).toString(),
              QStringLiteral("10.0.0.1"));
    // The same workstation (a restarted client) logs in again.
    Client restarted = client(1, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(restarted.store->login(exam), CandidateStore::Login::LoggedIn);

    // The first workstation falls silent: after a while the second may take over, and the first, when it
    // comes back, is told.
    db().exec(QStringLiteral("UPDATE KaoshiStudentSJWatch SET HeartbeatTime = ?"),
              {db().serverTime().addSecs(-CandidateStore::OtherWorkstationSeconds - 1)});
    EXPECT_EQ(second.store->login(exam), CandidateStore::Login::LoggedIn);
    WaitingRoom firstRoom(*first.store, exam);
    // The first workstation's next tick learns it has been replaced; the row is still waiting in
    // state 0.
    EXPECT_EQ(firstRoom.tick(), WaitingRoom::Phase::OtherWorkstation);
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 0);

    // The same holds for a continuation while the other one sits the exam.
    WaitingRoom secondRoom(*second.store, exam);
    ASSERT_TRUE(invigilator->startExam(exam, 60, 30));
    ASSERT_EQ(secondRoom.tick(), WaitingRoom::Phase::Admitted);
    // With the second workstation sitting the exam, the first cannot continue.
    EXPECT_EQ(first.store->continueExam(exam), CandidateStore::Continuation::OtherWorkstation);
    ExamSession session(*first.store, exam, fixture->course);
    ASSERT_EQ(session.open(), ExamSession::Open::Ready);
    // A session the first workstation opens anyway is told on its tick.
    EXPECT_TRUE(session.tick().otherWorkstation);
}

TEST_P(CandidateTest, ALostConnectionIsReopenedAndHeldAnswersAreSentAgain)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    admit(a);
    ExamSession session(*a.store, exam, fixture->course);
    ASSERT_EQ(session.open(), ExamSession::Open::Ready);
    const auto tf = target(1, fixture->trueFalse);
    const auto mc = target(1, fixture->multipleChoice);

    // The server goes away for a while: this save and the next tick (its resend and its clock) find it away.
    a.connection->cut();
    // Three refusals leave the connection down for both this save and the next tick.
    a.connection->refusedReopens = 3;
    // The answer is held in the session and shows as one unsaved.
    EXPECT_EQ(session.give(exams::AnswerForms::trueFalse(tf, 0)), Save::Offline);
    EXPECT_EQ(session.unsaved(), 1);
    EXPECT_TRUE(a.store->isOffline());
    // Back on that question, the candidate sees the answer he gave, not the row's empty one.
    EXPECT_EQ(session.answerFor(tf.questionId)->trueFalse, std::optional<bool>(true));
    // The tick runs but does not reach the server, so it cannot judge the time.
    const ExamSession::Tick away = session.tick();
    EXPECT_TRUE(away.ran);
    EXPECT_FALSE(away.reached);
    EXPECT_FALSE(away.timeUp);
    EXPECT_EQ(away.unsaved, 1);
    // Nothing reached the row while the server was away.
    EXPECT_TRUE(answer(1, fixture->trueFalse, QStringLiteral("FINISH_TORF")).isNull());

    // Back: the next tick reopens the connection and sends what is held.
    const ExamSession::Tick back = session.tick();
    EXPECT_TRUE(back.reached);
    EXPECT_EQ(back.unsaved, 0);
    EXPECT_EQ(a.store->reconnects(), 1);
    EXPECT_TRUE(answer(1, fixture->trueFalse, QStringLiteral("FINISH_TORF")).toBool());
    EXPECT_TRUE(answer(1, fixture->trueFalse, QStringLiteral("IsCorrect")).toBool());

    // A connection that dropped between two statements is reopened within the same save.
    if (GetParam() == db::Engine::PostgreSQL) {
        const qint64 pid =
            a.connection->database().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        db().exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        for (int i = 0;
             i < 100 && fixture->count(QStringLiteral("pg_stat_activity"), QStringLiteral("pid = ?"), {pid});
             ++i)
            QThread::msleep(20);
    } else {
        a.connection->cut();
    }
    // The remaining letters of the array stay false, so A and C match the key.
    EXPECT_EQ(session.give(exams::AnswerForms::multipleChoice(mc, {true, false, true})), Save::Saved);
    // Reopening within the save counts as the second reconnect.
    EXPECT_EQ(a.store->reconnects(), 2);
    EXPECT_TRUE(answer(1, fixture->multipleChoice, QStringLiteral("IsCorrect")).toBool());
    // Close returns 0; every answer given in this test reached the database.
    EXPECT_EQ(session.close(), 0);
}

TEST_P(CandidateTest, TheSessionSendsOnlyWhatTheDatabaseDoesNotHoldYet)
{
    Client a = client(1, QStringLiteral("10.0.0.1"));
    admit(a);
    ExamSession session(*a.store, exam, fixture->course);
    ASSERT_EQ(session.open(), ExamSession::Open::Ready);
    const auto w = target(1, fixture->writtenAnswer);
    // The first draft goes to the row.
    ASSERT_EQ(session.give(exams::AnswerForms::written(w, "draft 1")), Save::Saved);
    // The answer window stays open and the text did not change: the tick's save sends nothing.
    db().exec(QStringLiteral("UPDATE STUDENT_SJ_ST SET KAOSHEN_DAAN = ? WHERE STUDENT_SJ_ST_ID = ?"),
              {QByteArray("changed elsewhere"), w.answerRowId});
    // Giving the same text again sends nothing, so the change made elsewhere stays in the row.
    EXPECT_EQ(session.give(exams::AnswerForms::written(w, "draft 1")), Save::Saved);
    EXPECT_EQ(answer(1, fixture->writtenAnswer, QStringLiteral("KAOSHEN_DAAN")).toByteArray(),
              QByteArray("changed elsewhere"));
    // New text is sent and replaces it.
    ASSERT_EQ(session.give(exams::AnswerForms::written(w, "draft 2")), Save::Saved);
    EXPECT_EQ(answer(1, fixture->writtenAnswer, QStringLiteral("KAOSHEN_DAAN")).toByteArray(),
              QByteArray("draft 2"));
    // An objective answer already stored at opening is not sent again either.
    const auto tf = target(1, fixture->trueFalse);
    // The row held no true/false answer at opening, and no choice equals that, so nothing is sent
    // or held.
    EXPECT_EQ(session.give(exams::AnswerForms::trueFalse(tf, -1)), Save::Saved);
    EXPECT_EQ(session.unsaved(), 0);

    // Closing sends what is held and zeroes the heartbeat counter; the row stays in state 2.
    a.connection->cut();
    // One refusal: the save goes offline and closing then reopens and sends it.
    a.connection->refusedReopens = 1;
    EXPECT_EQ(session.give(exams::AnswerForms::trueFalse(tf, 1)), Save::Offline);
    EXPECT_EQ(session.close(), 0);
    EXPECT_FALSE(answer(1, fixture->trueFalse, QStringLiteral("FINISH_TORF")).toBool());
    // The stored value is false, not Null: the held "false" answer arrived.
    EXPECT_FALSE(answer(1, fixture->trueFalse, QStringLiteral("FINISH_TORF")).isNull());
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 0);
    // Closing sets the counter to 0 and leaves state 2.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(), 2);
}

// Runs every test of the fixture for each database engine the suite covers.
KORVO_DB_TEST_SUITE(CandidateTest);

} // namespace
