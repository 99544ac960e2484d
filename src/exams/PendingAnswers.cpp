/*
 * Holds answers that could not be saved yet, at most one per question, and retries them in order
 * on flush. Each result is passed to report before the held list changes.
 */
#include "exams/PendingAnswers.h"

namespace korvo::exams {

void PendingAnswers::put(const CandidateAnswer& answer)
{
    for (CandidateAnswer& held : m_held) {
        if (held.questionId == answer.questionId) {
            // A newer answer to the same question replaces the held one in its place, so the list
            // keeps its first order.
            held = answer;
            return;
        }
    }
    m_held.append(answer);
}

const CandidateAnswer* PendingAnswers::find(qint64 questionId) const
{
    for (const CandidateAnswer& held : m_held) {
        if (held.questionId == questionId)
            return &held;
    }
    return nullptr;
}

PendingAnswers::Flush PendingAnswers::flush(CandidateStore& store, int examId, const Report& report)
{
    Flush flush;
    // i is not advanced after removeAt, because the next answer has moved into slot i.
    for (qsizetype i = 0; i < m_held.size();) {
        const CandidateAnswer answer = m_held.at(i);
        const CandidateStore::Save result = store.save(examId, answer);
        if (report)
            report(answer, result);
        switch (result) {
        case CandidateStore::Save::Saved:
            ++flush.saved;
            m_held.removeAt(i);
            continue;
        case CandidateStore::Save::TooLate:
            ++flush.late;
            m_held.removeAt(i);
            continue;
        case CandidateStore::Save::NotYours:
            ++flush.notYours;
            m_held.removeAt(i);
            continue;
        case CandidateStore::Save::Offline:
            flush.offline = true;
            // The current answer and all later ones stay held for the next flush.
            return flush;
        case CandidateStore::Save::Failed:
            // A failed save stays held, and the loop moves on to the next answer.
            ++i;
            continue;
        }
    }
    return flush;
}

} // namespace korvo::exams
