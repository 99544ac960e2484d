#pragma once

#include <QString>
#include <QUrl>

namespace korvo::questionbank {

// Names of a question's media file on the web server.
class MediaNames
{
public:
    // The stored file name: course + "_" + question + the local file's extension ("7_1234.avi"). Only
    // letters and digits of the extension are kept, so the name is always a plain file name.
    static QString remoteFileName(int courseId, int questionId, const QString& localPath);
    // The address the players open: http on the web server, the media folder and the stored name.
    static QUrl webAddress(const QString& webServerIP, const QString& mediaFileName);

    static inline const QString MediaFolder = QStringLiteral("/ZELFTP");
};

} // namespace korvo::questionbank
