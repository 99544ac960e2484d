/*
 * Reads the id columns of a course's four parameter tables into sets and answers two lookups on
 * its question-type table. Every query goes through db::Database. load issues four separate
 * unfiltered SELECTs, one per table.
 */
#include "exchange/CourseParameterIds.h"

#include "db/CourseTables.h"
#include "db/Database.h"

namespace korvo::exchange {

namespace {

// The column name is spliced into the SQL text. It is only ever given the fixed literals from
// load.
QSet<int> ids(db::Database& db, db::CourseTable table, const char* column, int courseId)
{
    QSet<int> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM ") +
                          db::courseTable(table, courseId));
    while (q.next())
        out.insert(q.value(0).toInt());
    return out;
}

} // namespace

CourseParameterIds CourseParameterIds::load(db::Database& db, int courseId)
{
    CourseParameterIds p;
    p.tx = ids(db, db::CourseTable::Tx, "TX_ID", courseId);
    p.nandu = ids(db, db::CourseTable::Nandu, "NANDU_ID", courseId);
    p.zhishi = ids(db, db::CourseTable::Zhishi, "ZHISHI_ID", courseId);
    p.zhongyao = ids(db, db::CourseTable::Zhongyao, "ZHONGYAO_ID", courseId);
    return p;
}

std::optional<int> CourseParameterIds::questionTypeByName(db::Database& db, int courseId, const QString& name)
{
    // When several types share a name, ORDER BY TX_ID makes the lowest id the answer.
    const QVariant id =
        db.scalar(QStringLiteral("SELECT TX_ID FROM ") + db::courseTable(db::CourseTable::Tx, courseId) +
                      QStringLiteral(" WHERE TX_NAME = ? ORDER BY TX_ID"),
                  {name});
    // An invalid or null scalar counts as no such type.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

int CourseParameterIds::questionTypeCount(db::Database& db, int courseId)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Tx, courseId))
        .toInt();
}

} // namespace korvo::exchange
