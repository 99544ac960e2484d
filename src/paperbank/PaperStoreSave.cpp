/*
 * Replaces the question links of a composed paper and updates the bank and the paper's totals, all
 * inside one database transaction. saveQuestions() opens the transaction and commits only when
 * saveInTransaction() reports Done. saveInTransaction() first locks the paper row. Before it
 * writes anything, it refuses hand-entered papers, duplicate ids and ids absent from the course's
 * question table. It then deletes and reinserts the links in batches, optionally counts each
 * question's use, writes the totals, runs the caller's hook and reads the paper back.
 */
#include "paperbank/PaperStore.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "paperbank/SqlLists.h"
#include "paperbank/WorkingQuestionList.h"
#include "paperbank/WriteLock.h"

#include <QHash>
#include <QSet>

// Saving a paper's questions: the links, the bank questions' counts and the paper's totals in one
// transaction.

namespace korvo::paperbank {

namespace {

// Rows per INSERT statement and ids per IN list: well below the engines' limits on bound values.
constexpr int LinkRowsPerStatement = 100;
// Thirteen bound values per link row, matching the column list of the INSERT below; a full slice
// binds 100 × 13 = 1300 values.
constexpr int LinkColumns = 13;

} // namespace

PaperStore::Result PaperStore::saveQuestions(int paperId, const QList<PaperQuestion>& questions,
                                             const ReuseMarks& marks)
{
    db::Transaction tx(m_db);
    Result r = saveInTransaction(paperId, questions, marks);
    // Any other outcome returns without commit, so nothing written in saveInTransaction() is
    // committed.
    if (r.outcome == Outcome::Done)
        tx.commit();
    return r;
}

PaperStore::Result PaperStore::saveInTransaction(int paperId, const QList<PaperQuestion>& questions,
                                                 const ReuseMarks& marks)
{
    using namespace sqllists;
    Result r;
    // The paper row first: a second save of the same paper waits here until this one has committed.
    if (!WriteLock::row(m_db, table(), QStringLiteral("SJ_ID"), paperId)) {
        r.outcome = Outcome::PaperMissing;
        return r;
    }
    // A NULL or false AutoOrHand counts as hand-entered; such a paper is refused before any write.
    if (!m_db.scalar(QStringLiteral("SELECT AutoOrHand FROM ") + table() + QStringLiteral(" WHERE SJ_ID = ?"),
                     {paperId})
             .toBool()) {
        r.outcome = Outcome::HandEntered;
        return r;
    }

    QList<int> ids;
    QSet<int> seen;
    // Two entries with one stId stop the save: for ids 7, 3, 7 the outcome is DuplicateQuestion
    // with questionId 7.
    for (const PaperQuestion& q : questions) {
        if (seen.contains(q.stId)) {
            r.outcome = Outcome::DuplicateQuestion;
            r.questionId = q.stId;
            return r;
        }
        seen.insert(q.stId);
        ids.push_back(q.stId);
    }

    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    QSet<int> present;
    // Existence is checked in IN lists of IdsPerStatement ids; 1200 ids take three queries of 500,
    // 500 and 200. The first id in paper order that is absent is reported.
    inSlices<int>(ids, sqllists::IdsPerStatement, [&](const QList<int>& slice) {
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT ST_ID FROM ") + stid + QStringLiteral(" WHERE ST_ID IN (") +
                          placeholders(int(slice.size())) + QLatin1Char(')'),
                      QVariantList(slice.begin(), slice.end()));
        while (q.next())
            present.insert(q.value(0).toInt());
    });
    for (int id : ids) {
        if (!present.contains(id)) {
            r.outcome = Outcome::QuestionMissing;
            r.questionId = id;
            return r;
        }
    }

    // The order of the types in a typeset paper, as it stands now.
    QHash<int, int> pubOrder;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT TX_ID, TX_PUB_ORDER FROM ") +
                                db::courseTable(db::CourseTable::Tx, m_courseId));
        while (q.next())
            pubOrder.insert(q.value(0).toInt(), q.value(1).toInt());
    }

    // The old links are deleted and the whole list is inserted again, so the links end up exactly
    // as given, in the order of questions.
    m_db.exec(QStringLiteral("DELETE FROM ") + linkTable() + QStringLiteral(" WHERE Sj_id = ?"), {paperId});
    inSlices<PaperQuestion>(questions, LinkRowsPerStatement, [&](const QList<PaperQuestion>& slice) {
        QVariantList values;
        values.reserve(slice.size() * LinkColumns);
        for (const PaperQuestion& q : slice) {
            // A type that has no row in the type table gets PubOrder 0.
            values << paperId << q.stId << q.muluId << q.tx << pubOrder.value(q.tx, 0) << q.nandu << q.zhishi
                   << q.zhongyao << q.haveMedia << q.fenzhi << q.overtime << sqllists::timeValue(q.modifyTime)
                   << q.linkZjtimes;
        }
        m_db.exec(
            QStringLiteral("INSERT INTO ") + linkTable() +
                QStringLiteral(" (Sj_id, St_id, mulu_id, TX, PubOrder, Nandu, Zhishi, Zhongyao, HAVEMEDIA, "
                               "Fenzhi, Overtime, MODIFYTIME, ZJTIMES) VALUES ") +
                valueRows(LinkColumns, int(slice.size())),
            values);
    });

    // Each save adds 1 again; COALESCE lets a NULL count become 1.
    if (marks.countUse) {
        inSlices<int>(ids, sqllists::IdsPerStatement, [&](const QList<int>& slice) {
            m_db.exec(QStringLiteral("UPDATE ") + stid +
                          QStringLiteral(" SET ZJTIMES = COALESCE(ZJTIMES, 0) + 1 WHERE ST_ID IN (") +
                          placeholders(int(slice.size())) + QLatin1Char(')'),
                      QVariantList(slice.begin(), slice.end()));
        });
    }

    // Changed is set true and Modifytime is taken from the database's own clock expression.
    const PaperTotals totals = WorkingQuestionList::totalsOf(questions);
    m_db.exec(QStringLiteral("UPDATE ") + table() +
                  QStringLiteral(" SET FENZHI = ?, TiCount = ?, Zongtime = ?, Changed = ?, StandOrNot = ?, "
                                 "Modifytime = ") +
                  m_db.dialect().nowExpression() + QStringLiteral(" WHERE SJ_ID = ?"),
              {totals.total, totals.count, totals.time, true, totals.standard, paperId});

    // The hook sees the links and totals already written and shares the transaction, so a throw
    // from it leaves nothing of this save committed.
    if (marks.inTransaction)
        marks.inTransaction(m_db, paperId, questions);

    // The result carries the paper as read back inside the transaction, after every write above.
    r.paper = read(paperId).value();
    return r;
}

} // namespace korvo::paperbank
