#pragma once

#include "db/CatalogueKind.h"
#include "db/CatalogueNode.h"
#include "db/TMyRec.h"

#include <QVector>

namespace korvo::db {

class Database;

// Reads catalogue tables. A tree or subtree costs one statement, whatever its size; the tree is then
// put together in memory (CatalogueBuilder). Nodes read here carry no rights.
class CatalogueLoader
{
public:
    explicit CatalogueLoader(Database& db) : m_db(db) {}

    // Every row of the tree's table, ordered by id (the question-bank window makes its catalogue rights
    // from these).
    QVector<TMyRec> rows(CatalogueKind kind, int courseId = 0);
    // The rows below parentId at any depth, ordered by id.
    QVector<TMyRec> subtreeRows(CatalogueKind kind, int courseId, int parentId);

    // The descendants of parentId, depth first, children by id; a catalogue's children are read only
    // when its row says it has some. parentId 0 gives the whole tree.
    CatalogueNodes loadSubtree(CatalogueKind kind, int courseId, int parentId);

private:
    QVector<TMyRec> read(CatalogueKind kind, const QString& sql, const QVariantList& values);

    Database& m_db;
};

} // namespace korvo::db
