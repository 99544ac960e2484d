#pragma once

#include "db/DbError.h"
#include "db/DbUrl.h"
#include "db/Dialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

namespace korvo::db {

// One named Qt SQL connection with the dialect of its engine. Statements take bound values only;
// every failure throws DbError. A Database belongs to the thread that opened it.
class Database
{
public:
    // Opens the connection; throws DbError when the server cannot be reached or the file opened.
    Database(const DbUrl& url, const QString& connectionName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const Dialect& dialect() const { return *m_dialect; }
    Engine engine() const { return m_dialect->engine(); }
    const DbUrl& url() const { return m_url; }
    QSqlDatabase handle() const;
    bool isOpen() const;
    void close();

    // Runs a statement with positional '?' values.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    // Runs a statement without binding (DDL, multi-part server code). Never takes outside values.
    void execDdl(const QString& sql);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Runs an INSERT and returns the new identity value of idColumn.
    qint64 insert(const QString& sql, const QVariantList& values, const QString& idColumn);

    QDateTime serverTime();
    bool tableExists(const QString& name);
    void createTempTable(const QString& name, const QString& columnsDdl);

    // How long one statement may take, in seconds (0: no limit), before it fails with DbError. A wait for
    // a row or table that another connection holds fails at the same time, or after
    // DefaultCommandTimeoutSeconds when the limit is longer: long work may run long, but a client that
    // holds a lock never keeps it waiting for more than the usual time. SQLite limits only the waits.
    // Set it outside a transaction: on PostgreSQL a rollback would also undo it.
    void setCommandTimeout(int seconds);
    int commandTimeout() const { return m_commandTimeout; }

    // The time-out of every statement unless long work sets its own (CommandTimeout), in seconds.
    static constexpr int DefaultCommandTimeoutSeconds = 15;
    // A limit for long work that writes much in few statements (imports of whole banks), in seconds.
    static constexpr int LongWorkTimeoutSeconds = 600;
    // The time-out for connection attempts, in seconds.
    static constexpr int ConnectTimeoutSeconds = 10;

private:
    friend class CommandTimeout;
    void applyPragmas();

    DbUrl m_url;
    QString m_connectionName;
    std::unique_ptr<Dialect> m_dialect;
    int m_commandTimeout = DefaultCommandTimeoutSeconds;
};

// Gives the statements of one piece of long work their own time-out and puts the connection's back when
// it goes out of scope. Make it before the work's transaction begins.
class CommandTimeout
{
public:
    CommandTimeout(Database& db, int seconds);
    ~CommandTimeout();
    CommandTimeout(const CommandTimeout&) = delete;
    CommandTimeout& operator=(const CommandTimeout&) = delete;

private:
    Database& m_db;
    int m_previous;
};

} // namespace korvo::db
