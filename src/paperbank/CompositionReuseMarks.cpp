/*
 * Writes the reuse marks of strategy composition into the course's question table as batched
 * UPDATE statements. Both entry points build their statement text and hand the ids to forSlices.
 * forSlices drops repeated ids and runs one statement for each slice of at most
 * sqllists::IdsPerStatement ids, binding each id through a placeholder. markComposed runs inside
 * the caller's transaction, while lift opens and commits its own.
 */
#include "paperbank/CompositionReuseMarks.h"
#include "paperbank/SqlLists.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSet>
#include <QStringList>

namespace korvo::paperbank::CompositionReuseMarks {

namespace {

// Runs "<head> IN (?, ...) <tail>" for slices of the distinct ids.
void forSlices(db::Database& db, const QString& head, const QString& tail, const QList<int>& ids)
{
    QList<int> distinct;
    QSet<int> seen;
    for (int id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct << id;
        }
    // Slices are cut from the distinct list, so n distinct ids run ceil(n / IdsPerStatement)
    // statements, and an empty list runs none.
    for (qsizetype from = 0; from < distinct.size(); from += sqllists::IdsPerStatement) {
        const QList<int> slice = distinct.mid(from, sqllists::IdsPerStatement);
        QStringList marks;
        QVariantList values;
        for (int id : slice) {
            marks << QStringLiteral("?");
            values << id;
        }
        db.exec(head + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")") +
                    tail,
                values);
    }
}

} // namespace

void markComposed(db::Database& db, int courseId, const QList<int>& chosen, const QList<int>& lowered)
{
    const QString stid = db::courseTable(db::CourseTable::Stid, courseId);
    QSet<int> chosenSet(chosen.begin(), chosen.end());
    QList<int> others;
    // Chosen ids are kept out of the lowering, so a chosen question is changed only by the marking
    // statement.
    for (int id : lowered)
        if (!chosenSet.contains(id))
            others << id;
    // Lowering runs before marking, and USED > 0 keeps a mark from dropping below 0.
    forSlices(db,
              QStringLiteral("UPDATE ") + stid +
                  QStringLiteral(" SET USED = USED - 1 WHERE USED > 0 AND ST_ID"),
              {}, others);
    // COALESCE makes a missing ZJTIMES count as 0, so the first composition leaves it at 1.
    forSlices(db,
              QStringLiteral("UPDATE ") + stid +
                  QStringLiteral(" SET USED = 2, ZJTIMES = COALESCE(ZJTIMES, 0) + 1 WHERE ST_ID"),
              {}, chosen);
}

void lift(db::Database& db, int courseId, const QList<int>& questions)
{
    db::Transaction tx(db);
    forSlices(db,
              QStringLiteral("UPDATE ") + db::courseTable(db::CourseTable::Stid, courseId) +
                  QStringLiteral(" SET USED = 0 WHERE USED > 0 AND ST_ID"),
              {}, questions);
    tx.commit();
}

} // namespace korvo::paperbank::CompositionReuseMarks
