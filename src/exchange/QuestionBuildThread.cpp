/*
 * Runs one producer thread that builds planned questions in order into a queue guarded by one
 * mutex, while next() hands them out on the caller's thread; one condition variable wakes either
 * side on any change. m_readyBytes tracks the stored size of the queue, and m_done with m_failure
 * tell next() that nothing more will come.
 */
#include "exchange/QuestionBuildThread.h"

#include "exchange/ImportSpool.h"
#include "exchange/ImportTexts.h"
#include "exchange/ImportedQuestionBuilder.h"
#include "word/WordError.h"

#include <chrono>

namespace korvo::exchange {

// m_thread is the last member, so every other member is set before run starts.
QuestionBuildThread::QuestionBuildThread(ImportedQuestionBuilder& builder, const QList<PlannedQuestion>& planned,
                                         double score, int timeLimit, qint64 maxBytesAhead)
    : m_builder(builder), m_planned(planned), m_score(score), m_timeLimit(timeLimit),
      m_maxBytesAhead(maxBytesAhead), m_thread([this] { run(); })
{
}

QuestionBuildThread::~QuestionBuildThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void QuestionBuildThread::run()
{
    for (const PlannedQuestion& planned : m_planned) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        std::optional<ImportMessage> failure;
        ImportedQuestion q;
        try {
            // Built outside the lock, so next() can hand out queued questions meanwhile.
            q = m_builder.build(planned, m_score, m_timeLimit);
        } catch (const word::WordError& e) {
            failure = ImportMessage::error(e.message());
        } catch (const std::exception&) {
            failure = ImportMessage::error(ImportTexts::WriteFailed);
        }
        std::unique_lock lock(m_mutex);
        if (failure) {
            m_failure = std::move(failure);
            break;
        }
        const qint64 bytes = ImportSpool::storedSize(q);
        // An empty queue always admits the question; otherwise it waits for room, e.g. with 10 MB
        // allowed and 8 MB queued a 3 MB question waits until next() takes one.
        m_changed.wait(lock, [&] { return m_stop || m_ready.empty() || m_readyBytes + bytes <= m_maxBytesAhead; });
        if (m_stop)
            return;
        m_ready.push_back(std::move(q));
        m_readyBytes += bytes;
        lock.unlock();
        m_changed.notify_all();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
}

QuestionBuildThread::Next QuestionBuildThread::next(int waitMs)
{
    Next next;
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !m_ready.empty() || m_done; });
    if (!m_ready.empty()) {
        next.state = State::Built;
        next.question = std::move(m_ready.front());
        m_ready.pop_front();
        m_readyBytes -= ImportSpool::storedSize(next.question);
        lock.unlock();
        m_changed.notify_all();
    } else if (m_done) {
        next.state = m_failure ? State::Failed : State::Finished;
        next.failure = m_failure;
    }
    return next;
}

} // namespace korvo::exchange
