#pragma once

#include "db/CatalogueKind.h"
#include "db/CatalogueLocalRow.h"
#include "db/CatalogueNode.h"
#include "db/TMyRec.h"

#include <QVector>

namespace korvo::db {

// Builds catalogue trees in memory from rows that are already at hand. Every builder descends into a
// catalogue only when its row says it has children, and visits each id at most once, so a damaged
// table whose parent ids form a loop still gives a finite tree.
class CatalogueBuilder
{
public:
    // The descendants of parentId, depth first; siblings keep the order of rows.
    static CatalogueNodes fromRows(const QVector<TMyRec>& rows, int parentId);

    // The same from the session's catalogue rights, rights included. In the question tree a catalogue
    // the user may not view is left out together with everything below it; other trees show all.
    static CatalogueNodes fromRights(const CatalogueRights& rights, int parentId, CatalogueKind kind);

    // The same from the import's local catalogue rows (no rights).
    static CatalogueNodes fromLocal(const QVector<CatalogueLocalRow>& rows, int parentId);
};

} // namespace korvo::db
