/*
 * Reads every row of the course's type table into a map from type id to name; the table name comes
 * from the course id, and a repeated id keeps the later row's name.
 */
#include "grading/TypeNames.h"

#include "db/CourseTables.h"
#include "db/Database.h"

#include <QSqlQuery>

namespace korvo::grading {

QHash<int, QString> questionTypeNames(db::Database& db, int courseId)
{
    QHash<int, QString> names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TX_ID, TX_NAME FROM ") +
                          db::courseTable(db::CourseTable::Tx, courseId));
    while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString());
    return names;
}

} // namespace korvo::grading
