/*
 * Drives the layout windows through their child widgets, looked up by object name: the sheet setup
 * wizard, the question-type order form, and the typeset action, reached both directly and from the
 * paper bank window. The find and click helpers turn a missing widget into a test failure instead
 * of a stop. LayoutWindowTest is a database fixture and also the LayoutHost that LayoutActions
 * call back into. Its fields feed the selection and the pending-change flag to the actions and
 * count saves and hand edits for the assertions. Message boxes are answered by ScriptedDialogs,
 * and other modal windows by onNextModal, which must be armed before the action that opens the
 * window.
 */
#include "LayoutTestSupport.h"
#include "ModalDriver.h"
#include "TestDatabase.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "layout/QuestionTypeOrder.h"
#include "layout/gui/LayoutActions.h"
#include "layout/gui/LayoutHost.h"
#include "layout/gui/PaperBankLayoutActions.h"
#include "layout/gui/TSjSetupForm.h"
#include "layout/gui/TTxOrderForm.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/TSQLSjsysForm.h"
#include "paperbank/gui/TSjEditForm.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/gui/DocumentView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace korvo;
using namespace korvo::layout;
using layout::test::PaperBank;

namespace {

// Searches all descendants for a child of type T with that object name. When none is found it
// records a non-fatal failure that names the widget, and returns null.
template <typename T> T* find(QWidget* w, const char* name)
{
    T* child = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(child) << name;
    return child;
}

// Clicks only when the button was found, so a wrong name is reported once by find and the test
// goes on to its later checks.
void click(QWidget* w, const char* name)
{
    if (auto* b = find<QAbstractButton>(w, name))
        b->click();
}

// Without LibreOffice the result window shows rich text and two-column numbers become fields, so
// that these tests never wait for a rendering.
class NoOffice : public testing::Environment
{
public:
    // Runs once before any test in this binary, so every window created below sees the unusable
    // office path.
    void SetUp() override { qputenv("KORVO_SOFFICE", "/nonexistent/soffice"); }
};
// Registration happens during static initialisation, and googletest takes ownership of the
// environment; the pointer is kept only so that the call runs.
const auto* const noOffice = testing::AddGlobalTestEnvironment(new NoOffice);

// A fresh temporary directory holds no Tkpb.ini, so the wizard must open on its built-in defaults:
// Octavo, left seal with two columns, score box on, front only.
TEST(TSjSetupForm, WithoutSettingsFileOpensOnTheDefaultsAndWritesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tkpb.ini"));
    TSjSetupForm form{paperbank::LayoutSettingsFile(path)};
    EXPECT_EQ(form.windowTitle(), QStringLiteral("试卷版面设置"));
    EXPECT_EQ(form.currentPage(), 0);
    EXPECT_FALSE(find<QPushButton>(&form, "PriorButton")->isEnabled());
    EXPECT_TRUE(find<QRadioButton>(&form, "SheetOctavo")->isChecked());

    click(&form, "NextButton");
    EXPECT_EQ(form.currentPage(), 1);
    EXPECT_TRUE(find<QRadioButton>(&form, "ChoiceLeftTwoColumns")->isChecked());
    EXPECT_FALSE(find<QRadioButton>(&form, "ChoiceLeftImposed")->isVisibleTo(&form));
    EXPECT_TRUE(find<QCheckBox>(&form, "CheckBox1")->isChecked());
    EXPECT_EQ(find<QPushButton>(&form, "NextButton")->text(), QStringLiteral("下一页"));
    EXPECT_EQ(form.sealLegend(), QStringLiteral(":/layout/legends/left-two-columns-score-box.png"));
    EXPECT_FALSE(find<QLabel>(&form, "Image1")->pixmap().isNull()) << "legend pictures are built in";

    click(&form, "NextButton");
    EXPECT_EQ(form.currentPage(), 2);
    EXPECT_TRUE(find<QRadioButton>(&form, "FrontOnly")->isChecked());
    EXPECT_EQ(find<QPushButton>(&form, "NextButton")->text(), QStringLiteral("完成"));
    EXPECT_FALSE(find<QLabel>(&form, "Image2")->pixmap().isNull());
    // Before Finish the file still does not exist, so the wizard writes settings only when it is
    // accepted.
    EXPECT_FALSE(QFile::exists(path));
    click(&form, "NextButton");
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // Reads the file back through a new LayoutSettingsFile, so the test checks what was written to
    // disk rather than what the form holds in memory.
    const paperbank::LayoutSettings written = paperbank::LayoutSettingsFile(path).read();
    EXPECT_EQ(written.sheet, paperbank::Sheet::Octavo);
    EXPECT_EQ(written.choice(), paperbank::SealAndColumns::LeftTwoColumns);
    EXPECT_TRUE(written.scoreBox);
    EXPECT_TRUE(written.frontOnly);
}

// With A4 and no seal line there is nothing to ask on the sides page, so page 1 already shows "完成"
// and a second Next accepts the dialog.
TEST(TSjSetupForm, A4WithoutSealLineFinishesOnTheSecondPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tkpb.ini"));
    TSjSetupForm form{paperbank::LayoutSettingsFile(path)};
    click(&form, "SheetA4");
    find<QLineEdit>(&form, "OrganisationEdit")->setText(QStringLiteral("第二中学"));
    click(&form, "NextButton");
    // "16开"/"A4" offer their two choices only; the preset two-column choice became the first.
    EXPECT_TRUE(find<QRadioButton>(&form, "ChoiceLeftImposed")->isChecked());
    EXPECT_FALSE(find<QRadioButton>(&form, "ChoiceLeftTwoColumns")->isVisibleTo(&form));
    click(&form, "ChoiceNoSealOneColumn");
    // CheckBox1 starts checked (the score box default), so this click clears it; scoreBox is
    // expected to be false below.
    click(&form, "CheckBox1");
    EXPECT_EQ(find<QPushButton>(&form, "NextButton")->text(), QStringLiteral("完成"));
    EXPECT_EQ(form.sealLegend(), QStringLiteral(":/layout/legends/small-no-seal-one-column.png"));
    click(&form, "NextButton");
    EXPECT_EQ(form.result(), QDialog::Accepted);

    const paperbank::LayoutSettings s = paperbank::LayoutSettingsFile(path).read();
    EXPECT_EQ(s.sheet, paperbank::Sheet::A4);
    EXPECT_FALSE(s.sealLine);
    EXPECT_TRUE(s.singleColumn);
    EXPECT_FALSE(s.scoreBox);
    EXPECT_EQ(s.organisation, QStringLiteral("第二中学"));
}

// Writes a two-sided Sixteenmo layout first and keeps its exact bytes. Going back with Prior and
// then cancelling must leave the file unchanged, byte for byte.
TEST(TSjSetupForm, PresetsTwoSidedPrintingAndCancelWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tkpb.ini"));
    paperbank::LayoutSettings s;
    s.sheet = paperbank::Sheet::Sixteenmo;
    s.applyChoice(paperbank::SealAndColumns::LeftImposed);
    s.frontOnly = false;
    s.scoreBox = false;
    ASSERT_TRUE(paperbank::LayoutSettingsFile(path).writeLayout(s));
    // The lambda runs at once and its QFile closes on return, so the snapshot is taken before the
    // form opens the same file.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    TSjSetupForm form{paperbank::LayoutSettingsFile(path)};
    EXPECT_TRUE(find<QRadioButton>(&form, "SheetSixteenmo")->isChecked());
    click(&form, "NextButton");
    EXPECT_TRUE(find<QRadioButton>(&form, "ChoiceLeftImposed")->isChecked());
    EXPECT_FALSE(find<QCheckBox>(&form, "CheckBox1")->isChecked());
    click(&form, "NextButton");
    EXPECT_TRUE(find<QRadioButton>(&form, "BothSides")->isChecked());
    EXPECT_EQ(form.sidesLegend(), QStringLiteral(":/layout/legends/both-sides.png"));
    click(&form, "PriorButton");
    EXPECT_EQ(form.currentPage(), 1);
    click(&form, "CancelButton");
    EXPECT_EQ(form.result(), QDialog::Rejected);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Acts as the LayoutHost that the layout actions receive as *this. Each override just reports or
// updates the fields below, so a test can set a selection and read back what the actions did.
class LayoutWindowTest : public korvo::test::DbTest, public LayoutHost
{
protected:
    void SetUp() override
    {
        // The base SetUp must come first, because PaperBank is built on db().
        DbTest::SetUp();
        bank = std::make_unique<PaperBank>(db());
        m_session.selectCourse(bank->course);
        // ProgramDir points at the same temporary directory that layoutSettingsPath uses.
        m_session.ProgramDir = dataDir.path() + QLatin1Char('/');
    }

    app::SessionState& session() override { return m_session; }
    db::Database& database() override { return db(); }
    // No parent window is offered to the dialogs the actions open.
    QWidget* window() override { return nullptr; }
    QList<int> selectedPaperIds() const override { return selected; }
    bool paperChanged() const override { return changed; }
    void setPaperChanged(bool c) override { changed = c; }
    // Stands in for a successful save: it counts the call and clears the change flag. The typeset
    // test expects the count to stay at zero because its scripted answer to the save question is
    // No.
    bool saveSelectedPaper() override
    {
        ++saves;
        changed = false;
        return true;
    }
    void editHandEnteredPaper() override { ++handEdits; }
    QString layoutSettingsPath() const override { return dataDir.filePath(QStringLiteral("Tkpb.ini")); }

    // Test data builder on the fixture's database; it supplies the course id selected in SetUp.
    std::unique_ptr<PaperBank> bank;
    QTemporaryDir dataDir;
    // Paper ids returned by selectedPaperIds; an empty list means nothing is selected.
    QList<int> selected;
    bool changed = false;
    int saves = 0;
    int handEdits = 0;
    app::SessionState m_session;
};

// Types are added with order numbers 1, 2 and 3, so the left list starts in that order. Saving is
// refused while any type is still on the left.
TEST_P(LayoutWindowTest, TypeOrderCannotBeSavedWhileATypeIsLeft)
{
    const int a = bank->addType(QStringLiteral("判断题"), QString(), 1);
    bank->addType(QStringLiteral("单选题"), QString(), 2);
    const int c = bank->addType(QStringLiteral("简答题"), QString(), 3);
    ui::ScriptedDialogs dialogs;
    TTxOrderForm form(db(), bank->course);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("题型排版顺序设置"));
    auto* left = find<QListWidget>(&form, "ListBox1");
    auto* right = find<QListWidget>(&form, "ListBox2");
    ASSERT_EQ(left->count(), 3);
    EXPECT_EQ(left->item(0)->text(), QStringLiteral("判断题"));

    // ">" takes the last selected entry.
    left->item(0)->setSelected(true);
    left->item(2)->setSelected(true);
    // With rows 0 and 2 both selected, ">" moves only the last selected row, so the right list
    // holds just "简答题".
    click(&form, "SpeedButton1");
    ASSERT_EQ(right->count(), 1);
    EXPECT_EQ(right->item(0)->text(), QStringLiteral("简答题"));
    click(&form, "BitBtn1");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("新题型排版顺序列表中题型不全！"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("提醒！"));
    // After the reminder the form stays open and is not accepted.
    EXPECT_NE(form.result(), QDialog::Accepted);

    // "<" puts it back at the end; then all three in a new order.
    right->item(0)->setSelected(true);
    click(&form, "SpeedButton2");
    EXPECT_EQ(left->item(2)->text(), QStringLiteral("简答题"));
    // Left is [判断题, 单选题, 简答题]. Row 2 moves 简答题, leaving [判断题, 单选题]; row 0 moves 判断题; row 0 then
    // moves 单选题. The right list ends as [简答题, 判断题, 单选题], which gives the stored order c, a, 单选题.
    for (int row : {2, 0, 0}) {
        left->clearSelection();
        left->item(row)->setSelected(true);
        click(&form, "SpeedButton1");
    }
    click(&form, "BitBtn1");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The order is read back from the database through QuestionTypeOrder, which checks that
    // BitBtn1 stored it.
    const QList<QuestionTypeOrder::Type> order = QuestionTypeOrder(db(), bank->course).types();
    EXPECT_EQ(order.at(0).id, c);
    EXPECT_EQ(order.at(1).id, a);
    EXPECT_EQ(order.at(2).name, QStringLiteral("单选题"));
}

TEST_P(LayoutWindowTest, TypesetShowsTheResultAndAsksBeforeTypesettingAgain)
{
    const int type = bank->addType(QStringLiteral("判断题"), QString(), 1);
    const int paper = bank->addPaper(QStringLiteral("窗口排版"));
    bank->addLinked(paper, type, 1, 2, QStringLiteral("窗口里的题"));
    ui::ScriptedDialogs dialogs;

    // With no paper selected, N29 only reports that nothing is selected.
    LayoutActions::N29Click(*this);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选定要排版的试卷！"));

    selected = {paper};
    changed = true;
    QString title, shownText;
    // Armed before the click. The handler runs when a TSjEditForm becomes modal: it processes
    // events so the view can fill, records the title and whether the view has content, then
    // rejects the window so N29 can return.
    korvo::test::onNextModal(
        [&](QWidget* w) {
            QApplication::processEvents();
            title = w->windowTitle();
            auto* result = qobject_cast<paperbank::TSjEditForm*>(w);
            // Stays empty unless the modal is a TSjEditForm whose view is not empty.
            shownText = result && !result->view()->isEmpty() ? QStringLiteral("shown") : QString();
            qobject_cast<QDialog*>(w)->reject();
        },
        "korvo::paperbank::TSjEditForm");
    LayoutActions::N29Click(*this); // the pending change is not saved (the scripted answer is No)
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("当前试卷已改变，是否保存？")));
    // The change flag is cleared even though No skipped the save.
    EXPECT_FALSE(changed);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(title, QStringLiteral("试卷排版打印:试卷正文"));
    EXPECT_EQ(shownText, QStringLiteral("shown"));
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("当前试卷自动排版完毕！")));
    // SJ_NR in the course's Sjk table holds the typeset paper as a DOCX package; its text must
    // carry the numbered question "1. 窗口里的题".
    const QByteArray stored =
        db().scalar(QStringLiteral("SELECT SJ_NR FROM ") + bank->table(db::CourseTable::Sjk) +
                        QStringLiteral(" WHERE SJ_ID = ?"),
                    {paper})
            .toByteArray();
    word::DocxPackage doc = word::DocxPackage::fromBytes(stored);
    EXPECT_TRUE(word::DocumentText::plainText(doc).contains(QStringLiteral("1. 窗口里的题")));

    // Typeset once and unchanged: asked, and No shows the stored documents as they are.
    dialogs.clear();
    korvo::test::onNextModal([&](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); },
                             "korvo::paperbank::TSjEditForm");
    LayoutActions::N29Click(*this);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    // The first message shown is the "typeset again?" question, with its own title text.
    EXPECT_EQ(dialogs.shown().first().text, QStringLiteral("当前试卷已经排版过，继续重新排版？"));
    EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("提醒!"));
    // Answering No keeps the stored bytes as they were, so no typesetting ran the second time.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SJ_NR FROM ") + bank->table(db::CourseTable::Sjk) +
                              QStringLiteral(" WHERE SJ_ID = ?"),
                          {paper})
                  .toByteArray(),
              stored);

    // A paper typed in by hand goes to its editor.
    selected = {bank->addPaper(QStringLiteral("手工"), false)};
    // addPaper with false makes a hand-typed paper; N29 hands it to editHandEnteredPaper, which
    // here only counts the call.
    LayoutActions::N29Click(*this);
    EXPECT_EQ(handEdits, 1);
    // A paper deleted meanwhile.
    selected = {4711};
    // 4711 is not one of the bank's paper ids, so the lookup fails and an error message is shown.
    LayoutActions::N29Click(*this);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("查找试卷失败！该试卷可能已经不存在。"));
}

// Runs the same layout functions from the paper bank window's menu entries, once
// installLayoutActions has filled in the three callbacks.
TEST_P(LayoutWindowTest, PaperBankWindowReachesTheLayoutFunctions)
{
    // The data module singleton is connected to the scratch database before the window is built,
    // and it is disconnected at the end of the test.
    ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
    const int folder = bank->addFolder(QStringLiteral("期末"));
    const int type = bank->addType(QStringLiteral("简答题"), QString(), 1);
    const int paper = bank->addPaper(QStringLiteral("卷库里的试卷"), true, folder);
    bank->addLinked(paper, type, 1, 10, QStringLiteral("卷库里的题"));
    paperbank::PaperBankActions actions;
    installLayoutActions(actions);
    ASSERT_TRUE(actions.layoutSettings && actions.typeOrder && actions.typeset);
    ui::ScriptedDialogs dialogs;
    {
        paperbank::TSQLSjsysForm form(m_session, actions,
                                      paperbank::LayoutSettingsFile(layoutSettingsPath()));
        form.show();
        QApplication::processEvents();
        auto* tree = find<QTreeWidget>(&form, "SjkTreeView");
        // Selecting the folder in the catalogue tree fills SjListView with that folder's papers,
        // here exactly one.
        tree->setCurrentItem(ui::CatalogueTreeView::findItem(tree, folder));
        QApplication::processEvents();
        auto* list = find<QTreeWidget>(&form, "SjListView");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        list->topLevelItem(0)->setSelected(true);
        QApplication::processEvents();

        QString title;
        korvo::test::onNextModal(
            [&](QWidget* w) {
                title = w->windowTitle();
                qobject_cast<QDialog*>(w)->reject();
            },
            "korvo::paperbank::TSjEditForm");
        // N29 typesets the selected paper, so SJ_NR must be filled afterwards.
        form.entry(QStringLiteral("N29"))->trigger();
        EXPECT_EQ(title, QStringLiteral("试卷排版打印:试卷正文"));
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT SJ_NR FROM ") + bank->table(db::CourseTable::Sjk) +
                                     QStringLiteral(" WHERE SJ_ID = ?"),
                                 {paper})
                         .toByteArray()
                         .isEmpty());

        for (const char* entry : {"N25", "N27"}) {
            title.clear();
            // No class name is given, so the first modal window of any type is caught and
            // rejected.
            korvo::test::onNextModal([&](QWidget* w) {
                title = w->windowTitle();
                qobject_cast<QDialog*>(w)->reject();
            });
            form.entry(QString::fromLatin1(entry))->trigger();
            EXPECT_EQ(title, QString::fromUtf8(std::string_view(entry) == "N25" ? "试卷版面设置"
                                                                                : "题型排版顺序设置"));
        }
    }
    app::TDataModule1::instance().disconnect();
}

// The TEST_P cases of this fixture run only when the suite is instantiated, and this macro is used
// for that.
KORVO_DB_TEST_SUITE(LayoutWindowTest);

} // namespace
