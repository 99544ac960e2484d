/*
 * Manages one course's paper folders in course-specific folder, paper and link tables: reading the
 * tree, creating, renaming, moving and deleting folders, and rehashing folder passwords. Each
 * write opens a db::Transaction and commits only as its last step, so every early return leaves it
 * uncommitted. Writes that depend on the tree's shape or on folder contents lock the whole folder
 * table through WriteLock first. They then check their conditions again under that lock.
 * SubtreeCte is prefixed to the delete statements so that each one gathers the same subtree from
 * the bound folder id.
 */
#include "paperbank/PaperCatalogueStore.h"

#include "db/CatalogueLoader.h"
#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "paperbank/WriteLock.h"
#include "questionbank/CatalogueLock.h"

namespace korvo::paperbank {

namespace {

// The subtree of the bound folder id; UNION (not UNION ALL) ends the walk even when damaged parent ids
// form a loop.
const char* const SubtreeCte = "WITH RECURSIVE sub(id) AS (SELECT CAST(? AS INTEGER) "
                               "UNION SELECT c.MULU_ID FROM %1 c JOIN sub ON c.ID_PARENT = sub.id) ";

} // namespace

PaperCatalogueStore::PaperCatalogueStore(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

// The table names carry the course id, so one store serves exactly one course.
QString PaperCatalogueStore::folderTable() const
{
    return db::courseTable(db::CourseTable::SjkMulu, m_courseId);
}

QString PaperCatalogueStore::paperTable() const
{
    return db::courseTable(db::CourseTable::Sjk, m_courseId);
}

QString PaperCatalogueStore::linkTable() const
{
    return db::courseTable(db::CourseTable::SjkSt, m_courseId);
}

// Called inside a transaction, before the reads whose answers the following write depends on.
void PaperCatalogueStore::lockFolders()
{
    WriteLock::table(m_db, folderTable(), QStringLiteral("MULU_ID"));
}

db::CatalogueNodes PaperCatalogueStore::tree()
{
    // Starts at id 0, the parent id that newRoot gives every root, so the whole course comes back.
    return db::CatalogueLoader(m_db).loadSubtree(db::CatalogueKind::Paper, m_courseId, 0);
}

bool PaperCatalogueStore::exists(int folderId)
{
    return m_db
        .exec(QStringLiteral("SELECT MULU_ID FROM ") + folderTable() + QStringLiteral(" WHERE MULU_ID = ?"),
              {folderId})
        .next();
}

bool PaperCatalogueStore::holdsPapers(int folderId)
{
    // LIMIT 1 is used because only existence matters here.
    return m_db
        .exec(QStringLiteral("SELECT SJ_ID FROM ") + paperTable() +
                  QStringLiteral(" WHERE SJKMULU_ID = ? LIMIT 1"),
              {folderId})
        .next();
}

bool PaperCatalogueStore::hasSubFolders(int folderId)
{
    return m_db
        .exec(QStringLiteral("SELECT MULU_ID FROM ") + folderTable() +
                  QStringLiteral(" WHERE ID_PARENT = ? LIMIT 1"),
              {folderId})
        .next();
}

PaperCatalogueStore::Created PaperCatalogueStore::newRoot(const QString& name)
{
    try {
        // This is a probe query. If the course's folder table is gone it throws, and that is
        // reported as CourseMissing rather than passed on.
        m_db.exec(QStringLiteral("SELECT count(*) FROM ") + folderTable() +
                  QStringLiteral(" WHERE ID_PARENT = 0"));
    } catch (const db::DbError&) {
        return {Outcome::CourseMissing, {}};
    }
    db::Transaction tx(m_db);
    Created created;
    // A root gets ID_PARENT 0, no children and an empty password. insert returns the generated
    // MULU_ID.
    created.rec.MuluId =
        int(m_db.insert(QStringLiteral("INSERT INTO ") + folderTable() +
                            QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, 0, ?, '')"),
                        {name, false}, QStringLiteral("MULU_ID")));
    created.rec.Name = name;
    tx.commit();
    return created;
}

PaperCatalogueStore::Created PaperCatalogueStore::newSubFolder(int parentId, const QString& name)
{
    try {
        // This check runs before the transaction and only separates a missing course (DbError)
        // from a missing parent. The rules that matter are checked again under the lock below.
        if (!exists(parentId))
            return {Outcome::FolderMissing, {}};
    } catch (const db::DbError&) {
        return {Outcome::CourseMissing, {}};
    }
    db::Transaction tx(m_db);
    lockFolders();
    // Checked again under the lock: another user may have added papers since the window asked.
    if (holdsPapers(parentId))
        return {Outcome::HoldsPapers, {}};
    // The parent is flagged as having children before the insert. Zero affected rows means the
    // parent vanished between the first check and the lock.
    QSqlQuery parent = m_db.exec(QStringLiteral("UPDATE ") + folderTable() +
                                     QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                                 {true, parentId});
    if (parent.numRowsAffected() < 1)
        return {Outcome::FolderMissing, {}};
    Created created;
    created.rec.MuluId =
        int(m_db.insert(QStringLiteral("INSERT INTO ") + folderTable() +
                            QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                        {name, parentId, false}, QStringLiteral("MULU_ID")));
    created.rec.Name = name;
    created.rec.ParentId = parentId;
    tx.commit();
    return created;
}

bool PaperCatalogueStore::rename(int folderId, const QString& name)
{
    db::Transaction tx(m_db);
    // There is no lock here, since a rename changes neither the tree's shape nor what a folder
    // holds. A missing folder shows as zero affected rows.
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE ") + folderTable() +
                                QStringLiteral(" SET MULU_NAME = ? WHERE MULU_ID = ?"),
                            {name, folderId});
    if (q.numRowsAffected() < 1)
        return false;
    tx.commit();
    return true;
}

PaperCatalogueStore::Deleted PaperCatalogueStore::deleteSubtree(int folderId)
{
    Deleted deleted;
    db::Transaction tx(m_db);
    lockFolders();
    // ID_PARENT is read under the lock. An invalid QVariant means there is no such row. The value
    // is kept to refresh the parent's child flag at the end.
    const QVariant parent = m_db.scalar(QStringLiteral("SELECT ID_PARENT FROM ") + folderTable() +
                                            QStringLiteral(" WHERE MULU_ID = ?"),
                                        {folderId});
    if (!parent.isValid()) {
        deleted.outcome = Outcome::FolderMissing;
        return deleted;
    }
    // cte is prefixed to each statement below and bound to folderId each time, because every
    // statement builds the subtree anew.
    const QString cte = QString::fromLatin1(SubtreeCte).arg(folderTable());
    const QString papersOfSubtree = QStringLiteral("SELECT p.SJ_ID FROM ") + paperTable() +
                                    QStringLiteral(" p JOIN sub ON p.SJKMULU_ID = sub.id");
    // A published paper is never deleted, not even with its folder.
    const QVariant published =
        m_db.scalar(cte +
                        QStringLiteral("SELECT s.SJ_ID FROM Sjshortcut s WHERE s.COURSE_ID = ? "
                                       "AND s.SJ_ID IN (") +
                        papersOfSubtree + QStringLiteral(") ORDER BY s.SJ_ID"),
                    {folderId, m_courseId});
    // ORDER BY makes the reported paper the lowest published id, so repeated attempts name the
    // same paper.
    if (published.isValid()) {
        deleted.outcome = Outcome::Published;
        deleted.publishedPaper = published.toInt();
        return deleted;
    }
    // Links go first, while their papers can still be reached through the subtree join. Once the
    // papers are deleted, this query would find no links to remove.
    m_db.exec(cte + QStringLiteral("DELETE FROM ") + linkTable() + QStringLiteral(" WHERE Sj_id IN (") +
                  papersOfSubtree + QLatin1Char(')'),
              {folderId});
    // Papers are selected by folder membership and counted through numRowsAffected. Folders go
    // last because both earlier statements find their rows through the folder subtree.
    deleted.papers = m_db.exec(cte + QStringLiteral("DELETE FROM ") + paperTable() +
                                   QStringLiteral(" WHERE SJKMULU_ID IN (SELECT id FROM sub)"),
                               {folderId})
                         .numRowsAffected();
    deleted.folders = m_db.exec(cte + QStringLiteral("DELETE FROM ") + folderTable() +
                                    QStringLiteral(" WHERE MULU_ID IN (SELECT id FROM sub)"),
                                {folderId})
                          .numRowsAffected();
    // A root has no parent row to update, so parentHasChildren keeps its default true. Otherwise
    // it takes what refreshChildFlag returns for the parent.
    if (const int parentId = parent.toInt(); parentId != 0)
        deleted.parentHasChildren =
            db::CatalogueRows(m_db, db::CatalogueKind::Paper, m_courseId).refreshChildFlag(parentId);
    tx.commit();
    return deleted;
}

PaperCatalogueStore::Moved PaperCatalogueStore::moveFolder(int sourceId, int targetId)
{
    Moved moved;
    // A move onto itself is refused before the database is touched.
    if (sourceId == targetId) {
        moved.outcome = Outcome::Refused;
        return moved;
    }
    db::Transaction tx(m_db);
    // The whole table: two moves of different folders could otherwise close a circle together.
    lockFolders();
    const QVariant oldParent = m_db.scalar(QStringLiteral("SELECT ID_PARENT FROM ") + folderTable() +
                                               QStringLiteral(" WHERE MULU_ID = ?"),
                                           {sourceId});
    // Both the source and the target must still exist once the lock is held.
    if (!oldParent.isValid() || !exists(targetId)) {
        moved.outcome = Outcome::FolderMissing;
        return moved;
    }
    // The target must not hold papers, since a folder holds either sub-folders or papers.
    if (holdsPapers(targetId)) {
        moved.outcome = Outcome::HoldsPapers;
        return moved;
    }
    db::CatalogueRows rows(m_db, db::CatalogueKind::Paper, m_courseId);
    // Refused when the target lies below the source. For example, moving A under its grandchild C
    // would make A its own descendant.
    if (rows.isAncestor(targetId, sourceId)) {
        moved.outcome = Outcome::Refused;
        return moved;
    }
    // The target is flagged as having children before the source is attached to it. The old
    // parent's flag is refreshed afterwards, since the old parent may have lost its only
    // sub-folder.
    m_db.exec(QStringLiteral("UPDATE ") + folderTable() + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
              {true, targetId});
    m_db.exec(QStringLiteral("UPDATE ") + folderTable() +
                  QStringLiteral(" SET ID_PARENT = ? WHERE MULU_ID = ?"),
              {targetId, sourceId});
    moved.oldParentId = oldParent.toInt();
    if (moved.oldParentId != 0)
        moved.oldParentHasChildren = rows.refreshChildFlag(moved.oldParentId);
    tx.commit();
    return moved;
}

void PaperCatalogueStore::rehashPassword(int folderId, const QString& stored, const QString& given)
{
    using questionbank::CatalogueLock;
    // Nothing is written unless the stored value needs rehashing and the given password matches
    // it.
    if (!CatalogueLock::needsRehash(stored) || !CatalogueLock::matches(stored, given))
        return;
    db::Transaction tx(m_db);
    // The PWS = ? condition makes the update change nothing if another user has changed the
    // password since it was read.
    m_db.exec(QStringLiteral("UPDATE ") + folderTable() +
                  QStringLiteral(" SET PWS = ? WHERE MULU_ID = ? AND PWS = ?"),
              {CatalogueLock::storedForm(given), folderId, stored});
    tx.commit();
}

db::TMyRec PaperCatalogueStore::read(int folderId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MULU_ID, ID_PARENT, MULU_NAME, CHILD, PWS FROM ") +
                                folderTable() + QStringLiteral(" WHERE MULU_ID = ?"),
                            {folderId});
    // With no matching row, the default TMyRec is returned unchanged.
    db::TMyRec rec;
    if (q.next()) {
        rec.MuluId = q.value(0).toInt();
        rec.ParentId = q.value(1).toInt();
        rec.Name = q.value(2).toString();
        rec.HasChild = q.value(3).toBool();
        rec.Pws = q.value(4).toString();
    }
    return rec;
}

} // namespace korvo::paperbank
