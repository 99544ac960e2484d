/*
 * Turns flat catalogue rows into nested node trees. The rows are first indexed by parent id. A
 * depth-first descent then starts at the given parent and appends each included row's node in row
 * order. The descent goes into a row only when its HasChild flag is set. A set of visited ids
 * stops loops and duplicate ids. The other builders change only the filter or the input rows:
 * fromRights drops unviewable question catalogues, and fromLocal converts import rows and reuses
 * fromRows.
 */
#include "db/CatalogueBuilder.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace korvo::db {
namespace {

// Indices of rows by parent id, each list in row order.
QHash<int, QVector<int>> indexByParent(const QVector<TMyRec>& rows)
{
    QHash<int, QVector<int>> byParent;
    byParent.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        byParent[rows[i].ParentId].push_back(i);
    return byParent;
}

CatalogueNodes build(const QVector<TMyRec>& rows, int parentId,
                     const std::function<bool(const TMyRec&)>& include)
{
    const QHash<int, QVector<int>> byParent = indexByParent(rows);
    // Holds the ids already placed in the tree; when a later row repeats an id, only the first one
    // reached is kept.
    QSet<int> visited;
    // Explicit recursion over an index; the depth of real trees is small.
    std::function<void(int, CatalogueNodes&)> descend = [&](int parent, CatalogueNodes& out) {
        const auto it = byParent.constFind(parent);
        if (it == byParent.constEnd())
            return;
        for (int i : *it) {
            const TMyRec& rec = rows[i];
            // A row that is left out is never descended into, so everything below it is dropped
            // too.
            if (!include(rec) || visited.contains(rec.MuluId))
                continue;
            visited.insert(rec.MuluId);
            out.push_back(CatalogueNode{rec, {}});
            // Rows that name this id as parent are ignored when HasChild is false.
            if (rec.HasChild)
                descend(rec.MuluId, out.back().children);
        }
    };
    CatalogueNodes result;
    // Seeding with the start id ends a loop back to it: with rows {id 5, parent 0} and {id 0,
    // parent 5}, descending from 0 adds 5 and then skips 0.
    visited.insert(parentId);
    descend(parentId, result);
    return result;
}

} // namespace

CatalogueNodes CatalogueBuilder::fromRows(const QVector<TMyRec>& rows, int parentId)
{
    return build(rows, parentId, [](const TMyRec&) { return true; });
}

CatalogueNodes CatalogueBuilder::fromRights(const CatalogueRights& rights, int parentId, CatalogueKind kind)
{
    const bool viewableOnly = kind == CatalogueKind::Question;
    return build(rights, parentId,
                 [viewableOnly](const TMyRec& rec) { return !viewableOnly || rec.CanView; });
}

CatalogueNodes CatalogueBuilder::fromLocal(const QVector<CatalogueLocalRow>& rows, int parentId)
{
    QVector<TMyRec> recs;
    recs.reserve(rows.size());
    for (const CatalogueLocalRow& row : rows) {
        TMyRec rec;
        rec.Name = row.name;
        rec.MuluId = row.id;
        rec.ParentId = row.parentId;
        rec.Pws = row.pws;
        rec.HasChild = row.hasChildren();
        recs.push_back(rec);
    }
    return fromRows(recs, parentId);
}

} // namespace korvo::db
