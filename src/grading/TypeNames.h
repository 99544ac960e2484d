#pragma once

#include <QHash>
#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// The display names of a course's question types (its table "tx" + course), by type id. Throws
// db::DbError when the table is missing (the course is gone).
QHash<int, QString> questionTypeNames(db::Database& db, int courseId);

} // namespace korvo::grading
