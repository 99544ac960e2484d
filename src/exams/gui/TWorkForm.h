#pragma once

#include "exams/AnswerForms.h"
#include "exams/ExamScratchFiles.h"
#include "exams/ExamSelection.h"
#include "exams/ExamSession.h"

#include <QDialog>
#include <QList>
#include <QSet>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolButton;

namespace korvo::app {
struct SessionState;
}
namespace korvo::word {
class DocumentView;
}

namespace korvo::exams {

class TAnswerForm;

// "登录考试": the candidate answers the exam one question at a time. The answer of the question being left
// is saved at once; what cannot be saved yet is kept and sent again at every 3-second tick, which also
// sends the heartbeat, shows the server's clock and ends the attempt at the candidate's own end.
class TWorkForm : public QDialog
{
    Q_OBJECT
public:
    TWorkForm(app::SessionState& session, CandidateStore& store, const ExamTicket& ticket,
              QWidget* parent = nullptr);
    ~TWorkForm() override;

    void FormShow();
    void Timer1Timer();
    void Button6Click();      // "不答此题空缺答案"
    void Button1Click();      // "撰写答案"
    void SpeedButton1Click(); // "多媒体内容"

    // The question shown (a row of the question list), or -1.
    int currentQuestion() const { return m_current; }
    void showQuestionAt(int row);
    const ExamSession& session() const { return m_exam; }
    QTimer* timer() const { return m_timer; }
    // The answer window while it is open.
    TAnswerForm* answerWindow() const { return m_answerWindow; }
    bool isAnswered(int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildAnswerControls(QWidget* parent, QLayout* row);
    void rowChanged(int row);
    void saveCurrent();
    void giveAnswer(const CandidateAnswer& answer);
    std::optional<CandidateAnswer> answerOnScreen() const;
    void loadSingleChoiceItems(const QString& letters);
    void clearChoices();
    void setGroupsEnabled(bool trueFalse, bool single, int multipleBoxes);
    void drawRow(int row);
    void showNotice();
    void leaveForTimeUp();
    AnswerForms::Target targetOf(int row) const;
    static void say(const QString& text);

    app::SessionState& m_session;
    ExamTicket m_ticket;
    ExamSession m_exam;
    ExamScratchFiles m_files;
    AnswerControls m_controls;
    QSet<int> m_visited;
    int m_current = -1;
    bool m_loaded = false;
    bool m_writtenChanged = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_connectionTrouble = false;
    TAnswerForm* m_answerWindow = nullptr;

    QTableWidget* m_list;
    word::DocumentView* m_question;
    word::DocumentView* m_answer;
    QToolButton* m_media;
    QGroupBox* m_trueFalseGroup;
    QButtonGroup* m_trueFalse;
    QGroupBox* m_singleGroup;
    QGridLayout* m_singleLayout;
    QButtonGroup* m_single;
    QString m_singleLetters;
    QGroupBox* m_multipleGroup;
    QList<QCheckBox*> m_boxes;
    QPushButton* m_blank;
    QPushButton* m_write;
    QStatusBar* m_status;
    QLabel* m_endPanel;
    QLabel* m_nowPanel;
    QTimer* m_timer;
};

} // namespace korvo::exams
