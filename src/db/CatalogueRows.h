#pragma once

#include "db/CatalogueKind.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>

namespace korvo::db {

class Database;

// Statements on the rows of one catalogue table. They run in the caller's transaction when it has one;
// each is a single statement, so it is atomic on its own as well. Database errors are not caught here:
// the caller reports them with its own message.
class CatalogueRows
{
public:
    CatalogueRows(Database& db, CatalogueKind kind, int courseId = 0);

    // Deletes the rows of muluId's subtree that have no sub-catalogues: muluId itself when it is a
    // leaf, otherwise only the leaves below it. The caller then deletes the remaining rows one by one
    // while it removes the tree nodes. The root department is never deleted. Returns the rows deleted.
    int deleteLeafRows(int muluId);

    // Deletes the one row (what the tree's deletion handler does for every node of a deleted subtree).
    // The root department is refused. Returns whether a row was deleted.
    bool deleteRow(int muluId);

    // Sets the row's child flag to whether it has sub-catalogues now (after the last one was deleted
    // or moved away, or a first one added) and returns the flag. Locks the row first, so that a
    // sub-catalogue another client adds meanwhile is counted.
    bool refreshChildFlag(int muluId);

    // True when the catalogue has sub-catalogues.
    bool hasChildren(int muluId);

    // Locks the rows against changes by other clients until the caller's transaction ends and returns
    // the ids that exist. Rows are locked in ascending id order, so that two clients that lock
    // overlapping rows never wait for each other in a circle. On SQLite the write transaction holds the
    // whole database already and this only reads.
    //
    // The rule that keeps the tree whole: whatever attaches to a catalogue (a sub-catalogue, a moved
    // catalogue or question) locks that catalogue's row first and checks afterwards; whatever removes
    // or moves catalogues locks their rows first.
    QSet<int> lockRows(const QList<int>& ids);
    bool lockRow(int muluId);
    // Locks the rows wanted() names, then asks again, until it names no row that is not locked yet:
    // which rows it names (a subtree, a chain of parents) may change until those rows are locked.
    // Returns the rows locked.
    QSet<int> lockUntilStable(const std::function<QList<int>()>& wanted);

    // muluId and every catalogue below it; empty when there is no such catalogue.
    QList<int> subtree(int muluId);

    // True when candidateId is the parent, grandparent and so on of muluId.
    bool isAncestor(int muluId, int candidateId);

    // The names from the root down to muluId, each followed by ':' ("A:B:"; a root gives "A:").
    // Empty when there is no such catalogue.
    QString path(int muluId);

    // muluId followed by its parent, grandparent and so on, as far as the rows go.
    QVector<int> chainToRoot(int muluId);

private:
    struct Link
    {
        int id;
        int parent;
        QString name;
    };
    QVector<Link> chain(int muluId);

    Database& m_db;
    CatalogueKind m_kind;
    QString m_table;
};

} // namespace korvo::db
