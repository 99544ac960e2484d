#pragma once

#include "questionbank/CourseParameterNames.h"
#include "questionbank/SearchResult.h"

#include <QString>
#include <QVector>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// What the search window reads besides the search itself: the rows of the parameter lists and a result
// read again after an edit. Throws DbError.
class SearchStore
{
public:
    SearchStore(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

    struct Choice
    {
        int id = 0;
        QString name;
    };
    // The rows of one parameter table, by id.
    QVector<Choice> choices(CourseParameterNames::Kind kind);

    // The question as a result row with its catalogue path; nothing when it no longer exists.
    std::optional<SearchResult> result(int stId);

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::questionbank
