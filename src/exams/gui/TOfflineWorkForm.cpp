/*
 * Runs a downloaded exam in the shared exam window, using the offline store as the script. The
 * first show opens the script, fills the list and starts a one-second timer that only refreshes
 * the hidden status panels. Closing saves the answer on screen once, stops the timer and removes
 * the scratch files. Failed saves are reported with a type-specific message and the store's error.
 */
#include "exams/gui/TOfflineWorkForm.h"

#include "app/SessionState.h"
#include "exams/gui/ExamWidgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace korvo::exams {

TOfflineWorkForm::TOfflineWorkForm(app::SessionState& session, OfflineStore& store, const OfflineExam& exam,
                                   QWidget* parent)
    : ExamAnswerWindow(session, OptionOrder::Variant::Offline,
                       {QStringLiteral("不答此题，将答案空缺"), QStringLiteral("撰写非标准化试题答案")},
                       parent),
      m_store(store), m_script(store, exam.examId, exam.account), m_end(exam.endTime)
{
    setObjectName(QStringLiteral("TOfflineWorkForm"));
    setWindowTitle(QStringLiteral("本地考试"));
    m_status->hide();
    // The timer fills the status panels each second even though the bar is hidden.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TOfflineWorkForm::Timer1Timer);
}

void TOfflineWorkForm::showEvent(QShowEvent* event)
{
    ExamAnswerWindow::showEvent(event);
    // The setup runs on the first show only, and not again after opening has failed and marked the
    // window closed.
    if (!m_loaded && !m_closed)
        FormShow();
}

void TOfflineWorkForm::FormShow()
{
    makeScratchFiles();
    if (!m_script.open()) {
        say(m_store.error());
        // m_closed is set before rejecting, so reject skips close() and closeEvent has no answer
        // to save. The reject is deferred because this runs inside the show, before exec's event
        // loop is running.
        m_closed = true;
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    showQuestions();
    m_timer->start();
}

void TOfflineWorkForm::Timer1Timer()
{
    // Shown only: nothing here depends on the workstation's clock.
    m_endPanel->setText(QStringLiteral("考试结束时间:") + m_end.toString(ListTimeFormat));
    m_nowPanel->setText(QStringLiteral("当前本地时间:") +
                        QDateTime::currentDateTime().toString(ListTimeFormat));
}

void TOfflineWorkForm::saveResult(const CandidateAnswer& answer, CandidateStore::Save result)
{
    if (result == CandidateStore::Save::Saved)
        return;
    // A true/false question gets its own failure text. The store's error follows only when it has
    // one.
    say(answer.type == TrueFalseType ? TrueFalseSaveFailedText : SaveFailedText);
    if (!m_store.error().isEmpty())
        say(m_store.error());
}

void TOfflineWorkForm::closeEvent(QCloseEvent* event)
{
    // The guard makes the save and cleanup run once, even if the window is closed more than once.
    if (!m_closed) {
        saveCurrent();
        m_timer->stop();
        m_files.remove();
        m_closed = true;
    }
    ExamAnswerWindow::closeEvent(event);
}

} // namespace korvo::exams
