/*
 * Steps a logged-in candidate through the wait before an exam. Each tick() polls the exam state
 * and sends a heartbeat, then asks for admission once the exam has left set-up. The loop ends on
 * admission, cancellation, a claim from another workstation, refused admission, or maxPolls ticks.
 * Once out of Waiting, tick() only returns the phase, and message() gives the text for a failed
 * phase.
 */
#include "exams/WaitingRoom.h"

namespace korvo::exams {

WaitingRoom::WaitingRoom(CandidateStore& store, int examId, int maxPolls)
    : m_store(store), m_examId(examId), m_maxPolls(maxPolls)
{
}

WaitingRoom::Phase WaitingRoom::tick()
{
    if (m_phase != Phase::Waiting)
        return m_phase;
    // The maxPolls-th tick polls but sends no heartbeat and times out. With maxPolls 3, the third
    // tick ends the wait.
    ++m_polls;
    const CandidateStore::Poll poll = m_store.pollExam(m_examId);
    m_trouble = poll.status != CandidateStore::Status::Ok;
    if (m_polls >= m_maxPolls) {
        m_store.leaveTimedOut(m_examId); // a failure leaves the row as it is; the invigilator sees it decay
        return m_phase = Phase::TimedOut;
    }
    const CandidateStore::Beat beat = m_store.heartbeat(m_examId);
    if (beat == CandidateStore::Beat::OtherWorkstation)
        return m_phase = Phase::OtherWorkstation;
    if (beat == CandidateStore::Beat::Offline)
        m_trouble = true;
    // No reply, no state, or a state still in set-up keeps waiting.
    if (poll.status != CandidateStore::Status::Ok || !poll.state || *poll.state == ExamState::SetUp)
        return m_phase;
    if (*poll.state == ExamState::Cancelled) {
        m_store.leaveCancelled(m_examId);
        return m_phase = Phase::Cancelled;
    }
    const CandidateStore::Admission admission = m_store.admit(m_examId);
    switch (admission.status) {
    case CandidateStore::Status::Ok:
        m_end = admission.end;
        return m_phase = Phase::Admitted;
    case CandidateStore::Status::Offline:
        // Not admitted yet or the reply was lost: admitting again at the next tick finds out which.
        m_trouble = true;
        return m_phase;
    case CandidateStore::Status::Failed:
        break;
    }
    return m_phase = Phase::AdmissionFailed;
}

QString WaitingRoom::message() const
{
    switch (m_phase) {
    case Phase::Waiting:
    case Phase::Admitted:
        return {};
    case Phase::Cancelled:
        return CancelledText;
    case Phase::TimedOut:
        return TimedOutText;
    case Phase::AdmissionFailed:
        return AdmissionFailedText;
    case Phase::OtherWorkstation:
        return OtherWorkstationText;
    }
    return {};
}

} // namespace korvo::exams
