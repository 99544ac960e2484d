#include "questionbank/gui/TStEditForm.h"

#include "app/SessionState.h"
#include "app/gui/TWaitMessageForm.h"
#include "db/DbError.h"
#include "questionbank/FtpSettings.h"
#include "questionbank/FtpUploader.h"
#include "questionbank/MediaNames.h"
#include "questionbank/gui/TNewStCanshuForm.h"
#include "questionbank/gui/TStandAnswerForm.h"
#include "ui/DialogService.h"
#include "word/DocxPackage.h"
#include "word/gui/DocumentView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace korvo::questionbank {

namespace {

// The window title tells which of the two documents the view holds.
const QString QuestionCaption = QStringLiteral("试题编辑:试题正文");
const QString AnswerCaption = QStringLiteral("试题编辑:答案");

// Each call builds new bytes of an empty package.
QByteArray blankDocument()
{
    return word::DocxPackage::createEmpty().toBytes();
}

// Each of these is shown at most once per document, guarded by its told flag.
const QString UnreadableQuestionText = QStringLiteral("读入该试题内容失败！该试题可能已经不存在。");
const QString UnreadableAnswerText = QStringLiteral("读入该试题答案失败！该试题可能已经不存在。");

// Runs work on a thread of its own while this thread keeps its windows painted (input waits until it is
// done). The work must not throw and must not use this thread's database connection.
template <typename Work> auto offWindowThread(Work work) -> decltype(work())
{
    // The result is held in an optional so that work() may return a type with no default
    // constructor. The worker thread fills it.
    std::optional<decltype(work())> out;
    QEventLoop loop;
    // The lambda captures out and work by reference. This holds because wait() runs before the
    // function returns, and the unique_ptr deletes the thread object only after that.
    const std::unique_ptr<QThread> worker(QThread::create([&] { out.emplace(work()); }));
    // finished is emitted on the worker thread, so quit() is queued to the loop. A worker that
    // ends before exec() starts still stops the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Paint and timer events are delivered, while clicks and keys wait until the work is done.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread must have ended before out is read and before the QThread is destroyed.
    worker->wait();
    // out is always filled at this point, because the work must not throw.
    return std::move(*out);
}

} // namespace

TStEditForm::TStEditForm(QuestionEditorContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_current(*context.current)
{
    setObjectName(QStringLiteral("TStEditForm"));
    setWindowTitle(QStringLiteral("试题编辑"));
    resize(900, 700);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* exitMenu = m_menuBar->addMenu(QStringLiteral("退出编辑"));
    exitMenu->setObjectName(QStringLiteral("ExitMenu"));
    QMenu* optionsMenu = m_menuBar->addMenu(QStringLiteral("修改选项"));
    optionsMenu->setObjectName(QStringLiteral("OptionsMenu"));
    // Each menu entry is created with its object name and connected to the given member slot.
    auto item = [this](QMenu* menu, const QString& text, const char* name, void (TStEditForm::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_saveItem = item(exitMenu, QStringLiteral("保存修改"), "SaveItem", &TStEditForm::SaveExitClick);
    m_discardItem = item(exitMenu, QStringLiteral("放弃修改"), "DiscardItem", &TStEditForm::DiscardExitClick);
    m_questionItem =
        item(optionsMenu, QStringLiteral("题目内容"), "QuestionItem", &TStEditForm::QuestionClick);
    m_answerItem = item(optionsMenu, QStringLiteral("答案内容"), "AnswerItem", &TStEditForm::AnswerClick);
    m_parametersItem =
        item(optionsMenu, QStringLiteral("修改参数"), "ParametersItem", &TStEditForm::ParametersClick);
    m_loadMediaItem =
        item(optionsMenu, QStringLiteral("读入多媒体内容"), "LoadMediaItem", &TStEditForm::LoadMediaClick);
    m_playMediaItem =
        item(optionsMenu, QStringLiteral("播放多媒体内容"), "PlayMediaItem", &TStEditForm::PlayMediaClick);
    m_clearMediaItem =
        item(optionsMenu, QStringLiteral("清除多媒体内容"), "ClearMediaItem", &TStEditForm::ClearMediaClick);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this, toolBar](const QString& text, const char* name, void (TStEditForm::*slot)()) {
        auto* b = new QToolButton(toolBar);
        b->setText(text);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, slot);
        toolBar->addWidget(b);
        return b;
    };
    m_discardButton =
        button(QStringLiteral("放弃并退出"), "DiscardExitButton", &TStEditForm::DiscardExitClick);
    m_saveButton = button(QStringLiteral("保存并退出"), "SaveExitButton", &TStEditForm::SaveExitClick);
    m_questionButton =
        button(QStringLiteral("编辑题目内容"), "EditQuestionButton", &TStEditForm::QuestionClick);
    m_answerButton = button(QStringLiteral("编辑答案内容"), "EditAnswerButton", &TStEditForm::AnswerClick);
    m_parametersButton =
        button(QStringLiteral("编辑试题属性"), "EditParametersButton", &TStEditForm::ParametersClick);
    m_loadMediaButton =
        button(QStringLiteral("读入多媒体内容"), "LoadMediaButton", &TStEditForm::LoadMediaClick);
    m_playMediaButton =
        button(QStringLiteral("播放多媒体内容"), "PlayMediaButton", &TStEditForm::PlayMediaClick);
    m_clearMediaButton =
        button(QStringLiteral("清除多媒体内容"), "ClearMediaButton", &TStEditForm::ClearMediaClick);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // The progress bar is hidden until a save uploads media.
    m_progress->setVisible(false);
    m_view = new word::DocumentView(this);

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(toolBar);
    layout->addLayout(statusRow);
    layout->addWidget(m_view, 1);

    // The window opens with its documents loaded and the question shown.
    start();
}

TStEditForm::~TStEditForm() = default;

void TStEditForm::start()
{
    // In Ask mode, closing without choosing save or discard asks whether to save.
    m_closeMode = CloseMode::Ask;
    if (m_context.mode == EditMode::New) {
        m_current = QuestionEditorRecord{};
        m_hasMedia = false;
        m_mediaNewlyChosen = false;
        m_mediaPath.clear();
        m_question = {blankDocument()};
        // A new question starts with no media and with a blank question document, of which the
        // answer gets an equal copy.
        m_answer = m_question;
    } else {
        // An existing question takes its media flag from the record and its two documents from the
        // context.
        m_hasMedia = m_current.HasMedia;
        m_mediaNewlyChosen = false;
        m_question = {m_context.questionDocx};
        m_answer = {m_context.answerDocx};
    }
    showDocument(false);
}

void TStEditForm::showDocument(bool answer)
{
    m_answerShown = answer;
    // Only the entry for the document not shown is enabled. With the answer shown, the question
    // entries are on and the answer entries are off.
    setQuestionEntriesEnabled(answer, !answer);
    setWindowTitle(answer ? AnswerCaption : QuestionCaption);
    // A copy being edited in the word processor belongs to the document that is left.
    if (m_view->isOpenInWordProcessor())
        m_view->stopWordProcessor();
    Edited& doc = edited(answer);
    // An empty stored document becomes a blank one. That blank is then the document's content.
    if (doc.docx.isEmpty())
        doc.docx = blankDocument();
    if (!doc.unreadable && m_view->loadDocx(doc.docx)) {
        m_view->setEditable(true);
        return;
    }
    // The stored document stays as it is unless the user writes new content in the blank shown
    // instead (an empty view that became editable would start a blank the save took for content).
    doc.unreadable = true;
    if (m_standIn.isEmpty())
        m_standIn = blankDocument();
    m_view->loadDocx(m_standIn);
    m_view->setEditable(true);
    // Switching back to an unreadable document does not repeat the error.
    if (!doc.told) {
        doc.told = true;
        ui::error(answer ? UnreadableAnswerText : UnreadableQuestionText);
    }
}

bool TStEditForm::viewHoldsStandIn() const
{
    return !m_view->isModified() && m_view->toDocx() == m_standIn;
}

bool TStEditForm::keepViewDocument()
{
    // A document the view could not read stays as it was stored.
    if (m_view->isEmpty())
        return true;
    Edited& doc = edited(m_answerShown);
    if (doc.unreadable && viewHoldsStandIn())
        return true;
    const QByteArray bytes = m_view->toDocx();
    if (bytes.isEmpty()) {
        // Never replace the document by nothing: the user keeps editing and may try again.
        ui::error(m_view->lastError().isEmpty() ? QStringLiteral("保存文档失败！") : m_view->lastError());
        return false;
    }
    // Written content replaces the stored bytes and clears the unreadable mark, so the save writes
    // it.
    doc.docx = bytes;
    doc.unreadable = false;
    return true;
}

QByteArray TStEditForm::documentOf(bool answer) const
{
    const Edited& doc = edited(answer);
    if (m_answerShown != answer || m_view->isEmpty() || (doc.unreadable && viewHoldsStandIn()))
        return doc.docx;
    return m_view->toDocx();
}

QByteArray TStEditForm::questionDocx() const
{
    return documentOf(false);
}

QByteArray TStEditForm::answerDocx() const
{
    return documentOf(true);
}

void TStEditForm::setQuestionEntriesEnabled(bool questionOn, bool answerOn)
{
    m_questionItem->setEnabled(questionOn);
    m_questionButton->setEnabled(questionOn);
    m_answerItem->setEnabled(answerOn);
    m_answerButton->setEnabled(answerOn);
}

void TStEditForm::setControlsEnabled(bool on)
{
    // The question and answer entries are left out here because they follow the shown document.
    for (QAction* a :
         {m_saveItem, m_discardItem, m_parametersItem, m_loadMediaItem, m_playMediaItem, m_clearMediaItem})
        a->setEnabled(on);
    for (QToolButton* b : {m_discardButton, m_saveButton, m_parametersButton, m_loadMediaButton,
                           m_playMediaButton, m_clearMediaButton})
        b->setEnabled(on);
    m_menuBar->setEnabled(on);
    m_view->setEnabled(on);
    // Re-enabling restores the pair for the shown document: with the question shown, the answer
    // entries are on.
    if (on)
        setQuestionEntriesEnabled(m_answerShown, !m_answerShown);
    else
        setQuestionEntriesEnabled(false, false);
}

void TStEditForm::QuestionClick()
{
    // This does nothing while the question is shown. If the view's bytes cannot be kept, the
    // answer stays in view.
    if (!m_answerShown || !keepViewDocument())
        return;
    showDocument(false);
}

void TStEditForm::AnswerClick()
{
    // For objective types the dialog works on m_current. Its second argument is true when an
    // existing question is changed or once a key has been accepted here. The answer document is
    // not shown.
    if (QuestionEditorRecord::isObjectiveType(m_current.Tx)) {
        // The objective types have an answer key instead of an answer document.
        TStandAnswerForm form(m_current, m_context.mode == EditMode::Change || m_answerKeySet,
                              m_context.opener, this);
        if (form.exec() == QDialog::Accepted)
            m_answerKeySet = true;
        return;
    }
    if (m_answerShown || !keepViewDocument())
        return;
    showDocument(true);
}

void TStEditForm::ParametersClick()
{
    try {
        // The dialog edits m_current in place. A database error while it reads is reported instead
        // of thrown.
        TNewStCanshuForm form(*m_context.database, m_context.session->CurCourseID, m_current, false, this);
        form.exec();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读入试题参数失败！"));
    }
}

void TStEditForm::LoadMediaClick()
{
    const QString path = ui::DialogService::instance().openFile(
        QStringLiteral("请输入多媒体文档名"), QString(), QStringLiteral("Multimedia files (*)"));
    // A cancelled file dialog leaves the media settings unchanged.
    if (path.isEmpty())
        return;
    m_hasMedia = true;
    // Marking the file as newly chosen makes the next save upload it and makes Play use the local
    // file.
    m_mediaNewlyChosen = true;
    m_mediaPath = path;
}

void TStEditForm::PlayMediaClick()
{
    if (!m_hasMedia) {
        ui::remind(QStringLiteral("没有设置多媒体内容！"));
        return;
    }
    QUrl address;
    // A newly chosen file, or any file of a new question, is played from disk. Otherwise the
    // stored media name is played from the web server.
    if (m_mediaNewlyChosen || m_context.mode == EditMode::New)
        address = QUrl::fromLocalFile(QFileInfo(m_mediaPath).absoluteFilePath());
    else
        address = MediaNames::webAddress(m_context.session->WebServerIP, m_current.MediaFileName);
    // Without a playMedia callback the entry does nothing.
    if (m_context.playMedia)
        m_context.playMedia(address);
}

void TStEditForm::ClearMediaClick()
{
    // Only the flag is cleared. The path stays, but the save sends HasMedia false and uploads
    // nothing, since uploading needs m_hasMedia.
    m_hasMedia = false;
}

void TStEditForm::SaveExitClick()
{
    // The mode must be set before close(), because closeEvent() acts on it.
    m_closeMode = CloseMode::Save;
    close();
}

void TStEditForm::DiscardExitClick()
{
    m_closeMode = CloseMode::Discard;
    close();
}

void TStEditForm::reject()
{
    // Escape and the title bar close keep the current mode, normally Ask, so the user is asked
    // whether to save.
    close();
}

void TStEditForm::closeEvent(QCloseEvent* event)
{
    // Close requests that arrive while a save runs are refused.
    if (m_saving) {
        event->ignore();
        return;
    }
    if (m_closeMode == CloseMode::Discard) {
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    // Any answer other than Yes discards the edits and ends the dialog as Rejected.
    if (m_closeMode == CloseMode::Ask &&
        ui::DialogService::instance().ask(QStringLiteral("退出试题编辑!"), QStringLiteral("保存修改吗？"),
                                          ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes) {
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    // Both Save and a Yes in Ask mode save. A failed save keeps the window open and sets Ask
    // again, so the next close asks again.
    if (saveQuestion()) {
        event->accept();
        done(QDialog::Accepted);
    } else {
        m_closeMode = CloseMode::Ask;
        event->ignore();
    }
}

MediaUploader* TStEditForm::uploader()
{
    // An uploader given in the context takes precedence. Otherwise one FtpUploader is made from
    // the web server's settings and kept for later saves.
    if (m_context.uploader)
        return m_context.uploader;
    if (!m_ftp)
        m_ftp = std::make_unique<FtpUploader>(FtpSettings::read(m_context.session->WebServerIP));
    return m_ftp.get();
}

void TStEditForm::showUploadProgress(qint64 sent, qint64 total)
{
    // QProgressBar counts in int, so the maximum is capped: a total of 5,000,000,000 gives
    // 2,147,483,647. It is set only when it changes. A total of 0 keeps the 0 to 100 range set
    // before the upload.
    if (total > 0 && m_progress->maximum() != int(std::min<qint64>(total, INT_MAX)))
        m_progress->setMaximum(int(std::min<qint64>(total, INT_MAX)));
    m_progress->setValue(int(std::min<qint64>(sent, m_progress->maximum())));
}

void TStEditForm::endProgress()
{
    // The value and status text are cleared so the next save starts from nothing.
    m_progress->reset();
    m_progress->setVisible(false);
    m_status->clear();
}

bool TStEditForm::saveQuestion()
{
    // A second call during a save returns false. If the view's document cannot be kept, nothing is
    // sent and the window stays open.
    if (m_saving || !keepViewDocument())
        return false;
    QuestionSaver::Request request;
    request.mode = m_context.mode;
    request.courseId = m_context.session->CurCourseID;
    request.muluId = m_context.muluId;
    request.questionId = m_context.questionId;
    request.values = m_current;
    request.values.HasMedia = m_hasMedia;
    request.questionDocx = m_question.docx;
    request.answerDocx = m_answer.docx;
    // These flags tell the saver to keep the stored documents that could not be read.
    request.keepStoredQuestion = m_question.unreadable;
    request.keepStoredAnswer = m_answer.unreadable;
    request.mediaNewlyChosen = m_mediaNewlyChosen;
    request.mediaLocalPath = m_mediaPath;
    // Media is uploaded only when it is set and has a path, and only for a new question or a newly
    // chosen file. A changed question with its old media uploads nothing.
    const bool uploading =
        m_hasMedia && !m_mediaPath.isEmpty() && (m_context.mode == EditMode::New || m_mediaNewlyChosen);

    // Until the outcome is known, the controls are off and the wait cursor is shown. Both are
    // restored for success and failure alike.
    m_saving = true;
    setControlsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With no prepared documents the saver does not run, and the error text depends on the mode.
    const std::optional<QuestionSaver::Documents> documents = prepareDocuments(request);
    QuestionSaver::Result result;
    if (documents) {
        if (uploading) {
            m_status->setText(QStringLiteral("正上传多媒体数据到服务器，请耐心等待！"));
            m_progress->setRange(0, 100);
            m_progress->setValue(0);
            m_progress->setVisible(true);
        }
        // The database is written on this thread: the connection belongs to it.
        QuestionSaver saver(*m_context.database, uploading ? uploader() : nullptr);
        result = saver.save(request, *documents,
                            [this](qint64 sent, qint64 total) { showUploadProgress(sent, total); });
    } else {
        result.error =
            m_context.mode == EditMode::New ? QuestionSaver::NewFailedText : QuestionSaver::ChangeFailedText;
    }
    QApplication::restoreOverrideCursor();
    endProgress();
    m_saving = false;
    setControlsEnabled(true);

    // A failure leaves the record, the media flags and the documents as they were before the save.
    if (!result.saved) {
        // The view still holds the document being edited, with its cursor and undo history.
        ui::error(result.error);
        return false;
    }
    // Warnings are shown, but the question counts as saved.
    for (const QString& warning : result.warnings)
        ui::error(warning);
    m_current = result.values;
    m_hasMedia = result.values.HasMedia;
    // The saved file is no longer newly chosen, so a later save does not upload it again.
    m_mediaNewlyChosen = false;
    // The answer takes the saved bytes. It stays unreadable only if it was unreadable and the
    // prepared documents did not write it. Its told flag carries over.
    m_answer = {result.answerDocx, m_answer.unreadable && !documents->writeAnswer, m_answer.told};
    // For a new question this hands back the id the save produced.
    m_context.questionId = result.questionId;
    return true;
}

std::optional<QuestionSaver::Documents> TStEditForm::prepareDocuments(const QuestionSaver::Request& request)
{
    // Web copies of documents with equations or other metafile pictures need LibreOffice, which takes
    // seconds.
    app::TWaitMessageForm wait(this);
    wait.setText(QStringLiteral("正在生成试题的网页文件，请稍等..."));
    wait.show();
    // The request is copied into the worker's lambda, so the worker works on its own copy.
    return offWindowThread([request] { return QuestionSaver::prepareDocuments(request); });
}

} // namespace korvo::questionbank
