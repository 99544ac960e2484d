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

// Why a user cannot be added as given.
enum class UserProblem
{
    None,
    NegativeAccount, // account numbers are 0 or more
    LoginTooLong,    // longer than Schema::LoginNameMaxLength characters
    AccountTaken,
    LoginTaken,     // another user has this login name
    LoginIsAccount, // the login name is another user's account number: typed at the login, it would name two
                    // users
    AccountIsLogin, // the account number is another user's login name: the same from the other side
};

// Users, departments and their course rights.
class UserStore
{
public:
    explicit UserStore(Database& db) : m_db(db) {}

    bool accountExists(int account);
    // What is wrong with the values themselves (nothing to look up).
    static UserProblem valueProblem(const UserRow& user);
    // How the user would clash with the users there are.
    UserProblem clash(const UserRow& user);
    // One line saying what is wrong, for messages.
    static QString describe(UserProblem problem, const UserRow& user);
    // Inserts the user after both checks; throws DbError with the problem's text when one fails, or when
    // the statement fails (another client took the account or name meanwhile).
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
