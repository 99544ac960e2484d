#pragma once

#include "admin/AdminOutcome.h"
#include "admin/FolderRights.h"
#include "admin/UserRecord.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}

namespace korvo::admin {

// What the user properties dialog hands to the save.
struct UserEdit
{
    bool isNew = true;
    int originalAccount = 0;  // the user edited (his number cannot change: it keys his rights and records)
    QString number;           // "工号" as typed
    QString accountName;      // "帐户"; kept as stored for an existing user
    QString name;             // "姓 名"
    QString password;         // "登陆密码"; for an existing user empty keeps the stored password
    QString repeatedPassword; // "重复密码"
    int department = 0;       // the department the user is saved into
    bool invigilate = false;
    bool grade = false;
    bool queryScores = false;
    bool manageDepartment = false; // "部门用户管理权" (only a super user changes it)
    int managedDepartment = 0;
    QVector<UserCourse> courses;           // the granted ones become his course rows
    QHash<int, FolderGrants> folderRights; // per course: folder rights edited in the dialog meanwhile
};

// Saving and deleting users under the rules of the rights window. Every check that reads the database is
// made again inside the transaction that writes, so that what another administrator did meanwhile
// counts; the user's row, his course rows and the folder rights edited with him are written together.
class UserEditor
{
public:
    UserEditor(db::Database& db, int actorAccount) : m_db(db), m_actorAccount(actorAccount) {}

    AdminOutcome save(const UserEdit& edit);
    // "删除用户".
    AdminOutcome remove(int account);

    // Whether the user is the only active super user.
    bool isLastSuperUser(int account);

private:
    int lockSuperUsers();

    db::Database& m_db;
    int m_actorAccount;
};

} // namespace korvo::admin
