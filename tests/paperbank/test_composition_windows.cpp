// The composition windows of the paper bank, on both engines: automatic composition by counts per type,
// a strategy set up through its windows, and papers composed by strategy with the search and the exact
// composer.

#include "ModalDriver.h"
#include "PaperBankFixture.h"
#include "TestDatabase.h"

#include "app/DataModule1.h"
#include "app/PasswordHasher.h"
#include "app/SessionState.h"
#include "paperbank/CompositionRandom.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/StrategyStore.h"
#include "paperbank/gui/CompositionActions.h"
#include "paperbank/gui/CompositionFolderTree.h"
#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/TSQLSjsysForm.h"
#include "paperbank/gui/Tzidongzujuan2Form.h"
#include "paperbank/gui/TzjfaxzForm.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace korvo;
using paperbank::TSQLSjsysForm;

namespace {

// Drives the paper bank's composition windows against a scratch database by scripting the modal
// windows they open. SetUp connects the data module, fills the session, and builds a catalogue
// root with two leaf catalogues and one paper folder. open() builds the main form on the installed
// actions and makes the paper folder current. Each test registers test::onNextModal handlers
// before it triggers a toolbar action, so each handler runs on the window that action raises,
// clicks its buttons and collects dialogs.lastText() after each click. The test then checks the
// messages in order and the rows left in the database.
class CompositionWindowTest : public test::DbTest
{
protected:
    // DbTest::SetUp must run first, since db() and scratch() back both the fixture bank and the
    // data module connection. A failed connect is a fatal failure here, so the test body does not
    // run.
    void SetUp() override
    {
        DbTest::SetUp();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        bank = std::make_unique<test::PaperBank>(db());
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        session.selectCourse(bank->course);
        session.UserAccount = 0;
        session.OpenBank = 2;
        session.ExitMode = app::ExitNone;
        // qRoot is the catalogue the windows count over or take as a range. qLeaf1 and qLeaf2 are
        // its two children, which the strategy test expects as the range's two chapters.
        qRoot = bank->addCatalogue(QStringLiteral("电工"));
        qLeaf1 = bank->addCatalogue(QStringLiteral("直流"), qRoot);
        qLeaf2 = bank->addCatalogue(QStringLiteral("交流"), qRoot);
        paperFolder = bank->addFolder(QStringLiteral("期末"));
        // Installed before open() builds any form, because the form is given these actions and
        // trigger() fails the test when an entry is absent.
        paperbank::installCompositionActions(actions);
    }
    // Disconnects the data module before the base class tears the scratch database down, the
    // reverse of SetUp.
    void TearDown() override
    {
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }

    // Adds n questions to the catalogue folder, all of type tx and worth score. For example,
    // addQuestions(qLeaf1, 4, 5, 7) adds four type-5 questions worth 7 each.
    void addQuestions(int folder, int n, int tx, double score)
    {
        test::QuestionSpec fields;
        fields.tx = tx;
        fields.fenzhi = score;
        for (int i = 0; i < n; ++i)
            bank->addQuestion(folder, fields);
    }

    // The layout settings file sits in the fixture's temporary directory and is never written in
    // this file. After the form is shown and events are processed, the paper folder becomes the
    // current item of SjkTreeView before any action runs.
    std::unique_ptr<TSQLSjsysForm> open()
    {
        auto form = std::make_unique<TSQLSjsysForm>(
            session, actions, paperbank::LayoutSettingsFile(configDir.filePath(QStringLiteral("Tkpb.ini"))));
        form->show();
        QCoreApplication::processEvents();
        QTreeWidget* tree = form->findChild<QTreeWidget*>(QStringLiteral("SjkTreeView"));
        tree->setCurrentItem(ui::CatalogueTreeView::findItem(tree, paperFolder));
        return form;
    }
    // Looks up the named action and fails with the name when it is missing, then triggers it.
    // Handlers registered before the call do their work while the action runs. Events are
    // processed afterwards so the form can refresh before the test inspects it.
    static void trigger(TSQLSjsysForm& f, const char* name)
    {
        QAction* a = f.entry(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // The form's paper list, used to count the papers left in the folder.
    static QTreeWidget* papers(TSQLSjsysForm& f)
    {
        return f.findChild<QTreeWidget*>(QStringLiteral("SjListView"));
    }

    // Finds a named child of type T, recording a non-fatal failure with the name when there is
    // none.
    template <typename T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    static void click(QWidget* w, const char* name) { child<QPushButton>(w, name)->click(); }

    // Creates a strategy in the paper folder straight through StrategyStore, without the windows,
    // and returns its id. typeShares gives one type-share row per type, numbered from 1, so {40,
    // 60} gives rows (1, 40) and (2, 60).
    int addStrategy(int range, QVector<int> typeShares)
    {
        paperbank::StrategySettings s;
        s.record.paperFolderId = paperFolder;
        s.record.name = QStringLiteral("期末方案");
        s.record.defaultPaperName = QStringLiteral("期末考试");
        s.record.rangeFolderId = range;
        // The range itself is the top knowledge point with parent 0, and each leaf catalogue is
        // listed under it.
        s.knowledgePoints =
            QVector<paperbank::KnowledgePoint>{{range, QStringLiteral("电工"), true, 0},
                                               {qLeaf1, QStringLiteral("直流"), false, range},
                                               {qLeaf2, QStringLiteral("交流"), false, range}};
        // There are four share lists. The first holds the type shares, and each of the other three
        // gets a single row (1, 100), so each of those totals 100.
        std::array<QVector<paperbank::ShareRow>, 4> lists;
        for (int t = 0; t < typeShares.size(); ++t)
            lists[0] << paperbank::ShareRow{t + 1, {}, typeShares[t]};
        for (int k = 1; k < 4; ++k)
            lists[k] = {{1, {}, 100}};
        s.shares = lists;
        return paperbank::StrategyStore(db(), bank->course).create(s);
    }

    std::unique_ptr<test::PaperBank> bank;
    app::SessionState session;
    paperbank::PaperBankActions actions;
    QTemporaryDir configDir;
    // The tests read dialogs.lastText() right after a click to get the message the window just
    // showed.
    ui::ScriptedDialogs dialogs;
    int qRoot = 0, qLeaf1 = 0, qLeaf2 = 0, paperFolder = 0;
};

} // namespace

// The bank holds 8 type-1 questions (4 in each leaf), 12 type-2 in qLeaf2 and 4 type-5 in qLeaf1,
// each stored with score 7. Counting under qRoot must see both leaves.
TEST_P(CompositionWindowTest, AutomaticCompositionMakesANewPaperAndAddsToIt)
{
    addQuestions(qLeaf1, 4, 1, 7);
    addQuestions(qLeaf2, 4, 1, 7);
    addQuestions(qLeaf2, 12, 2, 7);
    addQuestions(qLeaf1, 4, 5, 7);
    auto form = open();

    QStringList said;
    test::onNextModal(
        [&](QWidget* w) {
            auto* window = static_cast<paperbank::Tzidongzujuan2Form*>(w);
            // A fixed seed makes the questions picked repeatable between runs.
            window->setRandom(std::make_unique<paperbank::SeededRandom>(11));
            window->tree()->setCurrentItem(window->tree()->findFolder(qRoot));
            click(w, "Button1"); // nothing counted yet
            said << dialogs.lastText();

            // N1 counts the questions of the current catalogue qRoot by type. This fills the count
            // labels and shows an entry only for types that occur.
            window->findChild<QAction*>(QStringLiteral("N1"))->trigger();
            EXPECT_EQ(child<QLabel>(w, "KsLabel1")->text(), QStringLiteral("8"));
            EXPECT_EQ(child<QLabel>(w, "KsLabel5")->text(), QStringLiteral("4"));
            EXPECT_TRUE(child<QLineEdit>(w, "TSMaskEdit2")->isVisibleTo(w));
            EXPECT_FALSE(child<QLineEdit>(w, "TSMaskEdit3")->isVisibleTo(w)); // no question of type 3

            child<QLineEdit>(w, "TSMaskEdit5")->setText(QStringLiteral("05"));
            click(w, "Button1"); // 5 of type 5 asked, 4 in the bank
            said << dialogs.lastText();
            // Reset to none so the next composition is not refused for type 5 again.
            child<QLineEdit>(w, "TSMaskEdit5")->setText(QStringLiteral("00"));

            // 5 type-1 questions at 2 points and 10 type-2 at 3 points make 5×2 + 10×3 = 40. The
            // stored score of 7 per question does not enter the total.
            child<QLineEdit>(w, "TSMaskEdit1")->setText(QStringLiteral("05"));
            child<QLineEdit>(w, "TFMaskEdit1")->setText(QStringLiteral("02"));
            child<QLineEdit>(w, "TSMaskEdit2")->setText(QStringLiteral("10"));
            child<QLineEdit>(w, "TFMaskEdit2")->setText(QStringLiteral("03"));
            // Recomputes the total shown in Label6 from the counts and points entered.
            window->TSMaskEdit1Exit();
            EXPECT_EQ(child<QLabel>(w, "Label6")->text(), QStringLiteral("试卷总分：40"));
            click(w, "Button1");
            said << dialogs.lastText();
            // Button2 is clicked last to leave the window.
            click(w, "Button2");
        },
        "korvo::paperbank::Tzidongzujuan2Form");
    trigger(*form, "ToolButton1");
    EXPECT_EQ(said, (QStringList{QStringLiteral("请先在题库目录上用右键菜单“统计题数”统计所选目录的试题数。"),
                                 QStringLiteral("设定试题数目超过库中试题数！"),
                                 QStringLiteral("自动组卷成功！")}));
    // The new paper is selected in the form afterwards. Its total is 40 and it links the 5 + 10 =
    // 15 chosen questions.
    const QList<int> selected = form->selectedPaperIds();
    ASSERT_EQ(selected.size(), 1);
    const int paper = selected.first();
    EXPECT_EQ(bank->paperValue(paper, QStringLiteral("FENZHI")).toDouble(), 40);
    EXPECT_EQ(bank->linkIds(paper).size(), 15);
    EXPECT_EQ(form->workingList().size(), 15);
    EXPECT_EQ(bank->count(QStringLiteral("zidongzujuan")), 8); // one row per named type

    // Into the paper: three of the four type-5 questions, then two more of which only one is new.
    said.clear();
    test::onNextModal(
        [&](QWidget* w) {
            auto* window = static_cast<paperbank::Tzidongzujuan2Form*>(w);
            // This second run, with seed 12, adds into the paper still selected in the form
            // instead of making a new one.
            window->setRandom(std::make_unique<paperbank::SeededRandom>(12));
            window->tree()->setCurrentItem(window->tree()->findFolder(qRoot));
            window->findChild<QAction*>(QStringLiteral("N1"))->trigger();
            // Three type-5 questions at 4 points each raise the paper from 15 to 18 links and from
            // 40 to 40 + 3×4 = 52.
            child<QLineEdit>(w, "TSMaskEdit5")->setText(QStringLiteral("03"));
            child<QLineEdit>(w, "TFMaskEdit5")->setText(QStringLiteral("04"));
            click(w, "Button3");
            said << dialogs.lastText();
            // The check against questions already in the paper leaves fewer than two, so this
            // request is refused and the paper keeps its 18 links and 52 points.
            child<QLineEdit>(w, "TSMaskEdit5")->setText(QStringLiteral("02"));
            click(w, "Button3");
            said << dialogs.lastText();
            // resultPaper() names the paper Button3 added into, the one selected when the window
            // opened.
            EXPECT_EQ(window->resultPaper(), paper);
            click(w, "Button4");
        },
        "korvo::paperbank::Tzidongzujuan2Form");
    trigger(*form, "ToolButton1");
    EXPECT_EQ(said, (QStringList{QStringLiteral("组卷成功！"),
                                 QStringLiteral("为避免和已有试题重复，经检查发现题数不够")}));
    EXPECT_EQ(bank->linkIds(paper).size(), 18);
    EXPECT_EQ(bank->paperValue(paper, QStringLiteral("FENZHI")).toDouble(), 52);
    EXPECT_EQ(form->selectedPaperIds(), QList<int>{paper});
    EXPECT_EQ(form->workingList().size(), 18);
}

TEST_P(CompositionWindowTest, ANewStrategyIsSetUpThroughItsWindows)
{
    // A range four levels deep is refused; the range 电工 with its two chapters is taken.
    const int deep1 = bank->addCatalogue(QStringLiteral("深1"));
    // deep1 has four levels of catalogues beneath it, deep2 down to 深5, while qRoot has only one.
    const int deep2 = bank->addCatalogue(QStringLiteral("深2"), deep1);
    const int deep3 = bank->addCatalogue(QStringLiteral("深3"), deep2);
    const int deep4 = bank->addCatalogue(QStringLiteral("深4"), deep3);
    bank->addCatalogue(QStringLiteral("深5"), deep4);
    // Ten type-1 questions sit under qLeaf1 and ten type-2 under qLeaf2, so the range holds
    // questions of two types only.
    addQuestions(qLeaf1, 10, 1, 2);
    addQuestions(qLeaf2, 10, 2, 3);
    auto form = open();

    QStringList said;
    test::onNextModal(
        [&](QWidget* strategies) {
            // Handlers nest and each is registered before the click that raises its window. The
            // name, settings, range, knowledge-point, weight and type-share windows are therefore
            // scripted in the order they open.
            test::onNextModal(
                [&](QWidget* w) {
                    child<QLineEdit>(w, "Edit1")->setText(QStringLiteral("期中方案"));
                    click(w, "BitBtn1");
                },
                "korvo::app::TinputmcForm");
            test::onNextModal(
                [&](QWidget* settings) {
                    // Knowledge points stay disabled until a range is chosen. Choosing the range
                    // enables them, but the chapter-weight check box stays disabled until the
                    // knowledge points are confirmed.
                    EXPECT_FALSE(child<QPushButton>(settings, "zsdBtn")->isEnabled());
                    test::onNextModal(
                        [&](QWidget* w) {
                            auto* tree = child<paperbank::CompositionFolderTree>(w, "TreeView1");
                            // deep1 is refused for its depth and the window stays open, so qRoot
                            // is picked next and accepted.
                            tree->setCurrentItem(tree->findFolder(deep1));
                            click(w, "BitBtn1");
                            said << dialogs.lastText();
                            tree->setCurrentItem(tree->findFolder(qRoot));
                            click(w, "BitBtn1");
                        },
                        "korvo::paperbank::TsjfwForm");
                    click(settings, "BitBtn5");
                    EXPECT_TRUE(child<QPushButton>(settings, "zsdBtn")->isEnabled());
                    EXPECT_FALSE(child<QCheckBox>(settings, "CheckBox1")->isEnabled());

                    test::onNextModal([&](QWidget* w) { click(w, "BitBtn1"); }, "korvo::paperbank::TzsdForm");
                    click(settings, "zsdBtn");
                    ASSERT_TRUE(child<QCheckBox>(settings, "CheckBox1")->isEnabled());

                    // Registered before CheckBox1 is clicked, because checking it opens the
                    // chapter-weight window. Its grid has one row per chapter of qRoot.
                    test::onNextModal(
                        [&](QWidget* w) {
                            auto* grid = child<QTableWidget>(w, "DBGrid1");
                            ASSERT_EQ(grid->rowCount(), 2);
                            grid->item(0, 1)->setData(Qt::EditRole, 60);
                            // 60 + 39 = 99 is refused. 60 + 40 = 100 is accepted, and these are
                            // the weights the store returns later.
                            grid->item(1, 1)->setData(Qt::EditRole, 39);
                            click(w, "BitBtn1");
                            said << dialogs.lastText();
                            grid->item(1, 1)->setData(Qt::EditRole, 40);
                            click(w, "BitBtn1");
                        },
                        "korvo::paperbank::TForm1");
                    child<QCheckBox>(settings, "CheckBox1")->click();

                    // The type-share window opens from sjsxBtn. BitBtn4 zeroes every share, so the
                    // first confirm is refused. The first grid then gets type 1 at 40 and type 2
                    // at 60, and each other grid a single 100.
                    test::onNextModal(
                        [&](QWidget* w) {
                            click(w, "BitBtn4"); // every value 0
                            click(w, "BitBtn1");
                            said << dialogs.lastText();
                            for (int g = 1; g <= 4; ++g) {
                                auto* grid = child<QTableWidget>(
                                    w, QStringLiteral("DBGrid%1").arg(g).toLatin1().constData());
                                grid->item(0, 1)->setData(Qt::EditRole, g == 1 ? 40 : 100);
                                if (g == 1)
                                    grid->item(1, 1)->setData(Qt::EditRole, 60);
                            }
                            click(w, "BitBtn3"); // the range's questions by category
                            auto* counts = child<QTreeWidget>(w, "ListView1");
                            // Row 0 shows the 10 type-1 questions under qLeaf1, and row 2 shows
                            // the no-questions text.
                            EXPECT_EQ(counts->topLevelItem(0)->text(1), QStringLiteral("10"));
                            EXPECT_EQ(counts->topLevelItem(2)->text(1), QStringLiteral("无试题"));
                            click(w, "BitBtn1");
                        },
                        "korvo::paperbank::TsjsxForm");
                    click(settings, "sjsxBtn");

                    // An empty Edit1 is refused with a prompt. The text entered next is stored as
                    // the default paper name.
                    child<QLineEdit>(settings, "Edit1")->clear();
                    click(settings, "BitBtn1");
                    said << dialogs.lastText();
                    child<QLineEdit>(settings, "Edit1")->setText(QStringLiteral("期中考试"));
                    click(settings, "BitBtn1");
                },
                "korvo::paperbank::Tsetupform");
            // addBtn opens the name window and then the settings window. The finished strategy
            // appears as one row in ListView1.
            click(strategies, "addBtn");
            EXPECT_EQ(child<QTreeWidget>(strategies, "ListView1")->topLevelItemCount(), 1);

            // The same name again is refused.
            test::onNextModal(
                [&](QWidget* w) {
                    child<QLineEdit>(w, "Edit1")->setText(QStringLiteral("期中方案"));
                    click(w, "BitBtn1");
                    // For the repeated name, the refusal brings the name window back, and this
                    // handler cancels it with BitBtn2 so no second row is made.
                    test::onNextModal([&](QWidget* again) { click(again, "BitBtn2"); },
                                      "korvo::app::TinputmcForm");
                },
                "korvo::app::TinputmcForm");
            click(strategies, "addBtn");
            said << dialogs.lastText();
            click(strategies, "BitBtn2");
        },
        "korvo::paperbank::TzjfaxzForm");
    trigger(*form, "ToolButton4");

    EXPECT_EQ(said, (QStringList{QStringLiteral("不能超过三层子目录!"), QStringLiteral("权重之和必须为100！"),
                                 QStringLiteral("题型比例之和必须为100！"), QStringLiteral("请输入考试对象"),
                                 QStringLiteral("已有该组卷方案")}));
    // Read back from the store: one strategy in the folder, with chapter weights on and the two
    // chapters weighted 60 and 40.
    paperbank::StrategyStore store(db(), bank->course);
    const auto list = store.list(paperFolder);
    ASSERT_EQ(list.size(), 1);
    const paperbank::StrategyRecord& s = list.first();
    EXPECT_EQ(s.name, QStringLiteral("期中方案"));
    EXPECT_EQ(s.defaultPaperName, QStringLiteral("期中考试"));
    EXPECT_EQ(s.rangeFolderId, qRoot);
    EXPECT_TRUE(s.useChapterWeights);
    EXPECT_EQ(s.chapterCount, 2);
    EXPECT_EQ(store.chapters(s.id), (QVector<paperbank::ChapterWeight>{{qLeaf1, 60}, {qLeaf2, 40}}));
    EXPECT_EQ(store.knowledgePoints(s.id).size(), 3);
    // There are eight type-share rows though only two were set. The first two carry the type names
    // from the bank with the 40 and 60 entered.
    EXPECT_EQ(store.shares(s.id, paperbank::ShareKind::Type).size(), 8);
    EXPECT_EQ(store.shares(s.id, paperbank::ShareKind::Type).mid(0, 2),
              (QVector<paperbank::ShareRow>{{1, QStringLiteral("判断题"), 40},
                                            {2, QStringLiteral("单项选择题"), 60}}));
    EXPECT_EQ(bank->count(QStringLiteral("ZJFADB")), 1);
}

TEST_P(CompositionWindowTest, StrategyWindowComposesWithTheSearchAndTheExactComposer)
{
    // Twenty type-1 questions at 2 points and twenty type-2 at 3. With shares 40 and 60, a
    // 100-point paper needs 40/2 + 60/3 = 20 + 20 questions, which is all 40.
    addQuestions(qLeaf1, 20, 1, 2);
    addQuestions(qLeaf2, 20, 2, 3);
    const int strategy = addStrategy(qRoot, {40, 60});
    auto form = open();

    // The same script runs once with BitBtn1, the search, and once with BitBtn3, the exact
    // composer. Each run makes one new paper.
    for (const char* button : {"BitBtn1", "BitBtn3"}) {
        QStringList said;
        test::onNextModal(
            [&](QWidget* w) {
                auto* window = static_cast<paperbank::TzjfaxzForm*>(w);
                // A fixed seed makes the search pick the same questions on every run.
                window->setSeed(3);
                click(w, button); // no strategy chosen
                said << dialogs.lastText();
                QTreeWidget* list = child<QTreeWidget>(w, "ListView1");
                ASSERT_EQ(list->topLevelItemCount(), 1);
                list->topLevelItem(0)->setSelected(true);
                // Selecting the strategy fills Edit2 with its default paper name.
                EXPECT_EQ(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("期末考试"));
                // A total that is not a number is refused. The paper is composed only once a
                // numeric total is given, after which the window hides.
                child<QComboBox>(w, "ComboBox1")->setEditText(QStringLiteral("一百"));
                click(w, button);
                said << dialogs.lastText();
                child<QComboBox>(w, "ComboBox1")->setEditText(QStringLiteral("100"));
                click(w, button);
                said << dialogs.lastText();
                EXPECT_FALSE(w->isVisible());
            },
            "korvo::paperbank::TzjfaxzForm");
        trigger(*form, "ToolButton4");
        ASSERT_EQ(said.size(), 3);
        EXPECT_EQ(said[0], QStringLiteral("请选择组卷方案"));
        EXPECT_EQ(said[1], QStringLiteral("请输入正确试卷总分"));
        EXPECT_TRUE(said[2].startsWith(QStringLiteral("试卷组成完毕"))) << said[2].toStdString();
        // Only the exact composer adds its proof of optimality to the closing message.
        if (QLatin1String(button) == QLatin1String("BitBtn3"))
            EXPECT_TRUE(said[2].contains(QStringLiteral("精确组卷：已证明最优"))) << said[2].toStdString();
        const QList<int> selected = form->selectedPaperIds();
        ASSERT_EQ(selected.size(), 1) << button;
        EXPECT_EQ(bank->paperValue(selected.first(), QStringLiteral("FENZHI")).toDouble(), 100);
        // 40 questions in the working list, matching the 20 + 20 worked out from the shares.
        EXPECT_EQ(form->workingList().size(), 40);
        // Every question is held back after the first paper: free them for the second.
        db().exec(QStringLiteral("UPDATE ") + bank->stid + QStringLiteral(" SET USED = 0"));
    }
    // Both runs left a paper in the folder, and the strategy made by addStrategy is still the
    // folder's first.
    EXPECT_EQ(papers(*form)->topLevelItemCount(), 2);
    EXPECT_EQ(strategy, paperbank::StrategyStore(db(), bank->course).list(paperFolder).first().id);
}

KORVO_DB_TEST_SUITE(CompositionWindowTest);
