#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// Reads the stored documents and the media reference of one question. Every read answers nothing
// when the question no longer exists (another user deleted it since the list was filled).
class QuestionDocuments
{
public:
    QuestionDocuments(db::Database& db, int courseId);

    struct Media
    {
        bool haveMedia = false;
        QString fileName;
    };
    struct Shown
    {
        QByteArray document; // the question document
        Media media;
    };

    // The question document with the media flag: what selecting a question shows.
    std::optional<Shown> questionWithMedia(int stId);
    std::optional<QByteArray> question(int stId);
    std::optional<QByteArray> answer(int stId);
    std::optional<Media> media(int stId);

    // Where the web server keeps a question's media file: http://<server>/ZELFTP/<file name>.
    static QUrl mediaUrl(const QString& webServerIp, const QString& mediaFileName);

private:
    std::optional<QByteArray> blob(const char* column, int stId);

    db::Database& m_db;
    QString m_table;
};

} // namespace korvo::questionbank
