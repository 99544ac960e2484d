/*
 * Takes write locks by engine. On PostgreSQL it uses SELECT ... FOR UPDATE for rows and LOCK TABLE
 * for a whole table. On SQLite it runs an UPDATE that sets the id column to itself, so the
 * transaction becomes a writer.
 */
#include "paperbank/WriteLock.h"

#include "db/Database.h"

#include <QStringList>
#include <algorithm>

namespace korvo::paperbank {

int WriteLock::rows(db::Database& db, const QString& table, const QString& idColumn, QList<int> ids)
{
    // Sorting and deduplicating turns {5, 2, 5} into {2, 5}. Locks are then taken in ascending
    // order, and row() can compare the count found with 1. An empty list returns 0 without running
    // a statement.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.isEmpty())
        return 0;
    QStringList marks;
    QVariantList values;
    for (int id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    // One placeholder per id, e.g. "ID IN (?,?)" for two ids.
    const QString in = idColumn + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    if (db.engine() == db::Engine::PostgreSQL) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + table +
                                  QStringLiteral(" WHERE ") + in + QStringLiteral(" ORDER BY ") + idColumn +
                                  QStringLiteral(" FOR UPDATE"),
                              values);
        int found = 0;
        // Each row fetched is a row locked, so the rows are counted by stepping through them.
        while (q.next())
            ++found;
        return found;
    }
    // A write, even one that changes nothing, takes SQLite's write lock (waiting for another writer).
    return db
        .exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + idColumn + QStringLiteral(" = ") +
                  idColumn + QStringLiteral(" WHERE ") + in,
              values)
        .numRowsAffected();
}

void WriteLock::table(db::Database& db, const QString& table, const QString& idColumn)
{
    if (db.engine() == db::Engine::PostgreSQL) {
        // Conflicts with row locks (FOR UPDATE) and every write, not with plain reads.
        db.execDdl(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN EXCLUSIVE MODE"));
        return;
    }
    // WHERE 1 = 0 matches no row, but the statement is still a write and so takes SQLite's write
    // lock.
    db.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + idColumn + QStringLiteral(" = ") +
            idColumn + QStringLiteral(" WHERE 1 = 0"));
}

} // namespace korvo::paperbank
