/*
 * Turns flat catalogue rows into the ordered list a search visits. It indexes the rows by id and
 * by parent, then finds the start's name path by following parent links upward. It then walks the
 * subtree depth first with an explicit stack and emits each catalogue after its children, with its
 * "A:B:" path. load() only reads the rows with the user's rights and passes them to build().
 */
#include "questionbank/SearchScope.h"

#include "questionbank/QuestionCatalogueRights.h"

#include <QSet>
#include <algorithm>

namespace korvo::questionbank {

SearchScope SearchScope::build(const db::CatalogueRights& rows, int startId)
{
    // Both hashes hold pointers into rows, which outlives every use here.
    QHash<int, const db::TMyRec*> byId;
    QHash<int, QVector<const db::TMyRec*>> children;
    for (const db::TMyRec& rec : rows)
        byId.insert(rec.MuluId, &rec);
    for (const db::TMyRec& rec : rows)
        children[rec.ParentId].push_back(&rec);
    // Siblings are sorted by id so the result order does not depend on row order.
    for (auto& list : children)
        std::sort(list.begin(), list.end(),
                  [](const db::TMyRec* a, const db::TMyRec* b) { return a->MuluId < b->MuluId; });

    SearchScope scope;
    const db::TMyRec* start = byId.value(startId);
    if (!start)
        return scope;

    // The start's own path, from the root down.
    QStringList names;
    QSet<int> seen;
    // The upward walk stops at parent id 0, at a parent missing from rows, or at an id seen
    // before. For example, C (parent B), B (parent A), A (parent 0) gives the path "A:B:C:".
    for (const db::TMyRec* r = start; r && !seen.contains(r->MuluId); r = byId.value(r->ParentId)) {
        seen.insert(r->MuluId);
        names.prepend(r->Name);
        if (r->ParentId == 0)
            break;
    }
    QString startPath;
    for (const QString& n : names)
        startPath += n + QLatin1Char(':');

    // Depth first without recursion (trees may be deep); a catalogue is listed after its children.
    struct Frame
    {
        const db::TMyRec* rec;
        QString path;
        int next = 0; // index of the next child to visit
    };
    QVector<Frame> stack{{start, startPath, 0}};
    QSet<int> visited{startId};
    while (!stack.isEmpty()) {
        // top is used only before push_back, which may reallocate the stack.
        Frame& top = stack.last();
        const QVector<const db::TMyRec*>& kids = children.value(top.rec->MuluId);
        if (top.next < kids.size()) {
            const db::TMyRec* child = kids.at(top.next++);
            // Children the user cannot view are skipped along with their subtree. visited keeps a
            // catalogue reached twice through bad parent ids from being listed again.
            if (!child->CanView || visited.contains(child->MuluId))
                continue;
            visited.insert(child->MuluId);
            const QString path = top.path + child->Name + QLatin1Char(':');
            stack.push_back({child, path, 0});
            continue;
        }
        // This is reached only after all children are done, so each catalogue follows its subtree.
        scope.m_catalogues.push_back({top.rec->MuluId, top.path});
        scope.m_paths.insert(top.rec->MuluId, top.path);
        stack.pop_back();
    }
    return scope;
}

SearchScope SearchScope::load(db::Database& db, int courseId, int startId, int userAccount)
{
    return build(QuestionCatalogueRights::load(db, courseId, userAccount), startId);
}

} // namespace korvo::questionbank
