#include "questionbank/FtpUploader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <cstdio>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace korvo::questionbank {

namespace {

// libcurl's global setup must run once per process before any easy handle is made; the once_flag
// stops several uploaders, even on different threads, from repeating it.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared by the read and progress callbacks of one transfer; it lives on upload's stack for
// the whole perform call.
struct Transfer
{
    std::FILE* file = nullptr;
    std::atomic<bool>* abort = nullptr;
    // Called on the worker thread with the bytes sent and the size.
    std::function<void(qint64, qint64)> onProgress;
    // Starts at -1 so that the first report, even one of 0 bytes, passes the change check.
    qint64 lastReported = -1;
};

// Read callback: fread fills the buffer, and its return of 0 at end of file ends the upload. A set
// abort flag makes libcurl fail with an abort code, which upload reports as TransferFailed.
size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (*t->abort)
        return CURL_READFUNC_ABORT;
    return std::fread(buffer, size, count, t->file);
}

// Returning nonzero aborts the transfer. libcurl can call this many times with the same count, so
// only a changed ulNow is passed on.
int progressCallback(void* user, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* t = static_cast<Transfer*>(user);
    if (*t->abort)
        return 1;
    if (t->onProgress && ulNow != t->lastReported) {
        t->lastReported = ulNow;
        t->onProgress(ulNow, ulTotal);
    }
    return 0;
}

// Codes meaning the server was not reached, refused the login or timed out become ConnectFailed;
// every other code, including an abort from a callback, becomes TransferFailed. A stall under the
// low-speed limit also ends as CURLE_OPERATION_TIMEDOUT, so it counts as a connect failure.
bool isConnectFailure(CURLcode code)
{
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: // a TLS server whose certificate is not trusted
    case CURLE_OPERATION_TIMEDOUT:
        return true;
    default:
        return false;
    }
}

} // namespace

FtpUploader::FtpUploader(FtpSettings settings) : m_settings(std::move(settings))
{
    globalInit();
}

FtpUploader::~FtpUploader() = default;

QString FtpUploader::remoteUrl(const QString& remoteName) const
{
    // The web server address may carry the web port; the FTP service has its own.
    const QString host = QUrl(QStringLiteral("http://") + m_settings.host.trimmed()).host();
    QString folder = m_settings.folder;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // A leading "%2F" makes the folder absolute rather than relative to the login folder.
    QString path;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(part));
    if (folder.startsWith(QLatin1Char('/')) && !path.isEmpty())
        path.insert(1, QStringLiteral("%2F"));
    return QStringLiteral("ftp://") + host + QLatin1Char(':') + QString::number(m_settings.port) + path +
           QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
}

MediaUploader::Result FtpUploader::upload(const QString& localPath, const QString& remoteName,
                                          const Progress& progress)
{
    // exchange sets the flag and returns its old value in one step, so only one of two overlapping
    // calls proceeds. loop.exec below processes events, so the caller's own code can call upload
    // again mid-transfer; that call stops the running one.
    if (m_busy.exchange(true)) {
        // Still sending an earlier file: stop that one and refuse this one.
        m_abort = true;
        return Result::Busy;
    }
    m_abort = false;
    // Clears m_busy on every return from here on, including the early failures below.
    struct BusyReset
    {
        std::atomic<bool>& busy;
        ~BusyReset() { busy = false; }
    } reset{m_busy};

    std::FILE* file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!file)
        return Result::TransferFailed;
    const qint64 size = QFileInfo(localPath).size();

    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        return Result::ConnectFailed;
    }
    const QByteArray url = remoteUrl(remoteName).toUtf8();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();

    QObject context; // lives on the caller's thread; queued calls to it run there
    QEventLoop loop;
    // Without a QCoreApplication there is no event loop to run, so the transfer runs on this
    // thread and progress is called directly.
    const bool withLoop = QCoreApplication::instance() != nullptr;

    Transfer transfer;
    transfer.file = file;
    transfer.abort = &m_abort;
    if (progress && withLoop) {
        // The worker thread posts each report to context, so progress runs on the caller's thread
        // while loop.exec is running.
        transfer.onProgress = [&context, progress](qint64 sent, qint64 total) {
            QMetaObject::invokeMethod(
                &context, [progress, sent, total] { progress(sent, total); }, Qt::QueuedConnection);
        };
    } else if (progress) {
        transfer.onProgress = progress;
    }

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Binary mode, so the file's bytes are sent unchanged.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // TLS is used when the server offers it; otherwise the login and the data go in plain text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(ConnectTimeoutSeconds));
    // Less than 1 byte per second for StalledSeconds ends the transfer with a timeout.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(StalledSeconds));
    // Keeps libcurl from using signals for its timeouts, which matters because perform usually
    // runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    CURLcode code = CURLE_OK;
    if (withLoop) {
        std::thread worker([&] {
            code = curl_easy_perform(curl);
            // The quit is posted after perform returns, behind every progress report this thread
            // posted, so all reports reach the caller before the loop exits.
            QMetaObject::invokeMethod(
                &context, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        // join makes the worker's write to code visible here. It also ensures that no callback
        // touches transfer, context or loop after they go out of scope.
        worker.join();
    } else {
        code = curl_easy_perform(curl);
    }
    curl_easy_cleanup(curl);
    std::fclose(file);

    if (code == CURLE_OK)
        return Result::Ok;
    return isConnectFailure(code) ? Result::ConnectFailed : Result::TransferFailed;
}

} // namespace korvo::questionbank
