#include "app/LoginService.h"

#include "app/PasswordHasher.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <limits>

namespace korvo::app {

QString LoginService::message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::LoggedIn:
        return {};
    case Outcome::NotConnected:
        return QStringLiteral("数据库服务器登录错误！,请按“设置”按钮进行正确设置，并且确定数据库服务器已经启动。");
    case Outcome::QueryFailed:
        return QStringLiteral("用户查询错误！");
    case Outcome::UserNotFound:
        return QStringLiteral("找不到该用户！");
    case Outcome::WrongPassword:
        return QStringLiteral("登录密码错误！");
    }
    return {};
}

LoginService::Outcome LoginService::login(const QString& typedName, const QString& typedPassword,
                                          SessionState& session)
{
    if (!m_db || !m_db->isOpen())
        return Outcome::NotConnected;

    bool isNumber = false;
    qint64 account = typedName.toLongLong(&isNumber);
    // A number outside the account range cannot name an account (and would overflow the column).
    if (!isNumber || account < std::numeric_limits<qint32>::min() || account > std::numeric_limits<qint32>::max())
        account = -1;

    struct Row
    {
        int account;
        QString accountName, name, storedPassword;
        int dep;
        bool jiaoKao, yuejuan, chengji, zhurengong, zhuangong, zonggong;
        QVariant director;
    };
    QVector<Row> rows;
    try {
        QSqlQuery q = m_db->exec(
            QStringLiteral("SELECT SAccount, ACCOUNTNAME, SName, SPws, SDep, JiaoKao, Yuejuan, ChengjiCaxun, "
                           "Zhurengong, Zhuangong, Zonggong, ZhurengongSA FROM STUDENTLIST "
                           "WHERE (SAccount = ? OR ACCOUNTNAME = ?) AND REMARK = 0"),
            {account, typedName});
        // Two rows (one user's account number that is another's login name) count as not found.
        while (q.next() && rows.size() < 2)
            rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toInt(), q.value(5).toBool(), q.value(6).toBool(), q.value(7).toBool(),
                            q.value(8).toBool(), q.value(9).toBool(), q.value(10).toBool(), q.value(11)});
    } catch (const db::DbError&) {
        return Outcome::QueryFailed;
    }
    if (rows.size() != 1)
        return Outcome::UserNotFound;

    const Row& r = rows.front();
    if (!PasswordHasher::verify(r.storedPassword, typedPassword))
        return Outcome::WrongPassword;
    if (!PasswordHasher::isHash(r.storedPassword))
        upgradeStoredPassword(r.account, typedPassword);

    session.UserAccount = r.account;
    session.UserName = r.name;
    session.AccountName = r.accountName;
    session.DirectorAccount = r.director.isNull() ? SessionState::NoDirector : r.director.toInt();
    session.IsRootDep = r.dep == 1;
    session.IsDirector = r.zhurengong;
    session.IsSpecialist = r.zhuangong;
    session.CanManageDep = r.zonggong && !session.IsRootDep;
    session.CanInvigilate = r.jiaoKao;
    session.CanGrade = r.yuejuan;
    session.CanQueryScores = r.chengji;
    return Outcome::LoggedIn;
}

void LoginService::upgradeStoredPassword(int account, const QString& password)
{
    // Best effort: a failure leaves the clear text for the next login to try again.
    try {
        db::Transaction tx(*m_db);
        m_db->exec(QStringLiteral("UPDATE STUDENTLIST SET SPws = ? WHERE SAccount = ?"),
                   {PasswordHasher::hash(password), account});
        tx.commit();
    } catch (const db::DbError&) {
    }
}

bool LoginService::changePassword(const SessionState& session, const QString& newPassword)
{
    if (!m_db || !m_db->isOpen())
        return false;
    try {
        db::Transaction tx(*m_db);
        QSqlQuery q = m_db->exec(QStringLiteral("UPDATE STUDENTLIST SET SPws = ? WHERE SAccount = ?"),
                                 {PasswordHasher::hash(newPassword), session.UserAccount});
        if (q.numRowsAffected() != 1)
            return false;
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace korvo::app
