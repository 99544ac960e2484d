#pragma once

#include "db/CatalogueKind.h"

#include <QString>
#include <QVector>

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
    // or moved away, or a first one added) and returns the flag.
    bool refreshChildFlag(int muluId);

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
