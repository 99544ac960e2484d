/*
 * Drives the search window through its widgets, looking each one up by object name, against a
 * small seeded bank. SearchWindowTest gives each test two catalogues under one root with one
 * question each. makeForm wires the form's links to fixture fields: which entries are disabled,
 * the edit modes set, the editor callback, edits and deletions. Tests tick and fill conditions,
 * click the buttons, wait for searchFinished and then check the results model, the menus and the
 * dialogs that ScriptedDialogs records. The last test opens the window from the bank window to
 * check that both windows share results and the dragged questions.
 */
#include "TestDatabase.h"
#include "test_search_support.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/gui/DocumentView.h"
#include "questionbank/QuestionEditorContext.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionDragData.h"
#include "questionbank/gui/SearchActions.h"
#include "questionbank/gui/TKORVOSYSForm.h"
#include "questionbank/gui/TSearchForm.h"
#include "questionbank/gui/TSearchFormResults.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace korvo;
using namespace korvo::questionbank;

namespace {

// Builds docx bytes holding one line of text, so a question has a document the window can show.
QByteArray docx(const QString& text)
{
    word::DocxPackage p = word::DocxPackage::createEmpty();
    word::DocumentBuilder(p).typeText(text);
    return p.toBytes();
}

// Lets events run until the condition holds; false when it does not within the time.
template <typename F> bool waitFor(F condition, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    // Polls while letting events run in slices of up to 10 ms, with a 1 ms sleep between checks.
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(1);
    }
    return true;
}

class SearchWindowTest : public test::DbTest
{
protected:
    // The base SetUp must run first: it provides the database that the bank writes into.
    void SetUp() override
    {
        test::DbTest::SetUp();
        bank = std::make_unique<test::SearchBank>(db());
        root = bank->addCatalogue(QStringLiteral("电工"));
        leaf = bank->addCatalogue(QStringLiteral("电压"), root);
        other = bank->addCatalogue(QStringLiteral("电流"), root);
        q1 = bank->addQuestion(leaf, {QStringLiteral("电压的单位"), QStringLiteral("伏特"), 1, 2, 1, 3, 5.0,
                                      3, docx(QStringLiteral("题目一")), docx(QStringLiteral("答案一"))});
        q2 = bank->addQuestion(other, {QStringLiteral("电流的单位"), QStringLiteral("安培"), 2, 1, 2, 1, 2.5,
                                       5, docx(QStringLiteral("题目二")), docx(QStringLiteral("答案二"))});
        // The session points at the seeded course with account 0.
        session.selectCourse(bank->course);
        session.UserAccount = 0;
    }

    // Each link records its calls in the fixture so tests can check what the form asked of the
    // bank window.
    std::unique_ptr<TSearchForm> makeForm()
    {
        TSearchForm::Links links;
        links.session = &session;
        links.database = &db();
        // Any entry named in disabledEntries is reported as disabled.
        links.bankEntryEnabled = [this](const QString& name) { return !disabledEntries.contains(name); };
        links.setBankEditMode = [this](int mode) { editModes << mode; };
        // With no editor set, the edit counts as not done.
        links.runEditor = [this](QuestionEditorContext& c, QWidget*) { return editor ? editor(c) : false; };
        links.questionEdited = [this](int id) { edited << id; };
        links.questionsDeleted = [this] { ++deletions; };
        auto form = std::make_unique<TSearchForm>(std::move(links));
        // The pace makes each catalogue its own run, as in the engine tests.
        form->setPace({1, 1, 150, 1});
        return form;
    }

    // Finds a child widget by object name. A missing one fails the test, but the null is still
    // returned, so callers must not rely on it being found.
    template <typename T> static T* child(QWidget* form, const char* name)
    {
        T* w = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Starts a search for the words and waits until it finishes. The ASSERT leaves only this
    // helper on a timeout, so callers check the row count themselves.
    static void searchFor(TSearchForm& form, const QString& words)
    {
        child<QCheckBox>(&form, "QuestionTextCheck")->setChecked(true);
        child<QLineEdit>(&form, "QuestionTextEdit")->setText(words);
        QSignalSpy finished(&form, &TSearchForm::searchFinished);
        child<QPushButton>(&form, "StartButton")->click();
        // The spy is created before the click, so a search that finishes at once is still seen.
        ASSERT_TRUE(finished.wait(20000));
    }

    // Replaces the selection with the given whole rows; the form reacts to each change of
    // selection.
    static void selectRows(TSearchForm& form, std::initializer_list<int> rows)
    {
        QTreeView* list = child<QTreeView>(&form, "ResultList");
        list->clearSelection();
        // Selecting full rows gives one selected index per column; mimeData later receives all of
        // them.
        for (int r : rows)
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<test::SearchBank> bank;
    int root = 0, leaf = 0, other = 0, q1 = 0, q2 = 0;
    app::SessionState session;
    QStringList disabledEntries;
    QList<int> editModes;
    QList<int> edited;
    int deletions = 0;
    std::function<bool(QuestionEditorContext&)> editor;
};

TEST_P(SearchWindowTest, SearchesShowsAndDragsResults)
{
    // Records every message the form shows and answers it as scripted, so no dialog blocks the
    // test.
    ui::ScriptedDialogs dialogs;
    auto form = makeForm();
    form->activateFor(root, QStringLiteral("电工"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(child<QLabel>(form.get(), "CatalogueLabel")->text(), QStringLiteral("电工"));
    // StartIdLabel exists but is hidden.
    EXPECT_FALSE(child<QLabel>(form.get(), "StartIdLabel")->isVisible());
    EXPECT_EQ(child<QComboBox>(form.get(), "TypeList")->count(), 8);
    EXPECT_EQ(child<QComboBox>(form.get(), "TypeList")->currentText(), QStringLiteral("判断题"));
    EXPECT_EQ(child<QComboBox>(form.get(), "LevelList")->currentIndex(), 0);

    // While the worker runs, the conditions are locked and only "停止搜索" can be pressed.
    child<QCheckBox>(form.get(), "QuestionTextCheck")->setChecked(true);
    child<QLineEdit>(form.get(), "QuestionTextEdit")->setText(QStringLiteral("单位"));
    QSignalSpy finished(form.get(), &TSearchForm::searchFinished);
    child<QPushButton>(form.get(), "StartButton")->click();
    // The worker runs in the background: right after the click the form is searching and the
    // conditions are locked.
    EXPECT_TRUE(form->isSearching());
    EXPECT_FALSE(child<QPushButton>(form.get(), "StartButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(form.get(), "StopButton")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(form.get(), "QuestionTextEdit")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(form.get(), "TypeList")->isEnabled());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(child<QPushButton>(form.get(), "StartButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(form.get(), "StopButton")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(form.get(), "QuestionTextEdit")->isEnabled());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Both questions match the words; the count label follows the result model.
    EXPECT_EQ(child<QLabel>(form.get(), "CountLabel")->text(), QStringLiteral("2"));
    TSearchFormResults* results = form->results();
    ASSERT_EQ(results->rowCount(), 2);
    const QStringList firstRow = [&] {
        QStringList cells;
        for (int c = 0; c < results->columnCount(); ++c)
            cells << results->index(0, c).data().toString();
        return cells;
    }();
    // Row 0 is q1 in the leaf under root. Its numbers are shown as text, the score with one
    // decimal (5 shows as 5.0).
    EXPECT_EQ(firstRow, (QStringList{"电工:电压:", QString::number(q1), "判断题", "2", "5.0", "3", "La",
                                     "高级工", "0"}));
    // 2.5 keeps its one decimal.
    EXPECT_EQ(results->index(1, TSearchFormResults::Score).data().toString(), QStringLiteral("2.5"));

    // One result shows its question; the document pop-up offers the other document.
    auto* view = child<word::DocumentView>(form.get(), "DocumentView");
    selectRows(*form, {0});
    // A single selected row shows its question document; shownDocument is 1 for the question and 2
    // for the answer.
    EXPECT_EQ(form->shownDocument(), 1);
    EXPECT_FALSE(view->isEmpty());
    // The menu is updated only on request. The entry for the document already shown is disabled.
    form->updateDocumentMenu();
    EXPECT_FALSE(form->findChild<QAction*>(QStringLiteral("ShowQuestionItem"))->isEnabled());
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("ShowAnswerItem"))->isEnabled());
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("ModifyQuestionItem"))->isEnabled());
    form->ShowAnswerItemClick();
    EXPECT_EQ(form->shownDocument(), 2);
    form->updateDocumentMenu();
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("ShowQuestionItem"))->isEnabled());
    EXPECT_FALSE(form->findChild<QAction*>(QStringLiteral("ShowAnswerItem"))->isEnabled());
    // Enabling the modify entry follows bankEntryEnabled as well as the selection.
    disabledEntries << QStringLiteral("ModifyQuestionItem");
    form->updateDocumentMenu();
    EXPECT_FALSE(form->findChild<QAction*>(QStringLiteral("ModifyQuestionItem"))->isEnabled());

    // Several results show nothing; a drag carries them all as search results of the course.
    selectRows(*form, {0, 1});
    // With more than one row selected, no document is shown and shownDocument is 0.
    EXPECT_EQ(form->shownDocument(), 0);
    EXPECT_TRUE(view->isEmpty());
    EXPECT_EQ(form->selectedQuestionIds(), (QList<int>{q1, q2}));
    auto* list = child<QTreeView>(form.get(), "ResultList");
    // The drag carries the course id and the ids of every selected question, marked as coming from
    // the search.
    std::unique_ptr<QMimeData> mime(results->mimeData(list->selectionModel()->selectedIndexes()));
    const auto drag = QuestionDragData::fromMimeData(mime.get());
    ASSERT_TRUE(drag.has_value());
    EXPECT_EQ(drag->origin, QuestionDragData::Origin::Search);
    EXPECT_EQ(drag->courseId, bank->course);
    EXPECT_EQ(drag->ids, (QList<int>{q1, q2}));
    EXPECT_TRUE(list->dragEnabled());

    // The bank window moved one of them.
    form->removeResult(q1);
    EXPECT_EQ(results->rowCount(), 1);
    EXPECT_EQ(child<QLabel>(form.get(), "CountLabel")->text(), QStringLiteral("1"));

    // A question another user deleted meanwhile cannot be shown.
    db().exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"), {q2});
    // The document is read again on selection, so a row whose question is gone gives a message.
    selectRows(*form, {0});
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("读入该试题内容失败！该试题可能已经不存在。"));
}

TEST_P(SearchWindowTest, RefusesIncompleteConditions)
{
    ui::ScriptedDialogs dialogs;
    auto form = makeForm();
    form->activateFor(root, QStringLiteral("电工"));
    child<QPushButton>(form.get(), "StartButton")->click();
    // A click with nothing ticked only shows the refusal and starts no worker.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先选择搜索条件！"));
    child<QCheckBox>(form.get(), "ScoreCheck")->setChecked(true);
    child<QLineEdit>(form.get(), "ScoreEdit")->setText(QStringLiteral("五分"));
    child<QPushButton>(form.get(), "StartButton")->click();
    // Checking the dialog list is non-empty first keeps last() from failing.
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("信息提示"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入“正确分值”参数"));
    EXPECT_FALSE(form->isSearching());

    // A score of 5 finds 5.0.
    child<QLineEdit>(form.get(), "ScoreEdit")->setText(QStringLiteral("5"));
    QSignalSpy finished(form.get(), &TSearchForm::searchFinished);
    child<QPushButton>(form.get(), "StartButton")->click();
    ASSERT_TRUE(finished.wait(20000));
    // Only q1 has a score of 5.0; q2 has 2.5.
    EXPECT_EQ(form->results()->rowCount(), 1);
}

TEST_P(SearchWindowTest, StopKeepsResultsAndUnlocksTheConditions)
{
    ui::ScriptedDialogs dialogs;
    // Thirty catalogues, each holding one matching question, give the search enough runs to be
    // stopped part way.
    for (int i = 0; i < 30; ++i) {
        const int m = bank->addCatalogue(QStringLiteral("目录%1").arg(i), root);
        bank->addQuestion(m, {QStringLiteral("第%1题：电阻").arg(i), QStringLiteral("答")});
    }
    auto form = makeForm();
    form->activateFor(root, QStringLiteral("电工"));
    child<QCheckBox>(form.get(), "QuestionTextCheck")->setChecked(true);
    child<QLineEdit>(form.get(), "QuestionTextEdit")->setText(QStringLiteral("电阻"));
    QSignalSpy finished(form.get(), &TSearchForm::searchFinished);
    child<QPushButton>(form.get(), "StartButton")->click();
    // Waits for the first result, or for the end if the search was quicker than the wait.
    ASSERT_TRUE(waitFor([&] { return form->results()->rowCount() >= 1 || !form->isSearching(); }));
    child<QPushButton>(form.get(), "StopButton")->click();
    // Pressing stop hides the animation at once, before the worker has ended.
    EXPECT_FALSE(child<QWidget>(form.get(), "SearchAnimation")->isVisible());
    // If the worker ended before the stop, there is no second searchFinished to wait for.
    if (form->isSearching()) {
        ASSERT_TRUE(finished.wait(20000));
    }
    const int kept = form->results()->rowCount();
    EXPECT_GE(kept, 1);
    // Only the thirty added questions contain the words, so at most 30 rows are kept.
    EXPECT_LE(kept, 30);
    EXPECT_EQ(child<QLabel>(form.get(), "CountLabel")->text(), QString::number(kept));
    EXPECT_TRUE(child<QCheckBox>(form.get(), "QuestionTextCheck")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(form.get(), "StartButton")->isEnabled());

    // Activating again for another catalogue starts afresh.
    form->activateFor(leaf, QStringLiteral("电压"));
    EXPECT_EQ(form->results()->rowCount(), 0);
    EXPECT_EQ(child<QLabel>(form.get(), "CountLabel")->text(), QStringLiteral("0"));
    EXPECT_EQ(form->startId(), leaf);

    // A search still running when the window is activated again leaves nothing in the new list.
    form->activateFor(root, QStringLiteral("电工"));
    child<QPushButton>(form.get(), "StartButton")->click();
    EXPECT_TRUE(form->isSearching());
    // Activating again while a worker runs ends the search state at once; the abandoned worker may
    // still be finishing.
    form->activateFor(root, QStringLiteral("电工"));
    EXPECT_FALSE(form->isSearching());
    EXPECT_TRUE(child<QPushButton>(form.get(), "StartButton")->isEnabled());
    // Anything the abandoned worker still reports must not reach the new list, checked after half
    // a second.
    QTest::qWait(500);
    EXPECT_EQ(form->results()->rowCount(), 0);
    EXPECT_EQ(child<QLabel>(form.get(), "CountLabel")->text(), QStringLiteral("0"));
}

TEST_P(SearchWindowTest, EditsAndDeletesResults)
{
    ui::ScriptedDialogs dialogs;
    auto form = makeForm();
    form->activateFor(root, QStringLiteral("电工"));
    searchFor(*form, QStringLiteral("单位"));
    ASSERT_EQ(form->results()->rowCount(), 2);

    // With no row selected, the editor is not opened and a message is shown.
    form->ModifyQuestionItemClick();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选定要修改的试题！"));

    // The editor gets q2 opened from the search for a change, with its catalogue, score and
    // question document. It changes the score in the database and reports an edit.
    editor = [this](QuestionEditorContext& c) {
        EXPECT_EQ(c.mode, EditMode::Change);
        EXPECT_EQ(c.opener, AnswerKeyRules::Opener::Search);
        EXPECT_EQ(c.questionId, q2);
        EXPECT_EQ(c.muluId, other);
        EXPECT_EQ(c.current->Fenzhi, 2.5);
        EXPECT_FALSE(c.questionDocx.isEmpty());
        db().exec(QStringLiteral("UPDATE ") + bank->stid + QStringLiteral(" SET FENZHI = 4 WHERE ST_ID = ?"),
                  {q2});
        return true;
    };
    selectRows(*form, {1});
    form->ModifyQuestionItemClick();
    // The bank edit mode is set to 2 while the editor is open and back to 0 afterwards.
    EXPECT_EQ(editModes, (QList<int>{2, 0}));
    EXPECT_EQ(edited, QList<int>{q2});
    // The row is read again after the edit, so the new score shows as 4.0.
    EXPECT_EQ(form->results()->index(1, TSearchFormResults::Score).data().toString(), QStringLiteral("4.0"));

    // Deleting asks first; "No" keeps everything.
    selectRows(*form, {0, 1});
    form->updateResultMenu();
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("DeleteResultItem"))->isEnabled());
    // Answer No to the next question the form asks.
    dialogs.answer(ui::Answer::No);
    form->DeleteResultItemClick();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("警告：所选试题将被删除，继续吗？"));
    EXPECT_EQ(form->results()->rowCount(), 2);

    dialogs.answer(ui::Answer::Yes);
    form->DeleteResultItemClick();
    EXPECT_EQ(form->results()->rowCount(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + bank->stid).toInt(), 0);
    // The deletion callback runs once for both questions, and no document stays shown.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(form->shownDocument(), 0);
}

TEST_P(SearchWindowTest, ResultsInCataloguesWithoutRightsAreNotChanged)
{
    ui::ScriptedDialogs dialogs;
    // Account 9 gets view on root and other, and further rights on leaf only.
    session.UserAccount = 9;
    bank->grant(9, root, {5});
    bank->grant(9, leaf, {5, 4, 3});
    bank->grant(9, other, {5});
    // The form checks the session's CatalogueRights. Only leaf may be modified or deleted from
    // here, so q2 in other may not.
    session.CatalogueRights = {};
    for (int m : {root, leaf, other}) {
        db::TMyRec rec;
        rec.MuluId = m;
        rec.CanView = true;
        rec.CanModify = rec.CanDelete = m == leaf;
        session.CatalogueRights << rec;
    }
    auto form = makeForm();
    form->activateFor(root, QStringLiteral("电工"));
    searchFor(*form, QStringLiteral("单位"));
    ASSERT_EQ(form->results()->rowCount(), 2);

    editor = [](QuestionEditorContext&) {
        ADD_FAILURE() << "the editor must not open";
        return false;
    };
    // Row 1 is q2, whose catalogue lacks the modify right, so the form refuses before the editor
    // would open.
    selectRows(*form, {1});
    form->ModifyQuestionItemClick();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有权限修改该目录！"));

    selectRows(*form, {0, 1});
    // One row without rights refuses the whole delete: q1 in leaf is not deleted either.
    form->DeleteResultItemClick();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有权限修改该目录！"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + bank->stid).toInt(), 2);
    EXPECT_EQ(form->results()->rowCount(), 2);
}

TEST_P(SearchWindowTest, HidesWhenAnotherWindowIsActivated)
{
    auto form = makeForm();
    form->activateFor(root, QStringLiteral("电工"));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(waitFor([&] { return form->isActiveWindow(); }, 2000));

    // A dialog of its own keeps it.
    QDialog own(form.get());
    // Activation moves to a dialog the form owns, and the form stays visible.
    own.show();
    QApplication::setActiveWindow(&own);
    QTest::qWait(20);
    EXPECT_TRUE(form->isVisible());
    own.hide();

    // A window with no tie to the form; activating it must hide the form.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The hide follows the change of active window through events, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return !form->isVisible(); }, 2000));

    // Closing hides it too; it is activated again for the next search.
    form->activateFor(root, QStringLiteral("电工"));
    EXPECT_TRUE(form->isVisible());
    // Closing only hides the form; it is not destroyed, and activateFor shows it again.
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_P(SearchWindowTest, TheBankWindowOpensItAndTakesMovedResultsOut)
{
    ui::ScriptedDialogs dialogs;
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    // The bank window reads through the application's data module, so it must be connected to the
    // same scratch database.
    ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
    {
        QuestionBankActions actions;
        installSearchActions(actions);
        TKORVOSYSForm bankWindow(session, actions);
        bankWindow.show();
        auto* tree = bankWindow.findChild<QTreeWidget*>(QStringLiteral("StTreeView"));
        ASSERT_NE(tree, nullptr);
        tree->expandAll();
        // The catalogue selected in the tree becomes the start catalogue of the search.
        tree->setCurrentItem(ui::CatalogueTreeView::findItem(tree, root));
        // The search entry opens the search window as a child of the bank window.
        bankWindow.entry(QStringLiteral("SearchButton"))->trigger();

        TSearchForm* form = SearchActions::searchWindow(bankWindow);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->startId(), root);
        EXPECT_EQ(form->parentWidget(), &bankWindow);
        searchFor(*form, QStringLiteral("单位"));
        ASSERT_EQ(form->results()->rowCount(), 2);

        // What the result list hands to a drag, dropped on another catalogue of the bank window.
        selectRows(*form, {0});
        auto* list = child<QTreeView>(form, "ResultList");
        std::unique_ptr<QMimeData> mime(form->results()->mimeData(list->selectionModel()->selectedIndexes()));
        const auto drag = QuestionDragData::fromMimeData(mime.get());
        ASSERT_TRUE(drag.has_value());
        // Dropping the drag data on the target moves q1 in the database and takes its row out of
        // the open search results.
        bankWindow.StTreeViewDragDrop(target, *drag);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT MULU_ID FROM ") + bank->stid +
                                  QStringLiteral(" WHERE ST_ID = ?"),
                              {q1})
                      .toInt(),
                  target);
        ASSERT_EQ(form->results()->rowCount(), 1);
        EXPECT_EQ(form->results()->at(0).stId, q2);

        // The same window comes back for the next search.
        bankWindow.entry(QStringLiteral("SearchButton"))->trigger();
        // The search entry reuses the existing window and clears its earlier results.
        EXPECT_EQ(SearchActions::searchWindow(bankWindow), form);
        EXPECT_EQ(form->results()->rowCount(), 0);
    }
    // The bank window and its search window are destroyed at the end of the block, before the data
    // module disconnects.
    app::TDataModule1::instance().disconnect();
}

KORVO_DB_TEST_SUITE(SearchWindowTest);

} // namespace
