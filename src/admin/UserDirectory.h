#pragma once

#include "admin/UserRecord.h"

#include <QString>
#include <QVector>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::admin {

// Reading users for the rights window: the users of a department, one user, his courses, and the find
// window's searches. Only active users (REMARK 0) are seen.
class UserDirectory
{
public:
    explicit UserDirectory(db::Database& db) : m_db(db) {}

    // The department's users by number.
    QVector<UserRecord> usersOf(int department);
    std::optional<UserRecord> user(int account);
    // Every course in course order, ticked where the user has a course row, with its four rights.
    QVector<UserCourse> courses(int account);

    struct Found
    {
        int account = 0;
        int department = 0;
    };
    // "按工号": the user with this number.
    std::optional<Found> findByNumber(int account);
    // "按姓名": the first user, by number, above `after` whose name contains text (as typed: '%' and
    // '_' are plain characters).
    std::optional<Found> findByName(const QString& text, int after);

    // The number typed in the find window, or nothing when it is not a whole number of the range.
    static std::optional<int> parseNumber(const QString& text);

private:
    db::Database& m_db;
};

} // namespace korvo::admin
