/*
 * Moves and copies questions between catalogues of one course. Each public operation opens a
 * transaction and calls lockTarget(), which throws TransferRefused when the target row is gone or
 * has children. It then changes the question table and the exercise sets and commits. Copies use
 * one INSERT … SELECT … RETURNING built by copyStatement(); the rows it returns (new id, type,
 * score, time) become the exercise-set entries. copyQuestionsInto() depends on a transaction and a
 * lock that the caller already holds.
 */
#include "questionbank/QuestionTransfer.h"

#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/ExerciseSets.h"
#include "db/Transaction.h"

#include <QStringList>
#include <QVector>

namespace korvo::questionbank {
namespace {

// The columns a copy takes over as they are. ANSWERCOUNT, USED and MULU_ID are set separately;
// CORRECTTIMES and FINISHTIMES start from their defaults.
const char* const CopiedColumns =
    "TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ZJTIMES, MODIFYTIME, ST_NR, ST_DA, "
    "NrText, NrWeb, DaWeb, HAVEMEDIA, TORFANSWER, A, B, C, D, E, F, MediaFileName, "
    "NrPlain, DaPlain";

// Joins n question marks with commas; e.g. 3 gives "?,?,?" and 0 gives an empty string.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

// The message names the catalogue id; reason() lets callers tell the two cases apart without
// parsing the message.
TransferRefused::TransferRefused(Reason reason, int muluId)
    : db::DbError(reason == Reason::TargetMissing
                      ? QStringLiteral("catalogue %1 no longer exists").arg(muluId)
                      : QStringLiteral("catalogue %1 has sub-catalogues now").arg(muluId)),
      m_reason(reason)
{
}

QuestionTransfer::QuestionTransfer(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

// Locks the row before checking it, so a concurrent deletion or new sub-catalogue either waits for
// this transaction or is already visible. A throw leaves the transaction uncommitted.
void QuestionTransfer::lockTarget(int toMulu)
{
    db::CatalogueRows rows(m_db, db::CatalogueKind::Question, m_courseId);
    if (!rows.lockRow(toMulu))
        throw TransferRefused(TransferRefused::Reason::TargetMissing, toMulu);
    if (rows.hasChildren(toMulu))
        throw TransferRefused(TransferRefused::Reason::TargetHasSubCatalogues, toMulu);
}

QString QuestionTransfer::stidTable() const
{
    return db::courseTable(db::CourseTable::Stid, m_courseId);
}

// where is spliced in as text with its own placeholders. The first bound value is the target
// MULU_ID, followed by the values for where. RETURNING gives ST_ID, TX, FENZHI and TIMEOVER for
// each inserted row, in id order.
QString QuestionTransfer::copyStatement(const QString& where) const
{
    const QString cols = QLatin1String(CopiedColumns);
    // A missing answer count becomes the column's default, as an unset field of a new row would.
    return QStringLiteral("INSERT INTO %1 (MULU_ID, USED, ANSWERCOUNT, %2) "
                          "SELECT CAST(? AS INTEGER), 0, coalesce(ANSWERCOUNT, 0), %2 FROM %1 WHERE %3 "
                          "ORDER BY ST_ID RETURNING ST_ID, TX, FENZHI, TIMEOVER")
        .arg(stidTable(), cols, where);
}

// Reads the exercise-set entry only while the question is still in fromMulu; NotFound returns
// before the commit.
QuestionTransfer::Outcome QuestionTransfer::move(int stId, int fromMulu, int toMulu)
{
    db::Transaction tx(m_db);
    lockTarget(toMulu);
    db::ExerciseSets::Entry entry;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT TX, FENZHI, TIMEOVER FROM ") + stidTable() +
                                    QStringLiteral(" WHERE ST_ID = ? AND MULU_ID = ?"),
                                {stId, fromMulu});
        if (!q.next())
            return Outcome::NotFound;
        entry = {stId, q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toInt()};
    }
    // Still where it was read: another user may have deleted or moved it since.
    QSqlQuery moved = m_db.exec(QStringLiteral("UPDATE ") + stidTable() +
                                    QStringLiteral(" SET MULU_ID = ? WHERE ST_ID = ? AND MULU_ID = ?"),
                                {toMulu, stId, fromMulu});
    // Zero rows means the question was deleted or moved between the read above and this update.
    if (moved.numRowsAffected() < 1)
        return Outcome::NotFound;
    db::ExerciseSets sets(m_db);
    // Removes the entry from the source catalogue's sets first, then adds it to the target's sets.
    sets.removeQuestion(m_courseId, fromMulu, stId);
    sets.addQuestion(m_courseId, toMulu, entry);
    tx.commit();
    return Outcome::Done;
}

// Has no source condition, so the question moves from whatever catalogue it is in now.
QuestionTransfer::Outcome QuestionTransfer::moveKeepingSets(int stId, int toMulu)
{
    db::Transaction tx(m_db);
    lockTarget(toMulu);
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE ") + stidTable() +
                                QStringLiteral(" SET MULU_ID = ? WHERE ST_ID = ?"),
                            {toMulu, stId});
    if (q.numRowsAffected() < 1)
        return Outcome::NotFound;
    tx.commit();
    return Outcome::Done;
}

std::optional<int> QuestionTransfer::copy(int stId, int toMulu)
{
    db::Transaction tx(m_db);
    lockTarget(toMulu);
    db::ExerciseSets::Entry entry;
    {
        // Binds the target first, for the first placeholder of copyStatement(), then the source id
        // for the where clause.
        QSqlQuery q = m_db.exec(copyStatement(QStringLiteral("ST_ID = ?")), {toMulu, stId});
        if (!q.next())
            return std::nullopt;
        // The entry carries the copy's new id returned by the insert, not stId.
        entry = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toInt()};
    }
    db::ExerciseSets(m_db).addQuestion(m_courseId, toMulu, entry);
    tx.commit();
    return entry.questionId;
}

int QuestionTransfer::copyCatalogue(int fromMulu, int toMulu, const Progress& progress)
{
    db::Transaction tx(m_db);
    lockTarget(toMulu);
    const int copied = copyQuestionsInto(fromMulu, toMulu, progress);
    tx.commit();
    return copied;
}

// Reads all ids first, then copies them in batches of CopyBatch. Example: 250 ids give batches of
// 100, 100 and 50, with progress (100,250), (200,250) and (250,250).
int QuestionTransfer::copyQuestionsInto(int fromMulu, int toMulu, const Progress& progress)
{
    QVector<int> ids;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ST_ID FROM ") + stidTable() +
                                    QStringLiteral(" WHERE MULU_ID = ? ORDER BY ST_ID"),
                                {fromMulu});
        while (q.next())
            ids.push_back(q.value(0).toInt());
    }
    // Exercise sets of a new catalogue are rare; skip the statements when it has none.
    const bool hasSets =
        m_db.scalar(QStringLiteral("SELECT count(*) FROM Game WHERE mulu_id = ? AND course_id = ?"),
                    {toMulu, m_courseId})
            .toInt() > 0;
    int copied = 0;
    for (int start = 0; start < ids.size(); start += CopyBatch) {
        const int n = std::min(CopyBatch, int(ids.size()) - start);
        // The target catalogue comes first, for copyStatement()'s first placeholder; the batch's
        // ids follow for IN (...).
        QVariantList values{toMulu};
        for (int i = start; i < start + n; ++i)
            values << ids[i];
        QVector<db::ExerciseSets::Entry> entries;
        {
            QSqlQuery q =
                m_db.exec(copyStatement(QStringLiteral("ST_ID IN (%1)").arg(placeholders(n))), values);
            while (q.next())
                entries.push_back(
                    {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toInt()});
        }
        if (hasSets) {
            db::ExerciseSets sets(m_db);
            for (const db::ExerciseSets::Entry& e : entries)
                sets.addQuestion(m_courseId, toMulu, e);
        }
        // Counts the rows the insert returned, not the ids requested.
        copied += int(entries.size());
        if (progress)
            progress(start + n, int(ids.size()));
    }
    return copied;
}

std::optional<int> QuestionTransfer::catalogueOf(int stId)
{
    const QVariant v = m_db.scalar(
        QStringLiteral("SELECT MULU_ID FROM ") + stidTable() + QStringLiteral(" WHERE ST_ID = ?"), {stId});
    // An invalid value means no row matched the id.
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

} // namespace korvo::questionbank
