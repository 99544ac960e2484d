/*
 * Reads on the shared connection for the search window. choices() reads the id and name rows of
 * one course parameter table for a list. result() reads one question again as a SearchResult with
 * its catalogue path.
 */
#include "questionbank/SearchStore.h"

#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "questionbank/ParameterTable.h"

namespace korvo::questionbank {

QVector<SearchStore::Choice> SearchStore::choices(CourseParameterNames::Kind kind)
{
    const ParameterTable& table = ParameterTable::of(kind);
    // Table and column names come from ParameterTable and are spliced into the text, since only
    // values can be bound. Rows are returned ordered by id.
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                      .arg(table.idColumn().name, table.nameColumn().name, table.tableName(m_courseId)));
    QVector<Choice> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString()});
    return rows;
}

std::optional<SearchResult> SearchStore::result(int stId)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT ST_ID, MULU_ID, TX, NANDU, FENZHI, TIMEOVER, ZHISHI, ZHONGYAO, "
                                 "ZJTIMES FROM ") +
                      db::courseTable(db::CourseTable::Stid, m_courseId) + QStringLiteral(" WHERE ST_ID = ?"),
                  {stId});
    // No row means the question no longer exists; the caller gets nullopt.
    if (!q.next())
        return std::nullopt;
    SearchResult r;
    r.stId = q.value(0).toInt();
    r.muluId = q.value(1).toInt();
    r.tx = q.value(2).toInt();
    r.nandu = q.value(3).toInt();
    r.fenzhi = q.value(4).toDouble();
    r.timeover = q.value(5).toInt();
    r.zhishi = q.value(6).toInt();
    r.zhongyao = q.value(7).toInt();
    r.zjtimes = q.value(8).toInt();
    // finish() releases this result set before CatalogueRows runs its own statements on the same
    // database.
    q.finish();
    r.cataloguePath = db::CatalogueRows(m_db, db::CatalogueKind::Question, m_courseId).path(r.muluId);
    return r;
}

} // namespace korvo::questionbank
