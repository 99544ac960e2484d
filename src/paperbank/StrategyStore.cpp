/*
 * Reads and writes the composition strategies of one course. Each strategy is a ZJFADB row with
 * folder rows (zjfazsd), chapter weights (zjfazqz) and four percentage tables, all keyed by
 * ZJFA_ID; the store also holds the course's default percentages. Reads of a strategy filter on
 * COURSE_ID as well as FA_ID. create inserts a minimal row to obtain FA_ID, then writes the full
 * row and lists through the same writeRow and writeLists that update uses, committing once at the
 * end. remove deletes the strategy row first and touches the child tables only when exactly one
 * row went.
 */
#include "paperbank/StrategyStore.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlQuery>

namespace korvo::paperbank {

namespace {

// fromQuery reads by position, so this order must match its indexes 0 to 13; the four counts at 10
// to 13 follow kindIndex order.
const QString Columns = QStringLiteral("FA_ID, COURSE_ID, SJK_ID, famc, cjdx, SJSHORTCUTLEI_ID, DBID, "
                                       "sjfwmc, znumber, usezqz, txcount, ndcount, "
                                       "Nlcccount, Yqdcount");

} // namespace

StrategyStore::StrategyStore(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

// Indexed by kindIndex, in the same order as the counts in Columns: type, difficulty, knowledge
// type, level.
QString StrategyStore::shareTable(ShareKind kind)
{
    static const char* const tables[] = {"zjsx_tx", "zjsx_nd", "zjsx_nlcc", "zjsx_yqd"};
    return QLatin1String(tables[kindIndex(kind)]);
}

StrategyRecord StrategyStore::fromQuery(const QSqlQuery& q) const
{
    StrategyRecord r;
    r.id = q.value(0).toInt();
    r.courseId = q.value(1).toInt();
    r.paperFolderId = q.value(2).toInt();
    r.name = q.value(3).toString();
    r.defaultPaperName = q.value(4).toString();
    r.paperTypeId = q.value(5).toInt();
    r.rangeFolderId = q.value(6).toInt();
    r.rangeName = q.value(7).toString();
    r.chapterCount = q.value(8).toInt();
    r.useChapterWeights = q.value(9).toBool();
    for (int k = 0; k < 4; ++k)
        r.categoryCounts[k] = q.value(10 + k).toInt();
    return r;
}

// Ordered by FA_ID, so strategies are listed in the order they were created.
QVector<StrategyRecord> StrategyStore::list(int paperFolderId)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT ") + Columns +
                      QStringLiteral(" FROM ZJFADB WHERE SJK_ID = ? AND COURSE_ID = ? ORDER BY FA_ID"),
                  {paperFolderId, m_courseId});
    QVector<StrategyRecord> out;
    while (q.next())
        out << fromQuery(q);
    return out;
}

std::optional<StrategyRecord> StrategyStore::read(int strategyId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + Columns +
                                QStringLiteral(" FROM ZJFADB WHERE FA_ID = ? AND COURSE_ID = ?"),
                            {strategyId, m_courseId});
    if (!q.next())
        return std::nullopt;
    return fromQuery(q);
}

// Passing the strategy's own id as exceptId lets it keep its name while renaming; any count above
// zero means the name is taken.
bool StrategyStore::nameTaken(int paperFolderId, const QString& name, int exceptId)
{
    return m_db.scalar(QStringLiteral(
                           "SELECT count(*) FROM ZJFADB WHERE SJK_ID = ? AND COURSE_ID = ? AND famc = ? "
                           "AND FA_ID <> ?"),
                       {paperFolderId, m_courseId, name, exceptId})
               .toInt() > 0;
}

// COURSE_ID is always written from the store's course, not from r.courseId. A row that is not
// found is updated silently, with no error.
void StrategyStore::writeRow(const StrategyRecord& r)
{
    m_db.exec(QStringLiteral(
                  "UPDATE ZJFADB SET COURSE_ID = ?, SJK_ID = ?, famc = ?, cjdx = ?, SJSHORTCUTLEI_ID = ?, "
                  "DBID = ?, sjfwmc = ?, znumber = ?, usezqz = ?, txcount = ?, ndcount = ?, "
                  "Nlcccount = ?, Yqdcount = ? WHERE FA_ID = ?"),
              {m_courseId, r.paperFolderId, r.name, r.defaultPaperName, r.paperTypeId, r.rangeFolderId,
               r.rangeName, r.chapterCount, r.useChapterWeights, r.categoryCounts[0], r.categoryCounts[1],
               r.categoryCounts[2], r.categoryCounts[3], r.id});
}

// Each list that is set replaces the strategy's rows: delete all, then insert. A set but empty
// list clears the table, while an unset list leaves its rows untouched. Shares are all-or-nothing:
// when set, all four tables are rewritten.
void StrategyStore::writeLists(const StrategySettings& s, int id)
{
    if (s.knowledgePoints) {
        m_db.exec(QStringLiteral("DELETE FROM zjfazsd WHERE ZJFA_ID = ?"), {id});
        for (const KnowledgePoint& k : *s.knowledgePoints)
            m_db.exec(QStringLiteral("INSERT INTO zjfazsd (ZJFA_ID, mulu_id, MULU_name, child, id_parent) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {id, k.muluId, k.name, k.child, k.parentId});
    }
    if (s.chapters) {
        m_db.exec(QStringLiteral("DELETE FROM zjfazqz WHERE ZJFA_ID = ?"), {id});
        for (const ChapterWeight& c : *s.chapters)
            m_db.exec(QStringLiteral("INSERT INTO zjfazqz (ZJFA_ID, z_id, z_qz) VALUES (?, ?, ?)"),
                      {id, c.folderId, c.weight});
    }
    if (s.shares) {
        for (ShareKind k : AllShareKinds) {
            const QString table = shareTable(k);
            m_db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ZJFA_ID = ?"), {id});
            for (const ShareRow& row : (*s.shares)[kindIndex(k)])
                m_db.exec(QStringLiteral("INSERT INTO ") + table +
                              QStringLiteral(" (ZJFA_ID, sx_index, sx_name, sx_1) VALUES (?, ?, ?, ?)"),
                          {id, row.index, row.name, row.percent});
        }
    }
}

int StrategyStore::create(const StrategySettings& settings)
{
    db::Transaction tx(m_db);
    // FA_ID is passed as the key column, so insert returns the generated number that the full row
    // and the lists are then written under.
    const int id = int(m_db.insert(
        QStringLiteral("INSERT INTO ZJFADB (COURSE_ID, SJK_ID, famc) VALUES (?, ?, ?)"),
        {m_courseId, settings.record.paperFolderId, settings.record.name}, QStringLiteral("FA_ID")));
    StrategyRecord r = settings.record;
    r.id = id;
    writeRow(r);
    writeLists(settings, id);
    tx.commit();
    return id;
}

bool StrategyStore::update(const StrategySettings& settings)
{
    db::Transaction tx(m_db);
    const int id = settings.record.id;
    // The existence check runs inside the transaction; returning false leaves before commit, so
    // nothing is written.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM ZJFADB WHERE FA_ID = ? AND COURSE_ID = ?"),
                    {id, m_courseId})
            .toInt() != 1)
        return false;
    writeRow(settings.record);
    writeLists(settings, id);
    tx.commit();
    return true;
}

bool StrategyStore::remove(int strategyId)
{
    db::Transaction tx(m_db);
    // numRowsAffected decides: when no row of this course matched, the child tables are left alone
    // and false is returned.
    const int rows = m_db.exec(QStringLiteral("DELETE FROM ZJFADB WHERE FA_ID = ? AND COURSE_ID = ?"),
                               {strategyId, m_courseId})
                         .numRowsAffected();
    if (rows != 1)
        return false;
    // Clears the folder and chapter rows, then the four percentage tables, so none of the
    // strategy's rows remain.
    for (const QString& table : {QStringLiteral("zjfazsd"), QStringLiteral("zjfazqz")})
        m_db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ZJFA_ID = ?"),
                  {strategyId});
    for (ShareKind k : AllShareKinds)
        m_db.exec(QStringLiteral("DELETE FROM ") + shareTable(k) + QStringLiteral(" WHERE ZJFA_ID = ?"),
                  {strategyId});
    tx.commit();
    return true;
}

QVector<KnowledgePoint> StrategyStore::knowledgePoints(int strategyId)
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT mulu_id, MULU_name, child, id_parent FROM zjfazsd WHERE ZJFA_ID = ?"),
        {strategyId});
    QVector<KnowledgePoint> out;
    while (q.next())
        out << KnowledgePoint{q.value(0).toInt(), q.value(1).toString(), q.value(2).toBool(),
                              q.value(3).toInt()};
    return out;
}

QVector<ChapterWeight> StrategyStore::chapters(int strategyId)
{
    // Chapters are the range's sub-folders, written in folder order.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT z_id, z_qz FROM zjfazqz WHERE ZJFA_ID = ? ORDER BY z_id"),
                            {strategyId});
    QVector<ChapterWeight> out;
    while (q.next())
        out << ChapterWeight{q.value(0).toInt(), q.value(1).toInt()};
    return out;
}

QVector<ShareRow> StrategyStore::shares(int strategyId, ShareKind kind)
{
    // Ordered by sx_index, so list position follows category id.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT sx_index, sx_name, sx_1 FROM ") + shareTable(kind) +
                                QStringLiteral(" WHERE ZJFA_ID = ? ORDER BY sx_index"),
                            {strategyId});
    QVector<ShareRow> out;
    while (q.next())
        out << ShareRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    return out;
}

QVector<int> StrategyStore::defaults(ShareKind kind)
{
    const QString table = db::courseTable(db::CourseTable::Default, m_courseId);
    // SX_INDEX stores kindIndex + 1, so the kinds are 1 to 4.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ID_INDEX, \"VALUE%\" FROM ") + table +
                                QStringLiteral(" WHERE SX_INDEX = ? ORDER BY ID_INDEX"),
                            {kindIndex(kind) + 1});
    QVector<int> out;
    while (q.next()) {
        const int id = q.value(0).toInt();
        // Ids outside 1 to 100 are skipped; the vector grows to the highest id, and gaps stay 0.
        // Example: id 1 = 40 and id 3 = 60 give {40, 0, 60}.
        if (id < 1 || id > 100)
            continue;
        if (out.size() < id)
            out.resize(id);
        out[id - 1] = q.value(1).toInt();
    }
    return out;
}

void StrategyStore::storeDefaults(const std::array<QVector<ShareRow>, 4>& lists)
{
    const QString table = db::courseTable(db::CourseTable::Default, m_courseId);
    db::Transaction tx(m_db);
    // Deletes every kind's defaults, not only the kinds being stored, then rewrites all four
    // inside one transaction.
    m_db.exec(QStringLiteral("DELETE FROM ") + table);
    for (ShareKind k : AllShareKinds) {
        const QVector<ShareRow>& rows = lists[kindIndex(k)];
        // ID_INDEX is the row's position + 1, not row.index, so defaults reads the values back by
        // position.
        for (int i = 0; i < rows.size(); ++i)
            m_db.exec(QStringLiteral("INSERT INTO ") + table +
                          QStringLiteral(" (SX_INDEX, ID_INDEX, \"VALUE%\") VALUES (?, ?, ?)"),
                      {kindIndex(k) + 1, i + 1, rows[i].percent});
    }
    tx.commit();
}

} // namespace korvo::paperbank
