/*
 * Builds the folder's status text from two queries: one counting the folder's questions for each
 * type row in TX_ID order, one counting all of them.
 */
#include "paperbank/FolderTypeCounts.h"

#include "db/CourseTables.h"
#include "db/Database.h"

namespace korvo::paperbank {

QString FolderTypeCounts::text(db::Database& db, int courseId, int muluId)
{
    const QString stid = db::courseTable(db::CourseTable::Stid, courseId);
    // The correlated count gives 0 for a type without questions, so every type shows, as in " A3
    // B0 共5"; the separate total also counts questions whose TX matches no type.
    QSqlQuery q = db.exec(QStringLiteral("SELECT t.TX_NAME, (SELECT count(*) FROM %1 s WHERE s.MULU_ID = ? "
                                         "AND s.TX = t.TX_ID) FROM %2 t ORDER BY t.TX_ID")
                              .arg(stid, db::courseTable(db::CourseTable::Tx, courseId)),
                          {muluId});
    QString text;
    while (q.next())
        text += QLatin1Char(' ') + q.value(0).toString() + QString::number(q.value(1).toInt());
    const int total =
        db.scalar(QStringLiteral("SELECT count(*) FROM ") + stid + QStringLiteral(" WHERE MULU_ID = ?"),
                  {muluId})
            .toInt();
    return text + QStringLiteral(" 共") + QString::number(total);
}

} // namespace korvo::paperbank
