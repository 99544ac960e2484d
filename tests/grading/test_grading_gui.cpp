// The grading, score and statistics windows driven through their controls, offscreen.
#include "GradingFixture.h"
#include "ModalDriver.h"
#include "TestDatabase.h"

#include "app/SessionState.h"
#include "db/CourseTables.h"
#include "grading/gui/FileOpener.h"
#include "grading/gui/TCheckForm.h"
#include "grading/gui/TFEEDBACKForm.h"
#include "grading/gui/TKaoshiTongjiForm.h"
#include "grading/gui/TPizhuForm.h"
#include "grading/gui/TstudentviewForm.h"
#include "ui/ScriptedDialogs.h"
#include "word/DocumentText.h"
#include "word/gui/DocumentEditor.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>

using namespace korvo;
using namespace korvo::grading;
using test::GradingFixture;
using test::Times;

namespace {

// Finds a named child and records a test failure when it is absent; the null it then returns is
// dereferenced by callers without a check, so each name must exist in the form.
template <class T> T* child(QObject* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Trimmed plain text of a document pane, found by its object name.
QString paneText(QWidget* window, const char* pane)
{
    return child<word::DocumentView>(window, pane)->textDocument()->toPlainText().trimmed();
}

// Parses stored document bytes and returns their trimmed plain text, for comparing saved
// annotations.
QString docxText(const QByteArray& bytes)
{
    word::DocxPackage doc = word::DocxPackage::fromBytes(bytes);
    return word::DocumentText::plainText(doc).trimmed();
}

class GradingGui : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        f.emplace(db());
        // The session belongs to a grader: its account is the fixture's default grader, and its
        // scratch files go into the test's temporary directory.
        session.TempDir = temp.path();
        session.UserAccount = int(GradingFixture::Grader);
        session.CanGrade = true;
        // Replaces opening files with recording their paths. The hook captures this, so TearDown
        // installs an empty one before the fixture is destroyed.
        FileOpener::install([this](const QString& path) { opened << path; });
    }
    void TearDown() override
    {
        FileOpener::install({});
        f.reset();
        DbTest::TearDown();
    }
    QStringList scratchFiles() const
    {
        // The windows' scratch copies in the session's temporary directory are named CK_*; the
        // tests check that they are removed on close.
        return QDir(temp.path()).entryList({QStringLiteral("CK_*")}, QDir::Files);
    }

    std::optional<GradingFixture> f;
    app::SessionState session;
    QTemporaryDir temp;
    ui::ScriptedDialogs dialogs;
    QStringList opened;
};

TEST_P(GradingGui, GraderScoresWrittenAnswersAndStaysOnAWrongScore)
{
    const int exam = f->addExam(QStringLiteral("期末考试"));
    // One choice and two written questions; only the two written ones appear in the question grid.
    const qint64 choice = f->addQuestion(exam, 2, 5, QStringLiteral("单选"), 0, QStringLiteral("A"));
    const qint64 calc = f->addQuestion(exam, 4, 10, QStringLiteral("计算电阻"));
    const qint64 essay = f->addQuestion(exam, 6, 5, QStringLiteral("论述接地"));
    f->addScript(exam, 1001);
    f->addAnswer(exam, 1001, choice, {.correct = true});
    const qint64 a1 =
        f->addAnswer(exam, 1001, calc, {.document = test::docxWithText(QStringLiteral("R = U / I"))});
    const qint64 a2 = f->addAnswer(exam, 1001, essay); // never written: an empty document, not an error

    TCheckForm form(session, db());
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("阅卷"));
    auto* queue = child<QTableWidget>(&form, "DBGrid1");
    auto* questions = child<QTableWidget>(&form, "DBGrid2");
    auto* score = child<QLineEdit>(&form, "Edit1");
    ASSERT_EQ(queue->rowCount(), 1);
    // Column 2 of the queue shows the paper name.
    EXPECT_EQ(queue->item(0, 2)->text(), QStringLiteral("期末考试"));
    ASSERT_EQ(questions->rowCount(), 2);
    EXPECT_EQ(questions->item(0, 1)->text(), QStringLiteral("计算题"));
    // The score value is shown with one decimal.
    EXPECT_EQ(questions->item(0, 2)->text(), QStringLiteral("10.0"));
    EXPECT_EQ(paneText(&form, "OleContainer1"), QStringLiteral("计算电阻"));
    // The reference pane shows the prefixed document that addQuestion built.
    EXPECT_EQ(paneText(&form, "OleContainer2"), QStringLiteral("答案：计算电阻"));
    EXPECT_EQ(paneText(&form, "OleContainer3"), QStringLiteral("R = U / I"));
    EXPECT_EQ(score->text(), QStringLiteral("0.0"));
    // Four CK_ files exist while the first question is shown.
    EXPECT_EQ(scratchFiles().size(), 4);

    // One tenth above the score value: refused, and the grader stays on the question.
    score->setText(QStringLiteral("10.1"));
    // Moving to another row first saves the current score; 10.1 exceeds the score value 10, so the
    // move is undone.
    questions->setCurrentCell(1, 0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("试题得分设置错误！"));
    EXPECT_EQ(questions->currentRow(), 0);
    EXPECT_EQ(score->text(), QStringLiteral("10.1"));
    EXPECT_DOUBLE_EQ(f->answerColumn(a1, "DEFEN").toDouble(), 0);

    score->setText(QStringLiteral("10"));
    questions->setCurrentCell(1, 0);
    EXPECT_EQ(questions->currentRow(), 1);
    EXPECT_DOUBLE_EQ(f->answerColumn(a1, "DEFEN").toDouble(), 10);
    // The essay answer was never written, yet its pane holds an empty document rather than being
    // in the Empty state.
    EXPECT_TRUE(child<word::DocumentView>(&form, "OleContainer3")->state() !=
                word::DocumentView::State::Empty);
    EXPECT_EQ(paneText(&form, "OleContainer3"), QString());

    // Closing saves the question and writes the script's total; before the deadline nothing is closed.
    score->setText(QStringLiteral("4.5"));
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_DOUBLE_EQ(f->answerColumn(a2, "DEFEN").toDouble(), 4.5);
    // 19.5: the correct choice counts at its score value of 5, plus 10 and 4.5.
    EXPECT_DOUBLE_EQ(f->scriptTotal(exam, 1001), 5 + 10 + 4.5);
    // The deadline is an hour ahead, so closing only writes the total.
    EXPECT_EQ(f->scriptState(exam, 1001), 2);
    EXPECT_TRUE(scratchFiles().isEmpty());
}

TEST_P(GradingGui, AnnotationIsWrittenInItsWindowAndTheAnswerViewSavesNothing)
{
    const int exam = f->addExam(QStringLiteral("期末考试"));
    const qint64 calc = f->addQuestion(exam, 4, 10, QStringLiteral("计算电阻"));
    const qint64 essay = f->addQuestion(exam, 6, 5, QStringLiteral("论述接地"));
    f->addScript(exam, 1001);
    const QByteArray answer = test::docxWithText(QStringLiteral("原答案"));
    const qint64 a1 = f->addAnswer(exam, 1001, calc, {.document = answer});
    f->addAnswer(exam, 1001, essay);

    TCheckForm form(session, db());
    form.show();
    QApplication::processEvents();

    // Registered before the trigger below, because the annotation window runs modally and the test
    // continues only after it closes.
    test::onNextModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("撰写批注"));
        auto* view = child<word::DocumentView>(w, "OleContainer1");
        view->editor()->textCursor().insertText(QStringLiteral("步骤完整"));
        child<QAction>(w, "N1")->trigger();
    });
    // N1 opens the annotation window after a notice; what was typed there shows in pane 4 once it
    // closes.
    child<QAction>(&form, "N1")->trigger();
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("即将打开的窗口仅用于撰写批注！")));
    EXPECT_EQ(paneText(&form, "OleContainer4"), QStringLiteral("步骤完整"));

    // In the answer view window, text typed must reach neither the database nor pane 3.
    test::onNextModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("查看考生答案"));
        EXPECT_EQ(child<QAction>(w, "N1")->text(), QStringLiteral("退出"));
        child<word::DocumentView>(w, "OleContainer1")
            ->editor()
            ->textCursor()
            .insertText(QStringLiteral("改动"));
        child<QAction>(w, "N1")->trigger();
    });
    child<QAction>(&form, "N2")->trigger();
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("即将打开的窗口仅用于查看考生答案，修改无效！")));
    EXPECT_EQ(paneText(&form, "OleContainer3"), QStringLiteral("原答案"));

    child<QLineEdit>(&form, "Edit1")->setText(QStringLiteral("8"));
    // Moving to the next question saves the score and the annotation.
    child<QTableWidget>(&form, "DBGrid2")->setCurrentCell(1, 0);
    // The annotation is stored as a document whose text is what was typed.
    EXPECT_EQ(docxText(f->answerColumn(a1, "YUEJUAN_PIZHU").toByteArray()), QStringLiteral("步骤完整"));
    // The candidate's answer bytes are unchanged.
    EXPECT_EQ(f->answerColumn(a1, "KAOSHEN_DAAN").toByteArray(), answer);
    form.close();
}

TEST_P(GradingGui, EmptyQueueAndScriptOfObjectiveQuestionsOnly)
{
    {
        // With no exams at all, the form reports an empty queue, and the score box shows 0 without
        // decimals.
        TCheckForm form(session, db());
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前没有待阅试卷！"));
        EXPECT_EQ(child<QLineEdit>(&form, "Edit1")->text(), QStringLiteral("0"));
        form.close();
    }
    const int exam = f->addExam(QStringLiteral("客观题卷"));
    const qint64 tf = f->addQuestion(exam, 1, 2, QStringLiteral("判断"), 0, QStringLiteral("T"));
    f->addScript(exam, 1001);
    f->addAnswer(exam, 1001, tf, {.correct = true});
    // For a script whose only question is objective, the form says so and leaves all four panes
    // empty.
    TCheckForm form(session, db());
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("该试卷没有除选择题判断题以外的试题！选择题判断题由系统自动判卷。"));
    for (const char* pane : {"OleContainer1", "OleContainer2", "OleContainer3", "OleContainer4"})
        EXPECT_TRUE(child<word::DocumentView>(&form, pane)->isEmpty()) << pane;
    form.close();
    EXPECT_FALSE(form.isVisible());
    // Closing the form does not close the script, since the deadline has not passed.
    EXPECT_EQ(f->scriptState(exam, 1001), 2);
}

TEST_P(GradingGui, ScoreWindowClosesDueScriptsAndShowsChoices)
{
    // The grading deadline passed a minute ago, so opening the candidate's score window must
    // complete the script.
    const int exam = f->addExam(QStringLiteral("月考"), {-300, -240, -1});
    const qint64 multi = f->addQuestion(exam, 3, 4, QStringLiteral("多选"), 0, QStringLiteral("BD"));
    f->addScript(exam, 1001);
    const qint64 a = f->addAnswer(
        exam, 1001, multi, {.correct = true, .letters = QStringLiteral("BD"), .lettersAnswered = true});
    // A candidate session without the grading flag; TempDir is shared so that scratch files can be
    // checked.
    app::SessionState candidate;
    candidate.TempDir = temp.path();
    candidate.UserAccount = 1001;

    TstudentviewForm form(candidate, db(), 1001);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("查询"));
    // The script is already closed by the time the form has shown, and the multiple choice has its
    // 4 points.
    EXPECT_EQ(f->scriptState(exam, 1001), 3);
    EXPECT_DOUBLE_EQ(f->answerColumn(a, "DEFEN").toDouble(), 4);
    auto* scripts = child<QTableWidget>(&form, "DBGrid1");
    ASSERT_EQ(scripts->rowCount(), 1);
    EXPECT_EQ(scripts->item(0, 3)->text(), QStringLiteral("已阅毕"));
    // Column 6 holds the script's total.
    EXPECT_EQ(scripts->item(0, 6)->text(), QStringLiteral("4"));
    EXPECT_TRUE(scripts->isColumnHidden(4)); // "阅卷人" for an ordinary candidate
    EXPECT_EQ(child<QTableWidget>(&form, "DBGrid2")->item(0, 3)->text(), QStringLiteral("4"));
    // Pane 3 shows the letters chosen for an objective question.
    EXPECT_EQ(paneText(&form, "OleContainer3"), QStringLiteral("BD"));
    form.close();
    EXPECT_TRUE(scratchFiles().isEmpty());
}

TEST_P(GradingGui, StatisticsWindowListsExportsAndDeletes)
{
    const int grading = f->addExam(QStringLiteral("阅卷中的考试"), {-120, -60, 60});
    f->addUser(1001, QStringLiteral("张三"), f->substation);
    f->addScript(grading, 1001, 2, 88);
    QTemporaryDir out;

    TKaoshiTongjiForm form(session, db());
    form.show();
    QApplication::processEvents();
    // Clicked with no account number typed, the form shows a message.
    child<QPushButton>(&form, "Button2")->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入正确工号！"));
    auto* exams = child<QTableWidget>(&form, "DBGrid1");
    ASSERT_EQ(exams->rowCount(), 1);
    // Column 5 holds the state text for an ended exam whose grading deadline is ahead.
    EXPECT_EQ(exams->item(0, 5)->text(), QStringLiteral("考试阅卷中"));

    exams->setCurrentCell(0, 0);
    // Button4 lists the chosen exam's scores, with the department name taken from the user's SDep.
    child<QPushButton>(&form, "Button4")->click();
    auto* scores = child<QTableWidget>(&form, "DBGrid2");
    ASSERT_EQ(scores->rowCount(), 1);
    EXPECT_EQ(scores->item(0, 0)->text(), QStringLiteral("变电部"));
    EXPECT_EQ(scores->item(0, 2)->text(), QStringLiteral("张三"));

    const QString path = out.filePath(QStringLiteral("成绩"));
    // The save path is answered without an extension; the form appends .xlsx and hands the file to
    // the opener hook, which records it instead of opening it.
    dialogs.answerFile(path);
    child<QLineEdit>(&form, "Edit2")->setText(QStringLiteral("75"));
    child<QPushButton>(&form, "BitBtn1")->click();
    EXPECT_EQ(opened, QStringList{path + QStringLiteral(".xlsx")});
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".xlsx")).isFile());

    // Declining the confirmation keeps the exam; accepting removes its row, its scores and every
    // script row.
    dialogs.answer(ui::Answer::No);
    child<QPushButton>(&form, "Button1")->click();
    EXPECT_EQ(exams->rowCount(), 1);
    dialogs.answer(ui::Answer::Yes);
    child<QPushButton>(&form, "Button1")->click();
    EXPECT_EQ(exams->rowCount(), 0);
    EXPECT_EQ(scores->rowCount(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM KaoshiStudentSJWatch")).toInt(), 0);
    form.close();
}

TEST_P(GradingGui, DifficultyCorrectionWritesTheTickedProposals)
{
    // Course-specific table names for the catalogue and question bank of the fixture's course.
    const QString mulu = db::courseTable(db::CourseTable::Mulu, f->course);
    const QString stid = db::courseTable(db::CourseTable::Stid, f->course);
    const int catalogue = int(db().insert(QStringLiteral("INSERT INTO %1 (MULU_NAME, ID_PARENT, CHILD, PWS) "
                                                         "VALUES ('第一章', 0, FALSE, '')")
                                              .arg(mulu),
                                          {}, QStringLiteral("MULU_ID")));
    // A bank question with difficulty 1 and score value 5 under the new catalogue; the exam's copy
    // refers to it through stId.
    const int question = int(db().insert(QStringLiteral("INSERT INTO %1 (MULU_ID, TX, NANDU, FENZHI, NrText) "
                                                        "VALUES (?, 2, 1, 5, '单选')")
                                             .arg(stid),
                                         {catalogue}, QStringLiteral("ST_ID")));
    const int exam = f->addExam(QStringLiteral("统计"), {-300, -240, -120}, GradingFixture::Grader, 1, 5);
    const qint64 copy = f->addQuestion(exam, 2, 5, QStringLiteral("单选"), question, QStringLiteral("A"));
    // 30 closed scripts: the first 6 are right with a total of 5, and the rest have 0.
    for (int s = 0; s < 30; ++s) {
        f->addScript(exam, 3000 + s, 3, s < 6 ? 5 : 0);
        f->addAnswer(exam, 3000 + s, copy, {.correct = s < 6});
    }

    TFEEDBACKForm form(db(), f->course, catalogue, QStringLiteral("第一章"), true);
    auto* list = child<QTreeWidget>(&form, "ListView1");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(TFEEDBACKForm::Answers), QStringLiteral("30"));
    // 6 right answers out of 30 gives 0.20.
    EXPECT_EQ(row->text(TFEEDBACKForm::Facility), QStringLiteral("0.20"));
    EXPECT_EQ(row->text(TFEEDBACKForm::Proposed), QStringLiteral("5")); // 80 % of the points missed
    EXPECT_EQ(row->checkState(TFEEDBACKForm::Choice), Qt::Checked);

    // Confirms the write when Button2 asks.
    dialogs.answer(ui::Answer::Yes);
    child<QPushButton>(&form, "Button2")->click();
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT NANDU FROM %1 WHERE ST_ID = ?").arg(stid), {question}).toInt(), 5);
    // One ticked proposal was written, and the message names that count.
    EXPECT_EQ(form.written(), 1);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("已修改1道试题的难度。"));
}

KORVO_DB_TEST_SUITE(GradingGui);

} // namespace
