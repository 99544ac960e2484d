/*
 * Builds the shared test data through the application's own provisioning and stores, so tests see
 * rows shaped the way the program writes them. The constructor sets up the schema, creates
 * departments, users and two courses in a fixed order, and keeps the generated department ids,
 * course ids and the first course's table names in public fields. The helpers then add catalogues,
 * grant rights and count rows in the same database.
 */
#pragma once

// An organisation for the administration tests: the schema with the super users' department and the
// built-in account 0, a department tree, a manager of one branch, users, two courses with catalogues.
//
//   1 super users: 0 (built in), 5 "超级管理员"
//   A ─┬─ A1 ─── A1a: 100 张三, 120 李四, 150 张三丰
//      │   (A1: 60 王经理, who manages A1)
//      └─ A2
//   B: 200 王五, 250 张飞

#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/UserStore.h"

#include <QSqlQuery>

namespace korvo::test {

class Organisation
{
public:
    explicit Organisation(db::Database& db) : m_db(db)
    {
        // The minimal hashing cost keeps the many password hashes below cheap.
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        app::Provisioning::init(db, QStringLiteral("admin-secret"));
        db::UserStore users(db);
        // Parent 0 makes a root department, and each child takes the id just returned, so the tree
        // does not depend on the ids the database assigns.
        a = users.addDepartment(QStringLiteral("一车间"), 0);
        a1 = users.addDepartment(QStringLiteral("一工段"), a);
        a1a = users.addDepartment(QStringLiteral("一班"), a1);
        a2 = users.addDepartment(QStringLiteral("二工段"), a);
        b = users.addDepartment(QStringLiteral("二车间"), 0);
        // Account 5 goes into department 1, the super users' department described above.
        addUser(5, QStringLiteral("root5"), QStringLiteral("超级管理员"), 1);
        // Account 60 belongs to a1 and also manages a1.
        addUser(60, QStringLiteral("manager"), QStringLiteral("王经理"), a1, true, a1);
        addUser(100, QStringLiteral("zhang"), QStringLiteral("张三"), a1a);
        addUser(120, QStringLiteral("li"), QStringLiteral("李四"), a1a);
        addUser(150, QStringLiteral("zsf"), QStringLiteral("张三丰"), a1a);
        addUser(200, QStringLiteral("wang"), QStringLiteral("王五"), b);
        addUser(250, QStringLiteral("zf"), QStringLiteral("张飞"), b);
        db::CourseStore courses(db);
        course = courses.addCourse(QStringLiteral("电工基础"));
        otherCourse = courses.addCourse(QStringLiteral("安全规程"));
        mulu = db::courseTable(db::CourseTable::Mulu, course);
        stid = db::courseTable(db::CourseTable::Stid, course);
    }

    void addUser(int account, const QString& login, const QString& name, int department, bool manages = false,
                 int managed = 0)
    {
        db::UserRow u;
        u.account = account;
        u.accountName = login;
        u.name = name;
        // Each user's password is the login plus "-pw", for example "zhang-pw".
        u.passwordHash = app::PasswordHasher::hash(login + QStringLiteral("-pw"));
        u.department = department;
        u.manageDepartment = manages;
        // A managed department is set only for a positive id; otherwise the field keeps its
        // default.
        if (managed > 0)
            u.managedDepartment = managed;
        db::UserStore(m_db).addUser(u);
    }

    // A catalogue of the first course below parent (0: a root).
    int addCatalogue(const QString& name, int parent = 0)
    {
        // A new catalogue starts as a leaf (CHILD false) with an empty PWS; the generated MULU_ID
        // is returned.
        const int id =
            int(m_db.insert(QStringLiteral("INSERT INTO ") + mulu +
                                QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                            {name, parent, false}, QStringLiteral("MULU_ID")));
        // Adding a child sets the parent's CHILD flag, so a parent must be added before its
        // children.
        if (parent != 0)
            m_db.exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parent});
        return id;
    }

    void grant(int account, int muluId, std::initializer_list<int> rights, int courseId = 0)
    {
        // One TkRight row is written per right; a courseId of 0 means the first course.
        for (int r : rights)
            m_db.exec(
                QStringLiteral(
                    "INSERT INTO TkRight (saccount, course_id, mulu_id, Privilegeid) VALUES (?, ?, ?, ?)"),
                {account, courseId ? courseId : course, muluId, r});
    }

    int count(const QString& sql, const QVariantList& values = {})
    {
        // A null or non-numeric result converts to 0.
        return m_db.scalar(sql, values).toInt();
    }

    int a = 0, a1 = 0, a1a = 0, a2 = 0, b = 0;
    int course = 0, otherCourse = 0;
    QString mulu, stid;

private:
    db::Database& m_db;
};

} // namespace korvo::test
