/*
 * Drives the exam windows against a scratch database: the invigilator's watch form, the
 * candidate's selection form with its wait, and the work form where answers are saved. Each test
 * builds forms over the session filled in by SetUp, clicks child widgets found by object name,
 * then reads exam, watch and answer rows back through the fixture to see what the forms wrote.
 * Windows that run modally are handled by callbacks given to test::onNextModal, which act on the
 * window while its nested event loop runs. Scripted dialogs record every message and supply the
 * answers the tests queue.
 */
#include "ExamDbTest.h"
#include "ModalDriver.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "app/gui/TWaitMessageForm.h"
#include "exams/CandidateConnection.h"
#include "exams/CandidateStore.h"
#include "exams/InvigilatorStore.h"
#include "exams/WaitingRoom.h"
#include "exams/gui/TAnswerForm.h"
#include "exams/gui/TWatchForm.h"
#include "exams/gui/TWorkForm.h"
#include "exams/gui/TselectkaoshiForm.h"
#include "ui/ScriptedDialogs.h"
#include "word/gui/DocumentEditor.h"
#include "word/gui/DocumentView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

using namespace korvo;
using exams::TselectkaoshiForm;
using exams::TWatchForm;
using exams::TWorkForm;

namespace {

// Spins the event loop in slices of at most 20 ms until done holds or ms elapses, then evaluates
// done once more, so a condition met on the last pass still counts. With the default, a stuck
// condition fails after about ten seconds instead of hanging.
bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A missing widget records a non-fatal failure naming it and returns null, so the failure message
// appears before the caller uses the result.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// ASSERT_TRUE in a void helper returns only from the helper, so a disabled button is not clicked
// but the test carries on. processEvents lets queued work from the click settle before the caller
// checks results.
void click(QWidget& w, const char* name)
{
    auto* button = child<QAbstractButton>(w, name);
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
    QCoreApplication::processEvents();
}

// Matches the exact text, leading spaces included, as the true/false labels need; with no match it
// records a failure and returns null.
QAbstractButton* radioLabelled(QWidget& w, const char* group, const QString& text)
{
    for (auto* radio : child<QWidget>(w, group)->findChildren<QRadioButton*>())
        if (radio->text() == text)
            return radio;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
}

class ExamWindowsTest : public test::ExamDbTest
{
protected:
    void SetUp() override
    {
        ExamDbTest::SetUp();
        fixture->addStandardPaper();
        fixture->addUser(1, QStringLiteral("张三"));
        invigilator = std::make_unique<exams::InvigilatorStore>(db());
        // A failed connection stops the test here rather than letting every form run without a
        // database.
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        session.UserAccount = 1;
        session.UserName = QStringLiteral("张三");
        session.LocalIP = QStringLiteral("10.0.0.1");
        session.TempDir = temp.path();
    }
    // Disconnecting the shared data module lets the next test's SetUp connect it again to its own
    // scratch database.
    void TearDown() override
    {
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }

    int setUpExam()
    {
        const exams::ShortcutPaper p = invigilator->shortcutPapers().value(0);
        return invigilator->createExam(p, 60, 30, 900, QStringLiteral("10.0.0.99")).examId;
    }
    int state(int exam) { return fixture->examValue(exam, QStringLiteral("STATE")).toInt(); }
    // Reads the watch row for this exam and user 1, the candidate of SetUp.
    int watchState(int exam) { return fixture->watchValue(exam, 1, QStringLiteral("STATE")).toInt(); }
    // Maps the bank question to the exam's copy with copyOf before reading the column from user
    // 1's answer row.
    QVariant answer(int exam, int bankQuestion, const char* column)
    {
        return fixture->answerValue(exam, 1, fixture->copyOf(exam, bankQuestion),
                                    QString::fromLatin1(column));
    }
    // Returns a null QString when no dialog has been shown, so a comparison with an expected
    // message fails instead of reading past an empty list.
    QString lastSaid() const { return dialogs.shown().isEmpty() ? QString() : dialogs.shown().last().text; }

    ui::ScriptedDialogs dialogs;
    QTemporaryDir temp;
    app::SessionState session;
    std::unique_ptr<exams::InvigilatorStore> invigilator;
};

TEST_P(ExamWindowsTest, TheInvigilatorSetsUpSeesTheCandidateAndStarts)
{
    // Matches the invigilator address passed when exams are created; Button1 stays disabled until
    // an exam exists.
    session.LocalIP = QStringLiteral("10.0.0.99");
    TWatchForm w(session);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("监考"));
    EXPECT_EQ(w.size(), QSize(630, 529));
    EXPECT_FALSE(child<QPushButton>(w, "Button1")->isEnabled());

    // Wrong minutes, no grader, no paper: each refused with its message and nothing written.
    struct Case
    {
        const char* exam;
        const char* grading;
        bool grader;
        QString said;
    };
    // No grid row is selected yet, so the last case, with valid minutes and a grader, reaches the
    // paper check. The order shows the checks: minutes first, including non-numeric text, then
    // grader, then paper.
    const Case cases[] = {
        {"0", "30", true, QStringLiteral("考试时间或阅卷时限设置错误！")},
        {"60", "0", true, QStringLiteral("考试时间或阅卷时限设置错误！")},
        {"sixty", "30", true, QStringLiteral("考试时间或阅卷时限设置错误！")},
        {"60", "30", false, QStringLiteral("请设置阅卷人！")},
        {"60", "30", true, QStringLiteral("请选择试卷！")},
    };
    for (const Case& c : cases) {
        child<QLineEdit>(w, "Edit1")->setText(QString::fromLatin1(c.exam));
        child<QLineEdit>(w, "Edit2")->setText(QString::fromLatin1(c.grading));
        // Index -1 clears the grader choice.
        child<QComboBox>(w, "DBLookupComboBox1")->setCurrentIndex(c.grader ? 0 : -1);
        click(w, "Button3");
        EXPECT_EQ(lastSaid(), c.said) << c.exam << " " << c.grading;
        EXPECT_EQ(fixture->count(QStringLiteral("KAOSHILIST")), 0);
    }

    // The edits still hold the last case's valid values, so selecting a paper is all that is left
    // for the exam to be created.
    child<QTableWidget>(w, "DBGrid1")->selectRow(0);
    click(w, "Button3");
    ASSERT_EQ(fixture->count(QStringLiteral("KAOSHILIST")), 1);
    const int exam = w.invigilation().examId();
    EXPECT_EQ(state(exam), 0);
    EXPECT_FALSE(child<QPushButton>(w, "Button3")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "Button2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "Button1")->isEnabled());
    EXPECT_TRUE(w.refreshTimer()->isActive());
    // The refresh runs every 20000 ms; the test calls Timer2Timer directly rather than waiting for
    // it.
    EXPECT_EQ(w.refreshTimer()->interval(), 20000);

    // A candidate logs in from his own workstation; the refresh shows him alive.
    exams::OwnConnection own(scratch().url(), QStringLiteral("candidate"));
    // The candidate logs in over his own connection, apart from the one the form uses.
    exams::CandidateStore candidate(own, {1, QStringLiteral("张三"), QStringLiteral("10.0.0.1")});
    ASSERT_EQ(candidate.login(exam), exams::CandidateStore::Login::LoggedIn);
    w.Timer2Timer();
    auto* list = child<QListWidget>(w, "ListView1");
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("张三")));
    list->item(0)->setSelected(true);
    EXPECT_TRUE(w.PopupMenu1Popup());

    click(w, "Button1");
    EXPECT_EQ(state(exam), 1);
    for (const char* name : {"Button1", "Button2", "Button3"})
        EXPECT_FALSE(child<QPushButton>(w, name)->isEnabled()) << name;
    // Counting the dialogs before closing shows that closing a started exam adds none.
    const int asked = int(dialogs.shown().size());
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.refreshTimer()->isActive());
    EXPECT_EQ(dialogs.shown().size(), asked); // a started exam is not asked about
}

TEST_P(ExamWindowsTest, AnExamNobodyJoinedIsCancelledByTheStartPromptOrOnClosing)
{
    // Each pass uses a fresh form and creates its own exam, so both ways of cancelling are checked
    // on state 0.
    for (const bool byStart : {true, false}) {
        TWatchForm w(session);
        w.show();
        QCoreApplication::processEvents();
        child<QLineEdit>(w, "Edit1")->setText(QStringLiteral("60"));
        child<QLineEdit>(w, "Edit2")->setText(QStringLiteral("30"));
        child<QComboBox>(w, "DBLookupComboBox1")->setCurrentIndex(0);
        child<QTableWidget>(w, "DBGrid1")->selectRow(0);
        click(w, "Button3");
        const int exam = w.invigilation().examId();
        if (byStart) {
            // Yes keeps waiting: the form stays open and state stays 0; the second click, answered
            // No, cancels.
            dialogs.answer(ui::Answer::Yes); // keep waiting
            click(w, "Button1");
            EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("询问！"));
            EXPECT_EQ(
                lastSaid(),
                QStringLiteral("当前没有参加考试的考生，是否继续等待考生登录？选择“否”将取消改次考试！"));
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(state(exam), 0);
            dialogs.answer(ui::Answer::No);
            click(w, "Button1");
        } else {
            // Closing asks first; No keeps the form open, and the second close, answered Yes,
            // cancels and closes.
            dialogs.answer(ui::Answer::No);
            w.close();
            EXPECT_EQ(lastSaid(), QStringLiteral("取消考试吗?"));
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(state(exam), 0);
            dialogs.answer(ui::Answer::Yes);
            w.close();
        }
        EXPECT_EQ(state(exam), 2) << byStart;
        EXPECT_FALSE(w.isVisible()) << byStart;
    }
}

TEST_P(ExamWindowsTest, TheCandidateWaitsIsAdmittedAtTheStartAndHisAnswersAreSaved)
{
    const int exam = setUpExam();
    TselectkaoshiForm f(session);
    // Short wait limits keep the test fast; the time-out test lowers the second value from 500 to
    // 3 to force a time-out.
    f.setWaitLimits(20, 500);
    bool sawWindow = false;
    // The selection window runs modally, as the launcher runs it: the wait must not end its event loop.
    test::onNextModal(
        [&](QWidget*) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("考试选择"));
            ASSERT_EQ(child<QTableWidget>(f, "DBGrid1")->rowCount(), 1);
            click(f, "Button2");
            EXPECT_EQ(lastSaid(), QStringLiteral("请选择要参加的考试！"));
            child<QTableWidget>(f, "DBGrid1")->selectRow(0);
            click(f, "Button2");
            ASSERT_TRUE(f.isWaiting());
            EXPECT_FALSE(f.isEnabled());
            ASSERT_TRUE(f.waitWindow() && f.waitWindow()->isVisible());
            EXPECT_EQ(watchState(exam), 0);
            EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 30);
            // Starting the exam from inside the modal callback ends the wait, and the form then
            // opens the work window as the next modal.
            invigilator->startExam(exam, 60, 30);
        },
        "korvo::exams::TselectkaoshiForm");
    test::onNextModal(
        [&](QWidget* modal) {
            auto* work = qobject_cast<TWorkForm*>(modal);
            ASSERT_TRUE(work);
            sawWindow = true;
            EXPECT_EQ(work->windowTitle(), QStringLiteral("登录考试"));
            EXPECT_EQ(watchState(exam), 2);
            auto* list = child<QTableWidget>(*work, "DBGrid1");
            // Four questions: true/false, single choice, multiple choice and a written answer.
            ASSERT_EQ(list->rowCount(), 4);

            // True/false, then single choice of four: A B on the first row, C D on the second.
            radioLabelled(*work, "RadioGroup1", QStringLiteral("  对"))->click();
            // Moving to another question saves the current one, so each answer row is checked only
            // after showQuestionAt.
            work->showQuestionAt(1);
            EXPECT_EQ(answer(exam, fixture->trueFalse, "FINISH_TORF").toBool(), true);
            EXPECT_TRUE(work->isAnswered(0));
            QStringList items;
            for (auto* radio : child<QWidget>(*work, "RadioGroup2")->findChildren<QRadioButton*>())
                items << radio->text();
            // Child order runs column by column, so the list reads A, C, B, D while the layout
            // shows A B over C D.
            EXPECT_EQ(items, (QStringList{"A", "C", "B", "D"}));
            radioLabelled(*work, "RadioGroup2", QStringLiteral("C"))->click();
            work->showQuestionAt(2);
            EXPECT_EQ(answer(exam, fixture->singleChoice, "FINISH_C").toBool(), true);
            EXPECT_EQ(answer(exam, fixture->singleChoice, "IsCorrect").toBool(), true);

            // Multiple choice with a superset of the key, saved by closing.
            child<QAbstractButton>(*work, "CheckBox1")->click();
            child<QAbstractButton>(*work, "CheckBox2")->click();
            child<QAbstractButton>(*work, "CheckBox3")->click();
            EXPECT_FALSE(child<QAbstractButton>(*work, "CheckBox5")->isEnabled());

            // The written answer: typed in the answer window, saved when it closes.
            work->showQuestionAt(3);
            // The superset is saved on leaving the question and judged wrong.
            EXPECT_EQ(answer(exam, fixture->multipleChoice, "IsCorrect").toBool(), false);
            // The nested callback is set up before Button1 opens the answer window, and accepting
            // it saves the text.
            test::onNextModal([&](QWidget* writing) {
                auto* form = qobject_cast<exams::TAnswerForm*>(writing);
                ASSERT_TRUE(form);
                form->view()->editor()->insertPlainText(QStringLiteral("欧姆定律"));
                form->accept();
            });
            click(*work, "Button1");
            EXPECT_GT(answer(exam, fixture->writtenAnswer, "KAOSHEN_DAAN").toByteArray().size(), 0);
            EXPECT_EQ(work->session().unsaved(), 0);
            work->showQuestionAt(2);
            // Unchecking CheckBox2 leaves exactly the key; only closing saves it, checked after
            // exec returns.
            child<QAbstractButton>(*work, "CheckBox2")->click(); // now exactly the key
            work->close();
        },
        "korvo::exams::TWorkForm");
    // Rejecting after 60 s makes exec return even if a callback never closes the window.
    QTimer::singleShot(60000, &f, &QDialog::reject); // a failed step must not hang the test
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(f.isWaiting());
    EXPECT_EQ(answer(exam, fixture->multipleChoice, "IsCorrect").toBool(), true);
    // The count that was 30 during the wait is 0 once the exam is over.
    EXPECT_EQ(fixture->watchValue(exam, 1, QStringLiteral("OnlineKaoshiCount")).toInt(), 0);
    EXPECT_EQ(watchState(exam), 2);
}

TEST_P(ExamWindowsTest, AWaitEndsByCancellationOrTimeOutAndTheSelectionComesBack)
{
    struct Case
    {
        bool cancel;
        QString said;
        int watchState;
    };
    // Cancellation leaves watch state 1; a time-out leaves 4.
    const Case cases[] = {
        {true, QStringLiteral("考试被取消！"), 1},
        {false, QStringLiteral("等待开始考试连接超时，已经自动退出本次考试！"), 4},
    };
    for (const Case& c : cases) {
        const int exam = setUpExam();
        TselectkaoshiForm f(session);
        f.setWaitLimits(20, c.cancel ? 500 : 3);
        f.show();
        QCoreApplication::processEvents();
        auto* grid = child<QTableWidget>(f, "DBGrid1");
        // Exams from earlier passes stay listed, so the row is chosen by matching this exam's id
        // in the first column.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text().toInt() == exam)
                grid->selectRow(r);
        click(f, "Button2");
        ASSERT_TRUE(f.isWaiting());
        if (c.cancel)
            invigilator->cancelExam(exam);
        // Polls the event loop so the form's wait can notice the cancellation or run out.
        ASSERT_TRUE(waitUntil([&] { return !f.isWaiting(); }));
        EXPECT_EQ(lastSaid(), c.said);
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.isEnabled());
        EXPECT_FALSE(f.waitWindow());
        EXPECT_EQ(watchState(exam), c.watchState);
    }
}

TEST_P(ExamWindowsTest, AContinuationAfterTheEndClosesAtTheFirstTick)
{
    const int exam = setUpExam();
    exams::OwnConnection own(scratch().url(), QStringLiteral("candidate"));
    exams::CandidateStore store(own, {1, QStringLiteral("张三"), QStringLiteral("10.0.0.1")});
    ASSERT_EQ(store.login(exam), exams::CandidateStore::Login::LoggedIn);
    invigilator->startExam(exam, 60, 30);
    exams::WaitingRoom room(store, exam);
    ASSERT_EQ(room.tick(), exams::WaitingRoom::Phase::Admitted);
    // Moving the exam back 61 minutes puts its 60-minute end in the past, yet continueExam still
    // reports Continued.
    fixture->shiftExam(exam, -61);
    ASSERT_EQ(store.continueExam(exam), exams::CandidateStore::Continuation::Continued);

    exams::ExamTicket ticket;
    ticket.examId = exam;
    ticket.courseId = fixture->course;
    ticket.isNew = false;
    // isNew false opens the work form as a continuation of a started exam.
    TWorkForm work(session, store, ticket);
    work.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(work.isVisible());
    EXPECT_EQ(child<QWidget>(work, "StatusPanel1")->property("text").toString(),
              QStringLiteral("考试结束时间："));
    // Calling the timer slot directly runs the first tick at once; it finds the time over, shows
    // the message and closes the form.
    work.Timer1Timer();
    EXPECT_EQ(lastSaid(), QStringLiteral("考试时间超时，即将退出考试。"));
    EXPECT_FALSE(work.isVisible());
}

} // namespace

KORVO_DB_TEST_SUITE(ExamWindowsTest);
