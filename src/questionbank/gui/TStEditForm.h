#pragma once

#include "questionbank/QuestionEditorContext.h"
#include "questionbank/QuestionSaver.h"

#include <QDialog>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenuBar;
class QProgressBar;
class QToolButton;

namespace korvo::word {
class DocumentView;
}

namespace korvo::questionbank {

class FtpUploader;

// "试题编辑": edits the question document and the answer document of one question in place, with its
// parameters, answer key and media, and saves everything on the way out.
class TStEditForm : public QDialog
{
    Q_OBJECT
public:
    enum class CloseMode
    {
        Save = 0,
        Discard = 1,
        Ask = 2,
    };

    explicit TStEditForm(QuestionEditorContext& context, QWidget* parent = nullptr);
    ~TStEditForm() override;

    CloseMode closeMode() const { return m_closeMode; }
    // Which document the view shows.
    bool answerShown() const { return m_answerShown; }
    bool hasMedia() const { return m_hasMedia; }
    word::DocumentView* documentView() const { return m_view; }
    // The documents as edited so far (the one in the view included). A stored document the editor
    // could not read is given back as stored until the user gives new content for it.
    QByteArray questionDocx() const;
    QByteArray answerDocx() const;

    // Saves the question; true when it was written. A failure says why and leaves the editor as it was.
    bool saveQuestion();

public Q_SLOTS:
    void QuestionClick();    // "题目内容", "编辑题目内容"
    void AnswerClick();      // "答案内容", "编辑答案内容"
    void ParametersClick();  // "修改参数", "编辑试题属性"
    void LoadMediaClick();   // "读入多媒体内容"
    void PlayMediaClick();   // "播放多媒体内容"
    void ClearMediaClick();  // "清除多媒体内容"
    void SaveExitClick();    // "保存并退出", "保存修改"
    void DiscardExitClick(); // "放弃并退出", "放弃修改"
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // One of the two documents being edited.
    struct Edited
    {
        QByteArray docx;         // as stored, or as last taken from the view
        bool unreadable = false; // docx is the stored document, which cannot be shown: it is kept
        bool told = false;       // the user was told so
    };

    void start();
    void showDocument(bool answer);
    Edited& edited(bool answer) { return answer ? m_answer : m_question; }
    const Edited& edited(bool answer) const { return answer ? m_answer : m_question; }
    QByteArray documentOf(bool answer) const;
    // True while the view shows the blank stand-in of an unreadable document, untouched.
    bool viewHoldsStandIn() const;
    // Takes the view's document into the one being edited; false (said to the user) when it cannot be
    // written.
    bool keepViewDocument();
    // Makes the web copies and texts of the documents on a worker thread; the window keeps painting.
    std::optional<QuestionSaver::Documents> prepareDocuments(const QuestionSaver::Request& request);
    void setControlsEnabled(bool on);
    void setQuestionEntriesEnabled(bool questionOn, bool answerOn);
    void showUploadProgress(qint64 sent, qint64 total);
    void endProgress();
    MediaUploader* uploader();

    QuestionEditorContext& m_context;
    QuestionEditorRecord& m_current;
    CloseMode m_closeMode = CloseMode::Ask;
    bool m_answerShown = false;
    bool m_hasMedia = false;
    bool m_mediaNewlyChosen = false;
    QString m_mediaPath;
    bool m_answerKeySet = false;
    bool m_saving = false;
    Edited m_question;
    Edited m_answer;
    QByteArray m_standIn; // the blank document shown in place of an unreadable one
    std::unique_ptr<FtpUploader> m_ftp;

    QMenuBar* m_menuBar;
    QAction* m_saveItem;
    QAction* m_discardItem;
    QAction* m_questionItem;
    QAction* m_answerItem;
    QAction* m_parametersItem;
    QAction* m_loadMediaItem;
    QAction* m_playMediaItem;
    QAction* m_clearMediaItem;
    QToolButton* m_discardButton;
    QToolButton* m_saveButton;
    QToolButton* m_questionButton;
    QToolButton* m_answerButton;
    QToolButton* m_parametersButton;
    QToolButton* m_loadMediaButton;
    QToolButton* m_playMediaButton;
    QToolButton* m_clearMediaButton;
    QLabel* m_status;
    QProgressBar* m_progress;
    word::DocumentView* m_view;
};

} // namespace korvo::questionbank
