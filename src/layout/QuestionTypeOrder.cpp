/*
 * Reads and rewrites the publishing order of a course's question types in its Tx table. save
 * checks the given ids against the whole table inside one transaction before renumbering.
 */
#include "layout/QuestionTypeOrder.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSet>

namespace korvo::layout {

QuestionTypeOrder::QuestionTypeOrder(db::Database& db, int courseId)
    : m_db(db), m_table(db::courseTable(db::CourseTable::Tx, courseId))
{
}

QList<QuestionTypeOrder::Type> QuestionTypeOrder::types()
{
    QList<Type> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT TX_ID, TX_NAME FROM ") + m_table +
                            QStringLiteral(" ORDER BY TX_PUB_ORDER, TX_ID"));
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

bool QuestionTypeOrder::save(const QList<int>& orderedIds)
{
    // The transaction also covers the read; returning false without commit leaves the table
    // unchanged.
    db::Transaction transaction(m_db);
    QSet<int> present;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT TX_ID FROM ") + m_table);
    while (q.next())
        present.insert(q.value(0).toInt());
    const QSet<int> given(orderedIds.begin(), orderedIds.end());
    // The size test catches duplicates ([3,3,5] gives a set of 2); set equality catches missing or
    // unknown ids.
    if (given.size() != orderedIds.size() || given != present)
        return false;
    // Orders become 1-based positions: [7,2] gives type 7 order 1 and type 2 order 2.
    for (int i = 0; i < orderedIds.size(); ++i)
        m_db.exec(QStringLiteral("UPDATE ") + m_table +
                      QStringLiteral(" SET TX_PUB_ORDER = ? WHERE TX_ID = ?"),
                  {i + 1, orderedIds.at(i)});
    transaction.commit();
    return true;
}

} // namespace korvo::layout
