#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace korvo::db {

class Database;

// Inserts many rows into one table in few statements: multi-row INSERT … VALUES statements with every
// value bound, each holding as many rows as the engine binds values for (or fewer, when asked), run by
// BulkStatement in the caller's transaction. With an id column it collects the new ids of the rows in
// the order they were added.
//
// The table and column names are the caller's own texts, never data. A failed statement throws
// DbError; the caller's transaction then takes back whatever the batch wrote before.
class BatchInsert
{
public:
    BatchInsert(Database& db, const QString& table, const QStringList& columns, const QString& idColumn = {});
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // At most this many rows in one statement; the engine's limit on bound values may allow fewer.
    void setMaxRowsPerStatement(int rows);
    int rowsPerStatement() const { return m_rowsPerStatement; }

    // Adds a row, one value per column in their order; writes the rows waiting once they fill a
    // statement.
    void add(const QVariantList& values);
    // Writes the rows still waiting.
    void flush();

    int waitingRows() const { return m_waiting; }
    int rowsWritten() const { return m_written; }
    // The new ids of the rows written so far, in the order the rows were added (empty without an id
    // column).
    const QList<qint64>& ids() const { return m_ids; }

private:
    Database& m_db;
    QString m_table;
    QStringList m_columns;
    QString m_idColumn;
    int m_rowsPerStatement = 1;
    QVariantList m_values;
    int m_waiting = 0;
    int m_written = 0;
    QList<qint64> m_ids;
};

} // namespace korvo::db
