#include "TestDatabase.h"

#include "app/LoginService.h"
#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "db/UserStore.h"

using namespace korvo;
using app::LoginService;
using Outcome = app::LoginService::Outcome;

namespace {

class LoginTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        app::Provisioning::init(db(), QStringLiteral("admin-pw"));
    }

    void addUser(int account, const QString& login, const QString& passwordHash, int dep = 2, int remark = 0)
    {
        db::UserRow u;
        u.account = account;
        u.accountName = login;
        u.name = login.toUpper();
        u.passwordHash = passwordHash;
        u.department = dep;
        db::UserStore(db()).addUser(u);
        db().exec(QStringLiteral("UPDATE STUDENTLIST SET REMARK = ? WHERE SAccount = ?"), {remark, account});
    }

    Outcome login(const QString& name, const QString& password)
    {
        session = app::SessionState();
        return LoginService(&db()).login(name, password, session);
    }

    app::SessionState session;
};

TEST_P(LoginTest, AccountNumberOrLoginNameWithTheRightPassword)
{
    addUser(1001, QStringLiteral("teacher"), app::PasswordHasher::hash(QStringLiteral("pw")));
    struct Case
    {
        const char* name;
        const char* password;
        Outcome expected;
    } cases[] = {
        {"0", "admin-pw", Outcome::LoggedIn},
        {"admin", "admin-pw", Outcome::LoggedIn},
        {"1001", "pw", Outcome::LoggedIn},
        {"teacher", "pw", Outcome::LoggedIn},
        {"teacher", "PW", Outcome::WrongPassword},
        {"teacher", "pw ", Outcome::WrongPassword},
        {"nobody", "pw", Outcome::UserNotFound},
        {"99999999999", "pw", Outcome::UserNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(login(QString::fromUtf8(c.name), QString::fromUtf8(c.password)), c.expected) << c.name << "/" << c.password;
}

TEST_P(LoginTest, DigitLoginNameOfOneUserAndAccountOfAnotherIsNotFound)
{
    addUser(1001, QStringLiteral("first"), app::PasswordHasher::hash(QStringLiteral("pw")));
    addUser(1002, QStringLiteral("1001"), app::PasswordHasher::hash(QStringLiteral("pw")));
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("pw")), Outcome::UserNotFound);
    EXPECT_EQ(LoginService::message(Outcome::UserNotFound), QStringLiteral("找不到该用户！"));
    // Hiding one of them makes the other unique again.
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET REMARK = 1 WHERE SAccount = 1002"));
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("pw")), Outcome::LoggedIn);
    EXPECT_EQ(session.UserAccount, 1001);
}

TEST_P(LoginTest, DisabledUsersAreInvisible)
{
    addUser(1001, QStringLiteral("gone"), app::PasswordHasher::hash(QStringLiteral("pw")), 2, 3);
    EXPECT_EQ(login(QStringLiteral("gone"), QStringLiteral("pw")), Outcome::UserNotFound);
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET REMARK = 1 WHERE SAccount = 0"));
    EXPECT_EQ(login(QStringLiteral("0"), QStringLiteral("admin-pw")), Outcome::UserNotFound);
}

TEST_P(LoginTest, SessionFlagsComeFromTheRow)
{
    addUser(1001, QStringLiteral("boss"), app::PasswordHasher::hash(QStringLiteral("pw")), 1);
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET Zonggong = ?, JiaoKao = ?, Zhurengong = ?, ZhurengongSA = 77 "
                             "WHERE SAccount = 1001"),
              {true, true, true});
    ASSERT_EQ(login(QStringLiteral("boss"), QStringLiteral("pw")), Outcome::LoggedIn);
    EXPECT_TRUE(session.IsRootDep);
    EXPECT_FALSE(session.CanManageDep) << "a root-department user never manages a department";
    EXPECT_TRUE(session.CanInvigilate);
    EXPECT_FALSE(session.CanGrade);
    EXPECT_TRUE(session.IsDirector);
    EXPECT_EQ(session.DirectorAccount, 77);
    EXPECT_EQ(session.UserName, QStringLiteral("BOSS"));

    addUser(1002, QStringLiteral("clerk"), app::PasswordHasher::hash(QStringLiteral("pw")), 2);
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET Zonggong = ? WHERE SAccount = 1002"), {true});
    ASSERT_EQ(login(QStringLiteral("clerk"), QStringLiteral("pw")), Outcome::LoggedIn);
    EXPECT_TRUE(session.CanManageDep);
    EXPECT_FALSE(session.IsRootDep);
    EXPECT_EQ(session.DirectorAccount, app::SessionState::NoDirector);
}

TEST_P(LoginTest, ClearTextPasswordLogsInOnceAndIsRewrittenAsHash)
{
    addUser(1001, QStringLiteral("old"), QStringLiteral("legacy"));
    EXPECT_EQ(login(QStringLiteral("old"), QStringLiteral("wrong")), Outcome::WrongPassword);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 1001")).toString(),
              QStringLiteral("legacy"));
    EXPECT_EQ(login(QStringLiteral("old"), QStringLiteral("legacy")), Outcome::LoggedIn);
    const QString stored = db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 1001")).toString();
    EXPECT_TRUE(app::PasswordHasher::isHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("legacy")));
    EXPECT_EQ(login(QStringLiteral("old"), QStringLiteral("legacy")), Outcome::LoggedIn);
}

TEST_P(LoginTest, PasswordChangeTouchesOnlyTheOwnAccount)
{
    // A user with an empty login name must not be touched by the change of another account.
    addUser(1001, QString(), app::PasswordHasher::hash(QStringLiteral("theirs")));
    addUser(1002, QStringLiteral("me"), app::PasswordHasher::hash(QStringLiteral("old")));
    ASSERT_EQ(login(QStringLiteral("me"), QStringLiteral("old")), Outcome::LoggedIn);
    EXPECT_TRUE(LoginService(&db()).changePassword(session, QStringLiteral("new")));
    EXPECT_EQ(login(QStringLiteral("me"), QStringLiteral("old")), Outcome::WrongPassword);
    EXPECT_EQ(login(QStringLiteral("me"), QStringLiteral("new")), Outcome::LoggedIn);
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("theirs")), Outcome::LoggedIn);
}

TEST_P(LoginTest, NotConnectedAndBrokenDatabaseGiveTheirMessages)
{
    app::SessionState s;
    EXPECT_EQ(LoginService(nullptr).login(QStringLiteral("0"), QStringLiteral("x"), s), Outcome::NotConnected);
    db().execDdl(QStringLiteral("DROP TABLE STUDENTLIST"));
    EXPECT_EQ(login(QStringLiteral("0"), QStringLiteral("admin-pw")), Outcome::QueryFailed);
    EXPECT_EQ(LoginService::message(Outcome::QueryFailed), QStringLiteral("用户查询错误！"));
}

KORVO_DB_TEST_SUITE(LoginTest);

} // namespace
