#pragma once

#include <QString>
#include <array>

namespace korvo::db {

class Database;

// The per-course table family: a fixed prefix followed by the course number.
enum class CourseTable
{
    Mulu,
    Stid,
    Tx,
    Nandu,
    Zhishi,
    Zhongyao,
    SjkMulu,
    Sjk,
    SjkSt,
    Default,
};

inline constexpr std::array<CourseTable, 10> AllCourseTables = {
    CourseTable::Mulu,     CourseTable::Stid,    CourseTable::Tx,  CourseTable::Nandu, CourseTable::Zhishi,
    CourseTable::Zhongyao, CourseTable::SjkMulu, CourseTable::Sjk, CourseTable::SjkSt, CourseTable::Default};

// The only way a table name is made from data: the prefix and the course number as an integer.
QString courseTable(CourseTable kind, int courseId);

namespace CourseTables {
// Creates the course's tables and their server-side behaviour. Runs inside the caller's transaction.
void create(Database& db, int courseId);
// The covering index of the question table used by subtree statistics.
void createStatisticsIndex(Database& db, int courseId);
// Drops the course's tables. Runs inside the caller's transaction.
void drop(Database& db, int courseId);
// A statement template with the course number put in for its "{N}" placeholders.
QString withCourse(const char* ddl, int courseId);
} // namespace CourseTables

} // namespace korvo::db
