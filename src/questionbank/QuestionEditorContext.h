#pragma once

#include "questionbank/AnswerKeyRules.h"
#include "questionbank/MediaUploader.h"
#include "questionbank/QuestionEditorRecord.h"

#include <QByteArray>
#include <QUrl>
#include <functional>

namespace korvo::app {
struct SessionState;
}
namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// What a window hands to the question editor: the session and connection, whether a question is new
// (and where it goes) or changed (and which), the record it keeps for the edit (CurQuestion), the stored
// documents of a changed question, and how media are played and sent.
struct QuestionEditorContext
{
    app::SessionState* session = nullptr;
    db::Database* database = nullptr;
    EditMode mode = EditMode::New;
    int muluId = 0;     // new question: the target catalogue
    int questionId = 0; // change: the question; a new question's id after a save
    QuestionEditorRecord* current = nullptr;
    AnswerKeyRules::Opener opener = AnswerKeyRules::Opener::QuestionBank;
    QByteArray questionDocx; // change: the stored documents
    QByteArray answerDocx;

    // Sends media files; when null the editor uses the FTP service of the settings.
    MediaUploader* uploader = nullptr;
    // Plays a media address (a local file or the web server's copy) in the media window.
    std::function<void(const QUrl&)> playMedia;
};

} // namespace korvo::questionbank
