/*
 * Runs the candidate's online exam on top of ExamAnswerWindow, with ExamSession served through
 * script(). The first show opens the session, draws the questions and starts the tick timer. Each
 * tick saves the written answer being typed, calls ExamSession::tick, updates the clocks and the
 * status notice, and ends the attempt on time-up or when another workstation takes over. Closing
 * saves the current answer, closes the session, asks before leaving answers unsaved, and removes
 * the scratch files. m_closing and m_closed keep re-entered close and time-up paths from running
 * twice.
 */
#include "exams/gui/TWorkForm.h"

#include "exams/WaitingRoom.h"
#include "exams/gui/ExamWidgets.h"
#include "exams/gui/TAnswerForm.h"
#include "ui/DialogService.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace korvo::exams {

TWorkForm::TWorkForm(app::SessionState& session, CandidateStore& store, const ExamTicket& ticket,
                     QWidget* parent)
    : ExamAnswerWindow(session, OptionOrder::Variant::Online,
                       {QStringLiteral("不答此题空缺答案"), QStringLiteral("撰写答案")}, parent),
      m_ticket(ticket), m_exam(store, ticket.examId, ticket.courseId)
{
    setObjectName(QStringLiteral("TWorkForm"));
    setWindowTitle(QStringLiteral("登录考试"));
    auto* leave = new QPushButton(QStringLiteral("退出考试"), this);
    leave->setObjectName(QStringLiteral("Button2"));
    m_buttons->addWidget(leave);
    connect(leave, &QPushButton::clicked, this, &QDialog::close);
    m_endPanel->setText(ExamSession::InitialEndText);
    m_nowPanel->setText(ExamSession::InitialNowText);
    m_timer->setInterval(ExamSession::TickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TWorkForm::Timer1Timer);
    // Each save result redraws its question so the answer's state shows. The lambda captures this,
    // and m_exam is a member, so it cannot outlive the form.
    m_exam.setSaveObserver(
        [this](const CandidateAnswer& answer, CandidateStore::Save) { drawQuestion(answer.questionId); });
}

void TWorkForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show does not reopen the session once it is loaded or while it is closing.
    if (!m_loaded && !m_closing)
        FormShow();
}

void TWorkForm::FormShow()
{
    makeScratchFiles();
    const ExamSession::Open opened = m_exam.open();
    if (opened != ExamSession::Open::Ready) {
        // Not being admitted gets its own text; every other failure gets the admission-failed
        // text.
        say(opened == ExamSession::Open::NotAdmitted ? ExamSelection::NotTakenText
                                                     : WaitingRoom::AdmissionFailedText);
        // m_closed makes closeEvent skip saving. The reject is queued rather than called inside
        // the show handler.
        m_closed = true;
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    showQuestions();
    m_timer->start();
}

void TWorkForm::saveResult(const CandidateAnswer&, CandidateStore::Save result)
{
    switch (result) {
    case CandidateStore::Save::Saved:
    // Answers saved offline are kept by the session and sent again on later ticks, so they need no
    // message.
    case CandidateStore::Save::Offline:
        break;
    case CandidateStore::Save::Failed:
    case CandidateStore::Save::NotYours:
        say(ExamSession::SaveFailedText);
        break;
    case CandidateStore::Save::TooLate:
        // Leaving is deferred so it does not run inside the save callback.
        QTimer::singleShot(0, this, &TWorkForm::leaveForTimeUp);
        break;
    }
    showNotice();
}

void TWorkForm::showNotice()
{
    // Connection trouble outranks the unsaved count; with neither, the notice is cleared.
    if (m_connectionTrouble)
        m_status->showMessage(ExamSession::ConnectionNoticeText);
    else if (m_exam.unsaved() > 0)
        m_status->showMessage(ExamSession::unsavedNotice(m_exam.unsaved()));
    else
        m_status->clearMessage();
}

void TWorkForm::Timer1Timer()
{
    if (m_closing || !m_loaded)
        return;
    // The written answer being typed is kept safe while the answer window is open.
    if (m_answerWindow && m_current >= 0) {
        const AnswerForms::Target target = targetOf(m_current);
        // Row id 0 means there is no answer row to write into, so nothing is given.
        if (target.answerRowId != 0)
            m_exam.give(AnswerForms::written(target, m_answerWindow->document()));
    }
    const ExamSession::Tick t = m_exam.tick();
    if (!t.ran)
        return;
    // When the server is not reached, the previous clock texts stay on screen.
    m_connectionTrouble = !t.reached;
    if (t.reached) {
        m_endPanel->setText(t.endText);
        m_nowPanel->setText(t.nowText);
    }
    showNotice();
    if (t.otherWorkstation) {
        // The timer stops before the message box so that no tick runs while it is open.
        m_timer->stop();
        say(ExamSession::OtherWorkstationNoticeText);
        close();
        return;
    }
    if (t.timeUp)
        leaveForTimeUp();
}

void TWorkForm::leaveForTimeUp()
{
    if (m_closing || m_closed)
        return;
    m_timer->stop();
    // With the answer window open, its reject leads back here, and the second pass reaches the
    // message.
    if (m_answerWindow) {
        // Closing it writes the answer file; Button1Click then sends it and comes back here.
        m_answerWindow->reject();
        return;
    }
    say(ExamSession::TimeUpText);
    close();
}

void TWorkForm::writtenAnswerGiven()
{
    if (m_exam.timeIsUp())
        leaveForTimeUp();
}

void TWorkForm::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        QDialog::closeEvent(event);
        return;
    }
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    saveCurrent();
    m_timer->stop();
    const int unsaved = m_exam.close();
    // After time-up, the window closes without asking, whatever is unsaved. Answering No restores
    // the timer and keeps the exam open.
    if (unsaved > 0 && !m_exam.timeIsUp()) {
        const ui::Answer a = ui::DialogService::instance().ask(QStringLiteral("确认！"),
                                                               ExamSession::closeWithUnsavedQuestion(unsaved),
                                                               ui::Buttons::YesNo, ui::Icon::Warning);
        if (a != ui::Answer::Yes) {
            m_closing = false;
            m_timer->start();
            event->ignore();
            return;
        }
    }
    m_files.remove();
    m_closed = true;
    QDialog::closeEvent(event);
}

} // namespace korvo::exams
