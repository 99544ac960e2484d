/*
 * Turns the candidate's two entry buttons into store calls. login() and continueExam() each refuse
 * when no row is selected and map the store's outcome to a message. Only on success do they record
 * the chosen exam through remember(), so ticket() keeps the previous exam after a failed call.
 */
#include "exams/ExamSelection.h"

namespace korvo::exams {

void ExamSelection::remember(const ExamListing& exam, bool isNew)
{
    m_ticket.examId = exam.examId;
    m_ticket.courseId = exam.courseId;
    m_ticket.paperId = exam.paperId;
    m_ticket.examEnd = exam.endTime;
    // The duration is the listed span from begin to end in milliseconds, e.g. 09:00 to 10:30 gives
    // 5400000.
    m_ticket.durationMs = exam.beginTime.msecsTo(exam.endTime);
    m_ticket.isNew = isNew;
}

ExamSelection::Result ExamSelection::login(const std::optional<ExamListing>& exam)
{
    if (!exam)
        return {false, NoExamChosenText};
    switch (m_store.login(exam->examId)) {
    case CandidateStore::Login::LoggedIn:
        remember(*exam, true);
        return {true, {}};
    case CandidateStore::Login::OtherWorkstation:
        return {false, OtherWorkstationText};
    case CandidateStore::Login::AlreadyTaken:
        return {false, AlreadyTakenText};
    case CandidateStore::Login::Failed:
        break;
    }
    // Failed, and any value outside the listed cases, falls through to the generic failure text.
    return {false, LoginFailedText};
}

ExamSelection::Result ExamSelection::continueExam(const std::optional<ExamListing>& exam)
{
    if (!exam)
        return {false, NoExamChosenText};
    switch (m_store.continueExam(exam->examId)) {
    case CandidateStore::Continuation::Continued:
        remember(*exam, false);
        return {true, {}};
    case CandidateStore::Continuation::NotTaken:
        return {false, NotTakenText};
    case CandidateStore::Continuation::OtherWorkstation:
        return {false, OtherWorkstationText};
    case CandidateStore::Continuation::Failed:
        break;
    }
    return {false, ContinueFailedText};
}

} // namespace korvo::exams
