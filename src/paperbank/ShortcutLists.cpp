/*
 * Maintains the formal and practice shortcut lists of papers. add() copies a composed paper's
 * name, time and total into one list, entries() reads either list for all courses, and remove()
 * and clear() delete rows. Both lists share one Entry shape: the formal list's query fills the two
 * type columns with constants, so one reader serves both. add() and contains() use the store's
 * course id, while entries(), remove() and clear() work across every course.
 */
#include "paperbank/ShortcutLists.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "paperbank/WriteLock.h"

namespace korvo::paperbank {

ShortcutLists::ShortcutLists(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

bool ShortcutLists::contains(List list, int paperId)
{
    const QString sql =
        list == List::Formal
            ? QStringLiteral("SELECT SJ_ID FROM Sjshortcut WHERE COURSE_ID = ? AND SJ_ID = ?")
            : QStringLiteral("SELECT sj_ID FROM LXSjshortcut WHERE Course_ID = ? AND sj_ID = ?");
    // True when the query returns a row for this course and paper.
    return m_db.exec(sql, {m_courseId, paperId}).next();
}

ShortcutLists::Outcome ShortcutLists::add(List list, int paperId)
{
    const QString papers = db::courseTable(db::CourseTable::Sjk, m_courseId);
    db::Transaction tx(m_db);
    // The paper row: deleting the paper waits for this, and this for the deletion.
    if (!WriteLock::row(m_db, papers, QStringLiteral("SJ_ID"), paperId))
        return Outcome::PaperMissing;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT SJ_NAME, Zongtime, FENZHI, AutoOrHand, SJLEIBEI_ID FROM ") + papers +
                      QStringLiteral(" WHERE SJ_ID = ?"),
                  {paperId});
    if (!q.next())
        return Outcome::PaperMissing;
    // AutoOrHand false or NULL marks a hand-entered paper, which is not listed.
    if (!q.value(3).toBool())
        return Outcome::HandEntered;
    // Time is converted to int and total to double before binding; the practice insert appends the
    // type id as a sixth value.
    const QVariantList values = {m_courseId, paperId, q.value(0), q.value(1).toInt(), q.value(2).toDouble()};
    const QVariant typeId = q.value(4);
    // Releases the SELECT's result before contains() runs another statement on the same
    // connection.
    q.finish();
    // Checked inside the transaction after the lock, so a paper already listed returns
    // AlreadyListed and nothing is written; every early return leaves the transaction uncommitted.
    if (contains(list, paperId))
        return Outcome::AlreadyListed;
    if (list == List::Formal)
        m_db.exec(QStringLiteral("INSERT INTO Sjshortcut (COURSE_ID, SJ_ID, SJ_NAME, SJTIME, FENZHI) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  values);
    else
        m_db.exec(
            QStringLiteral("INSERT INTO LXSjshortcut (Course_ID, sj_ID, Sj_name, Sjtime, Fenzhi, LEIID) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            values + QVariantList{typeId.toInt()});
    tx.commit();
    return Outcome::Done;
}

QVector<ShortcutLists::Entry> ShortcutLists::entries(List list)
{
    const QString sql =
        list == List::Formal
            ? QStringLiteral("SELECT COURSE_ID, SJ_ID, SJ_NAME, SJTIME, FENZHI, 0, '' FROM Sjshortcut "
                             "ORDER BY COURSE_ID, SJ_ID")
            : QStringLiteral(
                  "SELECT s.Course_ID, s.sj_ID, s.Sj_name, s.Sjtime, s.Fenzhi, s.LEIID, t.LEINAME "
                  "FROM LXSjshortcut s LEFT JOIN LXSJShortCut_Lei t ON t.SJSHORTCUTLEI_ID = s.LEIID "
                  "ORDER BY s.Course_ID, s.LEIID, s.sj_ID");
    QSqlQuery q = m_db.exec(sql);
    QVector<Entry> result;
    while (q.next()) {
        Entry e;
        e.courseId = q.value(0).toInt();
        e.paperId = q.value(1).toInt();
        e.name = q.value(2).toString();
        e.time = q.value(3).toInt();
        e.total = q.value(4).toDouble();
        e.typeId = q.value(5).toInt();
        e.typeName = q.value(6).toString();
        result.push_back(e);
    }
    return result;
}

bool ShortcutLists::remove(List list, const Entry& entry)
{
    db::Transaction tx(m_db);
    const QString sql = list == List::Formal
                            ? QStringLiteral("DELETE FROM Sjshortcut WHERE COURSE_ID = ? AND SJ_ID = ?")
                            : QStringLiteral("DELETE FROM LXSjshortcut WHERE Course_ID = ? AND sj_ID = ?");
    // Rows are matched on the entry's own course id, not the store's, so a row of any course can
    // be removed.
    const bool removed = m_db.exec(sql, {entry.courseId, entry.paperId}).numRowsAffected() > 0;
    tx.commit();
    return removed;
}

void ShortcutLists::clear(List list)
{
    db::Transaction tx(m_db);
    m_db.exec(list == List::Formal ? QStringLiteral("DELETE FROM Sjshortcut")
                                   : QStringLiteral("DELETE FROM LXSjshortcut"));
    tx.commit();
}

} // namespace korvo::paperbank
