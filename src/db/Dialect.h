#pragma once

#include "db/DbUrl.h"
#include "db/FullText.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace korvo::db {

// A piece of a WHERE clause and the values its '?' marks take, in order.
struct SqlCondition
{
    QString sql;
    QVariantList values;
};

// A whole statement and the values its '?' marks take, in order.
struct SqlStatement
{
    QString sql;
    QVariantList values;
};

// Everything that differs between the two engines. No other code knows which engine it talks to.
class Dialect
{
public:
    virtual ~Dialect() = default;
    static std::unique_ptr<Dialect> create(Engine engine);

    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;

    // Expands the type tokens of a portable DDL text: {ID} {BIGID} {BIT} {FALSE} {TRUE} {BLOB}
    // {DATETIME} {FLOAT} {TEXT}.
    QString ddl(QString text) const;

    // An expression for the server's current local time.
    virtual QString nowExpression() const = 0;
    // The server's current local time when the statement runs, also late in a long transaction (where
    // nowExpression() may give the time the transaction began).
    virtual QString clockExpression() const { return nowExpression(); }
    // An ORDER BY expression that shuffles rows.
    virtual QString randomOrder() const = 0;
    // The statement that tells whether a table exists; binds the table name once.
    virtual QString tableExistsQuery() const = 0;
    // CREATE statement for a table private to the connection.
    virtual QString createTempTable(const QString& name, const QString& columnsDdl) const;
    // Case-insensitive substring match of column against a bound pattern.
    virtual QString likeInsensitive(const QString& column) const = 0;

    // The statements that limit, for the rest of the session, how long one statement may run (runMs, 0 for
    // no limit) and how long it may wait for a row or table another connection holds (lockWaitMs, more
    // than 0). SQLite cannot stop a running statement: only its waits are limited.
    virtual QList<SqlStatement> timeoutStatements(int runMs, int lockWaitMs) const = 0;
    // The statement that begins a transaction. A write transaction takes the engine's write lock at once
    // where the engine has one (SQLite), so that it waits its turn instead of failing half-way when
    // another client wrote first; a reading one shares the database with writers.
    virtual QString beginTransaction(bool write) const = 0;
    // Appended to a SELECT: locks the rows it returns until the transaction ends. Empty where a write
    // transaction already holds the whole database (SQLite).
    virtual QString lockRows() const = 0;
    // The statement that leaves percent of every page of table free when rows are added, so that a row
    // updated later can stay on its page and its indexes need no new entry (PostgreSQL); empty where the
    // engine has no such setting (SQLite).
    virtual QString reservePageSpace(const QString& table, int percent) const = 0;

    // A condition on a row of the course's question table (named alias in the statement) that holds when
    // the plain text of column contains term exactly as given, Latin letters in either case; '%', '_'
    // and quotes in term are plain characters. Uses the course's full-text index (FullText) where it
    // can find the term.
    virtual SqlCondition containsText(int courseId, const QString& alias, FullText::Column column,
                                      const QString& term) const = 0;
    // A LIKE pattern (used with ESCAPE '\') that matches every text containing text literally.
    static QString containsPattern(const QString& text);

protected:
    virtual QString typeFor(const QString& token) const = 0;
};

} // namespace korvo::db
