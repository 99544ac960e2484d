/*
 * Finds the first empty parameter table of a course with one statement of four EXISTS tests, and
 * maps each kind of gap to the text shown to the user.
 */
#include "db/CatalogueParameterCheck.h"

#include "db/CourseTables.h"
#include "db/Database.h"

namespace korvo::db {

MissingParameter CatalogueParameterCheck::firstMissing(int courseId)
{
    const QString exists = QStringLiteral("EXISTS (SELECT 1 FROM %1)");
    const QString sql = QStringLiteral("SELECT ") + exists.arg(courseTable(CourseTable::Tx, courseId)) +
                        QStringLiteral(", ") + exists.arg(courseTable(CourseTable::Nandu, courseId)) +
                        QStringLiteral(", ") + exists.arg(courseTable(CourseTable::Zhishi, courseId)) +
                        QStringLiteral(", ") + exists.arg(courseTable(CourseTable::Zhongyao, courseId));
    QSqlQuery q = m_db.exec(sql);
    // A SELECT of EXISTS tests without FROM returns one row, so getting no row means the statement
    // itself went wrong.
    if (!q.next())
        throw DbError(QStringLiteral("no row from the parameter check"));
    // Entries follow the order of the EXISTS columns above, so a false value(i) means order[i] is
    // missing. Reordering one list without the other reports the wrong table.
    static constexpr MissingParameter order[] = {MissingParameter::QuestionType, MissingParameter::Difficulty,
                                                 MissingParameter::AbilityLevel,
                                                 MissingParameter::RequirementDegree};
    for (int i = 0; i < 4; ++i)
        if (!q.value(i).toBool())
            return order[i];
    return MissingParameter::None;
}

QString CatalogueParameterCheck::message(MissingParameter missing)
{
    switch (missing) {
    case MissingParameter::None:
        return {};
    case MissingParameter::QuestionType:
        return QStringLiteral("没有设置题型参数，请先进入‘试题库管理’然后到‘系统设置’菜单中设置题型参数.");
    case MissingParameter::Difficulty:
        return QStringLiteral("没有设置难度参数，请先进入‘试题库管理’然后到‘系统设置’菜单中设置难度参数.");
    case MissingParameter::AbilityLevel:
        return QStringLiteral(
            "没有设置能力层次参数，请先进入‘试题库管理’然后到‘系统设置’菜单中设置能力层次参数.");
    case MissingParameter::RequirementDegree:
        return QStringLiteral(
            "没有设置教学要求度参数，请先进入‘试题库管理’然后到‘系统设置’菜单中设置教学要求度参数.");
    }
    // Reached only for a value outside the enum's named ones; it yields the same empty text as
    // None.
    return {};
}

} // namespace korvo::db
