#pragma once

#include <QString>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// The status text of the question-picking window for a question-bank folder: for every question type
// of the course, in table order and zeros included, a blank, the type's name and the folder's number
// of questions of that type; then " 共" and the folder's number of questions.
class FolderTypeCounts
{
public:
    // Two statements. Throws DbError.
    static QString text(db::Database& db, int courseId, int muluId);
};

} // namespace korvo::paperbank
