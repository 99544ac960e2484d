/*
 * UserStore reads and writes the user, department and rights tables through the shared Database.
 * addUser runs valueProblem first, which needs no query, and then clash, which looks up the
 * existing users. Any problem becomes a DbError with describe's text. The login accepts either a
 * login name or an account number, so clash checks the two against each other in both directions.
 */
#include "db/UserStore.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <limits>

namespace korvo::db {

bool UserStore::accountExists(int account)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST WHERE SAccount = ?"), {account}).toInt() > 0;
}

UserProblem UserStore::valueProblem(const UserRow& u)
{
    if (u.account < 0)
        return UserProblem::NegativeAccount;
    // The length is counted in UCS-4 code points, so a character outside the BMP counts as one.
    // Fifty Chinese characters pass, and a fifty-first fails.
    if (u.accountName.toUcs4().size() > Schema::LoginNameMaxLength)
        return UserProblem::LoginTooLong;
    return UserProblem::None;
}

UserProblem UserStore::clash(const UserRow& u)
{
    // An empty login name means the user has none, so no name check applies once the account is
    // free.
    if (accountExists(u.account))
        return UserProblem::AccountTaken;
    if (u.accountName.isEmpty())
        return UserProblem::None;
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST WHERE ACCOUNTNAME = ?"), {u.accountName})
            .toInt() > 0)
        return UserProblem::LoginTaken;
    // Compared as the login compares them: a typed number names the account of that value.
    bool isNumber = false;
    // Only values from 0 to the qint32 maximum can be an account, so the cast to int cannot wrap.
    // For example, a name parsing as 12 clashes with account 12.
    const qint64 number = u.accountName.toLongLong(&isNumber);
    if (isNumber && number >= 0 && number <= std::numeric_limits<qint32>::max() && accountExists(int(number)))
        return UserProblem::LoginIsAccount;
    // LIKE '%123%' narrows the rows to names that contain the digits. Each name is then parsed, so
    // a name parsing to 123 clashes with account 123, while a name like "a123" does not.
    QSqlQuery digits =
        m_db.exec(QStringLiteral("SELECT ACCOUNTNAME FROM STUDENTLIST WHERE ACCOUNTNAME LIKE ?"),
                  {QStringLiteral("%") + QString::number(u.account) + QStringLiteral("%")});
    while (digits.next()) {
        const qint64 named = digits.value(0).toString().toLongLong(&isNumber);
        if (isNumber && named == u.account)
            return UserProblem::AccountIsLogin;
    }
    return UserProblem::None;
}

QString UserStore::describe(UserProblem problem, const UserRow& u)
{
    switch (problem) {
    case UserProblem::None:
        return {};
    case UserProblem::NegativeAccount:
        return QStringLiteral("account numbers are 0 or more");
    case UserProblem::LoginTooLong:
        return QStringLiteral("login names have at most %1 characters").arg(Schema::LoginNameMaxLength);
    case UserProblem::AccountTaken:
        return QStringLiteral("account %1 already exists").arg(u.account);
    case UserProblem::LoginTaken:
        return QStringLiteral("login name '%1' is taken").arg(u.accountName);
    case UserProblem::LoginIsAccount:
        return QStringLiteral("login name '%1' is another user's account number").arg(u.accountName);
    case UserProblem::AccountIsLogin:
        return QStringLiteral("account %1 is another user's login name").arg(u.account);
    }
    return {};
}

void UserStore::addUser(const UserRow& u)
{
    UserProblem problem = valueProblem(u);
    // clash is only queried when the values themselves are valid.
    if (problem == UserProblem::None)
        problem = clash(u);
    if (problem != UserProblem::None)
        throw DbError(describe(problem, u));
    // REMARK and gamecount start at 0. A null directorAccount is bound as a typed qlonglong null,
    // so ZhurengongSA gets NULL.
    m_db.exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SName, SPws, SDep, JiaoKao, Yuejuan, "
                             "ChengjiCaxun, Zhurengong, Zhuangong, Zonggong, ZhurengongSA, REMARK, gamecount) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
              {u.account, u.accountName, u.name, u.passwordHash, u.department, u.invigilate, u.grade, u.queryScores,
               u.director, u.specialist, u.manageDepartment,
               u.directorAccount.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : u.directorAccount});
}

void UserStore::setCourseRights(int account, int courseId, const CourseRights& r)
{
    // Delete-then-insert keeps one row per (UserID, CourseID), the primary key, whether or not
    // rights existed before.
    m_db.exec(QStringLiteral("DELETE FROM TKUSERRIGHT WHERE UserID = ? AND CourseID = ?"), {account, courseId});
    m_db.exec(QStringLiteral("INSERT INTO TKUSERRIGHT (UserID, CourseID, Update_ST, Update_ST_Mulu, Update_SJ, "
                             "Update_SJ_Mulu) VALUES (?, ?, ?, ?, ?, ?)"),
              {account, courseId, r.updateSt, r.updateStMulu, r.updateSj, r.updateSjMulu});
}

void UserStore::grantAllCatalogueRights(int account, int courseId, int muluId)
{
    // These ids are view, add, delete, modify and full control, as in TMyRec. A second call
    // inserts five more rows, because nothing here removes the earlier ones.
    for (int right : {5, 2, 3, 4, 6})
        m_db.exec(QStringLiteral("INSERT INTO TkRight (saccount, course_id, mulu_id, Privilegeid) VALUES (?, ?, ?, ?)"),
                  {account, courseId, muluId, right});
}

int UserStore::addDepartment(const QString& name, int parentId)
{
    // The new id comes back through the mulu_id column. A new department starts with child false
    // and an empty password.
    const int id = int(m_db.insert(QStringLiteral("INSERT INTO STUDENT_DEP (mulu_name, ID_Parent, child, pws) "
                                                  "VALUES (?, ?, ?, '')"),
                                   {name, parentId, false}, QStringLiteral("mulu_id")));
    // Parent 0 means top level; any other parent is flagged as having children.
    if (parentId != 0)
        m_db.exec(QStringLiteral("UPDATE STUDENT_DEP SET child = ? WHERE mulu_id = ?"), {true, parentId});
    return id;
}

bool UserStore::departmentExists(int id)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM STUDENT_DEP WHERE mulu_id = ?"), {id}).toInt() > 0;
}

} // namespace korvo::db
