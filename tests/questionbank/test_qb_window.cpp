/*
 * Tests the question bank window against a scratch database, once for each parameter the suite
 * macro at the end supplies. The fixture connects the shared data module to that database and
 * fills the session the window reads its account, rights and server address from. Tests drive the
 * window only through named actions, tree and list widgets and synthetic drag events, then check
 * both the widgets and the tables through the test bank. Dialogs never block: answers are queued
 * on the scripted dialog member before the action that asks, and each shown dialog is recorded. A
 * second connection plays another user who changes rows while a window is open.
 */
#include "ModalDriver.h"
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "app/DataModule1.h"
#include "app/PasswordHasher.h"
#include "app/SessionState.h"
#include "app/gui/ManualWindow.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "questionbank/gui/QuestionDragData.h"
#include "questionbank/gui/TKORVOSYSForm.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/gui/DocumentView.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace korvo;
using questionbank::QuestionBankActions;
using questionbank::QuestionDragData;
using questionbank::TKORVOSYSForm;

namespace {

// Builds a Word package whose body is the given text and returns its bytes, so a question's stored
// content or answer can be loaded and shown by the document view.
QByteArray docx(const QString& text)
{
    word::DocxPackage package = word::DocxPackage::createEmpty();
    word::DocumentBuilder(package).typeText(text);
    return package.toBytes();
}

// Fixture shared by every test. Each test creates its catalogues and questions in the bank before
// calling open(), because the window reads the tree when it is built.
class QbWindowTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first because the bank and the data module connection below both
        // need the scratch database it creates.
        DbTest::SetUp();
        // Set before any test body hashes a catalogue password, so every hash made in these tests
        // uses this cost.
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        // The test bank writes rows for the course through the test's own connection. Its mulu and
        // stid members name that course's catalogue and question tables.
        bank = std::make_unique<test::Bank>(db());
        // The window reads through the data module singleton, not through db(), so that singleton
        // must point at the same scratch database. An ASSERT here ends only SetUp.
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        session.selectCourse(bank->course);
        session.UserAccount = 0;
        session.QuestionModifyRight = true; // what the course choice gives account 0
        // Only set here. Nothing in these tests reads it back.
        session.OpenBank = 1;
        // Reset so that the exit test can tell which way out each action recorded.
        session.ExitMode = app::ExitNone;
        // The media test expects this address as the host part of the URL it plays.
        session.WebServerIP = QStringLiteral("127.0.0.1:9");
    }
    void TearDown() override
    {
        // Disconnected before the base teardown so the singleton holds no connection to the
        // scratch database once it is torn down.
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }

    // Builds a window over the fixture's session and optional plugged functions, shows it and lets
    // queued events run so the tree is filled before the caller inspects it. Tests put a window in
    // its own scope when a second one must be opened after it is gone.
    std::unique_ptr<TKORVOSYSForm> open(const QuestionBankActions& actions = {})
    {
        auto form = std::make_unique<TKORVOSYSForm>(session, actions);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    // The catalogue tree and the question list are found by object name. A renamed widget makes
    // these return null and the calls on them crash.
    static QTreeWidget* tree(TKORVOSYSForm& f)
    {
        return f.findChild<QTreeWidget*>(QStringLiteral("StTreeView"));
    }
    static QTreeWidget* list(TKORVOSYSForm& f)
    {
        return f.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    }
    // Returns null when the catalogue is not in the tree, which tests use to check that a
    // catalogue is hidden or deleted.
    static QTreeWidgetItem* item(TKORVOSYSForm& f, int muluId)
    {
        return ui::CatalogueTreeView::findItem(tree(f), muluId);
    }
    // A fatal assertion in a void helper only returns from the helper. The failure is still
    // recorded, but the calling test keeps running, so a missing or disabled action does not stop
    // it.
    static void trigger(TKORVOSYSForm& f, const char* name)
    {
        QAction* a = f.entry(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // Expands the whole tree first so that a nested catalogue is visible to the view. Making the
    // item current is what makes the window list that catalogue.
    static void select(TKORVOSYSForm& f, int muluId)
    {
        tree(f)->expandAll();
        tree(f)->setCurrentItem(item(f, muluId));
    }
    // Column 0 holds the question ID as text. Both this helper and selectRows() rely on that.
    static QStringList rowIds(TKORVOSYSForm& f)
    {
        QStringList ids;
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i)
            ids << list(f)->topLevelItem(i)->text(0);
        return ids;
    }
    // Drops data on the icon of the catalogue targetId, the way a drag from the list, the search
    // window or the tree ends.
    static void drop(TKORVOSYSForm& f, int targetId, const QuestionDragData& data, int dx = 4)
    {
        // Scrolling first keeps the item's rectangle inside the viewport, where the events are
        // sent. dx is measured from the item's left edge: the default lands on the icon, while 600
        // in one test lands beside the item.
        QTreeWidget* t = tree(f);
        t->expandAll();
        QTreeWidgetItem* target = item(f, targetId);
        t->scrollToItem(target);
        const QRect r = t->visualItemRect(target);
        // The mime data stays owned here and outlives both events, which only borrow it.
        const std::unique_ptr<QMimeData> mime(data.toMimeData());
        const QPoint at(r.left() + dx, r.center().y());
        // The application hands a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(t->viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(t->viewport(), &event);
        // Lets any work the drop queued finish before the caller checks the tree, the list or the
        // tables.
        QCoreApplication::processEvents();
    }
    // Drag data as a drag from the question list carries it: the course, the catalogue the
    // questions came from, and their IDs.
    QuestionDragData fromList(int source, QList<int> ids) const
    {
        return {QuestionDragData::Origin::QuestionList, bank->course, source, std::move(ids)};
    }
    // Clears first so that only the given IDs end up selected. The window reacts to each selection
    // change, so the document view follows the final set.
    void selectRows(TKORVOSYSForm& f, const QList<int>& stIds)
    {
        list(f)->clearSelection();
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i)
            if (stIds.contains(list(f)->topLevelItem(i)->text(0).toInt()))
                list(f)->topLevelItem(i)->setSelected(true);
    }

    // Holds the queued answers and records each dialog shown, with its kind, title and text.
    ui::ScriptedDialogs dialogs;
    app::SessionState session;
    std::unique_ptr<test::Bank> bank;
};

// Account 0 sees every catalogue. Account 7 is granted rights only on root A, so it sees A without
// A1 and does not see B.
TEST_P(QbWindowTest, UserZeroSeesEveryCatalogueAnotherUserOnlyTheViewableOnes)
{
    const int a = bank->addCatalogue(QStringLiteral("A"));
    bank->addCatalogue(QStringLiteral("A1"), a);
    const int b = bank->addCatalogue(QStringLiteral("B"));
    bank->grant(7, a, {5, 4});

    {
        // Scoped so this window is destroyed before the one opened as account 7.
        auto form = open();
        ASSERT_EQ(tree(*form)->topLevelItemCount(), 2);
        EXPECT_EQ(item(*form, a)->childCount(), 1);
        // Only the modify right is set in SetUp. The test expects opening as account 0 to set the
        // add right as well, and one rights entry for each of the three catalogues.
        EXPECT_TRUE(session.QuestionModifyRight && session.QuestionAddRight);
        EXPECT_EQ(session.CatalogueRights.size(), 3);
    }
    session.UserAccount = 7;
    auto form = open();
    ASSERT_EQ(tree(*form)->topLevelItemCount(), 1);
    EXPECT_EQ(tree(*form)->topLevelItem(0)->text(0), QStringLiteral("A"));
    EXPECT_EQ(item(*form, a)->childCount(), 0);
    EXPECT_FALSE(item(*form, b));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(QbWindowTest, AnEmptyTypeTableIsToldAtOnceAndLeavesOnlyTheParameterEntriesUsable)
{
    // With the course's type table emptied, the window is expected to warn once while opening and
    // to disable every entry that edits, imports, exports or searches questions or catalogues.
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Tx, bank->course));
    auto form = open();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("没有设置题型参数，请先设置到‘系统设置’中设置题型参数.")});
    for (const char* name : {"PartialImportItem",
                             "WORD2",
                             "AddQuestionItem",
                             "ModifyQuestionItem",
                             "BatchParamItem",
                             "DeleteQuestionItem",
                             "DragModeItem",
                             "N31",
                             "Word1",
                             "NewRootItem",
                             "NewSubItem",
                             "DeleteCatalogueItem",
                             "RenameCatalogueItem",
                             "NewQuestionButton",
                             "BatchParamButton",
                             "DeleteQuestionButton",
                             "MoveButton",
                             "CopyButton",
                             "RootButton",
                             "SubButton",
                             "DeleteCatalogueButton",
                             "SearchButton"})
        EXPECT_FALSE(form->isEntryEnabled(QLatin1String(name))) << name;
    // The four parameter entries stay usable so that the missing types can be entered.
    for (const char* name : {"TxSetItem", "NanduSetItem", "ZhishiSetItem", "ZhongyaoSetItem"})
        EXPECT_TRUE(form->isEntryEnabled(QLatin1String(name))) << name;

    // Once the table has rows again, a reload gives the entries back.
    db().exec(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::Tx, bank->course) +
              QStringLiteral(" (TX_NAME) VALUES ('判断题')"));
    // A reload after the insert reports success and enables the question entries again.
    EXPECT_TRUE(form->reloadParameterNames());
    EXPECT_TRUE(form->isEntryEnabled(QStringLiteral("NewQuestionButton")));
}

// One root is stored with a real hash of "pw". The other is stored with a fixed value that the
// window accepts without asking, as the later clicks show.
TEST_P(QbWindowTest, ALockedRootAsksForItsPasswordUntilItIsGivenThenNeverAgain)
{
    const int locked =
        bank->addCatalogue(QStringLiteral("锁"), 0, app::PasswordHasher::hash(QStringLiteral("pw")));
    const int marked = bank->addCatalogue(QStringLiteral("标"), 0, QStringLiteral("frimbast"));
    bank->addQuestion(locked);
    bank->addQuestion(marked);
    auto form = open();
    QTreeWidget* t = tree(*form);
    auto click = [&](int id) {
        const QRect r = t->visualItemRect(item(*form, id));
        // Clicks 20 pixels into the row, which makes the item current just as a user's click
        // would.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 20, r.center().y()));
    };

    // With a wrong answer, the expected outcome is one input dialog, nothing listed and the record
    // still locked.
    dialogs.answerInput(QStringLiteral("wrong"));
    click(locked);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("input"));
    EXPECT_EQ(list(*form)->topLevelItemCount(), 0);
    EXPECT_TRUE(questionbank::CatalogueLock::isLocked(*form->selectedCatalogue()));

    // With the right answer the questions are listed. The record's password field then holds the
    // same value as the root that is never asked for, so later visits go through without a dialog.
    dialogs.answerInput(QStringLiteral("pw"));
    click(locked);
    EXPECT_EQ(list(*form)->topLevelItemCount(), 1);
    EXPECT_EQ(form->selectedCatalogue()->Pws, QStringLiteral("frimbast"));

    click(marked);
    click(locked);
    // The count stays at two, so neither the unlocked root nor a second visit to the locked one
    // shows a dialog.
    EXPECT_EQ(dialogs.shown().size(), 2); // asked twice, both times for the locked root
    EXPECT_EQ(list(*form)->topLevelItemCount(), 1);
}

TEST_P(QbWindowTest, NewRootAndSubCatalogueThroughTheToolBar)
{
    auto form = open();
    // The name is queued before the action, and the new root becomes the single top-level item.
    dialogs.answerInput(QStringLiteral("根一"));
    trigger(*form, "RootButton");
    ASSERT_EQ(tree(*form)->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree(*form)->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("根一"));
    const int rootId = ui::CatalogueTreeView::record(root)->MuluId;

    tree(*form)->setCurrentItem(root);
    dialogs.answerInput(QStringLiteral("子一"));
    trigger(*form, "SubButton");
    ASSERT_EQ(root->childCount(), 1);
    // Adding a sub-catalogue sets the parent's child flag both on the tree record and in the
    // table.
    EXPECT_TRUE(ui::CatalogueTreeView::record(root)->HasChild);
    EXPECT_TRUE(bank->child(rootId));
    const int subId = ui::CatalogueTreeView::record(root->child(0))->MuluId;
    EXPECT_EQ(bank->parentOf(subId), rootId);
    // The test expects five rights rows to be written for the new sub-catalogue.
    EXPECT_EQ(bank->count(QStringLiteral("TkRight"), QStringLiteral("mulu_id = ?"), {subId}), 5);

    // A catalogue that holds questions is refused before the name is asked.
    bank->addQuestion(subId);
    tree(*form)->setCurrentItem(root->child(0));
    // Cleared with no answer queued, so any input dialog would show up in the recorded texts. Only
    // the refusal is expected.
    dialogs.clear();
    trigger(*form, "SubButton");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("当前目录有题，不能增加子目录！")});
    EXPECT_EQ(root->child(0)->childCount(), 0);

    // Another user deleted the catalogue meanwhile.
    auto otherUser = scratch().connectAgain(QStringLiteral("other-user"));
    // The other connection deletes the sub-catalogue while the window still shows its item. Adding
    // beneath that item must then report the failure and add nothing.
    questionbank::QuestionCatalogueStore(*otherUser, bank->course, 0).deleteCatalogue(subId, rootId);
    tree(*form)->setCurrentItem(root->child(0));
    dialogs.answerInput(QStringLiteral("子二"));
    trigger(*form, "SubButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("增加子目录失败！，该目录可能已经不存在。"));
    EXPECT_EQ(root->child(0)->childCount(), 0);

    // Without a selection.
    tree(*form)->setCurrentItem(nullptr);
    trigger(*form, "SubButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选定要增加子目录的题库！"));
}

// Account 7 tries to make a root under each combination of course rights. Only the add right
// decides, and only a created root is checked again after reopening.
TEST_P(QbWindowTest, ANewRootNeedsTheCoursesRightToAddQuestions)
{
    // The course rights as the course choice sets them from "试题修改权" and "只有试题增加权限".
    const struct
    {
        const char* name;
        bool modify, add, created;
    } cases[] = {
        {"modify right", true, true, true},
        {"add-only right", false, true, true},
        {"no right", false, false, false},
    };
    session.UserAccount = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.QuestionModifyRight = c.modify;
        session.QuestionAddRight = c.add;
        // Every catalogue made here is a root, so the row count equals the top-level count and the
        // new root appears at index before.
        const int before = bank->count(bank->mulu);
        dialogs.clear();
        {
            auto form = open();
            dialogs.answerInput(QString::fromUtf8(c.name));
            trigger(*form, "RootButton");
            // The window sets the modify right to true even in the add-only and no-right cases.
            EXPECT_TRUE(session.QuestionModifyRight); // the window's own rule for everything else
            if (!c.created) {
                // Refused before the name is asked.
                EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("没有权限新建题库根目录！")});
                EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("message"));
                EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("提醒！"));
                EXPECT_EQ(bank->count(bank->mulu), before);
                EXPECT_EQ(tree(*form)->topLevelItemCount(), before);
                // Skips reopening, because no root was created.
                continue;
            }
            ASSERT_EQ(dialogs.shown().size(), 1); // only the name was asked
            EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("input"));
            ASSERT_EQ(bank->count(bank->mulu), before + 1);
        }
        // The creator holds every right on the new root: it is there for him when he comes back.
        auto form = open();
        QTreeWidgetItem* root = tree(*form)->topLevelItem(before);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->text(0), QString::fromUtf8(c.name));
        const db::TMyRec* rec = ui::CatalogueTreeView::record(root);
        EXPECT_TRUE(rec->CanView && rec->CanAdd && rec->CanDelete && rec->CanModify && rec->FullControl);
    }
}

// Deleting the only sub-catalogue, together with its question, must clear the root's child flag
// both in the tree record and in the table.
TEST_P(QbWindowTest, DeletingTheLastSubCatalogueClearsTheParentsFlagInTreeAndTable)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int sub = bank->addCatalogue(QStringLiteral("子"), root);
    bank->addQuestion(sub);
    auto form = open();
    select(*form, sub);

    // A No to the warning keeps the catalogue. A Yes removes it from the tree and deletes its row
    // and its question's row.
    dialogs.answer(ui::Answer::No);
    trigger(*form, "DeleteCatalogueButton");
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("警告!"));
    EXPECT_TRUE(item(*form, sub));

    dialogs.answer(ui::Answer::Yes);
    trigger(*form, "DeleteCatalogueButton");
    EXPECT_FALSE(item(*form, sub));
    EXPECT_FALSE(ui::CatalogueTreeView::record(item(*form, root))->HasChild);
    EXPECT_FALSE(bank->child(root));
    EXPECT_EQ(bank->count(bank->mulu), 1);
    EXPECT_EQ(bank->count(bank->stid), 0);
}

// Each exit action records its mode in the session and hides the window. Neither those exits nor a
// plain close may delete catalogue or question rows.
TEST_P(QbWindowTest, LeavingTheWindowSetsTheWayOutAndDeletesNoRows)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    bank->addQuestion(bank->addCatalogue(QStringLiteral("子"), root));
    const std::pair<const char*, int> exits[] = {{"ExitChangeUserItem", app::ExitChangeUser},
                                                 {"ExitChangeCourseItem", app::ExitChangeCourse},
                                                 {"ExitProgramItem", app::ExitProgram}};
    for (const auto& [name, mode] : exits) {
        auto form = open();
        // Expanded so that the exit runs while sub-catalogues are loaded.
        tree(*form)->expandAll();
        trigger(*form, name);
        EXPECT_EQ(session.ExitMode, mode);
        EXPECT_FALSE(form->isVisible());
    }
    {
        auto form = open();
        form->close();
    }
    EXPECT_EQ(bank->count(bank->mulu), 2);
    EXPECT_EQ(bank->count(bank->stid), 1);
}

// Two questions go into the leaf, the second and a third with type 2 and a media file name. The
// third sits in a sibling, so the leaf's counts cover only its own two.
TEST_P(QbWindowTest, ACatalogueIsListedWithItsFiguresAndASelectedQuestionShown)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int leaf = bank->addCatalogue(QStringLiteral("叶"), root);
    const int other = bank->addCatalogue(QStringLiteral("另"), root);
    test::QuestionSpec s;
    s.nr = docx(QStringLiteral("第一题的题目"));
    s.da = docx(QStringLiteral("第一题的答案"));
    const int first = bank->addQuestion(leaf, s);
    s.tx = 2;
    s.haveMedia = true;
    s.mediaFileName = QStringLiteral("7_2.avi");
    const int second = bank->addQuestion(leaf, s);
    bank->addQuestion(other, s);
    auto form = open();

    select(*form, leaf);
    EXPECT_EQ(rowIds(*form), (QStringList{QString::number(first), QString::number(second)}));
    // Panel 0 shows the catalogue number. Panel 2 starts with a count for each question type name
    // and ends with the total.
    EXPECT_EQ(form->statusPanel(0)->text(), QStringLiteral("当前目录号：") + QString::number(leaf));
    EXPECT_TRUE(form->statusPanel(2)->text().startsWith(QStringLiteral(" 判断题1 单项选择题1 多项选择题0")));
    EXPECT_TRUE(form->statusPanel(2)->text().endsWith(QStringLiteral(" 共2")));
    // The root has sub-catalogues and no questions of its own, so the list stays empty.
    select(*form, root); // the root lists nothing of its own but counts its subtree
    EXPECT_EQ(list(*form)->topLevelItemCount(), 0);

    select(*form, leaf);
    // A single selected question is loaded into the document view. The media button turns on
    // because that question has a media file.
    selectRows(*form, {second});
    EXPECT_EQ(form->documentView()->state(), word::DocumentView::State::Loaded);
    EXPECT_EQ(form->documentShown(), TKORVOSYSForm::QuestionShown);
    EXPECT_TRUE(form->isEntryEnabled(QStringLiteral("MediaButton")));
    trigger(*form, "ShowAnswerItem");
    EXPECT_EQ(form->documentShown(), TKORVOSYSForm::AnswerShown);

    // Selecting two questions clears the view and shows nothing.
    selectRows(*form, {first, second});
    EXPECT_TRUE(form->documentView()->isEmpty());
    EXPECT_EQ(form->documentShown(), TKORVOSYSForm::NothingShown);

    // Another user deletes a listed question.
    auto otherUser = scratch().connectAgain(QStringLiteral("other-user"));
    // With the row gone, selecting it again must report a read failure with an error title.
    otherUser->exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"),
                    {first});
    selectRows(*form, {first});
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("读入该试题内容失败！该试题可能已经不存在。"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误！"));
}

// Each failure to read a stored document shows an error and leaves the view empty, so a document
// shown earlier never stays in view.
TEST_P(QbWindowTest, AStoredDocumentThatCannotBeReadIsToldAndLeavesTheViewEmpty)
{
    const int leaf = bank->addCatalogue(QStringLiteral("叶"));
    test::QuestionSpec s;
    s.nr = docx(QStringLiteral("能读的题目"));
    // The answer bytes start like a package but are not one. The second question's content is 64
    // bytes that are not a package at all.
    s.da = QByteArray("PK\x03\x04 not really a package");
    const int readable = bank->addQuestion(leaf, s);
    s.nr = QByteArray(64, '\x7f');
    const int garbage = bank->addQuestion(leaf, s);
    auto form = open();
    select(*form, leaf);

    // The readable content loads without any dialog. This is the state that the failed answer must
    // clear.
    selectRows(*form, {readable});
    ASSERT_EQ(form->documentShown(), TKORVOSYSForm::QuestionShown);
    ASSERT_TRUE(dialogs.texts().isEmpty());

    // The answer of the readable question: the question shown before does not stay in the view.
    trigger(*form, "ShowAnswerItem");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("读入该试题答案失败！该试题可能已经不存在。")});
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误！"));
    EXPECT_TRUE(form->documentView()->isEmpty());
    EXPECT_EQ(form->documentShown(), TKORVOSYSForm::NothingShown);

    dialogs.clear();
    selectRows(*form, {garbage});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("读入该试题内容失败！该试题可能已经不存在。")});
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误！"));
    EXPECT_TRUE(form->documentView()->isEmpty());
    EXPECT_EQ(form->documentShown(), TKORVOSYSForm::NothingShown);

    // "显示题目内容" on it says the same.
    dialogs.clear();
    // Asking for the content again reports the same read failure and leaves the view empty.
    trigger(*form, "ShowQuestionItem");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("读入该试题内容失败！该试题可能已经不存在。")});
    EXPECT_TRUE(form->documentView()->isEmpty());
}

// Strings compare character by character, so for example "10" sorts before "9". The window's sort
// must match that order, not numeric order.
TEST_P(QbWindowTest, AColumnClickSortsTheListAsText)
{
    const int leaf = bank->addCatalogue(QStringLiteral("叶"));
    for (int i = 0; i < 10; ++i)
        bank->addQuestion(leaf);
    auto form = open();
    select(*form, leaf);
    const QStringList ids = rowIds(*form);
    ASSERT_EQ(ids.size(), 10);
    // Emits the header's click signal directly instead of clicking the header.
    Q_EMIT list(*form)->header()->sectionClicked(0);
    QStringList expected = ids;
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a < b; });
    EXPECT_EQ(rowIds(*form), expected);
}

// The default mode moves: dropped questions leave the source listing. Copy mode leaves the listing
// as it is but clears the selection.
TEST_P(QbWindowTest, QuestionsDroppedOnACatalogueMoveOrCopyByTheMode)
{
    const int source = bank->addCatalogue(QStringLiteral("源"));
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    const int parent = bank->addCatalogue(QStringLiteral("父"));
    bank->addCatalogue(QStringLiteral("子"), parent);
    const int q1 = bank->addQuestion(source);
    const int q2 = bank->addQuestion(source);
    const int q3 = bank->addQuestion(source);
    auto form = open();
    select(*form, source);
    ASSERT_FALSE(form->copyMode());

    selectRows(*form, {q1, q2});
    drop(*form, target, fromList(source, {q1, q2}));
    EXPECT_EQ(rowIds(*form), QStringList{QString::number(q3)});
    EXPECT_EQ(bank->questionsIn(target), 2);

    // Copy mode and move mode exclude each other: checking copy unchecks move.
    trigger(*form, "CopyButton");
    EXPECT_TRUE(form->copyMode());
    EXPECT_FALSE(form->entry(QStringLiteral("MoveButton"))->isChecked());
    selectRows(*form, {q3});
    drop(*form, target, fromList(source, {q3}));
    EXPECT_EQ(rowIds(*form), QStringList{QString::number(q3)});
    EXPECT_TRUE(list(*form)->selectedItems().isEmpty());
    EXPECT_EQ(bank->questionsIn(target), 3);
    EXPECT_EQ(bank->questionsIn(source), 1);

    // A catalogue with sub-catalogues takes no questions; beside an item nothing happens.
    selectRows(*form, {q3});
    // A catalogue with sub-catalogues refuses questions with a message.
    drop(*form, parent, fromList(source, {q3}));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前目录有子目录，不能增加试题！"));
    dialogs.clear();
    // A drop 600 pixels from the item's edge lands beside it, so nothing is shown or copied.
    drop(*form, target, fromList(source, {q3}), 600);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(bank->questionsIn(target), 3);

    // A question another user deleted meanwhile.
    trigger(*form, "MoveButton");
    auto otherUser = scratch().connectAgain(QStringLiteral("other-user"));
    otherUser->exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"), {q3});
    selectRows(*form, {q3});
    drop(*form, target, fromList(source, {q3}));
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("找不到") + QString::number(q3) + QStringLiteral("号试题！"));
}

// A drop of A onto its own grandchild C changes nothing and shows nothing. A drop of B onto T
// moves B with C beneath it, and the child flags of A and T follow in tree and table.
TEST_P(QbWindowTest, ACatalogueDropsOnlyOutsideItsOwnSubtree)
{
    const int a = bank->addCatalogue(QStringLiteral("A"));
    const int b = bank->addCatalogue(QStringLiteral("B"), a);
    const int c = bank->addCatalogue(QStringLiteral("C"), b);
    const int t = bank->addCatalogue(QStringLiteral("T"));
    auto form = open();
    const QuestionDragData dragA{QuestionDragData::Origin::Catalogue, bank->course, a, {a}};
    drop(*form, c, dragA);
    EXPECT_EQ(bank->parentOf(a), 0);
    EXPECT_FALSE(item(*form, a)->parent());
    EXPECT_TRUE(dialogs.texts().isEmpty());

    drop(*form, t, {QuestionDragData::Origin::Catalogue, bank->course, b, {b}});
    EXPECT_EQ(bank->parentOf(b), t);
    EXPECT_EQ(item(*form, b)->parent(), item(*form, t));
    EXPECT_EQ(item(*form, c)->parent(), item(*form, b));
    EXPECT_FALSE(bank->child(a));
    EXPECT_FALSE(ui::CatalogueTreeView::record(item(*form, a))->HasChild);
    EXPECT_TRUE(bank->child(t));
    EXPECT_TRUE(ui::CatalogueTreeView::record(item(*form, t))->HasChild);
}

// Account 7 can move a question found by search only when it has the modify right on both the
// source and the target. Each moved question's ID is passed to the plugged searchQuestionMoved
// function.
TEST_P(QbWindowTest, QuestionsDroppedFromTheSearchNeedTheModifyRightOnBothCatalogues)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int mine = bank->addCatalogue(QStringLiteral("可改"), root);
    const int readOnly = bank->addCatalogue(QStringLiteral("只读"), root);
    const int target = bank->addCatalogue(QStringLiteral("目标"), root);
    // readOnly gets only the first of the two right codes that mine and target get, and the move
    // out of it is refused.
    bank->grant(7, root, {5});
    bank->grant(7, mine, {5, 4});
    bank->grant(7, readOnly, {5});
    bank->grant(7, target, {5, 4});
    const int q1 = bank->addQuestion(mine);
    const int q2 = bank->addQuestion(readOnly);
    session.UserAccount = 7;
    QList<int> movedOut;
    QuestionBankActions actions;
    actions.searchQuestionMoved = [&](questionbank::QuestionBankHost&, int stId) { movedOut << stId; };
    auto form = open(actions);

    drop(*form, target, {QuestionDragData::Origin::Search, bank->course, 0, {q1}});
    EXPECT_EQ(bank->questionValue(q1, QStringLiteral("MULU_ID")).toInt(), target);
    EXPECT_EQ(movedOut, QList<int>{q1});

    drop(*form, target, {QuestionDragData::Origin::Search, bank->course, 0, {q2}});
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有权限修改源目录或者目标目录！"));
    EXPECT_EQ(bank->questionValue(q2, QStringLiteral("MULU_ID")).toInt(), readOnly);
    EXPECT_EQ(movedOut, QList<int>{q1});

    // Another course's drag is not ours.
    drop(*form, target, {QuestionDragData::Origin::Search, bank->course + 1, 0, {q2}});
    EXPECT_EQ(bank->questionValue(q2, QStringLiteral("MULU_ID")).toInt(), readOnly);
}

// Pasting before anything is copied reports an empty source. A copied catalogue can then be pasted
// twice, and each paste makes a child named like the source with copies of both questions.
TEST_P(QbWindowTest, ACopiedCatalogueIsPastedWithItsQuestionsAsOftenAsWanted)
{
    const int source = bank->addCatalogue(QStringLiteral("源"));
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    bank->addQuestion(source);
    bank->addQuestion(source);
    auto form = open();

    select(*form, target);
    trigger(*form, "PasteCatalogueItem");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("源目录为空！"));

    select(*form, source);
    trigger(*form, "CopyCatalogueItem");
    EXPECT_EQ(form->copiedCatalogue().MuluId, source);
    select(*form, target);
    trigger(*form, "PasteCatalogueItem");
    trigger(*form, "PasteCatalogueItem");
    QTreeWidgetItem* t = item(*form, target);
    ASSERT_EQ(t->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(t->child(i)->text(0), QStringLiteral("源"));
        EXPECT_EQ(bank->questionsIn(ui::CatalogueTreeView::record(t->child(i))->MuluId), 2);
    }
    // The progress bar shown during a paste is hidden again once the paste ends.
    EXPECT_FALSE(form->progressBar()->isVisible());
}

// When the question copies fail after the new catalogue is written, the paste must leave no
// catalogue, child flag or rights rows behind. The two source questions stay as they were.
TEST_P(QbWindowTest, APasteThatFailsHalfWayLeavesNoNewCatalogue)
{
    const int source = bank->addCatalogue(QStringLiteral("源"));
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    bank->addQuestion(source);
    bank->addQuestion(source);
    const int rights = bank->count(QStringLiteral("TkRight"));
    // The new catalogue can be written, the copies of its questions cannot.
    db().execDdl(QStringLiteral("ALTER TABLE ") + bank->stid +
                 QStringLiteral(" RENAME COLUMN NrPlain TO NrPlainGone"));
    auto form = open();

    select(*form, source);
    trigger(*form, "CopyCatalogueItem");
    select(*form, target);
    trigger(*form, "PasteCatalogueItem");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("复制试题失败！")});
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("提醒！"));
    EXPECT_EQ(item(*form, target)->childCount(), 0);
    EXPECT_FALSE(ui::CatalogueTreeView::record(item(*form, target))->HasChild);
    EXPECT_EQ(bank->count(bank->mulu), 2);
    EXPECT_FALSE(bank->child(target));
    EXPECT_EQ(bank->count(QStringLiteral("TkRight")), rights);
    EXPECT_EQ(bank->count(bank->stid), 2);
    EXPECT_FALSE(form->progressBar()->isVisible());
}

// A plugged function receives the window as its host and sees the selected catalogue. An action
// with nothing plugged shows a not-installed message instead.
TEST_P(QbWindowTest, PluggedFunctionsAreCalledAndMissingOnesSaySo)
{
    const int leaf = bank->addCatalogue(QStringLiteral("叶"));
    int calledWith = 0;
    QuestionBankActions actions;
    actions.newQuestion = [&](questionbank::QuestionBankHost& host) {
        calledWith = host.selectedCatalogue()->MuluId;
    };
    auto form = open(actions);
    select(*form, leaf);
    trigger(*form, "NewQuestionButton");
    EXPECT_EQ(calledWith, leaf);
    trigger(*form, "N31");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("此功能尚未安装，将在后续版本中提供。"));
}

// The media button stays off until a question with media is selected. The modal media window is
// caught by its class name, its source is read and it is closed with BitBtn1.
TEST_P(QbWindowTest, TheMediaButtonPlaysTheQuestionsFileFromTheWebServer)
{
    const int leaf = bank->addCatalogue(QStringLiteral("叶"));
    test::QuestionSpec s;
    s.haveMedia = true;
    s.mediaFileName = QStringLiteral("7_1.avi");
    const int id = bank->addQuestion(leaf, s);
    auto form = open();
    select(*form, leaf);
    EXPECT_FALSE(form->isEntryEnabled(QStringLiteral("MediaButton")));
    selectRows(*form, {id});
    QUrl played;
    test::onNextModal(
        [&](QWidget* w) {
            played = static_cast<questionbank::TMEDIAForm*>(w)->source();
            w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        },
        "korvo::questionbank::TMEDIAForm");
    trigger(*form, "MediaButton");
    // The expected URL is the session's server address, then /ZELFTP/, then the question's media
    // file name.
    EXPECT_EQ(played.toString(), QStringLiteral("http://127.0.0.1:9/ZELFTP/7_1.avi"));
}

// A mismatched pair keeps the dialog open and shows a message. A matching pair stores a password
// that the next window treats as locked, while the open window's record stays unlocked.
TEST_P(QbWindowTest, TheAccessPasswordIsTypedTwiceAndLocksTheRootNextTime)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    {
        auto form = open();
        select(*form, root);
        bool stepped = false;
        // Runs inside the modal loop that PasswordItem starts, so stepped shows that the handler
        // ran.
        test::onNextModal([&](QWidget* w) {
            auto* first = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            auto* second = w->findChild<QLineEdit*>(QStringLiteral("Edit2"));
            first->setText(QStringLiteral("abc"));
            second->setText(QStringLiteral("abd"));
            w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            EXPECT_TRUE(w->isVisible());
            second->setText(QStringLiteral("abc"));
            w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            stepped = true;
        });
        trigger(*form, "PasswordItem");
        EXPECT_TRUE(stepped);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("两个口令应该相同！")});
        // The record keeps its password until the window is opened again.
        EXPECT_FALSE(questionbank::CatalogueLock::isLocked(*form->selectedCatalogue()));
    }
    EXPECT_TRUE(questionbank::CatalogueLock::matches(
        questionbank::QuestionCatalogueStore(db(), bank->course, 0).read(root).Pws, QStringLiteral("abc")));
    auto form = open();
    EXPECT_TRUE(questionbank::CatalogueLock::isLocked(*ui::CatalogueTreeView::record(item(*form, root))));
}

// A rename through the menu and a rename committed in place both update the tree text and the
// stored name.
TEST_P(QbWindowTest, RenamingThroughTheMenuAndInPlace)
{
    const int root = bank->addCatalogue(QStringLiteral("旧名"));
    auto form = open();
    select(*form, root);
    dialogs.answerInput(QStringLiteral("新名"));
    trigger(*form, "RenameCatalogueItem");
    EXPECT_EQ(item(*form, root)->text(0), QStringLiteral("新名"));
    EXPECT_EQ(questionbank::QuestionCatalogueStore(db(), bank->course, 0).read(root).Name,
              QStringLiteral("新名"));

    // In place: committing the editor stores the name.
    QTreeWidget* t = tree(*form);
    t->editItem(item(*form, root));
    auto* editor = t->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("就地改名"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on the next turn
    EXPECT_EQ(item(*form, root)->text(0), QStringLiteral("就地改名"));
    EXPECT_EQ(questionbank::QuestionCatalogueStore(db(), bank->course, 0).read(root).Name,
              QStringLiteral("就地改名"));

    // Another user deleted it meanwhile: the rename says it failed and the tree keeps the old text.
    auto otherUser = scratch().connectAgain(QStringLiteral("other-user"));
    // The other user deletes the catalogue, so the next rename must fail and leave the tree text
    // unchanged.
    otherUser->exec(QStringLiteral("DELETE FROM ") + bank->mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                    {root});
    dialogs.answerInput(QStringLiteral("再改"));
    trigger(*form, "RenameCatalogueItem");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("重命名目录失败！"));
    EXPECT_EQ(item(*form, root)->text(0), QStringLiteral("就地改名"));
}

// Account 7 has only the first right code on viewOnly, and no editor opens there. The locked root
// gets no editor and no password prompt either.
TEST_P(QbWindowTest, InPlaceRenamingNeedsTheModifyRightAndAnUnlockedRoot)
{
    const int viewOnly = bank->addCatalogue(QStringLiteral("只读"));
    const int locked =
        bank->addCatalogue(QStringLiteral("锁"), 0, app::PasswordHasher::hash(QStringLiteral("pw")));
    bank->grant(7, viewOnly, {5});
    bank->grant(7, locked, {5, 4});
    session.UserAccount = 7;
    auto form = open();
    QTreeWidget* t = tree(*form);
    t->editItem(item(*form, viewOnly));
    EXPECT_FALSE(t->viewport()->findChild<QLineEdit*>());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("没有权限修改该目录！")});
    dialogs.clear();
    t->editItem(item(*form, locked));
    EXPECT_FALSE(t->viewport()->findChild<QLineEdit*>());
    EXPECT_TRUE(dialogs.texts().isEmpty()); // refused without asking for the password
}

// Help opens one manual window as a child of the window. The first heading is at the top and fully
// in view, and a second press reuses the same window.
TEST_P(QbWindowTest, SystemHelpOpensTheManualAtItsFirstHeading)
{
    auto form = open();
    trigger(*form, "HelpItem");
    auto* manual = form->findChild<app::ManualWindow*>(QStringLiteral("ManualWindow"));
    ASSERT_TRUE(manual);
    EXPECT_TRUE(manual->isVisible());
    auto* browser = manual->findChild<QTextBrowser*>(QStringLiteral("ManualBrowser"));
    ASSERT_TRUE(browser);
    const QTextBlock first = browser->document()->firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("考试培训管理系统使用手册"));
    EXPECT_EQ(first.blockFormat().headingLevel(), 1);
    EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
    EXPECT_LT(browser->document()->documentLayout()->blockBoundingRect(first).bottom(),
              browser->viewport()->height());

    // Pressed again, the same window comes to the front.
    trigger(*form, "HelpItem");
    EXPECT_EQ(form->findChildren<app::ManualWindow*>().size(), 1);

    // The manual has a section for each window built so far.
    QStringList sections;
    for (QTextBlock b = first; b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == 2)
            sections << b.text();
    for (const char* title : {"用户登录", "数据库服务器登录设置", "主界面", "题库管理", "试题编辑",
                              "参数设置", "批量修改试题参数", "删除试题", "试题统计", "试题搜索",
                              "从 Word 文档导入试题", "输出到 Word 文档", "题库导出与导入"}) {
        const QString wanted = QString::fromUtf8(title);
        EXPECT_TRUE(std::any_of(sections.begin(), sections.end(), [&](const QString& s) {
            return s.endsWith(wanted);
        })) << title;
    }
}

} // namespace

// Runs every TEST_P above once for each parameter this macro supplies.
KORVO_DB_TEST_SUITE(QbWindowTest);
