/*
 * Hands a DOCX to an outside word processor and reports each save it makes. start writes the bytes
 * into a fresh temporary folder, watches both the file and the folder, and opens the file through
 * the test opener or the desktop. Every change event restarts a single-shot settle timer, and only
 * when that timer fires does readBack read the file, emitting saved if the bytes differ from the
 * last ones seen. start calls stop first, so a session holds at most one document, and a non-null
 * m_watcher is what marks it as running for isRunning, changed and readBack.
 */
#include "word/gui/WordProcessorSession.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

namespace korvo::word {

namespace {

// Files larger than 256 MiB are not read back; readBack returns without emitting.
constexpr qint64 maxDocumentSize = 256LL * 1024 * 1024;

// A function-local static, so every session shares the one opener set by setOpener; while it is
// empty, QDesktopServices::openUrl is used.
WordProcessorSession::Opener& opener()
{
    static WordProcessorSession::Opener o;
    return o;
}

} // namespace

WordProcessorSession::WordProcessorSession(QObject* parent) : QObject(parent)
{
    // This is the debounce: each change event restarts the timer, so with 400 ms a burst of writes
    // 100 ms apart gives a single read 400 ms after the last write.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(400);
    connect(m_settle, &QTimer::timeout, this, &WordProcessorSession::readBack);
}

WordProcessorSession::~WordProcessorSession() = default;

void WordProcessorSession::setOpener(Opener o)
{
    opener() = std::move(o);
}

void WordProcessorSession::setSettleDelay(int ms)
{
    m_settle->setInterval(ms);
}

bool WordProcessorSession::isRunning() const
{
    return m_watcher != nullptr;
}

bool WordProcessorSession::start(const QByteArray& docx, QString* error)
{
    stop();
    // fail also calls stop, so a half-built session (folder made, watcher not yet) is cleared and
    // isRunning stays false.
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        stop();
        return false;
    };
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvo-edit-XXXXXX"));
    if (!m_dir->isValid())
        return fail(QStringLiteral("无法建立临时文件夹：%1").arg(m_dir->errorString()));
    m_path = m_dir->filePath(QStringLiteral("文档.docx"));
    QSaveFile f(m_path);
    // QSaveFile commits by renaming, so a failed write leaves no partial document; the size
    // comparison catches short writes.
    if (!f.open(QIODevice::WriteOnly) || f.write(docx) != docx.size() || !f.commit())
        return fail(QStringLiteral("无法写入临时文件：%1").arg(f.errorString()));
    // Remembering the bytes handed out means a change event that leaves the content as it was,
    // such as a folder event from another file, emits nothing.
    m_last = docx;

    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(m_path);
    // After a save by renaming, the file's watch is lost, so the folder event is the one that
    // still arrives.
    m_watcher->addPath(m_dir->path());
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &WordProcessorSession::changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &WordProcessorSession::changed);

    const QUrl url = QUrl::fromLocalFile(m_path);
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        return fail(
            QStringLiteral("无法用字处理软件打开文档，请检查是否安装了字处理软件（如LibreOffice）。"));
    return true;
}

void WordProcessorSession::stop()
{
    m_settle->stop();
    // Deleting the watcher drops its connections and marks the session as not running.
    delete m_watcher;
    m_watcher = nullptr;
    m_path.clear();
    m_last.clear();
    // Destroying the QTemporaryDir removes the folder together with the written file.
    m_dir.reset();
}

void WordProcessorSession::changed()
{
    // Events already queued when stop ran find a null watcher and do nothing.
    if (!m_watcher)
        return;
    // After a save by renaming, the old file is gone from the watch list.
    if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path))
        m_watcher->addPath(m_path);
    m_settle->start();
}

void WordProcessorSession::readBack()
{
    if (!m_watcher)
        return;
    // Checked again here because the file may have reappeared after the last change event.
    if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path))
        m_watcher->addPath(m_path);
    QFile f(m_path);
    // A missing or unreadable file just skips this round; the next change event tries again.
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxDocumentSize)
        return;
    const QByteArray bytes = f.readAll();
    // Empty bytes are not emitted and leave m_last as it was, so a later full write is still
    // reported.
    if (bytes.isEmpty() || bytes == m_last)
        return;
    m_last = bytes;
    Q_EMIT saved(bytes);
}

} // namespace korvo::word
