/*
 * Hosts a document. It loads DOCX bytes, or legacy Word bytes converted on a worker thread, into a
 * DocumentEditor, and writes them back as DOCX. It can also show laid-out pages or hand a copy to
 * an external word processor. Private holds the loaded bytes and flags. display parses the bytes
 * and fills the editor. loadDocx, clear, setEditable and wordProcessorSaved adjust the flags and
 * then call updateSurface, which sets read-only state, tool bar, notice and the visible stack
 * page. The loading flag hides modification reports while the editor is refilled.
 */
#include "word/gui/DocumentView.h"

#include "word/DocxPackage.h"
#include "word/OfficeBridge.h"
#include "word/WordError.h"
#include "word/gui/DocumentEditor.h"
#include "word/gui/DocxTextReader.h"
#include "word/gui/DocxTextWriter.h"
#include "word/gui/FormatToolBar.h"
#include "word/gui/PaperView.h"
#include "word/gui/WordProcessorSession.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QStackedWidget>
#include <QThread>
#include <QUuid>
#include <QVBoxLayout>

#include <exception>

namespace korvo::word {

namespace {

// Files over 256 MiB are refused before being read.
constexpr qint64 maxFileSize = 256LL * 1024 * 1024;

QString messageOf(const std::exception& e)
{
    // A WordError already carries a user message; any other exception gets the generic
    // corrupt-document text followed by what().
    if (const auto* w = dynamic_cast<const WordError*>(&e))
        return w->message();
    return WordError::userText(WordError::Code::Corrupt) + QString::fromUtf8(e.what());
}

// A Word 97-2003 document as DOCX, converted by LibreOffice in a thread of its own: the windows keep
// painting meanwhile (input waits until it is done). Throws WordError.
QByteArray docxFromLegacyWord(const QByteArray& doc)
{
    // The worker only writes docx or failure, and the main thread reads them only after wait() has
    // returned.
    QByteArray docx;
    std::exception_ptr failure;
    QThread* worker = QThread::create([&] {
        try {
            docx = OfficeBridge().docToDocx(doc);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop quits on finished, and wait() ensures the thread has fully returned before it is
    // deleted.
    worker->wait();
    delete worker;
    QApplication::restoreOverrideCursor();
    // The cursor is restored before rethrowing, so a failed conversion does not leave the wait
    // cursor behind.
    if (failure)
        std::rethrow_exception(failure);
    return docx;
}

// The document in a file's bytes as DOCX; legacy Word documents go through LibreOffice.
bool asDocx(QByteArray& bytes, const QString& fileName, QString* error)
{
    // Bytes that are not legacy Word pass through unchanged and go straight to the DOCX reader.
    if (!OfficeBridge::isLegacyWord(bytes, fileName))
        return true;
    try {
        bytes = docxFromLegacyWord(bytes);
        return true;
    } catch (const WordError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace

struct DocumentView::Private
{
    FormatToolBar* toolBar = nullptr;
    QLabel* notice = nullptr;
    QStackedWidget* stack = nullptr;
    DocumentEditor* editor = nullptr;
    PaperView* paper = nullptr;
    WordProcessorSession* session = nullptr;

    QByteArray docx; // the document as loaded (or as last reloaded from the word processor)
    bool loaded = false;
    bool editable = false;
    bool modified = false; // what the windows see; they may reset it
    // True while display or clear refill the editor, so contentChanged ignores those changes.
    bool loading = false;
    Mode mode = Mode::Text;
    QByteArray paperSource; // what the paper view shows
    mutable QString lastError;
};

DocumentView::DocumentView(QWidget* parent) : QWidget(parent), d(new Private)
{
    setObjectName(QStringLiteral("DocumentView"));
    d->editor = new DocumentEditor(this);
    // The editor starts as selectable, read-only text; updateSurface switches it to full editing
    // once the view is editable and loaded.
    d->editor->setReadOnly(true);
    d->editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    d->toolBar = new FormatToolBar(d->editor, this);
    d->toolBar->hide();
    d->notice = new QLabel(this);
    d->notice->setObjectName(QStringLiteral("DocumentNotice"));
    d->notice->hide();
    d->stack = new QStackedWidget(this);
    d->stack->addWidget(d->editor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->toolBar);
    layout->addWidget(d->notice);
    layout->addWidget(d->stack, 1);

    connect(d->editor->document(), &QTextDocument::contentsChanged, this, &DocumentView::contentChanged);
}

DocumentView::~DocumentView()
{
    delete d;
}

bool DocumentView::display(const QByteArray& docx, QString* error)
{
    d->loading = true;
    try {
        DocxPackage package = DocxPackage::fromBytes(docx);
        DocxTextReader::read(package, d->editor->document());
        // A new UUID per load means pastes count as same-source only between editors showing this
        // load.
        d->editor->setSource(docx, QUuid::createUuid().toString());
        d->docx = docx;
        d->loaded = true;
        d->loading = false;
        return true;
    } catch (const std::exception& e) {
        d->loading = false;
        if (error)
            *error = messageOf(e);
        return false;
    }
}

bool DocumentView::loadDocx(const QByteArray& docx, QString* error)
{
    // An external copy is no longer followed, since its next save would otherwise replace the
    // newly loaded document.
    stopWordProcessor();
    if (!display(docx, error)) {
        clear();
        return false;
    }
    d->modified = false;
    d->editor->document()->setModified(false);
    d->editor->moveCursor(QTextCursor::Start);
    updateSurface();
    return true;
}

bool DocumentView::loadFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文档“%1”：%2").arg(path, f.errorString());
        clear();
        return false;
    }
    // The size is checked on the open file before readAll, so oversized files are never read into
    // memory.
    if (f.size() > maxFileSize) {
        if (error)
            *error = WordError::userText(WordError::Code::TooLarge);
        clear();
        return false;
    }
    QByteArray bytes = f.readAll();
    f.close();
    if (!asDocx(bytes, QFileInfo(path).fileName(), error)) {
        clear();
        return false;
    }
    return loadDocx(bytes, error);
}

void DocumentView::clear()
{
    stopWordProcessor();
    // loading keeps contentChanged quiet while the document is emptied.
    d->loading = true;
    d->editor->document()->clear();
    // An empty source and id mean later pastes into this editor never count as same-source.
    d->editor->setSource({}, {});
    d->loading = false;
    d->docx.clear();
    d->loaded = false;
    d->modified = false;
    d->editor->document()->setModified(false);
    if (d->paper)
        d->paper->clear();
    d->paperSource.clear();
    updateSurface();
}

DocumentView::State DocumentView::state() const
{
    if (!d->loaded)
        return State::Empty;
    return d->editable ? State::Active : State::Loaded;
}

void DocumentView::setEditable(bool editable)
{
    // A blank package is made only when nothing is loaded. If displaying it fails, the view is
    // still marked editable, but updateSurface keeps it read-only because loaded stays false.
    if (editable && !d->loaded) {
        // A new blank document.
        const QByteArray blank = DocxPackage::createEmpty().toBytes();
        if (display(blank, nullptr)) {
            d->editor->document()->setModified(false);
            d->modified = false;
        }
    }
    d->editable = editable;
    updateSurface();
    if (editable)
        d->editor->setFocus();
}

bool DocumentView::isEditable() const
{
    return d->editable;
}

bool DocumentView::isModified() const
{
    return d->modified;
}

void DocumentView::setModified(bool modified)
{
    d->modified = modified;
}

void DocumentView::contentChanged()
{
    // Only user edits count. Changes while loading, with nothing loaded, or that leave the
    // document unmodified (such as undoing back to the loaded state) are ignored.
    if (d->loading || !d->loaded || !d->editor->document()->isModified())
        return;
    d->modified = true;
    Q_EMIT modified();
}

QByteArray DocumentView::toDocx() const
{
    d->lastError.clear();
    if (!d->loaded)
        return {};
    // An unedited document returns the loaded bytes as they are, so loading and then saving does
    // not rebuild the package.
    if (!d->editor->document()->isModified())
        return d->docx;
    try {
        return DocxTextWriter::write(d->editor->document(), d->docx);
    } catch (const std::exception& e) {
        d->lastError = messageOf(e);
        return {};
    }
}

bool DocumentView::saveToFile(const QString& path, QString* error) const
{
    const QByteArray bytes = toDocx();
    if (bytes.isEmpty()) {
        if (error)
            *error = d->lastError.isEmpty() ? QStringLiteral("没有可保存的文档。") : d->lastError;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the existing file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文档“%1”：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool DocumentView::editInWordProcessor(QString* error)
{
    if (!d->loaded) {
        if (error)
            *error = QStringLiteral("没有可编辑的文档。");
        return false;
    }
    // Current edits are written first so the word processor receives them.
    const QByteArray bytes = toDocx();
    if (bytes.isEmpty()) {
        if (error)
            *error = d->lastError;
        return false;
    }
    // The session is created on first use and reused; its saved signal drives each reload.
    if (!d->session) {
        d->session = new WordProcessorSession(this);
        connect(d->session, &WordProcessorSession::saved, this, &DocumentView::wordProcessorSaved);
    }
    const bool started = d->session->start(bytes, error);
    // While the session runs, updateSurface makes the editor read-only and shows the
    // external-editing notice.
    updateSurface();
    return started;
}

bool DocumentView::isOpenInWordProcessor() const
{
    return d->session && d->session->isRunning();
}

void DocumentView::stopWordProcessor()
{
    if (!d->session || !d->session->isRunning())
        return;
    d->session->stop();
    updateSurface();
}

void DocumentView::wordProcessorSaved(const QByteArray& saved)
{
    QString error;
    QByteArray docx = saved; // the word processor may have saved it as a Word 97-2003 document
    if (!asDocx(docx, QString(), &error) || !display(docx, &error)) {
        // A half-written or damaged save: keep what is shown and wait for the next one.
        d->lastError = error;
        return;
    }
    d->lastError.clear();
    // The new bytes are the document now; unedited, they are returned as they are.
    d->editor->document()->setModified(false);
    d->modified = true;
    updateSurface();
    Q_EMIT modified();
    Q_EMIT reloaded();
}

void DocumentView::setMode(Mode mode)
{
    d->mode = mode;
    updateSurface();
}

DocumentView::Mode DocumentView::mode() const
{
    return d->mode;
}

QTextDocument* DocumentView::textDocument() const
{
    return d->editor->document();
}

DocumentEditor* DocumentView::editor() const
{
    return d->editor;
}

FormatToolBar* DocumentView::formatToolBar() const
{
    return d->toolBar;
}

QString DocumentView::lastError() const
{
    return d->lastError;
}

void DocumentView::updateSurface()
{
    // While the word processor has the document, typing here would be overwritten by its next save.
    const bool external = isOpenInWordProcessor();
    // Editing needs an editable, loaded view with no external session; otherwise the editor only
    // allows selection.
    const bool editing = d->editable && d->loaded && !external;
    d->editor->setReadOnly(!editing);
    d->editor->setTextInteractionFlags(editing ? Qt::TextEditorInteraction
                                               : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    d->toolBar->setVisible(editing);

    // Pages are shown only in paper mode, with a document loaded, and while not editing.
    const bool paper = d->mode == Mode::Paper && d->loaded && !editing;
    d->notice->hide();
    if (external) {
        d->notice->setText(QStringLiteral("文档正在字处理软件中编辑，在那里保存后这里自动更新。"));
        d->notice->show();
    }
    if (!paper) {
        d->stack->setCurrentWidget(d->editor);
        return;
    }
    // Without a paper backend this notice replaces any earlier text, including the
    // external-editing notice.
    if (!PaperView::isAvailable()) {
        d->notice->setText(QStringLiteral("没有安装LibreOffice，按文本方式显示，版面可能与打印不同。"));
        d->notice->show();
        d->stack->setCurrentWidget(d->editor);
        return;
    }
    // The paper view is built on first use. Its failure handler clears paperSource so a later
    // updateSurface sends the bytes again.
    if (!d->paper) {
        d->paper = new PaperView(this);
        d->stack->addWidget(d->paper);
        connect(d->paper, &PaperView::failed, this, [this](const QString& message) {
            d->paperSource.clear();
            d->notice->setText(message + QStringLiteral(" 按文本方式显示。"));
            d->notice->show();
            d->stack->setCurrentWidget(d->editor);
        });
    }
    const QByteArray bytes = toDocx();
    if (bytes != d->paperSource) {
        d->paperSource = bytes;
        d->paper->setDocx(bytes);
    }
    d->stack->setCurrentWidget(d->paper);
}

} // namespace korvo::word
