/*
 * Drives the question editor window through its widgets, as a user would, and checks what reaches
 * the database. Each test gets a context from newContext, or from changeContext, which loads a
 * stored question and copies its record into the fixture's current record that the form edits
 * through a pointer. Modal dialogs are answered by callbacks queued with onNextModal before the
 * click that opens them, and message boxes and file prompts go through the fixture's scripted
 * dialogs, whose record the tests then read. The fixture's bank has one catalogue bound to
 * exercise set 11, so a saved new question can be checked for its set entry.
 */
#include "ModalDriver.h"
#include "QuestionEditorTestSupport.h"
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "app/SessionState.h"
#include "questionbank/QuestionEditorLoader.h"
#include "questionbank/QuestionSaver.h"
#include "questionbank/gui/TStEditForm.h"
#include "questionbank/gui/TStandAnswerForm.h"
#include "ui/ScriptedDialogs.h"
#include "word/gui/DocumentEditor.h"
#include "word/gui/DocumentView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace korvo;
using questionbank::EditMode;
using questionbank::QuestionEditorContext;
using questionbank::QuestionEditorRecord;
using questionbank::TStEditForm;

namespace {

// Looks a widget up by object name; a missing widget is reported as a test failure naming it, and
// the pointer returned is then null.
template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Types text as a keyboard with an input method would (QTest only knows ASCII keys).
void typeText(QWidget* w, const QString& text)
{
    // Sends one press and one release per QChar, each carrying the character as event text and no
    // key code, straight to the widget.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void clickTool(QWidget* w, const char* name)
{
    child<QToolButton>(w, name)->click();
}

class EditorGuiTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so db() is ready for the bank; the course can be selected only
        // after the bank has created it.
        DbTest::SetUp();
        bank = std::make_unique<test::Bank>(db());
        catalogue = bank->addCatalogue(QStringLiteral("第一章"));
        bank->addExerciseSet(11, catalogue);
        session.selectCourse(bank->course);
        // The playback address of stored media is built from this host.
        session.WebServerIP = QStringLiteral("10.1.2.3");
    }

    // A context for a new question in the fixture's catalogue; current, uploader and played are
    // fixture members, so each test can inspect what the form wrote, uploaded or asked to play.
    QuestionEditorContext newContext()
    {
        QuestionEditorContext c;
        c.session = &session;
        c.database = &db();
        c.mode = EditMode::New;
        c.muluId = catalogue;
        c.current = &current;
        c.uploader = &uploader;
        // Playback is only recorded, never performed.
        c.playMedia = [this](const QUrl& url) { played << url; };
        return c;
    }

    // A stored question opened for a change, as the bank window does it.
    QuestionEditorContext changeContext(int stId)
    {
        // The loaded record is copied into current before the context is built, because the form
        // edits current through c.current.
        auto loaded = questionbank::QuestionEditorLoader::load(db(), bank->course, stId);
        EXPECT_TRUE(loaded);
        current = loaded->record;
        QuestionEditorContext c = newContext();
        c.mode = EditMode::Change;
        c.questionId = stId;
        c.questionDocx = loaded->questionDocx;
        c.answerDocx = loaded->answerDocx;
        return c;
    }

    // Stores a question whose question and answer columns hold real documents, so the loader can
    // read both.
    int storedQuestion(int tx)
    {
        test::QuestionSpec question;
        question.tx = tx;
        question.nr = test::docx(QStringLiteral("原来的题目"));
        question.da = test::docx(QStringLiteral("原来的答案"));
        return bank->addQuestion(catalogue, question);
    }

    // Message boxes and file prompts raised during a test are recorded here; answerFile gives the
    // path for the next file prompt.
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<test::Bank> bank;
    int catalogue = 0;
    app::SessionState session;
    QuestionEditorRecord current;
    test::FakeUploader uploader;
    QList<QUrl> played;
};

TEST_P(EditorGuiTest, NewSingleChoiceQuestionThroughTheControls)
{
    QuestionEditorContext context = newContext();
    TStEditForm form(context);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("试题编辑:试题正文"));
    EXPECT_FALSE(child<QToolButton>(&form, "EditQuestionButton")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(&form, "EditAnswerButton")->isEnabled());

    // Queued before the click: the callback runs inside the parameter dialog once it opens, picks
    // the type by its text, sets the score and confirms.
    test::onNextModal([](QWidget* w) {
        auto* types = child<QComboBox>(w, "TxList");
        types->setCurrentIndex(types->findText(QStringLiteral("单项选择题")));
        child<QLineEdit>(w, "FenzhiEdit")->setText(QStringLiteral("3"));
        child<QPushButton>(w, "BitBtn1")->click();
    });
    clickTool(&form, "EditParametersButton");
    // The chosen type ends up in current as Tx 2.
    EXPECT_EQ(current.Tx, 2);
    EXPECT_DOUBLE_EQ(current.Fenzhi, 3);

    // The answer of a single-choice question is its key.
    test::onNextModal([](QWidget* w) {
        // For this type the first radio group is disabled and the answer count shows the default
        // 4.
        EXPECT_FALSE(child<QWidget>(w, "RadioGroup1")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("4"));
        child<QRadioButton>(w, "RadioGroup2Item4")->click(); // "C"
        child<QPushButton>(w, "BitBtn1")->click();
    });
    clickTool(&form, "EditAnswerButton");
    EXPECT_TRUE(current.ChoiceC);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("试题编辑:试题正文"));

    // Opened again in the same edit, both dialogs show what was set, so confirming them keeps it.
    test::onNextModal([](QWidget* w) {
        EXPECT_EQ(child<QComboBox>(w, "TxList")->currentText(), QStringLiteral("单项选择题"));
        // The score comes back formatted with one decimal, as "3.0".
        EXPECT_EQ(child<QLineEdit>(w, "FenzhiEdit")->text(), QStringLiteral("3.0"));
        child<QPushButton>(w, "BitBtn1")->click();
    });
    clickTool(&form, "EditParametersButton");
    test::onNextModal([](QWidget* w) {
        EXPECT_TRUE(child<QRadioButton>(w, "RadioGroup2Item4")->isChecked());
        child<QPushButton>(w, "BitBtn1")->click();
    });
    clickTool(&form, "EditAnswerButton");
    EXPECT_TRUE(current.ChoiceC);
    EXPECT_DOUBLE_EQ(current.Fenzhi, 3);

    // The question is typed into the view.
    QWidget* editor = form.documentView()->editor();
    ASSERT_TRUE(editor);
    // Typing goes straight to the editor widget of the view; Return starts a second paragraph.
    editor->setFocus();
    typeText(editor, QStringLiteral("新题目的正文"));
    QTest::keyClick(editor, Qt::Key_Return);
    typeText(editor, QStringLiteral("第二段"));
    EXPECT_TRUE(form.documentView()->isModified());
    // After the save, context.questionId holds the id of the new row.
    clickTool(&form, "SaveExitButton");

    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(bank->questionsIn(catalogue), 1);
    const int id = context.questionId;
    // Each paragraph ends with \r; NrText keeps only the first paragraph while NrPlain holds the
    // whole text.
    EXPECT_EQ(test::plainText(bank->questionValue(id, QStringLiteral("ST_NR")).toByteArray()),
              QStringLiteral("新题目的正文\r第二段\r"));
    EXPECT_EQ(bank->questionValue(id, QStringLiteral("NrText")).toString(), QStringLiteral("新题目的正文\r"));
    EXPECT_TRUE(
        bank->questionValue(id, QStringLiteral("NrPlain")).toString().contains(QStringLiteral("第二段")));
    EXPECT_TRUE(bank->questionValue(id, QStringLiteral("C")).toBool());
    EXPECT_FALSE(bank->questionValue(id, QStringLiteral("A")).toBool());
    EXPECT_EQ(test::plainText(bank->questionValue(id, QStringLiteral("ST_DA")).toByteArray()),
              QStringLiteral("C\r"));
    // The new question was added to the exercise set bound to its catalogue.
    EXPECT_EQ(bank->setEntries(11, id), 1);
    // No message box was shown; on failure their texts are printed joined by "|".
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// The row is deleted from another connection after the form opens, so the save finds the question
// gone; the form must stay open, switch to the asking close mode and keep the typed document.
TEST_P(EditorGuiTest, FailedSaveKeepsTheEditorOpenWithItsDocument)
{
    const int id = storedQuestion(5);
    QuestionEditorContext context = changeContext(id);
    TStEditForm form(context);
    form.show();
    const QByteArray typed = test::docx(QStringLiteral("改了一半"));
    ASSERT_TRUE(form.documentView()->loadDocx(typed));

    // A second connection under another user name, separate from the one the form uses.
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    other->exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"), {id});
    clickTool(&form, "SaveExitButton");

    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dialogs.lastText(), questionbank::QuestionSaver::QuestionGoneText);
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误！"));
    EXPECT_EQ(form.closeMode(), TStEditForm::CloseMode::Ask);
    EXPECT_EQ(form.documentView()->toDocx(), typed);
    EXPECT_TRUE(child<QToolButton>(&form, "SaveExitButton")->isEnabled());
    // The failed save did not write the row back.
    EXPECT_EQ(bank->count(bank->stid), 0);

    // Discarding still closes the form, now as rejected.
    clickTool(&form, "DiscardExitButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// The question column holds bytes that are not a readable document and the answer column holds
// another non-package, so each stored document fails to load.
TEST_P(EditorGuiTest, AStoredDocumentThatCannotBeReadIsToldAndKeptUnlessNewContentIsGiven)
{
    const QString questionText = QStringLiteral("读入该试题内容失败！该试题可能已经不存在。");
    const QString answerText = QStringLiteral("读入该试题答案失败！该试题可能已经不存在。");
    test::QuestionSpec fields;
    fields.tx = 5;
    fields.nr = QByteArray(64, '\x7f');
    fields.da = QByteArray("PK\x03\x04 not really a package");
    const int id = bank->addQuestion(catalogue, fields);
    // Distinct values in the derived columns, so the test can see they are left as they were.
    db().exec(QStringLiteral("UPDATE ") + bank->stid +
                  QStringLiteral(" SET NrText = ?, NrWeb = ?, NrPlain = ? WHERE ST_ID = ?"),
              {QStringLiteral("旧的首段\r"), QByteArray("old web copy"), QStringLiteral("旧的正文"), id});
    const auto stored = [&](const char* column) { return bank->questionValue(id, QLatin1String(column)); };
    // Snapshot of every document column before the first edit.
    const QVariantList before{stored("ST_NR"),   stored("ST_DA"), stored("NrText"), stored("NrWeb"),
                              stored("NrPlain"), stored("DaWeb"), stored("DaPlain")};

    {
        QuestionEditorContext context = changeContext(id);
        TStEditForm form(context);
        form.show();
        // Said at once; the view offers a blank for new content and the stored document stays.
        EXPECT_EQ(dialogs.texts(), QStringList{questionText});
        EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("错误！"));
        EXPECT_TRUE(form.documentView()->isEditable());
        EXPECT_EQ(form.questionDocx(), fields.nr);

        // The answer likewise, said once however often it is shown.
        clickTool(&form, "EditAnswerButton");
        clickTool(&form, "EditQuestionButton");
        clickTool(&form, "EditAnswerButton");
        EXPECT_EQ(dialogs.texts(), (QStringList{questionText, answerText}));
        EXPECT_EQ(form.answerDocx(), fields.da);

        // Only a parameter changes: both stored documents and what was made of them stay as they are.
        test::onNextModal([](QWidget* w) {
            child<QLineEdit>(w, "FenzhiEdit")->setText(QStringLiteral("8"));
            child<QPushButton>(w, "BitBtn1")->click();
        });
        clickTool(&form, "EditParametersButton");
        // Saving after a parameter change alone keeps the unreadable documents rather than
        // replacing them with the blank.
        clickTool(&form, "SaveExitButton");
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The save added no message to the two load errors.
        EXPECT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(u'|').toStdString();
    }
    EXPECT_DOUBLE_EQ(stored("FENZHI").toDouble(), 8);
    EXPECT_EQ((QVariantList{stored("ST_NR"), stored("ST_DA"), stored("NrText"), stored("NrWeb"),
                            stored("NrPlain"), stored("DaWeb"), stored("DaPlain")}),
              before);

    // New content replaces them: typed into the blank, or a document put into the view.
    dialogs.clear();
    QuestionEditorContext context = changeContext(id);
    TStEditForm form(context);
    form.show();
    QWidget* editor = form.documentView()->editor();
    editor->setFocus();
    typeText(editor, QStringLiteral("重新写的题目"));
    clickTool(&form, "EditAnswerButton");
    const QByteArray answer = test::docx(QStringLiteral("重新写的答案"));
    ASSERT_TRUE(form.documentView()->loadDocx(answer));
    clickTool(&form, "SaveExitButton");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Text typed into the blank replaces the question, and NrText is rebuilt from it; the loaded
    // document replaces the answer byte for byte.
    EXPECT_EQ(test::plainText(stored("ST_NR").toByteArray()), QStringLiteral("重新写的题目\r"));
    EXPECT_EQ(stored("NrText").toString(), QStringLiteral("重新写的题目\r"));
    EXPECT_EQ(stored("ST_DA").toByteArray(), answer);
    EXPECT_EQ(dialogs.texts(), (QStringList{questionText, answerText}));
}

// The zero-delay timer can fire only if the event loop runs while saveQuestion works; inside it
// the test checks the wait cursor, the disabled save button, the wait message and that no row has
// been written yet.
TEST_P(EditorGuiTest, TheWindowKeepsPaintingWhileASavesDocumentsAreMade)
{
    QuestionEditorContext context = newContext();
    TStEditForm form(context);
    form.show();
    // Runs only if the window's events are served while the save works.
    bool served = false;
    QTimer::singleShot(0, &form, [&] {
        served = true;
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_FALSE(child<QToolButton>(&form, "SaveExitButton")->isEnabled());
        auto* wait = form.findChild<QWidget*>(QStringLiteral("WaitMessageForm"));
        ASSERT_TRUE(wait);
        EXPECT_TRUE(wait->isVisible());
        EXPECT_EQ(child<QLabel>(wait, "Label1")->text(), QStringLiteral("正在生成试题的网页文件，请稍等..."));
        EXPECT_EQ(bank->questionsIn(catalogue), 0) << "the documents are made before anything is written";
    });
    // Once the save returns, the wait message is gone and the save button is enabled again.
    ASSERT_TRUE(form.saveQuestion());
    EXPECT_TRUE(served);
    EXPECT_EQ(bank->questionsIn(catalogue), 1);
    EXPECT_FALSE(form.findChild<QWidget*>(QStringLiteral("WaitMessageForm")));
    EXPECT_TRUE(child<QToolButton>(&form, "SaveExitButton")->isEnabled());
}

// The answer edited before switching back to the question is kept, and leaving without saving
// leaves the stored row as it was.
TEST_P(EditorGuiTest, SwitchingDocumentsAndLeavingWithoutSaving)
{
    const int id = storedQuestion(5);
    const QVariant stamp = bank->questionValue(id, QStringLiteral("MODIFYTIME"));
    QuestionEditorContext context = changeContext(id);
    TStEditForm form(context);
    form.show();

    // Showing the answer swaps the title, loads the stored answer document and enables only the
    // button that switches back.
    clickTool(&form, "EditAnswerButton");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("试题编辑:答案"));
    EXPECT_TRUE(form.answerShown());
    EXPECT_EQ(form.documentView()->toDocx(), context.answerDocx);
    EXPECT_TRUE(child<QToolButton>(&form, "EditQuestionButton")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(&form, "EditAnswerButton")->isEnabled());

    const QByteArray answer = test::docx(QStringLiteral("新答案"));
    ASSERT_TRUE(form.documentView()->loadDocx(answer));
    clickTool(&form, "EditQuestionButton");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("试题编辑:试题正文"));
    EXPECT_EQ(form.documentView()->toDocx(), context.questionDocx);
    EXPECT_EQ(form.answerDocx(), answer) << "the answer edited before the switch is kept";

    // Closing asks; "No" leaves without writing.
    form.close();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存修改吗？"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("退出试题编辑!"));
    EXPECT_FALSE(form.isVisible());
    // An unchanged MODIFYTIME shows that nothing was written on leaving.
    EXPECT_EQ(bank->questionValue(id, QStringLiteral("MODIFYTIME")), stamp);
}

TEST_P(EditorGuiTest, MediaIsChosenPlayedAndCleared)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    QFile f(clip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("media");
    f.close();

    const int id = storedQuestion(5);
    // Marks the stored question as having media under a server-side name.
    db().exec(QStringLiteral("UPDATE ") + bank->stid +
                  QStringLiteral(" SET HAVEMEDIA = ?, MediaFileName = ? WHERE ST_ID = ?"),
              {true, QStringLiteral("1_9.avi"), id});
    QuestionEditorContext context = changeContext(id);
    TStEditForm form(context);
    form.show();

    // Stored media is played from an http address made of the session's web server host, the
    // ZELFTP folder and the stored name.
    clickTool(&form, "PlayMediaButton");
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.last(), QUrl(QStringLiteral("http://10.1.2.3/ZELFTP/1_9.avi")));

    // A chosen local file is played through its local file URL until the question is saved.
    dialogs.answerFile(clip);
    clickTool(&form, "LoadMediaButton");
    clickTool(&form, "PlayMediaButton");
    EXPECT_EQ(played.last(), QUrl::fromLocalFile(clip));

    // After clearing, playing shows a message instead of a URL.
    clickTool(&form, "ClearMediaButton");
    clickTool(&form, "PlayMediaButton");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有设置多媒体内容！"));

    dialogs.answerFile(clip);
    clickTool(&form, "LoadMediaButton");
    clickTool(&form, "SaveExitButton");
    EXPECT_FALSE(form.isVisible());
    // On save the media is uploaded once, named from the course id and the question id with the
    // local extension, and that name is stored in MediaFileName.
    EXPECT_EQ(uploader.sent, QStringList{QStringLiteral("%1_%2.avi").arg(bank->course).arg(id)});
    EXPECT_EQ(bank->questionValue(id, QStringLiteral("MediaFileName")).toString(), uploader.sent.first());
}

// The answer key window refuses to confirm while the answer count disagrees with the checked
// boxes, and leaves the record unchanged until it accepts.
TEST_P(EditorGuiTest, AnswerKeyWindowStaysOpenUntilTheKeyIsConsistent)
{
    QuestionEditorRecord record;
    record.Tx = 3;
    questionbank::TStandAnswerForm form(record, false, questionbank::AnswerKeyRules::Opener::QuestionBank);
    form.show();
    EXPECT_FALSE(child<QWidget>(&form, "RadioGroup2")->isEnabled());
    child<QCheckBox>(&form, "CheckBox1")->setChecked(true);
    child<QCheckBox>(&form, "CheckBox5")->setChecked(true);
    child<QPushButton>(&form, "BitBtn1")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("答案个数和答案设置矛盾！"));
    EXPECT_FALSE(record.ChoiceA);

    child<QLineEdit>(&form, "Edit1")->setText(QStringLiteral("5"));
    // Closing after the count is made consistent writes the key and the count into the record.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(record.ChoiceA && record.ChoiceE);
    EXPECT_EQ(record.AnswerCount, 5);

    // A changed question shows its stored key.
    record.Tx = 2;
    record.clearChoices();
    record.ChoiceD = true;
    record.AnswerCount = 4;
    // Opened for a stored question, the window preselects the record's key and its count.
    questionbank::TStandAnswerForm stored(record, true, questionbank::AnswerKeyRules::Opener::Search);
    EXPECT_TRUE(child<QRadioButton>(&stored, "RadioGroup2Item1")->isChecked()); // "D"
    EXPECT_EQ(child<QLineEdit>(&stored, "Edit1")->text(), QStringLiteral("4"));
}

KORVO_DB_TEST_SUITE(EditorGuiTest);

} // namespace
