/*
 * Runs single statements against one catalogue table whose name is fixed at construction. These
 * delete leaves or single rows, refresh the child flag, lock rows, and walk the tree down
 * (subtree) or up (chain). chainToRoot, isAncestor and path all go through chain, so they share
 * its handling of missing rows and loops.
 */
#include "db/CatalogueRows.h"

#include "db/Database.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace korvo::db {

CatalogueRows::CatalogueRows(Database& db, CatalogueKind kind, int courseId)
    : m_db(db), m_kind(kind), m_table(catalogueTable(kind, courseId))
{
}

int CatalogueRows::deleteLeafRows(int muluId)
{
    // A protected catalogue is left alone without running any statement, and the count is 0.
    if (isProtectedCatalogue(m_kind, muluId))
        return 0;
    // The leaves of the subtree as they are before the statement: the same rows that visiting the
    // subtree child by child and deleting every catalogue without children would remove.
    QString sql = QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT CAST(? AS INTEGER) "
                                 "UNION SELECT c.MULU_ID FROM %1 c JOIN sub ON c.ID_PARENT = sub.id) "
                                 "DELETE FROM %1 WHERE MULU_ID IN (SELECT id FROM sub) "
                                 "AND NOT EXISTS (SELECT 1 FROM %1 k WHERE k.ID_PARENT = %1.MULU_ID)")
                      .arg(m_table);
    // The recursive seed is muluId itself, cast so its type matches MULU_ID in the union. The NOT
    // EXISTS test keeps only rows that have no child row at all.
    QVariantList values{muluId};
    if (m_kind == CatalogueKind::Department) {
        // A second placeholder, bound after muluId, keeps the root department out even when it is
        // a leaf of the subtree.
        sql += QStringLiteral(" AND MULU_ID <> ?");
        values << RootDepartmentId;
    }
    QSqlQuery q = m_db.exec(sql, values);
    return q.numRowsAffected();
}

bool CatalogueRows::deleteRow(int muluId)
{
    if (isProtectedCatalogue(m_kind, muluId))
        return false;
    QSqlQuery q =
        m_db.exec(QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE MULU_ID = ?"), {muluId});
    return q.numRowsAffected() > 0;
}

bool CatalogueRows::refreshChildFlag(int muluId)
{
    // The row is locked before the child test, so a client attaching a child (which locks this row
    // first) cannot slip in between the test and the update.
    lockRow(muluId);
    const bool children = hasChildren(muluId);
    m_db.exec(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
              {children, muluId});
    return children;
}

bool CatalogueRows::hasChildren(int muluId)
{
    return m_db
        .exec(QStringLiteral("SELECT MULU_ID FROM ") + m_table +
                  QStringLiteral(" WHERE ID_PARENT = ? LIMIT 1"),
              {muluId})
        .next();
}

QSet<int> CatalogueRows::lockRows(const QList<int>& ids)
{
    QSet<int> found;
    if (ids.isEmpty())
        return found;
    // Sorting and removing duplicates gives the ascending lock order; for example {7, 3, 7}
    // becomes {3, 7}.
    QList<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList marks;
    QVariantList values;
    for (int id : sorted) {
        marks << QStringLiteral("?");
        values << id;
    }
    // The dialect's suffix turns the SELECT into a locking read. Ids with no row do not come back,
    // so the returned set may be smaller than ids.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MULU_ID FROM %1 WHERE MULU_ID IN (%2) ORDER BY MULU_ID")
                                    .arg(m_table, marks.join(QLatin1Char(','))) +
                                m_db.dialect().lockRows(),
                            values);
    while (q.next())
        found.insert(q.value(0).toInt());
    return found;
}

bool CatalogueRows::lockRow(int muluId)
{
    return lockRows({muluId}).contains(muluId);
}

QSet<int> CatalogueRows::lockUntilStable(const std::function<QList<int>()>& wanted)
{
    // Each round only grows the set; it ends as soon as another client stops changing these rows, which
    // it cannot do for long once they are locked.
    constexpr int MaxRounds = 50;
    // locked holds rows already held, and missing holds ids that had no row, so neither is asked
    // for again.
    QSet<int> locked;
    QSet<int> missing;
    for (int round = 0; round < MaxRounds; ++round) {
        QList<int> fresh;
        for (int id : wanted())
            if (!locked.contains(id) && !missing.contains(id))
                fresh << id;
        if (fresh.isEmpty())
            return locked;
        // Example: wanted() names {4, 9}, and round one locks both. A child 12 was added
        // meanwhile, so round two locks only 12. Round three finds nothing fresh and returns {4,
        // 9, 12}.
        const QSet<int> found = lockRows(fresh);
        for (int id : fresh)
            (found.contains(id) ? locked : missing).insert(id);
    }
    // Reached only when every one of the MaxRounds rounds found new rows.
    throw DbError(QStringLiteral("the rows of %1 kept changing while they were being locked").arg(m_table));
}

QList<int> CatalogueRows::subtree(int muluId)
{
    // UNION (not UNION ALL) ends the walk even when damaged parent ids form a loop.
    QSqlQuery q =
        m_db.exec(QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT MULU_ID FROM %1 WHERE MULU_ID = ? "
                                 "UNION SELECT c.MULU_ID FROM %1 c JOIN sub ON c.ID_PARENT = sub.id) "
                                 "SELECT id FROM sub ORDER BY id")
                      .arg(m_table),
                  {muluId});
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

QVector<CatalogueRows::Link> CatalogueRows::chain(int muluId)
{
    // One statement fetches the row and its ancestors; the walk itself is done here so that a loop in
    // damaged parent ids ends.
    const QString sql = QStringLiteral("WITH RECURSIVE up(id, parent) AS (SELECT MULU_ID, ID_PARENT FROM %1 "
                                       "WHERE MULU_ID = ? UNION SELECT p.MULU_ID, p.ID_PARENT FROM %1 p "
                                       "JOIN up ON p.MULU_ID = up.parent) "
                                       "SELECT m.MULU_ID, m.ID_PARENT, m.MULU_NAME FROM %1 m "
                                       "JOIN up ON m.MULU_ID = up.id")
                            .arg(m_table);
    QSqlQuery q = m_db.exec(sql, {muluId});
    // Rows arrive in no set order, so they are keyed by id and the chain is rebuilt by following
    // parent ids.
    QHash<int, Link> byId;
    while (q.next()) {
        const int id = q.value(0).toInt();
        byId.insert(id, Link{id, q.value(1).toInt(), q.value(2).toString()});
    }
    QVector<Link> result;
    QSet<int> seen;
    // The walk stops at an id with no row, at an id already seen (a loop), or after a row whose
    // parent is 0.
    for (auto it = byId.constFind(muluId); it != byId.constEnd() && !seen.contains(it->id);
         it = byId.constFind(it->parent)) {
        seen.insert(it->id);
        result.push_back(*it);
        if (it->parent == 0)
            break;
    }
    return result;
}

QVector<int> CatalogueRows::chainToRoot(int muluId)
{
    QVector<int> ids;
    for (const Link& l : chain(muluId))
        ids.push_back(l.id);
    return ids;
}

bool CatalogueRows::isAncestor(int muluId, int candidateId)
{
    const QVector<int> ids = chainToRoot(muluId);
    // The search starts at index 1 because index 0 is muluId itself, so a catalogue is never its
    // own ancestor.
    return ids.indexOf(candidateId, 1) >= 0;
}

QString CatalogueRows::path(int muluId)
{
    const QVector<Link> links = chain(muluId);
    QString text;
    // chain runs from muluId upward, so walking it backwards puts the root first; C under B under
    // A gives "A:B:C:".
    for (auto it = links.crbegin(); it != links.crend(); ++it)
        text += it->name + QLatin1Char(':');
    return text;
}

} // namespace korvo::db
