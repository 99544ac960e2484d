#pragma once

#include <QString>

namespace korvo::db {

class Database;

// The course's parameter tables that must have rows before questions can be written or papers made.
enum class MissingParameter
{
    None,
    QuestionType,      // tx<course>
    Difficulty,        // nandu<course>
    AbilityLevel,      // Zhishi<course>
    RequirementDegree, // zhongyao<course>
};

// Checks the four parameter tables of a course, in the order question types, difficulties, ability
// levels, teaching-requirement degrees. app/CourseParameterPrompt.h shows the result to the user.
class CatalogueParameterCheck
{
public:
    explicit CatalogueParameterCheck(Database& db) : m_db(db) {}

    // The first empty table, or None.
    MissingParameter firstMissing(int courseId);

    // What the user is told about an empty table; empty for None.
    static QString message(MissingParameter missing);

private:
    Database& m_db;
};

} // namespace korvo::db
