#pragma once

#include "exchange/ImportMessage.h"
#include "exchange/ImportPlan.h"
#include "exchange/ImportedQuestion.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace korvo::exchange {

class ImportedQuestionBuilder;

// Makes the documents of an import's planned questions on a thread of its own, in order, a few
// questions ahead of the thread that writes them: the documents of the next questions are made while
// the database stores the ones before. At most maxBytesAhead of documents wait (and always one
// question, however large). The builder and its source document belong to the thread until this
// object is gone; leaving early stops it after the question it is making.
class QuestionBuildThread
{
public:
    QuestionBuildThread(ImportedQuestionBuilder& builder, const QList<PlannedQuestion>& planned, double score,
                        int timeLimit, qint64 maxBytesAhead);
    ~QuestionBuildThread();
    QuestionBuildThread(const QuestionBuildThread&) = delete;
    QuestionBuildThread& operator=(const QuestionBuildThread&) = delete;

    enum class State
    {
        Built,    // question holds the next question
        Failed,   // the next question's documents could not be made; failure says why
        Finished, // every planned question was handed out
        Waiting,  // not made yet (the wait ran out)
    };
    struct Next
    {
        State state = State::Waiting;
        ImportedQuestion question;
        std::optional<ImportMessage> failure;
    };

    // The next question in plan order, waiting at most waitMs for it.
    Next next(int waitMs);

private:
    void run();

    ImportedQuestionBuilder& m_builder;
    const QList<PlannedQuestion>& m_planned;
    const double m_score;
    const int m_timeLimit;
    const qint64 m_maxBytesAhead;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ImportedQuestion> m_ready;
    qint64 m_readyBytes = 0;
    bool m_done = false;
    bool m_stop = false;
    std::optional<ImportMessage> m_failure;
    std::thread m_thread;
};

} // namespace korvo::exchange
