#pragma once

#include <QString>
#include <QVariant>

namespace korvo::db {

class Database;

struct UserRow
{
    int account = 0;
    QString accountName;
    QString name;
    QString passwordHash; // never the clear text
    int department = 1;
    bool invigilate = false;
    bool grade = false;
    bool queryScores = false;
    bool director = false;
    bool specialist = false;
    bool manageDepartment = false;
    QVariant directorAccount; // null when none
};

struct CourseRights
{
    bool updateSt = false;
    bool updateStMulu = false;
    bool updateSj = false;
    bool updateSjMulu = false;
};

// Users, departments and their course rights.
class UserStore
{
public:
    explicit UserStore(Database& db) : m_db(db) {}

    bool accountExists(int account);
    // Inserts the user; throws DbError (for example when the account is taken).
    void addUser(const UserRow& user);
    // Sets or replaces the user's rights on one course.
    void setCourseRights(int account, int courseId, const CourseRights& rights);
    // Grants the five catalogue rights (view, add, delete, modify, full control) on a question catalogue.
    void grantAllCatalogueRights(int account, int courseId, int muluId);
    int addDepartment(const QString& name, int parentId);
    bool departmentExists(int id);

private:
    Database& m_db;
};

} // namespace korvo::db
