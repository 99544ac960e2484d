#include "db/UserStore.h"

#include "db/Database.h"

namespace korvo::db {

bool UserStore::accountExists(int account)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST WHERE SAccount = ?"), {account}).toInt() > 0;
}

void UserStore::addUser(const UserRow& u)
{
    m_db.exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SName, SPws, SDep, JiaoKao, Yuejuan, "
                             "ChengjiCaxun, Zhurengong, Zhuangong, Zonggong, ZhurengongSA, REMARK, gamecount) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
              {u.account, u.accountName, u.name, u.passwordHash, u.department, u.invigilate, u.grade, u.queryScores,
               u.director, u.specialist, u.manageDepartment,
               u.directorAccount.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : u.directorAccount});
}

void UserStore::setCourseRights(int account, int courseId, const CourseRights& r)
{
    m_db.exec(QStringLiteral("DELETE FROM TKUSERRIGHT WHERE UserID = ? AND CourseID = ?"), {account, courseId});
    m_db.exec(QStringLiteral("INSERT INTO TKUSERRIGHT (UserID, CourseID, Update_ST, Update_ST_Mulu, Update_SJ, "
                             "Update_SJ_Mulu) VALUES (?, ?, ?, ?, ?, ?)"),
              {account, courseId, r.updateSt, r.updateStMulu, r.updateSj, r.updateSjMulu});
}

void UserStore::grantAllCatalogueRights(int account, int courseId, int muluId)
{
    for (int right : {5, 2, 3, 4, 6})
        m_db.exec(QStringLiteral("INSERT INTO TkRight (saccount, course_id, mulu_id, Privilegeid) VALUES (?, ?, ?, ?)"),
                  {account, courseId, muluId, right});
}

int UserStore::addDepartment(const QString& name, int parentId)
{
    const int id = int(m_db.insert(QStringLiteral("INSERT INTO STUDENT_DEP (mulu_name, ID_Parent, child, pws) "
                                                  "VALUES (?, ?, ?, '')"),
                                   {name, parentId, false}, QStringLiteral("mulu_id")));
    if (parentId != 0)
        m_db.exec(QStringLiteral("UPDATE STUDENT_DEP SET child = ? WHERE mulu_id = ?"), {true, parentId});
    return id;
}

bool UserStore::departmentExists(int id)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM STUDENT_DEP WHERE mulu_id = ?"), {id}).toInt() > 0;
}

} // namespace korvo::db
