#pragma once

#include "exams/CandidateAnswer.h"
#include "exams/CandidateStore.h"

#include <QList>
#include <functional>

namespace korvo::exams {

// Answers given on screen that the database does not hold yet, the latest one per question. A failed
// save keeps its answer here; flush() sends them again (at every tick and before closing).
class PendingAnswers
{
public:
    // Holds answer in place of any answer held for the same question.
    void put(const CandidateAnswer& answer);
    bool isEmpty() const { return m_held.isEmpty(); }
    int size() const { return int(m_held.size()); }
    bool holds(qint64 questionId) const { return find(questionId) != nullptr; }
    // The answer held for a question, or nullptr.
    const CandidateAnswer* find(qint64 questionId) const;
    const QList<CandidateAnswer>& held() const { return m_held; }

    struct Flush
    {
        int saved = 0;
        int late = 0;     // refused after the candidate's end: let go
        int notYours = 0; // refused, no such row of the candidate: let go
        bool offline = false;
    };
    using Report = std::function<void(const CandidateAnswer&, CandidateStore::Save)>;
    // Sends each held answer once, oldest first; stops at the first that finds the server away.
    Flush flush(CandidateStore& store, int examId, const Report& report = {});

private:
    QList<CandidateAnswer> m_held;
};

} // namespace korvo::exams
