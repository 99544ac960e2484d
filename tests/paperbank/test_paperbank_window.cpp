/*
 * Tests the paper-bank window TSQLSjsysForm against a scratch database that a test::PaperBank
 * fills with a course, folders, papers and questions. SetUp connects the shared data module and
 * fills the session before any form is opened, and TearDown disconnects it again. Each test builds
 * its data first, opens the form with open(), and then drives it by action name through trigger(),
 * by selecting rows, or by sending drops. The fixture's ScriptedDialogs records every message and
 * supplies every answer, so a test queues its answer before the trigger that asks. A modal window
 * is handled by test::onNextModal, which is registered before the trigger that opens it.
 */
#include "ModalDriver.h"
#include "PaperBankFixture.h"
#include "TestDatabase.h"

#include "app/DataModule1.h"
#include "app/PasswordHasher.h"
#include "app/SessionState.h"
#include "app/gui/ManualWindow.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/PaperStore.h"
#include "paperbank/gui/PaperBankHost.h"
#include "paperbank/gui/PaperDragData.h"
#include "paperbank/gui/TSQLSjsysForm.h"
#include "paperbank/gui/TSelectStForm.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

using namespace korvo;
using paperbank::PaperBankActions;
using paperbank::PaperDragData;
using paperbank::TSQLSjsysForm;

namespace {

// Packs text into a one-paragraph .docx, so that questions carry real question and answer
// documents for the document view to show.
QByteArray docx(const QString& text)
{
    word::DocxPackage package = word::DocxPackage::createEmpty();
    word::DocumentBuilder(package).typeText(text);
    return package.toBytes();
}

class PaperBankWindowTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Locked folders get their password hashed through this hasher, and the Minimal cost is
        // set for every test.
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        bank = std::make_unique<test::PaperBank>(db());
        // The form reads the database through the TDataModule1 singleton, so the connection must
        // exist before open(); TearDown drops it so that no later test uses this test's database.
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        session.selectCourse(bank->course);
        session.UserAccount = 0;
        session.OpenBank = 2;
        session.ExitMode = app::ExitNone;
        session.WebServerIP = QStringLiteral("127.0.0.1:9");
        // A question catalogue 电工 with the child 直流. addQuestion files every question under qLeaf,
        // which is why the question rows show the path "电工:直流:".
        qRoot = bank->addCatalogue(QStringLiteral("电工"));
        qLeaf = bank->addCatalogue(QStringLiteral("直流"), qRoot);
    }
    void TearDown() override
    {
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }

    // The layout settings live in Tkpb.ini inside the per-test temporary folder. Events are
    // processed after show() so the tree and lists are filled before the test reads them. With the
    // default, empty actions the plugged functions report that they are not installed.
    std::unique_ptr<TSQLSjsysForm> open(const PaperBankActions& actions = {})
    {
        auto form = std::make_unique<TSQLSjsysForm>(
            session, actions, paperbank::LayoutSettingsFile(configDir.filePath(QStringLiteral("Tkpb.ini"))));
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // tx is the question type and fenzhi the score. Type 1 shows as 判断题 and type 4 as 计算题 in the
    // tests below. Both documents are real .docx files.
    int addQuestion(int tx = 1, double score = 2)
    {
        test::QuestionSpec fields;
        fields.tx = tx;
        fields.fenzhi = score;
        fields.nr = docx(QStringLiteral("题目内容"));
        fields.da = docx(QStringLiteral("答案内容"));
        return bank->addQuestion(qLeaf, fields);
    }

    // The folder tree, paper list and question list are found by object name: SjkTreeView,
    // SjListView and SjStListView.
    static QTreeWidget* tree(TSQLSjsysForm& f)
    {
        return f.findChild<QTreeWidget*>(QStringLiteral("SjkTreeView"));
    }
    static QTreeWidget* papers(TSQLSjsysForm& f)
    {
        return f.findChild<QTreeWidget*>(QStringLiteral("SjListView"));
    }
    static QTreeWidget* questions(TSQLSjsysForm& f)
    {
        return f.findChild<QTreeWidget*>(QStringLiteral("SjStListView"));
    }
    // Fails when the action is missing or disabled. A fatal assertion in this void helper only
    // leaves the helper, and the test goes on with the failure recorded.
    static void trigger(TSQLSjsysForm& f, const char* name)
    {
        QAction* a = f.entry(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    static void selectFolder(TSQLSjsysForm& f, int id)
    {
        // Setting the current item runs the form's folder selection, which fills the paper list. A
        // locked root still lists nothing at that point.
        tree(f)->expandAll();
        tree(f)->setCurrentItem(ui::CatalogueTreeView::findItem(tree(f), id));
    }
    // Column 0 of the paper list holds the paper id. Returns nullptr when the id is not listed,
    // and selectPapers dereferences that result without a check, so its ids must be present.
    static QTreeWidgetItem* paperRow(TSQLSjsysForm& f, int id)
    {
        for (int i = 0; i < papers(f)->topLevelItemCount(); ++i)
            if (papers(f)->topLevelItem(i)->text(0).toInt() == id)
                return papers(f)->topLevelItem(i);
        return nullptr;
    }
    static void selectPapers(TSQLSjsysForm& f, const QList<int>& ids)
    {
        papers(f)->clearSelection();
        for (int id : ids)
            paperRow(f, id)->setSelected(true);
    }
    static QStringList column(QTreeWidget* list, int c)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(c);
        return texts;
    }
    // The id sits in column 0 of the picking window's "StListView" and in column 1 of the form's
    // question list, where column 0 holds the catalogue path.
    static void selectQuestionRows(QTreeWidget* list, const QList<int>& ids)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const int id = list->topLevelItem(i)
                               ->text(list->objectName() == QLatin1String("StListView") ? 0 : 1)
                               .toInt();
            if (ids.contains(id))
                list->topLevelItem(i)->setSelected(true);
        }
    }
    // Drops data on the label of the folder targetId, the way a drag ends.
    static void drop(TSQLSjsysForm& f, int targetId, const PaperDragData& data)
    {
        QTreeWidget* t = tree(f);
        t->expandAll();
        QTreeWidgetItem* target = ui::CatalogueTreeView::findItem(t, targetId);
        t->scrollToItem(target);
        const QRect r = t->visualItemRect(target);
        // The MIME data is owned here and stays alive through both events.
        const std::unique_ptr<QMimeData> mime(data.toMimeData());
        // A point 4 pixels inside the row's left edge at its vertical middle, so both events land
        // on the target's label.
        const QPoint at(r.left() + 4, r.center().y());
        // A drag-enter goes first, as in a real drag, so the view has seen the data before the
        // drop reaches it.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(t->viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(t->viewport(), &event);
        QCoreApplication::processEvents();
    }
    // source is the folder the papers come from.
    PaperDragData papersDrag(int source, QList<int> ids) const
    {
        return {PaperDragData::Origin::Papers, bank->course, source, std::move(ids)};
    }
    // A folder drag names the folder as both its source and its only id.
    PaperDragData folderDrag(int id) const { return {PaperDragData::Origin::Folder, bank->course, id, {id}}; }
    // Reads the folder column SJKMULU_ID of the paper's row in the database.
    int folderOf(int paper) { return bank->paperValue(paper, QStringLiteral("SJKMULU_ID")).toInt(); }

    // A fresh folder per test, so every test starts with its own Tkpb.ini.
    QTemporaryDir configDir;
    // Replaces the message boxes for the fixture's lifetime: it records what is shown and answers
    // from a queue.
    ui::ScriptedDialogs dialogs;
    app::SessionState session;
    std::unique_ptr<test::PaperBank> bank;
    int qRoot = 0, qLeaf = 0;
};

TEST_P(PaperBankWindowTest, PapersShowTheirMarksAndAComposedPaperItsQuestions)
{
    const int locked =
        bank->addFolder(QStringLiteral("锁"), 0, app::PasswordHasher::hash(QStringLiteral("pw")));
    const int folder = bank->addFolder(QStringLiteral("期末"));
    const int type = bank->addType(QStringLiteral("期末考试"));
    const int hand = bank->addPaper(folder, QStringLiteral("手工卷"), false, 100, type);
    const int standard = bank->addPaper(folder, QStringLiteral("标准卷"));
    const int other = bank->addPaper(folder, QStringLiteral("组卷"));
    // Marks the second paper as standard directly in the papers table.
    db().exec(QStringLiteral("UPDATE ") + bank->papers +
                  QStringLiteral(" SET StandOrNot = ? WHERE SJ_ID = ?"),
              {true, standard});
    const int st1 = addQuestion();
    const int st2 = addQuestion(4, 5);
    bank->addLink(other, st1, qLeaf, 1, 2, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    bank->addLink(other, st2, qLeaf, 4, 5, QDateTime(QDate(2020, 1, 1), QTime(0, 0))); // changed since

    auto form = open();
    // Two roots, the locked one and 期末. Opening the window shows no dialog, so no password is
    // asked yet.
    EXPECT_EQ(tree(*form)->topLevelItemCount(), 2);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    selectFolder(*form, folder);
    // The marks follow the order the papers were added: hand-entered ★, standard ◆ (StandOrNot set
    // above), composed ▲.
    EXPECT_EQ(column(papers(*form), 1),
              (QStringList{QStringLiteral("★"), QStringLiteral("◆"), QStringLiteral("▲")}));
    EXPECT_EQ(paperRow(*form, hand)->text(3), QStringLiteral("期末考试"));
    EXPECT_EQ(paperRow(*form, hand)->text(4), QStringLiteral("100"));

    selectPapers(*form, {hand});
    // The hand-entered paper lists no questions.
    EXPECT_EQ(questions(*form)->topLevelItemCount(), 0);
    selectPapers(*form, {other});
    ASSERT_EQ(questions(*form)->topLevelItemCount(), 2);
    // The second link's older date makes "！" precede its catalogue path. Column 10 holds the
    // catalogue id.
    EXPECT_EQ(column(questions(*form), 0),
              (QStringList{QStringLiteral("电工:直流:"), QStringLiteral("！电工:直流:")}));
    EXPECT_EQ(column(questions(*form), 2), (QStringList{QStringLiteral("判断题"), QStringLiteral("计算题")}));
    EXPECT_EQ(questions(*form)->topLevelItem(0)->text(10), QString::number(qLeaf));

    // One question shows its document; the pop-up switches to its answer.
    selectQuestionRows(questions(*form), {st1});
    EXPECT_EQ(form->documentShown(), TSQLSjsysForm::QuestionShown);
    form->MenuItem8Click();
    EXPECT_EQ(form->documentShown(), TSQLSjsysForm::AnswerShown);
    EXPECT_TRUE(form->documentView()->textDocument()->toPlainText().contains(QStringLiteral("答案内容")));
    // With two papers selected, the question list and the document view are both emptied.
    selectPapers(*form, {hand, other});
    EXPECT_EQ(questions(*form)->topLevelItemCount(), 0);
    EXPECT_EQ(form->documentShown(), TSQLSjsysForm::NothingShown);

    // A locked root lists nothing until its password is given.
    selectFolder(*form, locked);
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 0);
}

TEST_P(PaperBankWindowTest, FoldersWithPapersTakeNoSubFolderAndDeletingTakesThePapers)
{
    const int root = bank->addFolder(QStringLiteral("根"));
    const int leaf = bank->addFolder(QStringLiteral("卷"), root);
    const int paper = bank->addPaper(leaf, QStringLiteral("试卷"));
    auto form = open();

    selectFolder(*form, leaf);
    // A folder that holds papers refuses a sub-folder.
    trigger(*form, "NewChildrenNode");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前目录有试卷，不能增加子目录！"));

    // The name is queued before the trigger because the input prompt opens inside it.
    dialogs.answerInput(QStringLiteral("期中"));
    trigger(*form, "NewRootsNode");
    EXPECT_EQ(tree(*form)->topLevelItemCount(), 2);
    EXPECT_EQ(bank->count(bank->folders, QStringLiteral("MULU_NAME = ?"), {QStringLiteral("期中")}), 1);

    selectFolder(*form, root);
    // Deleting the root after Yes takes its child and the child's paper with it: the tree drops
    // from two roots to one, and the paper row is gone from the database.
    dialogs.answer(ui::Answer::Yes);
    trigger(*form, "N8");
    EXPECT_EQ(tree(*form)->topLevelItemCount(), 1);
    EXPECT_EQ(bank->count(bank->papers, QStringLiteral("SJ_ID = ?"), {paper}), 0);
}

TEST_P(PaperBankWindowTest, DraggingInMovingModeRespectsTheFolderRules)
{
    const int a = bank->addFolder(QStringLiteral("a"));
    const int a1 = bank->addFolder(QStringLiteral("a1"), a);
    const int b = bank->addFolder(QStringLiteral("b"));
    const int withPapers = bank->addFolder(QStringLiteral("有卷"));
    const int p1 = bank->addPaper(b, QStringLiteral("p1"));
    const int p2 = bank->addPaper(b, QStringLiteral("p2"));
    bank->addPaper(withPapers, QStringLiteral("p3"));
    auto form = open();
    selectFolder(*form, b);

    // Without moving mode nothing is dropped.
    drop(*form, withPapers, papersDrag(b, {p1}));
    // Still in b: the drop was ignored because moving mode is off.
    EXPECT_EQ(folderOf(p1), b);

    trigger(*form, "N_move");
    // a has the child a1, so it takes no papers; neither paper moves.
    drop(*form, a, papersDrag(b, {p1, p2}));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前目录有子目录，不能增加试卷！"));
    EXPECT_EQ(folderOf(p1), b);

    drop(*form, withPapers, papersDrag(b, {p1, p2}));
    EXPECT_EQ(folderOf(p1), withPapers);
    EXPECT_EQ(folderOf(p2), withPapers);
    // Both papers left b, which is still the listed folder, so the list empties.
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 0);

    // A dragged folder is the selected one.
    selectFolder(*form, a);
    dialogs.clear();
    drop(*form, withPapers, folderDrag(a));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前目录有试卷，不能增加子目录！"));
    dialogs.clear();
    // Moving a under a1 would make a its own ancestor. It is refused without a message, and a
    // keeps its single child.
    drop(*form, a1, folderDrag(a)); // onto its own descendant: nothing
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(bank->count(bank->folders, QStringLiteral("ID_PARENT = ?"), {a}), 1);

    // b gave up its papers above, so it can now take a as a sub-folder.
    drop(*form, b, folderDrag(a));
    EXPECT_EQ(ui::CatalogueTreeView::findItem(tree(*form), a)->parent(),
              ui::CatalogueTreeView::findItem(tree(*form), b));
    EXPECT_EQ(bank->count(bank->folders, QStringLiteral("MULU_ID = ? AND ID_PARENT = ?"), {a, b}), 1);
}

TEST_P(PaperBankWindowTest, ManualCompositionBuildsTheWorkingListAndSavingCountsEachSave)
{
    const int root = bank->addFolder(QStringLiteral("根"));
    const int leaf = bank->addFolder(QStringLiteral("卷"), root);
    const int stA = addQuestion(1, 2);
    const int stB = addQuestion(2, 3);
    const int stC = addQuestion(5, 4);
    auto form = open();

    // No folder, or one with sub-folders: refused before the dialog.
    trigger(*form, "N13");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选定要增加试卷的试卷库！"));
    selectFolder(*form, root);
    trigger(*form, "ToolButton3");
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("当前选定试卷库目录有子目录。请选择没有子目录的卷库加入试卷！"));

    selectFolder(*form, leaf);
    bool named = false;
    // The handler is registered before N13 because the naming dialog is modal and opens inside the
    // trigger. It names the paper and confirms.
    test::onNextModal(
        [&](QWidget* w) {
            w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("人工卷"));
            w->findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
            named = true;
        },
        "korvo::paperbank::TInitShougongzujuanForm");
    trigger(*form, "N13");
    ASSERT_TRUE(named);
    ASSERT_EQ(papers(*form)->topLevelItemCount(), 1);
    // Column 0 holds the new paper's id. The new, empty paper shows ▲, and the form selects it and
    // opens the picking window.
    const int paper = papers(*form)->topLevelItem(0)->text(0).toInt();
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(1), QStringLiteral("▲"));
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(2), QStringLiteral("人工卷"));
    EXPECT_EQ(form->selectedPaperIds(), QList<int>{paper});
    paperbank::TSelectStForm* picking = form->pickingWindow();
    EXPECT_TRUE(picking->isVisible());
    EXPECT_EQ(picking->windowTitle(), QStringLiteral("生成或修改试卷:人工卷"));

    // Pick A (upper) and B (lower) from the folder's list: B stands first, then A.
    QTreeWidget* bankTree = picking->catalogueTree();
    bankTree->expandAll();
    bankTree->setCurrentItem(ui::CatalogueTreeView::findItem(bankTree, qLeaf));
    EXPECT_EQ(picking->questionList()->topLevelItemCount(), 3);
    // The per-type counts come from the three questions in qLeaf: A is type 1, B type 2 and C type
    // 5, so 判断题, 单项选择题 and 绘图题 each count 1.
    EXPECT_EQ(picking->statusPanel(1)->text(),
              QStringLiteral(" 判断题1 单项选择题1 多项选择题0 计算题0 绘图题1 论述题0 技能题0 简答题0 共3"));
    selectQuestionRows(picking->questionList(), {stA, stB});
    picking->BitBtn10Click();
    EXPECT_EQ(column(questions(*form), 1), (QStringList{QString::number(stB), QString::number(stA)}));
    EXPECT_TRUE(form->paperChanged());
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(1), QStringLiteral("◆"));
    // The paper becomes standard (◆), and its score column shows 2 + 3 = 5 before any save.
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(4), QStringLiteral("5"));

    // A question already in the paper is refused with its number; the adding stops there (A stands
    // above C in the picking list, so C is not added).
    selectQuestionRows(picking->questionList(), {stA, stC});
    picking->BitBtn10Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("编号为") + QString::number(stA) +
                                      QStringLiteral("的题目和试卷中的已有题目重复！"));
    EXPECT_EQ(questions(*form)->topLevelItemCount(), 2);

    // The save writes the list from the top down and counts each save.
    trigger(*form, "N16");
    EXPECT_FALSE(form->paperChanged());
    EXPECT_EQ(bank->linkIds(paper), (QList<int>{stB, stA}));
    trigger(*form, "N16");
    EXPECT_EQ(bank->zjtimes(stA), 2);
    EXPECT_EQ(bank->zjtimes(stB), 2);

    // Removing every question leaves an empty, standard paper.
    picking->hide();
    questions(*form)->selectAll();
    dialogs.answer(ui::Answer::Yes);
    // After Yes the list empties. The mark stays ◆ and the score falls to 0. Saving leaves no
    // links, TiCount 0 and StandOrNot true.
    trigger(*form, "N22");
    EXPECT_EQ(questions(*form)->topLevelItemCount(), 0);
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(1), QStringLiteral("◆"));
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(4), QStringLiteral("0"));
    trigger(*form, "N16");
    EXPECT_TRUE(bank->linkIds(paper).isEmpty());
    EXPECT_EQ(bank->paperValue(paper, QStringLiteral("TiCount")).toInt(), 0);
    EXPECT_TRUE(bank->paperValue(paper, QStringLiteral("StandOrNot")).toBool());
}

TEST_P(PaperBankWindowTest, LeavingAChangedPaperAsksToSaveIt)
{
    const int folder = bank->addFolder(QStringLiteral("卷"));
    const int p1 = bank->addPaper(folder, QStringLiteral("p1"));
    const int p2 = bank->addPaper(folder, QStringLiteral("p2"));
    const int st = addQuestion();
    bank->addLink(p1, st, qLeaf);
    auto form = open();
    selectFolder(*form, folder);
    selectPapers(*form, {p1});
    questions(*form)->selectAll();
    dialogs.answer(ui::Answer::Yes);
    // Removing the only question marks p1 as changed without saving it.
    trigger(*form, "ToolButton7");
    ASSERT_TRUE(form->paperChanged());

    // Yes is queued for the save prompt that selecting p2 raises. The empty list is saved, so p1
    // loses its link.
    dialogs.answer(ui::Answer::Yes);
    selectPapers(*form, {p2});
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前试卷已改变，是否保存？"));
    EXPECT_TRUE(bank->linkIds(p1).isEmpty());
    EXPECT_FALSE(form->paperChanged());

    // Leaving the window asks as well; the way out is handed on through ExitMode.
    selectPapers(*form, {p1});
    // Puts the question at the top of the working list directly, and workingListChanged() marks
    // the paper as changed.
    form->workingList().insertAtTop(paperbank::PaperStore(db(), bank->course).bankQuestion(st).value());
    form->workingListChanged();
    // No to saving, so p1 stays without links. N11 hides the window and leaves ExitChangeCourse in
    // the session for the caller.
    dialogs.answer(ui::Answer::No);
    trigger(*form, "N11");
    EXPECT_EQ(session.ExitMode, app::ExitChangeCourse);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(bank->linkIds(p1).isEmpty());
}

TEST_P(PaperBankWindowTest, APublishedPaperIsNeitherChangedNorDeletedAndHandEnteredOnesAreNotPublished)
{
    const int folder = bank->addFolder(QStringLiteral("卷"));
    const int published = bank->addPaper(folder, QStringLiteral("正式"));
    const int hand = bank->addPaper(folder, QStringLiteral("手工"), false);
    const int composed = bank->addPaper(folder, QStringLiteral("组卷"));
    bank->addLink(published, addQuestion(), qLeaf);
    bank->publish(published);
    auto form = open();
    selectFolder(*form, folder);

    selectPapers(*form, {published});
    // A published paper refuses to change, shown with an empty dialog title. Removing its
    // questions and deleting it are refused as well, even after Yes, and its row stays.
    trigger(*form, "N21");
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("该试卷已被用于联机考试，请先到快捷试卷列表中将该试卷删除才能修改该试卷。"));
    EXPECT_EQ(dialogs.shown().last().title, QString());
    questions(*form)->selectAll();
    trigger(*form, "N22");
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("该试卷已被用于联机考试，请先到快捷试卷列表中将该试卷删除才能修改该试卷。"));
    dialogs.answer(ui::Answer::Yes);
    trigger(*form, "N15");
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("该试卷已被用于联机考试，请先到快捷试卷列表中将该试卷删除才能删除该试卷。"));
    EXPECT_TRUE(paperRow(*form, published));

    // The hand-entered paper stops the publishing: the paper after it is not added.
    dialogs.clear();
    selectPapers(*form, {hand, composed});
    // Only one message appears, for the hand-entered paper; the composed paper after it is not
    // published.
    trigger(*form, "N33");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("手工录入试卷不能发布！")});
    selectPapers(*form, {composed});
    trigger(*form, "N33");
    trigger(*form, "N33");
    selectPapers(*form, {composed});
    trigger(*form, "N33");
    // Once the composed paper is in the shortcut list, publishing it again fails with this
    // message. The table ends with two rows: the paper published in setup and the composed one.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("向快捷试卷列表添加") + QString::number(composed) +
                                      QStringLiteral("号试卷失败！可能列表中已经有该试卷。"));
    EXPECT_EQ(bank->count(QStringLiteral("Sjshortcut")), 2);
}

TEST_P(PaperBankWindowTest, FindingAppendsCopyingAndRenamingShowAtOnce)
{
    const int folder = bank->addFolder(QStringLiteral("卷"));
    const int other = bank->addFolder(QStringLiteral("别处"));
    const int p = bank->addPaper(folder, QStringLiteral("期末A"));
    bank->addPaper(other, QStringLiteral("期末B"));
    auto form = open();
    selectFolder(*form, folder);

    dialogs.answerInput(QStringLiteral("期末"));
    trigger(*form, "N32");
    // Finding appends matches to the list instead of replacing it: 1 listed + 2 matches = 3, then
    // 3 + 2 = 5.
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 3);
    dialogs.answerInput(QStringLiteral("期末"));
    trigger(*form, "N32");
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 5);

    // Selecting another folder and coming back reloads the list with only this folder's one paper.
    selectFolder(*form, other);
    selectFolder(*form, folder);
    selectPapers(*form, {p});
    dialogs.answerInput(QStringLiteral("期末A副本"));
    trigger(*form, "N18");
    // The copy appears at once, at the top of the list.
    ASSERT_EQ(papers(*form)->topLevelItemCount(), 2);
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(2), QStringLiteral("期末A副本"));

    selectPapers(*form, {p});
    dialogs.answerInput(QStringLiteral("期末甲"));
    trigger(*form, "N17");
    // Renaming updates both the row and the SJ_NAME column at once.
    EXPECT_EQ(paperRow(*form, p)->text(2), QStringLiteral("期末甲"));
    EXPECT_EQ(bank->paperValue(p, QStringLiteral("SJ_NAME")).toString(), QStringLiteral("期末甲"));
}

TEST_P(PaperBankWindowTest, StatisticsCountTheWorkingListWithUnsavedChanges)
{
    const int folder = bank->addFolder(QStringLiteral("卷"));
    const int paper = bank->addPaper(folder, QStringLiteral("p"));
    const int st1 = addQuestion(1, 2.5);
    const int st2 = addQuestion(1, 2.5);
    const int st3 = addQuestion(4, 10);
    for (int st : {st1, st2, st3})
        bank->addLink(paper, st, qLeaf, st == st3 ? 4 : 1, st == st3 ? 10 : 2.5);
    auto form = open();
    trigger(*form, "ToolButton12");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选中要统计的试卷"));

    selectFolder(*form, folder);
    selectPapers(*form, {paper});
    selectQuestionRows(questions(*form), {st3});
    dialogs.answer(ui::Answer::Yes);
    // The removal is not saved, so the statistics must come from the working list and not from the
    // stored links.
    trigger(*form, "N22"); // removed, not saved
    QStringList types, scores, counts, difficultyLabels;
    test::onNextModal(
        [&](QWidget* w) {
            // Row 0 of the first grid holds type names, row 1 scores and row 2 counts. Column 0
            // holds the header and columns 1 to 8 one type each, giving 9 columns.
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
            for (int c = 0; c < grid->columnCount(); ++c) {
                types << grid->item(0, c)->text();
                scores << grid->item(1, c)->text();
                counts << grid->item(2, c)->text();
            }
            w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            auto* second = w->findChild<QTableWidget*>(QStringLiteral("StringGrid2"));
            for (int r = 0; r < 3; ++r)
                difficultyLabels << second->item(r, 0)->text();
            static_cast<QDialog*>(w)->accept();
        },
        "korvo::paperbank::TSjTongjiForm");
    trigger(*form, "ToolButton12");
    ASSERT_EQ(types.size(), 9);
    EXPECT_EQ(types.mid(0, 2), (QStringList{QStringLiteral("题型"), QStringLiteral("判断题")}));
    // 判断题 sums 2.5 + 2.5 = 5 over 2 questions.
    EXPECT_EQ(scores.mid(1, 1), QStringList{QStringLiteral("5")});
    EXPECT_EQ(counts.mid(1, 1), QStringList{QStringLiteral("2")});
    EXPECT_EQ(counts[4], QStringLiteral("0")); // 计算题, taken out before saving
    EXPECT_EQ(difficultyLabels,
              (QStringList{QStringLiteral("题型"), QStringLiteral("题分"), QStringLiteral("题数")}));
}

TEST_P(PaperBankWindowTest, PluggedFunctionsGetTheHostAndMissingOnesSaySo)
{
    const int root = bank->addFolder(QStringLiteral("根"));
    bank->addFolder(QStringLiteral("子"), root);
    PaperBankActions actions;
    // Starts with a value so the test can tell the hook ran: only the hook's call to
    // targetFolder() leaves it empty, which it does here because root has a sub-folder.
    std::optional<int> target = -1;
    actions.automaticComposition = [&](paperbank::PaperBankHost& host) { target = host.targetFolder(); };
    auto form = open(actions);
    selectFolder(*form, root);
    trigger(*form, "ToolButton1");
    EXPECT_FALSE(target.has_value());
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("当前选定试卷库目录有子目录。请选择没有子目录的卷库加入试卷！"));

    // These actions have no plugged function, and each shows the not-installed message.
    for (const char* name :
         {"ToolButton4", "N14", "ToolButton11", "N20", "N24", "N25", "N27", "ToolButton10", "N29"}) {
        dialogs.clear();
        trigger(*form, name);
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("此功能尚未安装，将在后续版本中提供。")) << name;
    }
}

TEST_P(PaperBankWindowTest, BindingLineHelpAndTheShortcutListWindow)
{
    const int folder = bank->addFolder(QStringLiteral("卷"));
    const int p1 = bank->addPaper(folder, QStringLiteral("p1"));
    bank->publish(p1);
    auto form = open();

    dialogs.answerInput(QStringLiteral("姓名________"));
    // The binding-line text is written to Tkpb.ini; a second LayoutSettingsFile on the same file
    // reads it back.
    trigger(*form, "N26");
    EXPECT_EQ(dialogs.shown().last().kind, QStringLiteral("input"));
    EXPECT_EQ(
        paperbank::LayoutSettingsFile(configDir.filePath(QStringLiteral("Tkpb.ini"))).bindingLineContent(),
        QStringLiteral("姓名________"));

    trigger(*form, "N31");
    // The manual opens as a child of the form and is closed again here.
    auto* manual = form->findChild<app::ManualWindow*>();
    ASSERT_TRUE(manual);
    EXPECT_TRUE(manual->browser()->toPlainText().contains(QStringLiteral("试卷库管理")));
    manual->close();

    // "删 除" on the last row empties the list and closes.
    int rows = -1;
    test::onNextModal(
        [&](QWidget* w) {
            // The list holds only p1, published in setup. Deleting its only row removes it from
            // the Sjshortcut table.
            rows = w->findChild<QTableWidget*>(QStringLiteral("DBGrid1"))->rowCount();
            w->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        },
        "korvo::paperbank::TSjShortCutForm");
    trigger(*form, "N34");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(bank->count(QStringLiteral("Sjshortcut")), 0);
}

TEST_P(PaperBankWindowTest, PaperTypesAreAddedWithoutTypingTheirNumber)
{
    auto form = open();
    test::onNextModal(
        [&](QWidget* w) {
            // NavInsert appends a row; only the name in column 1 is typed. After NavPost, column 0
            // of the first row holds a number that was never typed.
            w->findChild<QPushButton*>(QStringLiteral("NavInsert"))->click();
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
            grid->item(grid->rowCount() - 1, 1)->setText(QStringLiteral("模拟考试"));
            w->findChild<QPushButton*>(QStringLiteral("NavPost"))->click();
            EXPECT_FALSE(grid->item(0, 0)->text().isEmpty());
            w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        },
        "korvo::paperbank::TSetSjLeiForm");
    trigger(*form, "N42");
    EXPECT_EQ(bank->count(QStringLiteral("LXSJShortCut_Lei"), QStringLiteral("LEINAME = ?"),
                          {QStringLiteral("模拟考试")}),
              1);
}

TEST_P(PaperBankWindowTest, ALockedRootListsItsPapersOnceItsPasswordIsGiven)
{
    const int locked =
        bank->addFolder(QStringLiteral("锁"), 0, app::PasswordHasher::hash(QStringLiteral("pw")));
    const int paper = bank->addPaper(locked, QStringLiteral("保密卷"));
    const int hand = bank->addPaper(locked, QStringLiteral("手工"), false);
    const int st = addQuestion();
    auto form = open();
    QTreeWidgetItem* root = ui::CatalogueTreeView::findItem(tree(*form), locked);
    // Making the locked root current asks nothing and lists nothing. The password is asked only by
    // SjkTreeViewClick.
    tree(*form)->setCurrentItem(root);
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 0);

    dialogs.answerInput(QStringLiteral("wrong"));
    form->SjkTreeViewClick(root);
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 0);
    // A wrong password lists nothing. "pw" lists both papers. Later clicks do not ask again, so
    // exactly two input dialogs are shown.
    dialogs.answerInput(QStringLiteral("pw"));
    form->SjkTreeViewClick(root);
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 2);
    form->SjkTreeViewClick(root); // never asked again
    EXPECT_EQ(dialogs.shown().size(), 2);

    // The picking window adds nothing to a hand-entered paper.
    selectPapers(*form, {hand});
    // The picking window opens and ToolButton6 stays disabled until BitBtn1 closes that window.
    trigger(*form, "ToolButton6");
    paperbank::TSelectStForm* picking = form->pickingWindow();
    EXPECT_TRUE(picking->isVisible());
    EXPECT_FALSE(form->entry(QStringLiteral("ToolButton6"))->isEnabled());
    QTreeWidget* bankTree = picking->catalogueTree();
    bankTree->expandAll();
    bankTree->setCurrentItem(ui::CatalogueTreeView::findItem(bankTree, qLeaf));
    selectQuestionRows(picking->questionList(), {st});
    picking->BitBtn10Click();
    // A hand-entered paper refuses questions from the picking window and stays unchanged.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("手工录入的试卷不能增加试题！"));
    EXPECT_EQ(questions(*form)->topLevelItemCount(), 0);
    EXPECT_FALSE(form->paperChanged());

    // Without one selected paper the picking window says where to choose one.
    papers(*form)->clearSelection();
    picking->BitBtn10Click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请到试卷库窗口先选定一试卷！"));
    selectPapers(*form, {paper});
    picking->BitBtn10Click();
    EXPECT_EQ(questions(*form)->topLevelItemCount(), 1);
    picking->BitBtn1Click();
    EXPECT_FALSE(picking->isVisible());
    EXPECT_TRUE(form->entry(QStringLiteral("ToolButton6"))->isEnabled());
}

// TEST_P tests run only once the suite is instantiated; this macro supplies the parameter values.
KORVO_DB_TEST_SUITE(PaperBankWindowTest);

} // namespace
