/*
 * Writes the three typeset documents into the paper record and resets its Changed column, inside
 * one transaction that is committed only when exactly one row was updated.
 */
#include "layout/TypesetStore.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

namespace korvo::layout {

TypesetStore::TypesetStore(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

bool TypesetStore::store(int paperId, const PaperDocuments& documents)
{
    db::Transaction transaction(m_db);
    QSqlQuery q =
        m_db.exec(QStringLiteral("UPDATE ") + db::courseTable(db::CourseTable::Sjk, m_courseId) +
                      QStringLiteral(" SET SJ_NR = ?, SJ_DA = ?, SJ_NRDA = ?, Changed = ? WHERE SJ_ID = ?"),
                  {documents.paper, documents.answers, documents.review, false, paperId});
    // Zero rows means no record has this SJ_ID. In that case the function returns before commit(),
    // so the transaction is never committed.
    if (q.numRowsAffected() != 1)
        return false;
    transaction.commit();
    return true;
}

} // namespace korvo::layout
