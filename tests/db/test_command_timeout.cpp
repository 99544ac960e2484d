// The command time-out of a connection, on both engines: a statement waiting for a row another client
// holds fails at the time-out instead of waiting on, and long work's own limit is put back after it.
#include "TestDatabase.h"

#include "db/Transaction.h"

using namespace korvo;

namespace {

class CommandTimeoutTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execDdl(QStringLiteral("CREATE TABLE held (id INTEGER PRIMARY KEY, n INTEGER)"));
        db().exec(QStringLiteral("INSERT INTO held (id, n) VALUES (1, 0)"));
    }

    // How long the server lets a statement wait for a lock, in milliseconds.
    int serverLockWait()
    {
        if (GetParam() == db::Engine::SQLite)
            return db().scalar(QStringLiteral("PRAGMA busy_timeout")).toInt();
        return db()
            .scalar(QStringLiteral("SELECT setting FROM pg_settings WHERE name = ?"),
                    {QStringLiteral("lock_timeout")})
            .toInt();
    }
};

TEST_P(CommandTimeoutTest, AWriteWaitingForAnotherClientsLockFailsAtTheTimeout)
{
    EXPECT_EQ(db().commandTimeout(), 15);
    EXPECT_EQ(serverLockWait(), 15000);

    db().setCommandTimeout(1);
    auto other = scratch().connectAgain(QStringLiteral("other-client"));
    {
        db::Transaction held(*other);
        other->exec(QStringLiteral("UPDATE held SET n = n + 1 WHERE id = 1"));
        EXPECT_THROW(db().exec(QStringLiteral("UPDATE held SET n = 5 WHERE id = 1")), db::DbError);
    }
    db().exec(QStringLiteral("UPDATE held SET n = 5 WHERE id = 1"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT n FROM held WHERE id = 1")).toInt(), 5);

    // A statement that runs too long is stopped too, where the engine can stop one.
    if (GetParam() == db::Engine::PostgreSQL) {
        EXPECT_THROW(db().exec(QStringLiteral("SELECT pg_sleep(5)")), db::DbError);
    }
}

TEST_P(CommandTimeoutTest, LongWorkSetsItsOwnLimitAndPutsTheConnectionsBack)
{
    db().setCommandTimeout(1);
    {
        const db::CommandTimeout longWork(db(), db::Database::LongWorkTimeoutSeconds);
        EXPECT_EQ(db().commandTimeout(), 600);
        EXPECT_EQ(serverLockWait(), 15000) << "another client's lock still ends a wait after the usual time";
    }
    EXPECT_EQ(db().commandTimeout(), 1);
    EXPECT_EQ(serverLockWait(), 1000);

    // Work whose transaction failed: its rollback, or the guard, puts the limit back all the same.
    {
        db::Transaction tx(db());
        const db::CommandTimeout longWork(db(), 0);
        EXPECT_THROW(db().exec(QStringLiteral("SELECT n FROM no_such_table")), db::DbError);
    }
    EXPECT_EQ(db().commandTimeout(), 1);
    EXPECT_EQ(serverLockWait(), 1000);
}

KORVO_DB_TEST_SUITE(CommandTimeoutTest);

} // namespace
