#pragma once

#include "questionbank/MediaUploader.h"
#include "questionbank/QuestionEditorRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// Writes an edited question: the row with its parameters and answer key, both documents (the answer
// generated for the objective types), their web copies, the first paragraph and the plain text for
// search, and the exercise-set entries, in one transaction; then the media file, when one was chosen.
//
// The work is in two steps so that a window can keep painting: prepareDocuments() makes everything
// derived from the documents (web copies may need LibreOffice for metafile pictures) and touches no
// database, so it may run on any thread; save() writes on the connection's own thread.
class QuestionSaver
{
public:
    struct Request
    {
        EditMode mode = EditMode::New;
        int courseId = 0;
        int muluId = 0;     // new question: the target catalogue
        int questionId = 0; // change: the question
        QuestionEditorRecord values;
        QByteArray questionDocx;
        QByteArray answerDocx; // the edited answer; ignored for the objective types
        // Change: the stored document (with its web copy and texts) stays as it is. Set when the
        // editor could not read it and the user gave no new content for it. The generated answer of
        // the objective types is written all the same.
        bool keepStoredQuestion = false;
        bool keepStoredAnswer = false;
        bool mediaNewlyChosen = false;
        QString mediaLocalPath;
    };

    // Everything a save derives from the documents.
    struct Documents
    {
        QByteArray questionDocx, answerDocx, nrWeb, daWeb;
        QString nrText, nrPlain, daPlain;
        bool writeQuestion = true;
        bool writeAnswer = true;
    };

    struct Result
    {
        bool saved = false;
        int questionId = 0;
        QuestionEditorRecord values; // as written: the completed answer key, the stored media name
        QByteArray answerDocx;       // the answer as written (generated for the objective types)
        // When not saved: the message for the user, titled "错误！".
        QString error;
        // Said to the user after a save whose media upload failed; the question is saved without it.
        QStringList warnings;
    };

    // uploader may be null when no media can be sent (the save then reports the upload as failed).
    QuestionSaver(db::Database& db, MediaUploader* uploader = nullptr) : m_db(db), m_uploader(uploader) {}

    // Both steps on the calling thread.
    Result save(const Request& request, const MediaUploader::Progress& progress = {});
    // Nothing when a document cannot be read or written (the save then fails with its message).
    static std::optional<Documents> prepareDocuments(const Request& request) noexcept;
    // Writes what prepareDocuments() made of the same request.
    Result save(const Request& request, const Documents& documents,
                const MediaUploader::Progress& progress = {});

    // The messages of a failed save.
    static inline const QString NewFailedText = QStringLiteral("写入新试题失败！");
    static inline const QString ChangeFailedText = QStringLiteral("写入试题失败！");
    static inline const QString QuestionGoneText =
        QStringLiteral("查找试题失败！当前被编辑的试题可能已经不存在。");

private:
    // Sends the file and records it in the row; false (with the upload's own message in warnings)
    // when it could not be sent.
    bool uploadMedia(const Request& request, int questionId, const MediaUploader::Progress& progress,
                     Result& result);

    db::Database& m_db;
    MediaUploader* m_uploader;
};

} // namespace korvo::questionbank
