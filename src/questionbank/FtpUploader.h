#pragma once

#include "questionbank/FtpSettings.h"
#include "questionbank/MediaUploader.h"

#include <atomic>

namespace korvo::questionbank {

// Uploads media files to the media folder of the FTP server with libcurl (binary transfer, TLS when the
// server offers it). The transfer runs on a worker thread while the caller's event loop keeps the
// windows painted; progress is reported on the caller's thread.
class FtpUploader final : public MediaUploader
{
public:
    explicit FtpUploader(FtpSettings settings);
    ~FtpUploader() override;

    Result upload(const QString& localPath, const QString& remoteName, const Progress& progress) override;

    bool isBusy() const { return m_busy; }
    // Asks a running transfer to stop; it then ends as failed.
    void abort() { m_abort = true; }

    // The ftp:// address of a file in the media folder.
    QString remoteUrl(const QString& remoteName) const;

    // Limits of one transfer: connecting, and a transfer that stops moving.
    static constexpr int ConnectTimeoutSeconds = 10;
    static constexpr int StalledSeconds = 30;

private:
    FtpSettings m_settings;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_abort{false};
};

} // namespace korvo::questionbank
