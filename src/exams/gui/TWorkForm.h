#pragma once

#include "exams/ExamSelection.h"
#include "exams/ExamSession.h"
#include "exams/gui/ExamAnswerWindow.h"

namespace korvo::exams {

// "登录考试": the candidate answers the exam one question at a time. The answer of the question being left
// is saved at once; what cannot be saved yet is kept and sent again at every 3-second tick, which also
// sends the heartbeat, shows the server's clock and ends the attempt at the candidate's own end.
class TWorkForm : public ExamAnswerWindow
{
    Q_OBJECT
public:
    TWorkForm(app::SessionState& session, CandidateStore& store, const ExamTicket& ticket,
              QWidget* parent = nullptr);

    void FormShow();
    void Timer1Timer();

    const ExamSession& session() const { return m_exam; }

protected:
    ExamScript& script() override { return m_exam; }
    const ExamScript& script() const override { return m_exam; }
    void saveResult(const CandidateAnswer& answer, CandidateStore::Save result) override;
    void writtenAnswerGiven() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showNotice();
    void leaveForTimeUp();

    ExamTicket m_ticket;
    ExamSession m_exam;
    bool m_closing = false;
    bool m_connectionTrouble = false;
};

} // namespace korvo::exams
