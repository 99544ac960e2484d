/*
 * Reads user rows for the rights window, always limited to rows whose REMARK is 0, and maps them
 * onto UserRecord and UserCourse. Every query goes through the borrowed Database, so a failing
 * statement surfaces as whatever that connection throws. The query parts and row readers in the
 * anonymous namespace are shared: `Columns` plus `readUser` serve the list and single-user reads,
 * and `first` serves both find searches. The name search is meant to be called over and over with
 * the last account found, so it walks through the matches in account order.
 */
#include "admin/UserDirectory.h"

#include "db/Database.h"
#include "db/Dialect.h"

namespace korvo::admin {
namespace {

// The column order here is the contract with readUser, which reads the values by index 0 to 14.
// Adding or moving a column means changing both.
const QString Columns =
    QStringLiteral("SELECT SAccount, ACCOUNTNAME, SDep, SName, JiaoKao, Yuejuan, ChengjiCaxun, Zhurengong, "
                   "Zhuangong, Zonggong, "
                   "CurPosition, DianyaDengji, DepManageID, gamecount, ZhurengongSA FROM STUDENTLIST ");

UserRecord readUser(const QSqlQuery& q)
{
    UserRecord u;
    u.account = q.value(0).toInt();
    u.accountName = q.value(1).toString();
    u.department = q.value(2).toInt();
    u.name = q.value(3).toString();
    u.invigilate = q.value(4).toBool();
    u.grade = q.value(5).toBool();
    u.queryScores = q.value(6).toBool();
    u.director = q.value(7).toBool();
    u.specialist = q.value(8).toBool();
    u.manageDepartment = q.value(9).toBool();
    u.position = q.value(10).toString();
    u.level = q.value(11).toString();
    u.managedDepartment = q.value(12).toInt();
    u.gameCount = q.value(13).toInt();
    // ZhurengongSA is left as a null QVariant when the column is null, so "no director" stays
    // apart from account 0.
    if (!q.value(14).isNull())
        u.directorAccount = q.value(14).toLongLong();
    return u;
}

// Takes only the first row, reading the account from column 0 and the department from column 1.
// Both find queries must select exactly those two columns in that order.
std::optional<UserDirectory::Found> first(QSqlQuery q)
{
    if (!q.next())
        return std::nullopt;
    return UserDirectory::Found{q.value(0).toInt(), q.value(1).toInt()};
}

} // namespace

QVector<UserRecord> UserDirectory::usersOf(int department)
{
    QSqlQuery q =
        m_db.exec(Columns + QStringLiteral("WHERE REMARK = 0 AND SDep = ? ORDER BY SAccount"), {department});
    QVector<UserRecord> users;
    while (q.next())
        users.push_back(readUser(q));
    return users;
}

std::optional<UserRecord> UserDirectory::user(int account)
{
    QSqlQuery q = m_db.exec(Columns + QStringLiteral("WHERE REMARK = 0 AND SAccount = ?"), {account});
    if (!q.next())
        return std::nullopt;
    return readUser(q);
}

QVector<UserCourse> UserDirectory::courses(int account)
{
    // The LEFT JOIN keeps every course even when the user has no rights row for it. The UserID
    // condition sits in the ON clause, not in WHERE, so courses without his row still come back,
    // with null r columns.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "SELECT c.COURSE_ID, c.COURSE_NAME, r.UserID, r.Update_ST, r.Update_ST_Mulu, r.Update_SJ, "
            "r.Update_SJ_Mulu FROM COURSE c LEFT JOIN TKUSERRIGHT r ON r.CourseID = c.COURSE_ID "
            "AND r.UserID = ? ORDER BY c.CourseOrder, c.COURSE_ID"),
        {account});
    QVector<UserCourse> courses;
    while (q.next()) {
        UserCourse c;
        c.courseId = q.value(0).toInt();
        c.courseName = q.value(1).toString();
        // A non-null UserID means the join found his row. Otherwise `rights` keeps the defaults of
        // CourseRights.
        c.granted = !q.value(2).isNull();
        if (c.granted)
            c.rights = {q.value(3).toBool(), q.value(4).toBool(), q.value(5).toBool(), q.value(6).toBool()};
        courses.push_back(c);
    }
    return courses;
}

std::optional<UserDirectory::Found> UserDirectory::findByNumber(int account)
{
    return first(
        m_db.exec(QStringLiteral("SELECT SAccount, SDep FROM STUDENTLIST WHERE SAccount = ? AND REMARK = 0"),
                  {account}));
}

std::optional<UserDirectory::Found> UserDirectory::findByName(const QString& text, int after)
{
    // The `SAccount > after` condition together with ORDER BY and LIMIT 1 makes this a cursor. For
    // example, with matches 7, 12 and 30, after=0 gives 7, after=7 gives 12, after=30 gives
    // nothing. The pattern is bound as a parameter, and the dialect supplies the case-insensitive
    // LIKE.
    return first(
        m_db.exec(QStringLiteral("SELECT SAccount, SDep FROM STUDENTLIST WHERE SAccount > ? AND REMARK = 0 "
                                 "AND ") +
                      m_db.dialect().likeInsensitive(QStringLiteral("SName")) +
                      QStringLiteral(" ESCAPE '\\' ORDER BY SAccount LIMIT 1"),
                  {after, db::Dialect::containsPattern(text)}));
}

std::optional<int> UserDirectory::parseNumber(const QString& text)
{
    bool ok = false;
    // The text is trimmed first, so " 42 " gives 42. Empty text, letters or a number outside int
    // give nothing.
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace korvo::admin
