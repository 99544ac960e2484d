#pragma once

#include "admin/AdminOutcome.h"
#include "db/CatalogueNode.h"
#include "db/TMyRec.h"

#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::admin {

// The department tree of the rights window and the changes to it, each under the department-manager
// rule: a manager changes only his managed department and those below it. A department holds either
// sub-departments or users, never both; the super users' department 1 is never deleted and gets no
// sub-departments.
class Departments
{
public:
    Departments(db::Database& db, int actorAccount) : m_db(db), m_actorAccount(actorAccount) {}

    // Every department row, in id order.
    QVector<db::TMyRec> rows();
    // The tree the window shows: the top departments with their sub-departments; the super users'
    // department (at the top) only when withSuperUsers.
    static db::CatalogueNodes tree(const QVector<db::TMyRec>& rows, bool withSuperUsers);

    bool hasSubDepartments(int id);
    bool hasUsers(int id);

    // The checks the window makes before it asks for a name or opens the user dialog; the changes
    // make them again.
    AdminOutcome checkAddSub(int parentId);
    AdminOutcome checkAddUser(int departmentId);
    AdminOutcome checkChange(int departmentId);

    // "新建根部门": a super user only.
    AdminOutcome addTop(const QString& name);
    // "新建子部门".
    AdminOutcome addSub(int parentId, const QString& name);
    // "删除部门及其员工": the department, every department below it and all their users with their
    // rights, in one transaction.
    AdminOutcome remove(int id);

private:
    db::Database& m_db;
    int m_actorAccount;
};

} // namespace korvo::admin
