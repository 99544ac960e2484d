/*
 * Drives the paper bank window and the hand-entered paper editor through their named actions and
 * scripted modal dialogs, against a test database whose engine is the suite parameter. Each test
 * builds a course bank with one folder and one paper type in SetUp. It then opens either the bank
 * form or an editor form and queues handlers with test::onNextModal for the dialogs the actions
 * will open. Afterwards it checks the stored record and documents through PaperStore. Message
 * boxes and file choosers go through ScriptedDialogs, which records their texts and supplies
 * queued answers. Documents are compared by plain text through docx and textOf, or byte for byte
 * where they must be left untouched.
 */
#include "ModalDriver.h"
#include "PaperBankFixture.h"
#include "TestDatabase.h"

#include "app/DataModule1.h"
#include "app/PasswordHasher.h"
#include "app/SessionState.h"
#include "paperbank/EditedPaper.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/PaperStore.h"
#include "paperbank/gui/HandEnteredActions.h"
#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/TSQLSjsysForm.h"
#include "paperbank/gui/TSjEditForm.h"
#include "ui/ScriptedDialogs.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/OfficeBridge.h"
#include "word/gui/DocumentEditor.h"
#include "word/gui/DocumentView.h"
#include "word/gui/PaperView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeWidget>

using namespace korvo;
using paperbank::EditedPaper;
using paperbank::PaperBankActions;
using paperbank::PaperStore;
using paperbank::TSjEditForm;
using paperbank::TSQLSjsysForm;

namespace {

// Builds a docx package holding only the given text, so tests can seed stored documents without
// any file on disk.
QByteArray docx(const QString& text)
{
    word::DocxPackage package = word::DocxPackage::createEmpty();
    word::DocumentBuilder(package).typeText(text);
    return package.toBytes();
}

// Reverses docx by reading the package back to plain text; trimming makes comparisons ignore
// leading and trailing whitespace.
QString textOf(const QByteArray& bytes)
{
    word::DocxPackage package = word::DocxPackage::fromBytes(bytes);
    return word::DocumentText::plainText(package).trimmed();
}

// Appends text at the end of the shown document through the editor's own cursor, as typing would;
// setting the cursor back leaves the caret after the inserted text.
void typeInto(word::DocumentView* view, const QString& text)
{
    QTextCursor cursor = view->editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    view->editor()->setTextCursor(cursor);
}

// Looks up a named action on an editor or a bank form and fails if it is missing or disabled. It
// then triggers the action and processes pending events so queued UI work runs before the caller
// checks results. An ASSERT failure here returns only from this helper, not from the calling test.
void trigger(QWidget& window, const QString& name)
{
    QAction* action = nullptr;
    // Only these two form types are searched for named entries; any other widget leaves action
    // null and fails the assertion below.
    if (auto* editor = qobject_cast<TSjEditForm*>(&window))
        action = editor->entry(name);
    else if (auto* bank = qobject_cast<TSQLSjsysForm*>(&window))
        action = bank->entry(name);
    ASSERT_TRUE(action) << name.toStdString();
    ASSERT_TRUE(action->isEnabled()) << name.toStdString();
    action->trigger();
    QCoreApplication::processEvents();
}

// Puts KORVO_SOFFICE back as it was.
struct SavedSoffice
{
    // Captured at construction, before the test changes the variable; wasSet tells an unset
    // variable apart from one set to an empty value.
    QByteArray value = qgetenv("KORVO_SOFFICE");
    bool wasSet = qEnvironmentVariableIsSet("KORVO_SOFFICE");
    ~SavedSoffice()
    {
        // Unsets rather than writing an empty value, so a variable that was absent stays absent.
        if (wasSet)
            qputenv("KORVO_SOFFICE", value);
        else
            qunsetenv("KORVO_SOFFICE");
    }
};

// DbTest supplies db() and scratch(); SetUp also connects the application-wide data module to
// scratch()'s URL, and the forms use that connection.
class HandEnteredWindowTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        bank = std::make_unique<test::PaperBank>(db());
        // The forms read through the application-wide connection returned by shared(), so it must
        // be open before any form is built; TearDown disconnects it again.
        ASSERT_TRUE(app::TDataModule1::instance().connect(scratch().url()));
        // The session selects the fixture's course; openBank hands this session to the bank form.
        session.selectCourse(bank->course);
        session.UserAccount = 0;
        session.OpenBank = 2;
        session.ExitMode = app::ExitNone;
        folder = bank->addFolder(QStringLiteral("期末"));
        type = bank->addType(QStringLiteral("期末考试"));
        // Registers the hand-entered actions into the action set that openBank later builds the
        // bank form with.
        paperbank::installHandEnteredActions(actions);
    }
    void TearDown() override
    {
        // Disconnects the shared connection before the base class tears down the database it
        // points at.
        app::TDataModule1::instance().disconnect();
        DbTest::TearDown();
    }

    // The application-wide connection the editor forms read and write through, as opposed to db(),
    // the fixture's handle used for seeding and checks.
    db::Database& shared() { return app::TDataModule1::instance().connection(); }
    // A fresh store per call, bound to the fixture's course, for reading back and deleting papers
    // outside the forms.
    PaperStore store() { return PaperStore(db(), bank->course); }

    // Builds and shows the bank form with its layout settings file in the per-test temporary
    // folder, so no settings file outside it is read or written. processEvents lets show-time work
    // run before the test inspects the form.
    std::unique_ptr<TSQLSjsysForm> openBank()
    {
        auto form = std::make_unique<TSQLSjsysForm>(
            session, actions, paperbank::LayoutSettingsFile(configDir.filePath(QStringLiteral("Tkpb.ini"))));
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // Finds the paper list by object name; findChild gives null if there is no such child.
    static QTreeWidget* papers(TSQLSjsysForm& f)
    {
        return f.findChild<QTreeWidget*>(QStringLiteral("SjListView"));
    }
    // Expands the whole catalogue tree so findItem can reach nested folders, then makes the folder
    // with this id the current item.
    static void selectFolder(TSQLSjsysForm& f, int id)
    {
        auto* tree = f.findChild<QTreeWidget*>(QStringLiteral("SjkTreeView"));
        tree->expandAll();
        tree->setCurrentItem(ui::CatalogueTreeView::findItem(tree, id));
    }
    static void selectPaper(TSQLSjsysForm& f, int id)
    {
        // Clears first so only rows whose first column holds this id end up selected; an id not
        // listed leaves nothing selected.
        papers(f)->clearSelection();
        for (int i = 0; i < papers(f)->topLevelItemCount(); ++i)
            if (papers(f)->topLevelItem(i)->text(0).toInt() == id)
                papers(f)->topLevelItem(i)->setSelected(true);
        QCoreApplication::processEvents();
    }

    // A stored hand-entered paper with three documents and its own values.
    int storedPaper(const QByteArray& answers = {})
    {
        // Gives each of the three documents distinct text, so tests can tell which one an editor
        // shows and which ones a save touched.
        EditedPaper paper = EditedPaper::newHandEntered(folder, QStringLiteral("手工卷"), type,
                                                        docx(QStringLiteral("试卷正文")));
        // The default answers argument is null and means the default answer text; any non-null
        // bytes, even damaged ones, are stored as given.
        paper.setDocument(EditedPaper::Answers,
                          answers.isNull() ? docx(QStringLiteral("答案正文")) : answers);
        paper.setDocument(EditedPaper::Combined, docx(QStringLiteral("复习正文")));
        // Name, total score, question count, total time and type, in the order the attribute
        // dialog shows them in Edit1 to Edit4 and its combo box.
        paper.setValues({QStringLiteral("手工卷"), 50, 12, 60, type});
        PaperStore s = store();
        EXPECT_EQ(paper.save(s), PaperStore::Outcome::Done);
        // Backdates the modify time to a fixed old value, so a later save can be detected by the
        // year moving forward.
        db().exec(QStringLiteral("UPDATE ") + bank->papers +
                      QStringLiteral(" SET Modifytime = ? WHERE SJ_ID = ?"),
                  {QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), paper.paperId()});
        return paper.paperId();
    }
    // Opens an editor directly on a stored paper; forStoredPaper may return null, and then nothing
    // is shown and the null is returned.
    std::unique_ptr<TSjEditForm> editor(int paperId, EditedPaper::Kind kind = EditedPaper::Kind::HandEntered)
    {
        auto form = TSjEditForm::forStoredPaper(shared(), bank->course, paperId, kind);
        if (form) {
            form->show();
            QCoreApplication::processEvents();
        }
        return form;
    }
    // Takes value() of the store's result, so the paper is assumed to still exist.
    PaperStore::Documents documents(int paperId) { return store().documents(paperId).value(); }

    // Holds Tkpb.ini for this test; QTemporaryDir removes the folder when the fixture is
    // destroyed.
    QTemporaryDir configDir;
    ui::ScriptedDialogs dialogs;
    app::SessionState session;
    PaperBankActions actions;
    std::unique_ptr<test::PaperBank> bank;
    // Ids of the folder and paper type made in SetUp.
    int folder = 0, type = 0;
};

// ToolButton11 first opens the name dialog, whose handler queues the editor handler before
// clicking OK, so the nested editor is caught when it appears. The new row then shows the star and
// the default values. Its content and answers hold what was typed and its combined document stays
// empty. Publishing it is refused.
TEST_P(HandEnteredWindowTest, ANewPaperTypedInByHandIsSavedWithItsDefaultsAndShownWithAStar)
{
    auto form = openBank();
    selectFolder(*form, folder);
    bool edited = false;
    // Each handler runs when the next modal of the named class opens; the inner onNextModal must
    // be queued before BitBtn5 is clicked, because that click opens the editor.
    test::onNextModal(
        [&](QWidget* w) {
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            EXPECT_EQ(name->text(), QStringLiteral("默认手工录入试卷名"));
            name->setText(QStringLiteral("单元测验"));
            test::onNextModal(
                [&](QWidget* e) {
                    auto* editorForm = static_cast<TSjEditForm*>(e);
                    EXPECT_EQ(editorForm->windowTitle(), QStringLiteral("手工录卷编辑:试卷正文"));
                    EXPECT_TRUE(editorForm->entry(QStringLiteral("CanshuEdit"))->isVisible());
                    // The content document is already shown, so its own switch is disabled while
                    // the answer switch is enabled.
                    EXPECT_FALSE(editorForm->entry(QStringLiteral("ShitiEdit"))->isEnabled());
                    EXPECT_TRUE(editorForm->entry(QStringLiteral("DaanEdit"))->isEnabled());
                    EXPECT_FALSE(editorForm->isPageView());
                    EXPECT_EQ(editorForm->view()->state(), word::DocumentView::State::Active);
                    typeInto(editorForm->view(), QStringLiteral("一、判断题"));
                    trigger(*editorForm, QStringLiteral("DaanEdit"));
                    EXPECT_EQ(editorForm->windowTitle(), QStringLiteral("手工录卷编辑:答案卷正文"));
                    typeInto(editorForm->view(), QStringLiteral("答案：对"));
                    // The stored answers checked below show that this entry saves before leaving.
                    trigger(*editorForm, QStringLiteral("CancelExit")); // "保存修改退出"
                    edited = true;
                },
                "korvo::paperbank::TSjEditForm");
            w->findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
        },
        "korvo::paperbank::TInitShougongzujuanForm");
    // Returns only after both modal handlers have run; edited confirms the inner one was reached.
    trigger(*form, QStringLiteral("ToolButton11"));
    ASSERT_TRUE(edited);

    ASSERT_EQ(papers(*form)->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = papers(*form)->topLevelItem(0);
    const int paper = row->text(0).toInt();
    // Column 1 holds the star; columns 4 to 6 hold the values a new paper gets by default.
    EXPECT_EQ(row->text(1), QStringLiteral("★"));
    EXPECT_EQ(row->text(2), QStringLiteral("单元测验"));
    EXPECT_EQ(row->text(3), QStringLiteral("期末考试"));
    EXPECT_EQ(row->text(4), QStringLiteral("100"));
    EXPECT_EQ(row->text(5), QStringLiteral("0"));
    EXPECT_EQ(row->text(6), QStringLiteral("90"));
    // The new paper is selected and, being typed in by hand, lists no questions.
    EXPECT_EQ(form->selectedPaperIds(), QList<int>{paper});
    EXPECT_EQ(form->findChild<QTreeWidget*>(QStringLiteral("SjStListView"))->topLevelItemCount(), 0);

    const PaperStore::Documents stored = documents(paper);
    EXPECT_EQ(textOf(stored.content), QStringLiteral("一、判断题"));
    EXPECT_EQ(textOf(stored.answers), QStringLiteral("答案：对"));
    EXPECT_EQ(textOf(stored.combined), QString());
    // The hand-entered paper is stored with AutoOrHand false, and Changed stays false after the
    // save.
    EXPECT_FALSE(bank->paperValue(paper, QStringLiteral("AutoOrHand")).toBool());
    EXPECT_FALSE(bank->paperValue(paper, QStringLiteral("Changed")).toBool());

    // Published it cannot be.
    dialogs.clear();
    trigger(*form, QStringLiteral("N33"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("手工录入试卷不能发布！"));
    // A refused publish writes no shortcut row.
    EXPECT_EQ(bank->count(QStringLiteral("Sjshortcut")), 0);
}

// N24 must refuse every case other than exactly one hand-entered paper that still exists: no
// selection, two selected rows, a composed paper, and a paper deleted after it was selected.
TEST_P(HandEnteredWindowTest, EditingIsRefusedWithoutOneHandEnteredPaper)
{
    const int composed = bank->addPaper(folder, QStringLiteral("组卷"));
    const int hand = storedPaper();
    auto form = openBank();
    selectFolder(*form, folder);
    papers(*form)->clearSelection();
    trigger(*form, QStringLiteral("N24"));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("提醒！"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选定要修改的试卷！"));

    // Two selected rows give the same message as none.
    for (QTreeWidgetItem* item : {papers(*form)->topLevelItem(0), papers(*form)->topLevelItem(1)})
        item->setSelected(true);
    trigger(*form, QStringLiteral("N24"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选定要修改的试卷！"));

    selectPaper(*form, composed);
    trigger(*form, QStringLiteral("N24"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("警告!"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择手工录入的试卷！"));

    // Another user deleted the paper meanwhile.
    selectPaper(*form, hand);
    // Deleted through the store after the row was selected, so the list still shows it and the
    // refusal comes from looking the paper up when editing starts.
    ASSERT_EQ(store().deletePaper(hand), PaperStore::Outcome::Done);
    trigger(*form, QStringLiteral("N24"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("查找试卷失败！该试卷可能已经不存在。"));
}

// Edits only the answer document and the values, then leaves by closing the window and answering
// Yes to the save prompt. The content document was only shown and the combined one never opened,
// so both must keep their stored bytes.
TEST_P(HandEnteredWindowTest, EditingAStoredPaperChangesWhatWasEditedAndKeepsTheRest)
{
    const int paper = storedPaper();
    const PaperStore::Documents before = documents(paper);
    auto form = openBank();
    selectFolder(*form, folder);
    selectPaper(*form, paper);
    bool edited = false;
    test::onNextModal(
        [&](QWidget* e) {
            auto* editorForm = static_cast<TSjEditForm*>(e);
            // The editor opens on the content document.
            EXPECT_EQ(textOf(editorForm->view()->toDocx()), QStringLiteral("试卷正文"));
            trigger(*editorForm, QStringLiteral("DaanEdit"));
            typeInto(editorForm->view(), QStringLiteral("（补充）"));
            // Switches back to the content after typing in the answers; the typed answers must
            // survive this switch to be saved at the end.
            trigger(*editorForm, QStringLiteral("ShitiEdit"));
            EXPECT_EQ(editorForm->windowTitle(), QStringLiteral("手工录卷编辑:试卷正文"));

            // The values: a total that is not a number is refused and the dialog stays.
            test::onNextModal(
                [&](QWidget* attr) {
                    EXPECT_EQ(attr->windowTitle(), QStringLiteral("试卷参数设置"));
                    EXPECT_EQ(attr->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
                              QStringLiteral("手工卷"));
                    EXPECT_EQ(attr->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(),
                              QStringLiteral("50"));
                    EXPECT_EQ(attr->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text(),
                              QStringLiteral("12"));
                    EXPECT_EQ(attr->findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(),
                              QStringLiteral("60"));
                    EXPECT_EQ(attr->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"))->currentText(),
                              QStringLiteral("期末考试"));
                    // A non-numeric total makes OK show an error and leaves the dialog open.
                    attr->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("五十"));
                    attr->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
                    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("信息提示"));
                    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入数值!"));
                    EXPECT_TRUE(attr->isVisible());
                    // The total 88.5 is stored in the end, so the next click is refused only
                    // because of the 12.5 questions.
                    attr->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("12.5"));
                    attr->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("88.5"));
                    attr->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
                    EXPECT_TRUE(attr->isVisible()); // the number of questions is a whole number
                    attr->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("30"));
                    attr->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("期中卷"));
                    // With a whole question count every value passes; this third click supplies
                    // the values checked after the save.
                    attr->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
                },
                "korvo::paperbank::TSjAttrForm");
            // The attribute handler was queued just above, so it catches the dialog this entry
            // opens.
            trigger(*editorForm, QStringLiteral("CanshuEdit"));

            // Closing otherwise asks; Yes saves.
            dialogs.answer(ui::Answer::Yes);
            editorForm->close();
            edited = true;
        },
        "korvo::paperbank::TSjEditForm");
    trigger(*form, QStringLiteral("N24"));
    ASSERT_TRUE(edited);
    // The prompt recorded during close shows that the editor asked before saving.
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("保存修改吗？")));

    const paperbank::PaperRecord record = store().read(paper).value();
    EXPECT_EQ(record.name, QStringLiteral("期中卷"));
    EXPECT_DOUBLE_EQ(record.total, 88.5);
    EXPECT_EQ(record.questionCount, 30);
    EXPECT_EQ(record.totalTime, 60);
    EXPECT_EQ(record.typeId, type);
    // The paper was backdated, so a later year shows the save updated the modify time; totalTime
    // stays 60 because Edit4 was never changed.
    EXPECT_GT(record.modifyTime.date().year(), 2001);
    const PaperStore::Documents after = documents(paper);
    EXPECT_EQ(after.content, before.content); // shown, not edited: the stored bytes
    EXPECT_EQ(textOf(after.answers), QStringLiteral("答案正文（补充）"));
    EXPECT_EQ(after.combined, before.combined);
    // The list shows the new values.
    selectPaper(*form, paper);
    EXPECT_EQ(papers(*form)->topLevelItem(0)->text(2), QStringLiteral("期中卷"));
}

// Both ways of leaving without saving, the discard entry and closing with No, must leave the
// content bytes and the modify time as stored.
TEST_P(HandEnteredWindowTest, LeavingWithoutSavingChangesNothing)
{
    const int paper = storedPaper();
    const PaperStore::Documents before = documents(paper);
    const QVariant time = bank->paperValue(paper, QStringLiteral("Modifytime"));
    {
        auto form = editor(paper);
        ASSERT_TRUE(form);
        typeInto(form->view(), QStringLiteral("不要"));
        // leaving() records the decision the entry made, checked below.
        trigger(*form, QStringLiteral("SaveExit")); // "放弃修改退出"
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->leaving(), TSjEditForm::Leaving::Discard);
    }
    {
        auto form = editor(paper);
        typeInto(form->view(), QStringLiteral("也不要"));
        // No answers the save prompt, so the typed text is dropped.
        dialogs.answer(ui::Answer::No);
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存修改吗？"));
        EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("退出试卷编辑!"));
    }
    EXPECT_EQ(documents(paper).content, before.content);
    // An unchanged modify time shows that no save reached the record in either case.
    EXPECT_EQ(bank->paperValue(paper, QStringLiteral("Modifytime")), time);
}

// Two failed saves, each with a different cause, must each keep the editor open with its typed
// text.
TEST_P(HandEnteredWindowTest, AFailedSaveKeepsTheEditorOpenWithWhatWasTyped)
{
    // A stored paper deleted by another user while it is edited.
    const int paper = storedPaper();
    auto form = editor(paper);
    typeInto(form->view(), QStringLiteral("辛苦输入的内容"));
    // Deleted while the editor is open, so the save finds no record.
    ASSERT_EQ(store().deletePaper(paper), PaperStore::Outcome::Done);
    trigger(*form, QStringLiteral("CancelExit"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存新建的手工录入试卷失败！该试卷可能已经不存在。"));
    EXPECT_TRUE(form->isVisible());
    // Undecided: the failed save does not count as a decision to leave.
    EXPECT_EQ(form->leaving(), TSjEditForm::Leaving::Undecided);
    EXPECT_EQ(textOf(form->view()->toDocx()), QStringLiteral("试卷正文辛苦输入的内容"));
    // Leaving by discarding still works after the failed save.
    trigger(*form, QStringLiteral("SaveExit"));
    EXPECT_FALSE(form->isVisible());

    // A new paper whose folder got a sub-folder meanwhile.
    TSjEditForm fresh(shared(), bank->course,
                      EditedPaper::newHandEntered(folder, QStringLiteral("新卷"), type, docx(QString())));
    fresh.show();
    QCoreApplication::processEvents();
    typeInto(fresh.view(), QStringLiteral("新内容"));
    // A sub-folder added under the target folder makes saving the new paper fail, as the message
    // and the empty paper table below show.
    bank->addFolder(QStringLiteral("子目录"), folder);
    dialogs.answer(ui::Answer::Yes);
    fresh.close();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存手工录入试卷失败！"));
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(bank->count(bank->papers), 0);
    EXPECT_EQ(textOf(fresh.view()->toDocx()), QStringLiteral("新内容"));
    // Discarding closes the editor after the refused save, before the stack object is destroyed.
    trigger(fresh, QStringLiteral("SaveExit"));
}

// Stored answers that are damaged bytes cannot be loaded: the editor reports an error and shows an
// empty view. Saving after switching away must write back the original bytes, not the empty view.
TEST_P(HandEnteredWindowTest, AStoredDocumentThatCannotBeReadIsKeptAsItWas)
{
    const QByteArray damaged("PK\x03\x04 not really a document");
    const int paper = storedPaper(damaged);
    auto form = editor(paper);
    trigger(*form, QStringLiteral("DaanEdit"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误！"));
    EXPECT_TRUE(form->view()->isEmpty());
    // Leaves the answers view before saving; the unreadable answers must still be stored as they
    // were.
    trigger(*form, QStringLiteral("FxEdit"));
    trigger(*form, QStringLiteral("CancelExit"));
    EXPECT_FALSE(form->isVisible());
    // Equal byte for byte, so the empty view was not written over the answers.
    EXPECT_EQ(documents(paper).answers, damaged);
}

// WORD2 reads a chosen file into the shown document and WORD1 writes the shown document out. An
// unreadable file is refused and leaves the view as it was, and text read from a file is what a
// later save stores.
TEST_P(HandEnteredWindowTest, WordFilesAreReadIntoAndWrittenFromTheShownDocument)
{
    const int paper = storedPaper();
    QTemporaryDir dir;
    const QString incoming = dir.filePath(QStringLiteral("来稿.docx"));
    {
        QFile f(incoming);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(docx(QStringLiteral("从文件读入的答案")));
    }
    const QString broken = dir.filePath(QStringLiteral("坏.docx"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a document");
    }
    auto form = editor(paper);
    trigger(*form, QStringLiteral("DaanEdit"));

    // A file that cannot be read leaves the shown document as it was.
    dialogs.answerFile(broken);
    trigger(*form, QStringLiteral("WORD2"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误！"));
    EXPECT_EQ(textOf(form->view()->toDocx()), QStringLiteral("答案正文"));

    dialogs.answerFile(incoming);
    trigger(*form, QStringLiteral("WORD2"));
    EXPECT_EQ(textOf(form->view()->toDocx()), QStringLiteral("从文件读入的答案"));

    const QString written = dir.filePath(QStringLiteral("另存"));
    dialogs.answerFile(written);
    trigger(*form, QStringLiteral("WORD1"));
    // The written file gets .docx appended to the chosen name.
    QFile out(written + QStringLiteral(".docx"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(textOf(out.readAll()), QStringLiteral("从文件读入的答案"));

    trigger(*form, QStringLiteral("CancelExit"));
    EXPECT_EQ(textOf(documents(paper).answers), QStringLiteral("从文件读入的答案"));
}

// Opening a composed paper shows its typeset documents in a read-only page view with the values
// entry hidden. Saving stores the edited document, clears Changed and keeps the paper's values and
// other documents.
TEST_P(HandEnteredWindowTest, ATypesetResultShowsPagesAndSavesOnlyItsDocuments)
{
    const int composed = bank->addPaper(folder, QStringLiteral("组卷"), true, 60, type);
    // Seeds the three documents directly and sets Changed, so the test can see the save clear it.
    db().exec(QStringLiteral("UPDATE ") + bank->papers +
                  QStringLiteral(" SET SJ_NR = ?, SJ_DA = ?, SJ_NRDA = ?, Changed = ? WHERE SJ_ID = ?"),
              {docx(QStringLiteral("排版试卷")), docx(QStringLiteral("排版答案")),
               docx(QStringLiteral("排版复习")), true, composed});
    // The pages LibreOffice lays out are the same on both engines: wait for them once. Otherwise, and
    // once they have been checked, the view is told LibreOffice is missing, so that no conversion is
    // left running behind the test.
    const bool layOut = GetParam() == db::Engine::SQLite && word::OfficeBridge::isAvailable();
    // Restores KORVO_SOFFICE when the test ends, whatever this test set it to.
    const SavedSoffice restoreOffice;
    const auto withoutOffice = [] { qputenv("KORVO_SOFFICE", "/nonexistent/soffice"); };
    if (!layOut)
        withoutOffice();
    bool shown = false;
    test::onNextModal(
        [&](QWidget* e) {
            auto* editorForm = static_cast<TSjEditForm*>(e);
            QCoreApplication::processEvents();
            EXPECT_EQ(editorForm->windowTitle(), QStringLiteral("试卷排版打印:试卷正文"));
            EXPECT_FALSE(editorForm->entry(QStringLiteral("CanshuEdit"))->isVisible());
            EXPECT_FALSE(editorForm->entry(QStringLiteral("CanshuEdit"))->isEnabled());
            EXPECT_TRUE(editorForm->isPageView());
            EXPECT_EQ(editorForm->view()->mode(), word::DocumentView::Mode::Paper);
            EXPECT_FALSE(editorForm->view()->isEditable());
            // The typeset notice was already shown when the editor appeared.
            EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("当前试卷自动排版完毕！")));
            if (layOut) {
                // LibreOffice lays the pages out; the view shows them.
                auto* pages = editorForm->view()->findChild<word::PaperView*>();
                ASSERT_TRUE(pages);
                // The pages may already be laid out; otherwise waits up to 1200 rounds of 100 ms,
                // two minutes in all, for ready or failed.
                if (pages->pageCount() == 0) {
                    QSignalSpy ready(pages, &word::PaperView::ready);
                    QSignalSpy failed(pages, &word::PaperView::failed);
                    for (int i = 0; i < 1200 && ready.isEmpty() && failed.isEmpty(); ++i)
                        ready.wait(100);
                    // On failure, prints the first argument of the failed signal as text.
                    EXPECT_TRUE(failed.isEmpty())
                        << (failed.isEmpty() ? "" : failed.first().first().toString().toStdString());
                }
                EXPECT_EQ(pages->pageCount(), 1);
                withoutOffice();
            }
            trigger(*editorForm, QStringLiteral("FxEdit"));
            EXPECT_EQ(editorForm->windowTitle(), QStringLiteral("试卷排版打印:复习卷正文"));
            // Edited in place once the page view is off.
            editorForm->entry(QStringLiteral("PageView"))->trigger();
            EXPECT_TRUE(editorForm->view()->isEditable());
            typeInto(editorForm->view(), QStringLiteral("（修订）"));
            trigger(*editorForm, QStringLiteral("CancelExit"));
            shown = true;
        },
        "korvo::paperbank::TSjEditForm");
    // openResult shows the editor as a modal and returns its dialog result, Accepted after the
    // saving exit.
    EXPECT_EQ(TSjEditForm::openResult(shared(), bank->course, composed), QDialog::Accepted);
    ASSERT_TRUE(shown);

    const paperbank::PaperRecord record = store().read(composed).value();
    EXPECT_EQ(record.name, QStringLiteral("组卷"));
    EXPECT_DOUBLE_EQ(record.total, 60);
    EXPECT_TRUE(record.composed);
    // The save clears the seeded Changed flag while the name, total and composed flag stay as
    // seeded.
    EXPECT_FALSE(record.changed);
    const PaperStore::Documents stored = documents(composed);
    EXPECT_EQ(textOf(stored.content), QStringLiteral("排版试卷"));
    EXPECT_EQ(textOf(stored.combined), QStringLiteral("排版复习（修订）"));

    // A paper that is gone is not opened.
    dialogs.clear();
    // An id 100 past the seeded paper, which no paper here has, gives Rejected and the lookup
    // error.
    EXPECT_EQ(TSjEditForm::openResult(shared(), bank->course, composed + 100), QDialog::Rejected);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("查找试卷失败！该试卷可能已经不存在。"));
}

// Registers the parameterised suite; GetParam() in the tests yields the db::Engine in use.
KORVO_DB_TEST_SUITE(HandEnteredWindowTest);

} // namespace
