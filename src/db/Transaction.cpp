/*
 * Transaction begins with the dialect's own begin statement and ends with the driver's commit, or
 * with a rollback from the destructor while still open. Savepoint nests inside an open transaction
 * under one fixed name. Its destructor rolls back to that name and then releases it, and release()
 * keeps the work.
 */
#include "db/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace korvo::db {

Transaction::Transaction(Database& db, Mode mode) : m_db(db)
{
    // Begun by statement: the driver's own begin is always a deferred one on SQLite.
    QSqlQuery begin(m_db.handle());
    if (!begin.exec(m_db.dialect().beginTransaction(mode == Mode::Writing)))
        throw DbError(QStringLiteral("cannot begin a transaction"), begin.lastError());
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.handle().rollback();
}

void Transaction::commit()
{
    QSqlDatabase h = m_db.handle();
    // The error is copied before rollback() so the reported cause is the commit's. m_open is
    // cleared on both paths so the destructor never rolls back a second time.
    if (!h.commit()) {
        const QSqlError error = h.lastError();
        h.rollback();
        m_open = false;
        throw DbError(QStringLiteral("commit failed"), error);
    }
    m_open = false;
}

namespace {

const QString SavepointName = QStringLiteral("korvo_part");

void runSavepointStatement(Database& db, const QString& sql)
{
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        throw DbError(sql, q.lastError());
}

} // namespace

Savepoint::Savepoint(Database& db) : m_db(db)
{
    runSavepointStatement(m_db, QStringLiteral("SAVEPOINT ") + SavepointName);
    m_open = true;
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    // Rolling back to the savepoint alone would leave it defined, so it is released too. The
    // transaction then goes on as it was before the savepoint. Errors are swallowed because a
    // destructor must not throw.
    try {
        runSavepointStatement(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + SavepointName);
        runSavepointStatement(m_db, QStringLiteral("RELEASE SAVEPOINT ") + SavepointName);
    } catch (const DbError&) {
        // The connection is lost or the transaction is gone: its end reports it.
    }
}

void Savepoint::release()
{
    runSavepointStatement(m_db, QStringLiteral("RELEASE SAVEPOINT ") + SavepointName);
    m_open = false;
}

} // namespace korvo::db
