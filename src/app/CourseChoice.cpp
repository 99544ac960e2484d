/*
 * Reads the course list with the user's course-level rights and turns a chosen row into session
 * rights. Account 0 reads every course without consulting TKUSERRIGHT; other accounts see only
 * courses that have a rights row for them. Both lists are ordered by CourseOrder, then id.
 */
#include "app/CourseChoice.h"

#include "db/Database.h"

namespace korvo::app::CourseChoice {

QVector<CourseRightsRow> coursesFor(db::Database& db, int account)
{
    QVector<CourseRightsRow> rows;
    if (account == 0) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT COURSE_ID, COURSE_NAME FROM COURSE ORDER BY CourseOrder, COURSE_ID"));
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toString(), true, false, true, false});
        return rows;
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT r.CourseID, c.COURSE_NAME, r.Update_ST, r.Update_ST_Mulu, r.Update_SJ, "
                                         "r.Update_SJ_Mulu FROM TKUSERRIGHT r INNER JOIN COURSE c "
                                         "ON r.CourseID = c.COURSE_ID WHERE r.UserID = ? ORDER BY c.CourseOrder, c.COURSE_ID"),
                          {account});
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toBool(), q.value(3).toBool(),
                        q.value(4).toBool(), q.value(5).toBool()});
    return rows;
}

void enter(const CourseRightsRow& row, SessionState& session)
{
    // "Only add" narrows a modify right to adding.
    session.QuestionModifyRight = row.updateSt;
    session.QuestionAddRight = row.updateSt;
    // Example: updateSt true with updateStMulu true gives QuestionModifyRight false and
    // QuestionAddRight true; the add-only flag grants adding even when updateSt is false.
    if (row.updateStMulu) {
        session.QuestionModifyRight = false;
        session.QuestionAddRight = true;
    }
    session.PaperModifyRight = row.updateSj;
    session.PaperAddRight = row.updateSj;
    if (row.updateSjMulu) {
        session.PaperModifyRight = false;
        session.PaperAddRight = true;
    }
    session.selectCourse(row.courseId);
}

} // namespace korvo::app::CourseChoice
