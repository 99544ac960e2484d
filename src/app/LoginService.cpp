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

    // An empty name names nobody (users without a login name log in by their account number).
    if (typedName.isEmpty())
        return Outcome::UserNotFound;
    // A name that is a number of the account range is tried as an account number as well; anything
    // else only as a login name, bound as it was typed.
    bool isNumber = false;
    const qint64 number = typedName.toLongLong(&isNumber);
    const bool isAccount = isNumber && number >= 0 && number <= std::numeric_limits<qint32>::max();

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
        const QString columns = QStringLiteral(
            "SELECT SAccount, ACCOUNTNAME, SName, SPws, SDep, JiaoKao, Yuejuan, ChengjiCaxun, Zhurengong, "
            "Zhuangong, Zonggong, ZhurengongSA FROM STUDENTLIST ");
        QSqlQuery q =
            isAccount
                ? m_db->exec(columns +
                                 QStringLiteral("WHERE (SAccount = ? OR ACCOUNTNAME = ?) AND REMARK = 0"),
                             {int(number), typedName})
                : m_db->exec(columns + QStringLiteral("WHERE ACCOUNTNAME = ? AND REMARK = 0"), {typedName});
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
    // An empty password opens nothing, also not a row whose stored password is empty.
    if (typedPassword.isEmpty() || !PasswordHasher::verify(r.storedPassword, typedPassword))
        return Outcome::WrongPassword;
    if (!PasswordHasher::isHash(r.storedPassword))
        upgradeStoredPassword(r.account, r.storedPassword, typedPassword);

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

void LoginService::upgradeStoredPassword(int account, const QString& stored, const QString& password)
{
    // Hashed before the transaction: it takes a while, and holds no lock meanwhile.
    const QString hash = PasswordHasher::hash(password);
    // Best effort: a failure leaves the clear text for the next login to try again. Only the clear
    // text that was checked is replaced: a password changed meanwhile stays.
    try {
        db::Transaction tx(*m_db);
        m_db->exec(QStringLiteral("UPDATE STUDENTLIST SET SPws = ? WHERE SAccount = ? AND SPws = ?"),
                   {hash, account, stored});
        tx.commit();
    } catch (const db::DbError&) {
    }
}

bool LoginService::changePassword(const SessionState& session, const QString& newPassword)
{
    if (!m_db || !m_db->isOpen() || newPassword.isEmpty())
        return false;
    const QString hash = PasswordHasher::hash(newPassword);
    try {
        db::Transaction tx(*m_db);
        QSqlQuery q = m_db->exec(QStringLiteral("UPDATE STUDENTLIST SET SPws = ? WHERE SAccount = ?"),
                                 {hash, session.UserAccount});
        if (q.numRowsAffected() != 1)
            return false;
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace korvo::app
