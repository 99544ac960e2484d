/*
 * Wraps one named Qt SQL connection. The constructor opens it for SQLite or a server engine and
 * applies the session settings. exec and execDdl run statements and throw DbError on failure, and
 * scalar, insert, serverTime and tableExists build on exec. The dialect made from the URL's engine
 * supplies driver names, type names, timeout and locking text. CommandTimeout changes the
 * statement timeout for a scope and puts the old one back.
 */
#include "db/Database.h"

#include <QSqlError>
#include <QSqlRecord>

namespace korvo::db {

Database::Database(const DbUrl& url, const QString& connectionName)
    : m_url(url), m_connectionName(connectionName), m_dialect(Dialect::create(url.engine))
{
    // A connection left under the same name is removed first; otherwise addDatabase would replace
    // it with a warning.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect->driverName(), connectionName);
    if (!db.isValid())
        throw DbError(QStringLiteral("database driver %1 is not installed").arg(m_dialect->driverName()));
    if (url.engine == Engine::SQLite) {
        db.setDatabaseName(url.path);
        // The busy timeout is given in milliseconds, so SQLite waits as long as the default
        // statement timeout.
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DefaultCommandTimeoutSeconds * 1000));
    } else {
        db.setHostName(url.host);
        db.setPort(url.port);
        db.setDatabaseName(url.database);
        // With an operating-system login, no user or password is set.
        if (!url.osLogin) {
            db.setUserName(url.user);
            db.setPassword(url.password);
        }
        QString options = QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds);
        if (!url.sslMode.isEmpty())
            options += QStringLiteral(";sslmode=") + url.sslMode;
        db.setConnectOptions(options);
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        // The local handle is cleared before removeDatabase because Qt warns when a connection is
        // removed while a copy of it is still alive.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("cannot open %1").arg(url.displayText()), error);
    }
    applyPragmas();
}

Database::~Database()
{
    {
        // The inner block ends this copy before removeDatabase, for the same reason.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::handle() const
{
    // Passing false keeps a closed connection closed instead of reopening it.
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::isOpen() const
{
    return handle().isOpen();
}

void Database::close()
{
    QSqlDatabase db = handle();
    db.close();
}

void Database::applyPragmas()
{
    if (engine() == Engine::SQLite) {
        execDdl(QStringLiteral("PRAGMA foreign_keys=ON"));
        // Pages of 16 KB rather than 4 KB for a new file (an existing one keeps its own): the question
        // bank's documents and web copies then take a quarter of the overflow pages, and an import
        // writes them in a quarter of the steps.
        execDdl(QStringLiteral("PRAGMA page_size=16384"));
        // WAL lets readers go on while one client writes; FULL keeps a commit across a power loss.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        execDdl(QStringLiteral("PRAGMA synchronous=FULL"));
    } else {
        execDdl(QStringLiteral("SET client_min_messages TO warning"));
    }
    setCommandTimeout(DefaultCommandTimeoutSeconds);
}

void Database::setCommandTimeout(int seconds)
{
    // Negative values count as 0. The lock wait is the default when seconds is 0 and otherwise the
    // smaller of seconds and the default, so a long statement timeout never lengthens the lock
    // wait.
    seconds = qMax(0, seconds);
    const int lockWait =
        seconds == 0 ? DefaultCommandTimeoutSeconds : qMin(seconds, DefaultCommandTimeoutSeconds);
    for (const SqlStatement& s : m_dialect->timeoutStatements(seconds * 1000, lockWait * 1000))
        exec(s.sql, s.values);
    // Stored only after every timeout statement has succeeded.
    m_commandTimeout = seconds;
}

CommandTimeout::CommandTimeout(Database& db, int seconds) : m_db(db), m_previous(db.commandTimeout())
{
    m_db.setCommandTimeout(seconds);
}

CommandTimeout::~CommandTimeout()
{
    try {
        m_db.setCommandTimeout(m_previous);
    } catch (const DbError&) {
        // The connection is gone, or its transaction failed and the rollback undoes the change.
        m_db.m_commandTimeout = m_previous;
    }
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("prepare failed: ") + sql, q.lastError());
    // Values bind to the '?' placeholders in order.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(QStringLiteral("statement failed: ") + sql, q.lastError());
    return q;
}

void Database::execDdl(const QString& sql)
{
    QSqlQuery q(handle());
    if (!q.exec(sql))
        throw DbError(QStringLiteral("statement failed: ") + sql, q.lastError());
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery q = exec(sql, values);
    // No row gives a null QVariant, which toInt and toString read as 0 and empty.
    if (!q.next())
        return {};
    return q.value(0);
}

qint64 Database::insert(const QString& sql, const QVariantList& values, const QString& idColumn)
{
    // The id column is requested with RETURNING, so sql must be a single INSERT with no trailing
    // semicolon.
    QSqlQuery q = exec(sql + QStringLiteral(" RETURNING ") + idColumn, values);
    if (!q.next())
        throw DbError(QStringLiteral("no id returned: ") + sql);
    return q.value(0).toLongLong();
}

QDateTime Database::serverTime()
{
    const QVariant v = scalar(QStringLiteral("SELECT ") + m_dialect->nowExpression());
    QDateTime t = v.toDateTime();
    // When the driver gives the time as text, it is parsed as ISO with milliseconds; an unparsable
    // value stays invalid.
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t;
}

bool Database::tableExists(const QString& name)
{
    return scalar(m_dialect->tableExistsQuery(), {name}).toInt() > 0;
}

void Database::createTempTable(const QString& name, const QString& columnsDdl)
{
    execDdl(m_dialect->createTempTable(name, columnsDdl));
}

} // namespace korvo::db
