#pragma once

#include <QString>
#include <QVector>

namespace korvo::db {

class Database;

struct CourseRow
{
    int id = 0;
    QString name;
    int order = 0;
};

// Courses and their table families. A course's tables appear in the transaction that inserts its
// COURSE row and go in the one that deletes it.
class CourseStore
{
public:
    explicit CourseStore(Database& db) : m_db(db) {}

    // Inserts the course, creates its tables and fills the default parameter rows; returns its number.
    int addCourse(const QString& name);
    // The same inside the caller's transaction.
    int createCourse(const QString& name);
    // Deletes the course row and drops its tables. False when there is no such course.
    bool removeCourse(int courseId);
    bool rename(int courseId, const QString& name);
    QVector<CourseRow> courses();

private:
    void insertDefaults(int courseId);

    Database& m_db;
};

} // namespace korvo::db
