#pragma once

#include "exams/AnswerForms.h"
#include "exams/ExamScratchFiles.h"
#include "exams/ExamScript.h"

#include <QDialog>
#include <QList>
#include <QSet>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace korvo::app {
struct SessionState;
}
namespace korvo::word {
class DocumentView;
}

namespace korvo::exams {

class TAnswerForm;

// What the online and the local exam window share: the question list, the question and answer panes,
// the answer controls of each question type with the option order, and saving the answer of the question
// being left to the window's script.
class ExamAnswerWindow : public QDialog
{
    Q_OBJECT
public:
    ~ExamAnswerWindow() override;

    void Button6Click();      // leave the question unanswered
    void Button1Click();      // write the written answer
    void SpeedButton1Click(); // "多媒体内容"

    // The question shown (a row of the question list), or -1.
    int currentQuestion() const { return m_current; }
    void showQuestionAt(int row);
    // The answer window while it is open.
    TAnswerForm* answerWindow() const { return m_answerWindow; }
    bool isAnswered(int row) const;
    QTimer* timer() const { return m_timer; }

protected:
    struct ButtonTexts
    {
        QString blank; // Button6
        QString write; // Button1
    };
    ExamAnswerWindow(app::SessionState& session, OptionOrder::Variant variant, const ButtonTexts& texts,
                     QWidget* parent);

    virtual ExamScript& script() = 0;
    virtual const ExamScript& script() const = 0;
    // Told how the save of an answer left on screen went.
    virtual void saveResult(const CandidateAnswer& answer, CandidateStore::Save result) = 0;
    // The answer window closed and its answer was saved.
    virtual void writtenAnswerGiven() {}

    // Makes the scratch files in the session's temporary folder.
    void makeScratchFiles();
    // Fills the question list from the opened script and shows the first question.
    void showQuestions();
    void saveCurrent();
    void drawRow(int row);
    void drawQuestion(qint64 questionId);
    AnswerForms::Target targetOf(int row) const;
    static void say(const QString& text);

    // Escape closes the window like its close button, so that the answer on screen is saved; once the
    // window has closed itself it goes.
    void reject() override;

    app::SessionState& m_session;
    ExamScratchFiles m_files;
    bool m_loaded = false;
    bool m_closed = false;
    int m_current = -1;
    TAnswerForm* m_answerWindow = nullptr;
    QVBoxLayout* m_buttons;
    QStatusBar* m_status;
    QLabel* m_endPanel;
    QLabel* m_nowPanel;
    QTimer* m_timer;

private:
    void buildAnswerControls(QWidget* parent, QLayout* row, const ButtonTexts& texts);
    void rowChanged(int row);
    void giveAnswer(const CandidateAnswer& answer);
    std::optional<CandidateAnswer> answerOnScreen() const;
    void loadSingleChoiceItems(const QString& letters);
    void clearChoices();
    void setGroupsEnabled(bool trueFalse, bool single, int multipleBoxes);

    OptionOrder::Variant m_variant;
    AnswerControls m_controls;
    QSet<int> m_visited;
    bool m_writtenChanged = false;

    QTableWidget* m_list;
    word::DocumentView* m_question;
    word::DocumentView* m_answer;
    QToolButton* m_media;
    QGroupBox* m_trueFalseGroup;
    QButtonGroup* m_trueFalse;
    QGroupBox* m_singleGroup;
    QGridLayout* m_singleLayout;
    QButtonGroup* m_single;
    QGroupBox* m_multipleGroup;
    QList<QCheckBox*> m_boxes;
    QPushButton* m_blank;
    QPushButton* m_write;
};

} // namespace korvo::exams
