#pragma once

#include "app/SessionState.h"

#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::app {

// One row of the launcher's course list: the course and the user's four course-level rights.
struct CourseRightsRow
{
    int courseId = 0;
    QString courseName;
    bool updateSt = false;     // "试题修改权"
    bool updateStMulu = false; // "只有试题增加权限"
    bool updateSj = false;     // "试卷读写权"
    bool updateSjMulu = false; // "只有试卷增加权限"
};

namespace CourseChoice {

// The courses the user may use, in course order. Account 0 sees every course with full modify rights.
// Throws DbError when the rights cannot be read.
QVector<CourseRightsRow> coursesFor(db::Database& db, int account);

// Makes the row the session's current course with its rights and table names.
void enter(const CourseRightsRow& row, SessionState& session);

inline QString yesNo(bool v)
{
    return v ? QStringLiteral("有") : QStringLiteral("无");
}

} // namespace CourseChoice
} // namespace korvo::app
