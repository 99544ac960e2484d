#pragma once

#include <QList>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// Locks taken as the first statement of a write transaction, so that two users who change the same
// rows one after the other wait for each other instead of interleaving their statements. On
// PostgreSQL these are row and table locks; on SQLite every write transaction holds the database's
// one write lock, and the lock statement simply takes it before anything is read.
class WriteLock
{
public:
    // Locks the rows of table whose idColumn is one of ids (in ascending order, so that two
    // transactions never wait for each other in a circle). Returns the number of rows found.
    static int rows(db::Database& db, const QString& table, const QString& idColumn, QList<int> ids);
    static bool row(db::Database& db, const QString& table, const QString& idColumn, int id)
    {
        return rows(db, table, idColumn, {id}) == 1;
    }

    // Locks the whole table against other writers and row locks; plain reads go on.
    static void table(db::Database& db, const QString& table, const QString& idColumn);
};

} // namespace korvo::paperbank
