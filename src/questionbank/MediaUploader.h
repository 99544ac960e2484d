#pragma once

#include <QString>
#include <functional>

namespace korvo::questionbank {

// Puts a question's media file into the web server's media folder.
class MediaUploader
{
public:
    enum class Result
    {
        Ok,
        Busy,           // an earlier transfer was still running; it has been aborted
        ConnectFailed,  // the server could not be reached or refused the login
        TransferFailed, // the folder, the local file or the transfer failed
    };
    // Bytes sent and the size of the transfer (0 while unknown). Called on the caller's thread.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    virtual ~MediaUploader() = default;
    // Stores localPath under remoteName in the media folder.
    virtual Result upload(const QString& localPath, const QString& remoteName, const Progress& progress) = 0;
};

} // namespace korvo::questionbank
