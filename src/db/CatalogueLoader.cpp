/*
 * Reads catalogue rows with one SELECT per call, either a whole table or the rows below a parent
 * through a recursive query, and turns them into TMyRec values in read. loadSubtree hands those
 * rows to CatalogueBuilder to form the tree. The column list built in columns and the positions
 * read in read must agree, with PWS at position 4 only for kinds that have a password.
 */
#include "db/CatalogueLoader.h"

#include "db/CatalogueBuilder.h"
#include "db/Database.h"

namespace korvo::db {
namespace {

// Prefixes every column with alias; PWS is appended last, so the first four positions are the same
// for every kind.
QString columns(CatalogueKind kind, const QString& alias)
{
    QString cols = QStringLiteral("%1.MULU_ID, %1.ID_PARENT, %1.MULU_NAME, %1.CHILD").arg(alias);
    if (catalogueHasPassword(kind))
        cols += QStringLiteral(", %1.PWS").arg(alias);
    return cols;
}

} // namespace

QVector<TMyRec> CatalogueLoader::rows(CatalogueKind kind, int courseId)
{
    const QString table = catalogueTable(kind, courseId);
    return read(kind,
                QStringLiteral("SELECT ") + columns(kind, QStringLiteral("m")) + QStringLiteral(" FROM ") +
                    table + QStringLiteral(" m ORDER BY m.MULU_ID"),
                {});
}

QVector<TMyRec> CatalogueLoader::subtreeRows(CatalogueKind kind, int courseId, int parentId)
{
    const QString table = catalogueTable(kind, courseId);
    // UNION (not UNION ALL) ends the walk even when damaged parent ids form a loop.
    const QString sql =
        QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT MULU_ID FROM %1 WHERE ID_PARENT = ? "
                       "UNION SELECT c.MULU_ID FROM %1 c JOIN sub ON c.ID_PARENT = sub.id) "
                       "SELECT %2 FROM %1 m JOIN sub ON m.MULU_ID = sub.id ORDER BY m.MULU_ID")
            .arg(table, columns(kind, QStringLiteral("m")));
    return read(kind, sql, {parentId});
}

CatalogueNodes CatalogueLoader::loadSubtree(CatalogueKind kind, int courseId, int parentId)
{
    // parentId 0 takes the plain full-table read. Any other id takes the recursive one, which
    // returns the descendants but not parentId's own row.
    const QVector<TMyRec> recs = parentId == 0 ? rows(kind, courseId) : subtreeRows(kind, courseId, parentId);
    return CatalogueBuilder::fromRows(recs, parentId);
}

QVector<TMyRec> CatalogueLoader::read(CatalogueKind kind, const QString& sql, const QVariantList& values)
{
    const bool hasPws = catalogueHasPassword(kind);
    QSqlQuery q = m_db.exec(sql, values);
    QVector<TMyRec> result;
    while (q.next()) {
        TMyRec rec;
        rec.MuluId = q.value(0).toInt();
        rec.ParentId = q.value(1).toInt();
        rec.Name = q.value(2).toString();
        rec.HasChild = q.value(3).toBool();
        if (hasPws)
            rec.Pws = q.value(4).toString();
        result.push_back(rec);
    }
    return result;
}

} // namespace korvo::db
