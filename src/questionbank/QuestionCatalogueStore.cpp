/*
 * Runs the catalogue statements of one course's question bank against that course's catalogue
 * table and question table. Creating, pasting, deleting and moving catalogues each open a
 * transaction, lock the rows they depend on through CatalogueRows, check for refusals and only
 * then write. addSubCatalogueLocked and insertCatalogue are shared steps that run inside the
 * caller's transaction. Parent rows carry a CHILD flag, which each write that adds or removes
 * children brings up to date.
 */
#include "questionbank/QuestionCatalogueStore.h"

#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/QuestionCatalogueRights.h"
#include "questionbank/QuestionTransfer.h"

namespace korvo::questionbank {

QuestionCatalogueStore::QuestionCatalogueStore(db::Database& db, int courseId, int userAccount)
    : m_db(db), m_courseId(courseId), m_userAccount(userAccount)
{
}

QString QuestionCatalogueStore::muluTable() const
{
    return db::courseTable(db::CourseTable::Mulu, m_courseId);
}

QString QuestionCatalogueStore::stidTable() const
{
    return db::courseTable(db::CourseTable::Stid, m_courseId);
}

// Runs before a write opens its transaction. A DbError here means the table itself cannot be read
// (CourseMissing), and a count of 0 means the row is gone (CatalogueMissing). The row lock taken
// later checks the parent again, because it can vanish in between.
QuestionCatalogueStore::Outcome QuestionCatalogueStore::probeCatalogue(int muluId)
{
    QVariant found;
    try {
        found = m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + muluTable() +
                                QStringLiteral(" WHERE MULU_ID = ?"),
                            {muluId});
    } catch (const db::DbError&) {
        return Outcome::CourseMissing;
    }
    return found.toInt() > 0 ? Outcome::Done : Outcome::CatalogueMissing;
}

// The new row starts with CHILD false and an empty password. The insert returns the generated
// MULU_ID, which the rights rows need. Every caller here has already opened a transaction, so a
// failing rights write takes the row with it. grantAll only sets the rights on the returned record
// in memory.
db::TMyRec QuestionCatalogueStore::insertCatalogue(const QString& name, int parentId)
{
    db::TMyRec rec;
    rec.MuluId =
        int(m_db.insert(QStringLiteral("INSERT INTO ") + muluTable() +
                            QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                        {name, parentId, false}, QStringLiteral("MULU_ID")));
    QuestionCatalogueRights::writeCreatorRights(m_db, m_courseId, m_userAccount, rec.MuluId);
    rec.Name = name;
    rec.ParentId = parentId;
    QuestionCatalogueRights::grantAll(rec);
    return rec;
}

QuestionCatalogueStore::Created QuestionCatalogueStore::newRoot(const QString& name)
{
    // The count is never used: the statement only tests that the course's catalogue table can be
    // read, so a deleted course is reported before anything is written.
    try {
        m_db.exec(QStringLiteral("SELECT count(*) FROM ") + muluTable() +
                  QStringLiteral(" WHERE ID_PARENT = 0"));
    } catch (const db::DbError&) {
        return {Outcome::CourseMissing, {}};
    }
    // The row and its rights go together: a failure leaves neither behind.
    db::Transaction tx(m_db);
    Created created{Outcome::Done, insertCatalogue(name, 0)};
    tx.commit();
    return created;
}

QuestionCatalogueStore::Created QuestionCatalogueStore::newSubCatalogue(int parentId, const QString& name)
{
    // The probe runs before the transaction, so a missing course or parent returns without any
    // write being attempted.
    if (const Outcome probe = probeCatalogue(parentId); probe != Outcome::Done)
        return {probe, {}};
    db::Transaction tx(m_db);
    Created created = addSubCatalogueLocked(parentId, name);
    if (created.outcome == Outcome::Done)
        tx.commit();
    return created;
}

QuestionCatalogueStore::Created QuestionCatalogueStore::addSubCatalogueLocked(int parentId,
                                                                              const QString& name)
{
    // The parent's row is locked before it is checked: a question moved into it, or its deletion, by
    // another user waits for this transaction, and what they see afterwards includes the new row.
    if (!db::CatalogueRows(m_db, db::CatalogueKind::Question, m_courseId).lockRow(parentId))
        return {Outcome::CatalogueMissing, {}};
    // Checked only after the lock, so a question that another user moved into the parent is seen.
    // A catalogue that holds questions gets no children.
    if (holdsQuestions(parentId))
        return {Outcome::HoldsQuestions, {}};
    m_db.exec(QStringLiteral("UPDATE ") + muluTable() + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
              {true, parentId});
    return {Outcome::Done, insertCatalogue(name, parentId)};
}

QuestionCatalogueStore::Created
QuestionCatalogueStore::pasteCatalogue(int parentId, int copiedId, const QString& name,
                                       const QuestionTransfer::Progress& progress)
{
    if (const Outcome probe = probeCatalogue(parentId); probe != Outcome::Done)
        return {probe, {}};
    db::Transaction tx(m_db);
    // The question copies below go into the new MULU_ID, which exists only inside this transaction
    // until the commit. Any refusal returns before the commit.
    Created created = addSubCatalogueLocked(parentId, name);
    if (created.outcome != Outcome::Done)
        return created;
    QuestionTransfer(m_db, m_courseId).copyQuestionsInto(copiedId, created.rec.MuluId, progress);
    tx.commit();
    return created;
}

bool QuestionCatalogueStore::holdsQuestions(int muluId)
{
    // One row is enough to answer; next() is true when it exists.
    return m_db
        .exec(QStringLiteral("SELECT ST_ID FROM ") + stidTable() +
                  QStringLiteral(" WHERE MULU_ID = ? LIMIT 1"),
              {muluId})
        .next();
}

bool QuestionCatalogueStore::hasSubCatalogues(int muluId)
{
    return db::CatalogueRows(m_db, db::CatalogueKind::Question, m_courseId).hasChildren(muluId);
}

QuestionCatalogueStore::Deleted QuestionCatalogueStore::deleteCatalogue(int muluId, int parentId)
{
    db::Transaction tx(m_db);
    db::CatalogueRows rows(m_db, db::CatalogueKind::Question, m_courseId);
    // Every row of the subtree is locked first: nothing can be attached below it any more (a
    // sub-catalogue, a moved catalogue or question would be left without its catalogue), and the
    // statement below sees every row that was attached before.
    rows.lockUntilStable([&] {
        QList<int> ids = rows.subtree(muluId);
        // The parent is locked too, because its CHILD flag is recomputed after the delete. A root
        // has parentId 0 and no parent row.
        if (parentId != 0)
            ids << parentId;
        return ids;
    });
    Deleted deleted;
    // The recursive query starts from muluId and adds, level by level, every row whose ID_PARENT
    // is already collected, then deletes them all in one statement. Example: 5 with children 7 and
    // 8, and 9 under 7, gives ids {5, 7, 8, 9} and rows 4.
    QSqlQuery q =
        m_db.exec(QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT CAST(? AS INTEGER) "
                                 "UNION SELECT c.MULU_ID FROM %1 c JOIN sub ON c.ID_PARENT = sub.id) "
                                 "DELETE FROM %1 WHERE MULU_ID IN (SELECT id FROM sub)")
                      .arg(muluTable()),
                  {muluId});
    deleted.rows = q.numRowsAffected();
    // The deleted catalogue may have been the parent's last child. refreshChildFlag reports the
    // flag as it stands afterwards; for a root the default true is kept.
    if (parentId != 0)
        deleted.parentHasChildren = rows.refreshChildFlag(parentId);
    tx.commit();
    return deleted;
}

bool QuestionCatalogueStore::rename(int muluId, const QString& name)
{
    db::Transaction tx(m_db);
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE ") + muluTable() +
                                QStringLiteral(" SET MULU_NAME = ? WHERE MULU_ID = ?"),
                            {name, muluId});
    // No affected row means the catalogue is gone, and the method returns before the commit.
    if (q.numRowsAffected() < 1)
        return false;
    tx.commit();
    return true;
}

QuestionCatalogueStore::Outcome QuestionCatalogueStore::setPassword(db::CatalogueKind kind, int muluId,
                                                                    const QString& typed)
{
    // The table is chosen by kind, so paper catalogues use this path too. The typed text is turned
    // into its stored form before the transaction opens.
    const QString stored = CatalogueLock::storedForm(typed);
    db::Transaction tx(m_db);
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE ") + db::catalogueTable(kind, m_courseId) +
                                QStringLiteral(" SET PWS = ? WHERE MULU_ID = ?"),
                            {stored, muluId});
    if (q.numRowsAffected() < 1)
        return Outcome::CatalogueMissing;
    tx.commit();
    return Outcome::Done;
}

void QuestionCatalogueStore::rehashPassword(int muluId, const QString& stored, const QString& given)
{
    // Nothing is written unless the stored form needs rehashing and the given password matches it.
    if (!CatalogueLock::needsRehash(stored) || !CatalogueLock::matches(stored, given))
        return;
    db::Transaction tx(m_db);
    // The extra condition PWS = stored makes the update match no row if the password was changed
    // after stored was read.
    m_db.exec(QStringLiteral("UPDATE ") + muluTable() +
                  QStringLiteral(" SET PWS = ? WHERE MULU_ID = ? AND PWS = ?"),
              {CatalogueLock::storedForm(given), muluId, stored});
    tx.commit();
}

QuestionCatalogueStore::Moved QuestionCatalogueStore::moveCatalogue(int sourceId, int targetId)
{
    Moved moved;
    // Moving a catalogue into itself is refused before any transaction or lock.
    if (sourceId == targetId) {
        moved.outcome = Outcome::Refused;
        return moved;
    }
    db::Transaction tx(m_db);
    db::CatalogueRows rows(m_db, db::CatalogueKind::Question, m_courseId);
    // Locked before anything is checked: the source with its parent, and the target with every
    // catalogue above it. A move that crosses this one (its source lies above this target, this
    // source above its target) needs one of these rows too, so it waits and then finds the cycle.
    QVector<int> chain;
    const QSet<int> locked = rows.lockUntilStable([&] {
        chain = rows.chainToRoot(targetId);
        QList<int> ids(chain.begin(), chain.end());
        ids += QList<int>(rows.chainToRoot(sourceId).mid(0, 2));
        return ids;
    });
    // An empty chain means the target is gone. The source counts as missing when its row is not
    // among the locked ones.
    if (chain.isEmpty() || !locked.contains(sourceId)) {
        moved.outcome = Outcome::CatalogueMissing;
        return moved;
    }
    // The target's chain to the root contains the source only when the target lies below it.
    // Example: moving 4 into 9, whose chain is 9, 6, 4, 1, is refused.
    if (chain.contains(sourceId)) {
        moved.outcome = Outcome::Refused;
        return moved;
    }
    if (holdsQuestions(targetId)) {
        moved.outcome = Outcome::HoldsQuestions;
        return moved;
    }
    // Read after the locks, so this is the parent the move actually detaches the source from.
    moved.oldParentId = m_db.scalar(QStringLiteral("SELECT ID_PARENT FROM ") + muluTable() +
                                        QStringLiteral(" WHERE MULU_ID = ?"),
                                    {sourceId})
                            .toInt();
    // The target is flagged as having children before the source is reattached. The old parent's
    // flag is then recomputed, since the source may have been its only child.
    m_db.exec(QStringLiteral("UPDATE ") + muluTable() + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
              {true, targetId});
    m_db.exec(QStringLiteral("UPDATE ") + muluTable() +
                  QStringLiteral(" SET ID_PARENT = ? WHERE MULU_ID = ?"),
              {targetId, sourceId});
    if (moved.oldParentId != 0)
        moved.oldParentHasChildren = rows.refreshChildFlag(moved.oldParentId);
    tx.commit();
    return moved;
}

db::TMyRec QuestionCatalogueStore::read(int muluId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT MULU_ID, ID_PARENT, MULU_NAME, CHILD, PWS FROM ") +
                                muluTable() + QStringLiteral(" WHERE MULU_ID = ?"),
                            {muluId});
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

} // namespace korvo::questionbank
