#pragma once

// Several clients of one database at the same moment, for the tests of what happens when they meet.

#include "TestDatabase.h"

#include "db/Transaction.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <optional>
#include <thread>

namespace korvo::test {

// A client that holds a write transaction open until release(): on PostgreSQL the rows it has
// written or locked so far, on SQLite the whole database. Clients started meanwhile wait for it, and
// go on in whatever order the database lets them once it is released.
class BlockingClient
{
public:
    BlockingClient(ScratchDatabase& scratch, const QString& name)
        : m_scratch(scratch), m_db(scratch.connectAgain(name))
    {
        m_tx.emplace(*m_db);
    }
    // Without release() the transaction is rolled back.
    ~BlockingClient() = default;

    db::Database& db() { return *m_db; }

    // Returns once `count` other clients wait for a lock (PostgreSQL shows them in pg_stat_activity),
    // or after a pause long enough for them to get there (SQLite shows no waiting clients; there they
    // are served one after another whatever the timing, so nothing depends on it). False when they do
    // not all wait within a few seconds.
    bool waitForWaiting(int count)
    {
        if (m_db->engine() == db::Engine::SQLite) {
            QThread::msleep(300);
            return true;
        }
        // Asked on a connection of its own: a transaction keeps the figures of its first look.
        auto observer = m_scratch.connectAgain(QStringLiteral("observer"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const int waiting = observer
                                    ->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                            "WHERE datname = current_database() "
                                                            "AND wait_event_type = 'Lock'"))
                                    .toInt();
            if (waiting >= count)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    void release()
    {
        m_tx->commit();
        m_tx.reset();
    }

private:
    ScratchDatabase& m_scratch;
    std::unique_ptr<db::Database> m_db;
    std::optional<db::Transaction> m_tx;
};

// Work of another client on a thread of its own, with its own connection (a connection belongs to
// the thread that opened it). The exception it throws, if any, is kept for the test to look at.
class OtherClient
{
public:
    OtherClient(ScratchDatabase& scratch, const QString& name, std::function<void(db::Database&)> work)
        : m_thread([&scratch, name, work = std::move(work), this] {
              try {
                  auto db = scratch.connectAgain(name);
                  work(*db);
              } catch (const std::exception& e) {
                  m_error = QString::fromUtf8(e.what());
              }
          })
    {
    }
    ~OtherClient() { join(); }

    // Waits for the work to end; the exception's text, if it threw one.
    std::optional<QString> join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    std::optional<QString> m_error;
    std::thread m_thread;
};

} // namespace korvo::test
