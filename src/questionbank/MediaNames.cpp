/*
 * Derives the stored media file name from course, question and a filtered extension, and the http
 * address of that file under MediaFolder.
 */
#include "questionbank/MediaNames.h"

#include <QFileInfo>

namespace korvo::questionbank {

QString MediaNames::remoteFileName(int courseId, int questionId, const QString& localPath)
{
    QString extension;
    // Keeps the suffix up to its first non-ASCII-alphanumeric character: "clip.mp4~" for course 7,
    // question 1234 gives "7_1234.mp4", and a file without suffix gives "7_1234".
    for (QChar c : QFileInfo(localPath).suffix()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            extension += c;
        else
            break;
    }
    QString name = QString::number(courseId) + QLatin1Char('_') + QString::number(questionId);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return name;
}

QUrl MediaNames::webAddress(const QString& webServerIP, const QString& mediaFileName)
{
    // The server setting may carry a port ("10.0.0.5:8080").
    QUrl url(QStringLiteral("http://") + webServerIP.trimmed());
    url.setPath(MediaFolder + QLatin1Char('/') + mediaFileName);
    return url;
}

} // namespace korvo::questionbank
