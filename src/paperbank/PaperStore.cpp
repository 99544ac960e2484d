/*
 * Reads and writes a course's papers, their question links and the folder rows they sit in, using
 * table names built per course from m_courseId. Reads go through readRecords, which joins the
 * paper type for its name, or through link queries joined to the bank. Each write opens a
 * db::Transaction, locks its row through WriteLock::row or checkFolderForPapers, and checks for
 * refusals. It commits only at the end, so an early return leaves the transaction uncommitted.
 */
#include "paperbank/PaperStore.h"

#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "paperbank/QuestionFolderPaths.h"
#include "paperbank/SqlLists.h"
#include "paperbank/WriteLock.h"

// Reading, creating, copying, moving and deleting papers. Saving a paper's questions is in
// PaperStoreSave.cpp.

namespace korvo::paperbank {

PaperStore::PaperStore(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

QString PaperStore::table() const
{
    return db::courseTable(db::CourseTable::Sjk, m_courseId);
}

QString PaperStore::linkTable() const
{
    return db::courseTable(db::CourseTable::SjkSt, m_courseId);
}

QString PaperStore::folderTable() const
{
    return db::courseTable(db::CourseTable::SjkMulu, m_courseId);
}

// Ends with a space so readRecords can append its WHERE clause. The LEFT JOIN keeps papers whose
// type row is gone, and their null LEINAME reads as an empty typeName.
QString PaperStore::selectRecords() const
{
    return QStringLiteral(
               "SELECT p.SJ_ID, p.SJKMULU_ID, p.SJ_NAME, p.SJLEIBEI_ID, p.FENZHI, p.TiCount, "
               "p.Zongtime, p.Changed, p.AutoOrHand, p.StandOrNot, p.Modifytime, t.LEINAME FROM ") +
           table() + QStringLiteral(" p LEFT JOIN LXSJShortCut_Lei t ON t.SJSHORTCUTLEI_ID = p.SJLEIBEI_ID ");
}

QVector<PaperRecord> PaperStore::readRecords(const QString& where, const QVariantList& values)
{
    QSqlQuery q = m_db.exec(selectRecords() + where + QStringLiteral(" ORDER BY p.SJ_ID"), values);
    QVector<PaperRecord> result;
    while (q.next()) {
        PaperRecord r;
        r.id = q.value(0).toInt();
        r.folderId = q.value(1).toInt();
        r.name = q.value(2).toString();
        r.typeId = q.value(3).toInt();
        r.total = q.value(4).toDouble();
        r.questionCount = q.value(5).toInt();
        r.totalTime = q.value(6).toInt();
        r.changed = q.value(7).toBool();
        r.composed = q.value(8).toBool();
        r.standard = q.value(9).toBool();
        r.modifyTime = PaperTexts::toDateTime(q.value(10));
        r.typeName = q.value(11).toString();
        result.push_back(r);
    }
    return result;
}

QVector<PaperRecord> PaperStore::listFolder(int folderId)
{
    return readRecords(QStringLiteral("WHERE p.SJKMULU_ID = ?"), {folderId});
}

std::optional<PaperRecord> PaperStore::read(int paperId)
{
    const QVector<PaperRecord> found = readRecords(QStringLiteral("WHERE p.SJ_ID = ?"), {paperId});
    // SJ_ID names one paper, so any count other than exactly one row is treated as not found.
    if (found.size() != 1)
        return std::nullopt;
    return found.first();
}

QVector<PaperRecord> PaperStore::findByName(const QString& keyword)
{
    // The dialect supplies the case-insensitive LIKE, and the pattern is paired with a backslash
    // ESCAPE clause so that wildcards in the keyword are not meant as wildcards.
    return readRecords(QStringLiteral("WHERE ") +
                           m_db.dialect().likeInsensitive(QStringLiteral("p.SJ_NAME")) +
                           QStringLiteral(" ESCAPE '\\'"),
                       {db::Dialect::containsPattern(keyword)});
}

QList<PaperQuestionRow> PaperStore::questions(int paperId)
{
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    // The LEFT JOIN to the bank table leaves s.ST_ID null when the bank question is gone, and
    // ordering by SJKST_ID gives the list its stored order.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "SELECT k.St_id, k.mulu_id, k.TX, k.Nandu, k.Zhishi, k.Zhongyao, k.HAVEMEDIA, k.Fenzhi, "
            "k.Overtime, k.MODIFYTIME, k.ZJTIMES, s.ST_ID, s.MODIFYTIME FROM ") +
            linkTable() + QStringLiteral(" k LEFT JOIN ") + stid +
            QStringLiteral(" s ON s.ST_ID = k.St_id WHERE k.Sj_id = ? ORDER BY k.SJKST_ID"),
        {paperId});
    QList<PaperQuestionRow> rows;
    while (q.next()) {
        PaperQuestionRow row;
        PaperQuestion& pq = row.question;
        pq.stId = q.value(0).toInt();
        pq.muluId = q.value(1).toInt();
        pq.tx = q.value(2).toInt();
        pq.nandu = q.value(3).toInt();
        pq.zhishi = q.value(4).toInt();
        pq.zhongyao = q.value(5).toInt();
        pq.haveMedia = q.value(6).toBool();
        pq.fenzhi = q.value(7).toDouble();
        pq.overtime = q.value(8).toInt();
        pq.modifyTime = PaperTexts::toDateTime(q.value(9));
        pq.linkZjtimes = q.value(10).toInt();
        // A question deleted from the bank counts as changed.
        row.changedInBank = q.value(11).isNull() || PaperTexts::toDateTime(q.value(12)) != pq.modifyTime;
        rows.push_back(row);
    }
    // Folder paths are looked up only when there are rows, so an empty paper never builds a
    // QuestionFolderPaths.
    if (!rows.isEmpty()) {
        const QuestionFolderPaths paths(m_db, m_courseId);
        for (PaperQuestionRow& row : rows)
            row.folderPath = paths.path(row.question.muluId);
    }
    return rows;
}

std::optional<PaperQuestionRow> PaperStore::bankQuestion(int stId)
{
    // Reads the bank's own FENZHI and TIMEOVER, so the row carries the bank's current score and
    // time, not a paper's; linkZjtimes stays 0.
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT ST_ID, MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, HAVEMEDIA, "
                                 "FENZHI, TIMEOVER, MODIFYTIME FROM ") +
                      db::courseTable(db::CourseTable::Stid, m_courseId) + QStringLiteral(" WHERE ST_ID = ?"),
                  {stId});
    if (!q.next())
        return std::nullopt;
    PaperQuestionRow row;
    PaperQuestion& pq = row.question;
    pq.stId = q.value(0).toInt();
    pq.muluId = q.value(1).toInt();
    pq.tx = q.value(2).toInt();
    pq.nandu = q.value(3).toInt();
    pq.zhishi = q.value(4).toInt();
    pq.zhongyao = q.value(5).toInt();
    pq.haveMedia = q.value(6).toBool();
    pq.fenzhi = q.value(7).toDouble();
    pq.overtime = q.value(8).toInt();
    pq.modifyTime = PaperTexts::toDateTime(q.value(9));
    row.folderPath = db::CatalogueRows(m_db, db::CatalogueKind::Question, m_courseId).path(pq.muluId);
    return row;
}

PaperStore::Outcome PaperStore::checkFolderForPapers(int folderId)
{
    // The folder row is locked inside the caller's transaction, so the sub-folder check below
    // still holds when the caller's insert or move commits; a missing row gives FolderMissing.
    if (!WriteLock::row(m_db, folderTable(), QStringLiteral("MULU_ID"), folderId))
        return Outcome::FolderMissing;
    const bool hasSubFolders = m_db.exec(QStringLiteral("SELECT MULU_ID FROM ") + folderTable() +
                                             QStringLiteral(" WHERE ID_PARENT = ? LIMIT 1"),
                                         {folderId})
                                   .next();
    return hasSubFolders ? Outcome::HasSubFolders : Outcome::Done;
}

int PaperStore::insertPaper(const NewPaper& p)
{
    // A null byte array is bound as a typed null QByteArray variant, so the column gets SQL NULL;
    // an empty but non-null array is bound as an empty value.
    auto blob = [](const QByteArray& b) {
        return b.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b);
    };
    // Modifytime comes from the database's own now expression and StandOrNot is always written
    // false here; the generated SJ_ID is returned.
    return int(m_db.insert(
        QStringLiteral("INSERT INTO ") + table() +
            QStringLiteral(" (SJKMULU_ID, SJ_NAME, SJLEIBEI_ID, FENZHI, TiCount, Zongtime, Changed, "
                           "AutoOrHand, StandOrNot, Modifytime, SJ_NR, SJ_DA, SJ_NRDA) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ") +
            m_db.dialect().nowExpression() + QStringLiteral(", ?, ?, ?)"),
        {p.folderId, p.name, p.typeId, p.total, p.questionCount, p.totalTime, p.changed, p.composed, false,
         blob(p.content), blob(p.answers), blob(p.combined)},
        QStringLiteral("SJ_ID")));
}

PaperStore::Result PaperStore::createPaper(const NewPaper& paper)
{
    Result r;
    db::Transaction tx(m_db);
    r.outcome = checkFolderForPapers(paper.folderId);
    if (r.outcome != Outcome::Done)
        return r;
    const int id = insertPaper(paper);
    // Reads the row back in the same transaction so that Result.paper carries the type name and
    // stored time; value() throws std::bad_optional_access if the row is not found.
    r.paper = read(id).value();
    tx.commit();
    return r;
}

PaperStore::Result PaperStore::createComposedPaper(const NewPaper& paper,
                                                   const QList<PaperQuestion>& questions,
                                                   const ReuseMarks& marks)
{
    Result r;
    db::Transaction tx(m_db);
    r.outcome = checkFolderForPapers(paper.folderId);
    if (r.outcome != Outcome::Done)
        return r;
    NewPaper composed = paper;
    // Composed is forced to true whatever the caller passed, since this paper gets question links.
    composed.composed = true;
    // saveInTransaction runs inside this transaction, so on any refusal the new paper row stays
    // uncommitted along with the links.
    r = saveInTransaction(insertPaper(composed), questions, marks);
    if (r.outcome != Outcome::Done)
        return r;
    tx.commit();
    return r;
}

bool PaperStore::rename(int paperId, const QString& name)
{
    db::Transaction tx(m_db);
    // Fewer than one affected row means no paper has that id, and the transaction is left
    // uncommitted.
    if (m_db.exec(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET SJ_NAME = ? WHERE SJ_ID = ?"),
                  {name, paperId})
            .numRowsAffected() < 1)
        return false;
    tx.commit();
    return true;
}

PaperStore::Result PaperStore::copy(int paperId, const QString& newName)
{
    Result r;
    db::Transaction tx(m_db);
    // Waits for a save of the paper that is under way, so that the copy takes one whole list.
    if (!WriteLock::row(m_db, table(), QStringLiteral("SJ_ID"), paperId)) {
        r.outcome = Outcome::PaperMissing;
        return r;
    }
    // INSERT ... SELECT copies every column except the name from the locked row, including the
    // documents, Changed and the original Modifytime. RETURNING gives the new SJ_ID, and no row
    // means the paper vanished.
    QSqlQuery q = m_db.exec(
        QStringLiteral("INSERT INTO ") + table() +
            QStringLiteral(
                " (SJKMULU_ID, SJ_NAME, SJLEIBEI_ID, FENZHI, TiCount, Zongtime, Changed, AutoOrHand, "
                "StandOrNot, Modifytime, SJ_NR, SJ_DA, SJ_NRDA) "
                "SELECT SJKMULU_ID, ?, SJLEIBEI_ID, FENZHI, TiCount, Zongtime, Changed, AutoOrHand, "
                "StandOrNot, Modifytime, SJ_NR, SJ_DA, SJ_NRDA FROM ") +
            table() + QStringLiteral(" WHERE SJ_ID = ? RETURNING SJ_ID"),
        {newName, paperId});
    if (!q.next()) {
        r.outcome = Outcome::PaperMissing;
        return r;
    }
    const int newId = q.value(0).toInt();
    // Releases the RETURNING result before the next statement runs on the same connection.
    q.finish();
    // Each link row of the original is copied to the new paper id with ZJTIMES set to 0, selected
    // in SJKST_ID order, the same order questions() uses.
    m_db.exec(QStringLiteral("INSERT INTO ") + linkTable() +
                  QStringLiteral(
                      " (Sj_id, St_id, mulu_id, TX, PubOrder, Nandu, Zhishi, Zhongyao, Fenzhi, Overtime, "
                      "MODIFYTIME, HAVEMEDIA, ZJTIMES) "
                      "SELECT ?, St_id, mulu_id, TX, PubOrder, Nandu, Zhishi, Zhongyao, Fenzhi, Overtime, "
                      "MODIFYTIME, HAVEMEDIA, 0 FROM ") +
                  linkTable() + QStringLiteral(" WHERE Sj_id = ? ORDER BY SJKST_ID"),
              {newId, paperId});
    r.paper = read(newId).value();
    tx.commit();
    return r;
}

std::optional<PaperStore::Documents> PaperStore::documents(int paperId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT SJ_NR, SJ_DA, SJ_NRDA FROM ") + table() +
                                QStringLiteral(" WHERE SJ_ID = ?"),
                            {paperId});
    if (!q.next())
        return std::nullopt;
    return Documents{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray()};
}

PaperStore::Outcome PaperStore::writeDocuments(int paperId, const Documents& documents,
                                               const std::optional<HandEnteredValues>& values)
{
    db::Transaction tx(m_db);
    if (!WriteLock::row(m_db, table(), QStringLiteral("SJ_ID"), paperId))
        return Outcome::PaperMissing;
    const QString now = m_db.dialect().nowExpression();
    m_db.exec(QStringLiteral("UPDATE ") + table() +
                  QStringLiteral(" SET SJ_NR = ?, SJ_DA = ?, SJ_NRDA = ?, Changed = ?, Modifytime = ") + now +
                  QStringLiteral(" WHERE SJ_ID = ?"),
              {documents.content, documents.answers, documents.combined, false, paperId});
    // The document update always runs; the typed-in values are written in a second update only
    // when values is given, still inside the same transaction.
    if (values)
        m_db.exec(
            QStringLiteral("UPDATE ") + table() +
                QStringLiteral(" SET SJ_NAME = ?, FENZHI = ?, TiCount = ?, Zongtime = ?, SJLEIBEI_ID = ? "
                               "WHERE SJ_ID = ?"),
            {values->name, values->total, values->questionCount, values->totalTime, values->typeId, paperId});
    tx.commit();
    return Outcome::Done;
}

bool PaperStore::isPublished(int paperId)
{
    // Sjshortcut is not a per-course table, so the lookup filters on both COURSE_ID and SJ_ID.
    return m_db
        .exec(QStringLiteral("SELECT SJ_ID FROM Sjshortcut WHERE COURSE_ID = ? AND SJ_ID = ?"),
              {m_courseId, paperId})
        .next();
}

PaperStore::Outcome PaperStore::deletePaper(int paperId)
{
    db::Transaction tx(m_db);
    if (!WriteLock::row(m_db, table(), QStringLiteral("SJ_ID"), paperId))
        return Outcome::PaperMissing;
    // Checked after the paper row is locked; a refusal returns before any delete, leaving the
    // paper and its links untouched.
    if (isPublished(paperId))
        return Outcome::Published;
    // The links are deleted first and then the paper row, both inside the one transaction.
    m_db.exec(QStringLiteral("DELETE FROM ") + linkTable() + QStringLiteral(" WHERE Sj_id = ?"), {paperId});
    m_db.exec(QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE SJ_ID = ?"), {paperId});
    tx.commit();
    return Outcome::Done;
}

PaperStore::Moved PaperStore::movePapers(const QList<int>& paperIds, int targetId)
{
    Moved result;
    db::Transaction tx(m_db);
    result.outcome = checkFolderForPapers(targetId);
    if (result.outcome != Outcome::Done)
        return result;
    // Stops at the first id with no row, and missingPaper names it. For example, with ids 4, 9 and
    // 12 where 9 is gone, 4 is moved and 12 is not tried.
    for (int id : paperIds) {
        if (m_db.exec(QStringLiteral("UPDATE ") + table() +
                          QStringLiteral(" SET SJKMULU_ID = ? WHERE SJ_ID = ?"),
                      {targetId, id})
                .numRowsAffected() < 1) {
            result.outcome = Outcome::PaperMissing;
            result.missingPaper = id;
            break;
        }
        result.moved.push_back(id);
    }
    // Commits even after PaperMissing, keeping the partial move that result.moved reports.
    tx.commit();
    return result;
}

} // namespace korvo::paperbank
