/*
 * Tests LoginService::login, which finds a visible user by login name or account number, checks
 * the password against a hash or a legacy clear value, rewrites a matching clear value as a hash
 * and fills SessionState from the row. It also tests Provisioning, which creates the schema with
 * the administrator and can add demo users. Users are written through UserStore or, for row shapes
 * older databases may hold, by raw INSERT. One test runs a second client against a pending change
 * to show the rewrite does not overwrite it.
 */
#include "ConcurrentClients.h"
#include "TestDatabase.h"

#include "app/LoginService.h"
#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "db/Schema.h"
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

    // remark goes to REMARK, the column the tests use to hide users; both 1 and 3 make the login
    // fail.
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

    // A row as older programs could write it, past the checks of UserStore.
    void addLegacyUser(int account, const QString& login, const QString& storedPassword)
    {
        db().exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SName, SPws, SDep) "
                                 "VALUES (?, ?, ?, ?, 2)"),
                  {account, login, login.toUpper(), storedPassword});
    }

    QString storedPassword(int account)
    {
        return db()
            .scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = ?"), {account})
            .toString();
    }

    // Resets session before each attempt so that flags from an earlier login cannot leak into the
    // next check.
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
    // Password text must match exactly: case and a trailing space count. A number too large for an
    // account is not found rather than failing the query.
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
    addLegacyUser(1002, QStringLiteral("1001"), app::PasswordHasher::hash(QStringLiteral("pw")));
    // 1001 is one user's account and another user's login name, so the lookup is ambiguous and
    // reports not found.
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("pw")), Outcome::UserNotFound);
    EXPECT_EQ(LoginService::message(Outcome::UserNotFound), QStringLiteral("找不到该用户！"));
    // Hiding one of them makes the other unique again.
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET REMARK = 1 WHERE SAccount = 1002"));
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("pw")), Outcome::LoggedIn);
    EXPECT_EQ(session.UserAccount, 1001);
}

TEST_P(LoginTest, ANameIsLookedUpAsTypedAndNeverAsAnAccountNumberItIsNot)
{
    // An account -1 of an older database (new accounts are 0 or more).
    addLegacyUser(-1, QStringLiteral("minus"), QStringLiteral("pw"));
    EXPECT_EQ(login(QStringLiteral("nobody"), QStringLiteral("pw")), Outcome::UserNotFound);
    // Typing -1 is not read as the account -1 of user minus, and the quoted text finds nobody;
    // only the login name finds him.
    EXPECT_EQ(login(QStringLiteral("-1"), QStringLiteral("pw")), Outcome::UserNotFound);
    EXPECT_EQ(login(QStringLiteral("x' OR '1'='1"), QStringLiteral("pw")), Outcome::UserNotFound);
    ASSERT_EQ(login(QStringLiteral("minus"), QStringLiteral("pw")), Outcome::LoggedIn);
    EXPECT_EQ(session.UserAccount, -1);
}

TEST_P(LoginTest, EmptyNamesAndPasswordsOpenNothing)
{
    addLegacyUser(1001, QStringLiteral("blank"), QString());
    addLegacyUser(1002, QString(), QStringLiteral("pw"));
    // An empty stored password never matches an empty typed one, and an empty typed name matches
    // nobody. Account number 1002 still reaches the user with no login name.
    EXPECT_EQ(login(QStringLiteral("blank"), QString()), Outcome::WrongPassword);
    EXPECT_EQ(login(QString(), QStringLiteral("pw")), Outcome::UserNotFound);
    EXPECT_EQ(login(QStringLiteral("1002"), QStringLiteral("pw")), Outcome::LoggedIn);
    // A change to an empty password is refused, and the old password still works.
    EXPECT_FALSE(LoginService(&db()).changePassword(session, QString()));
    EXPECT_EQ(login(QStringLiteral("1002"), QStringLiteral("pw")), Outcome::LoggedIn);
}

TEST_P(LoginTest, RewritingAClearPasswordNeverUndoesAChangeMadeMeanwhile)
{
    addLegacyUser(1001, QStringLiteral("old"), QStringLiteral("legacy"));
    // The administrator sets a new password while the user logs in with the old one.
    auto admin = std::make_unique<test::BlockingClient>(scratch(), QStringLiteral("admin"));
    admin->db().exec(QStringLiteral("UPDATE STUDENTLIST SET SPws = ? WHERE SAccount = 1001"),
                     {app::PasswordHasher::hash(QStringLiteral("new"))});
    Outcome outcome = Outcome::QueryFailed;
    test::OtherClient user(scratch(), QStringLiteral("user"), [&](db::Database& d) {
        app::SessionState s;
        outcome = LoginService(&d).login(QStringLiteral("old"), QStringLiteral("legacy"), s);
    });
    EXPECT_TRUE(admin->waitForWaiting(1));
    admin->release();
    EXPECT_EQ(user.join(), std::nullopt);
    EXPECT_EQ(outcome, Outcome::LoggedIn); // with what was its password when it was checked

    // The stored value is still the admin's hash, so the login's rewrite of the old clear password
    // did not replace it.
    EXPECT_TRUE(app::PasswordHasher::verify(storedPassword(1001), QStringLiteral("new")));
    EXPECT_EQ(login(QStringLiteral("old"), QStringLiteral("legacy")), Outcome::WrongPassword);
}

TEST_P(LoginTest, AClearPasswordIsComparedWhole)
{
    addLegacyUser(1001, QStringLiteral("old"), QStringLiteral("legacy"));
    for (const char* wrong : {"legac", "legacy!", "Legacy", "", "legacy\n"})
        EXPECT_FALSE(app::PasswordHasher::verify(storedPassword(1001), QString::fromLatin1(wrong))) << wrong;
    // verify also accepts a stored clear value, as shown here with non-ASCII text.
    EXPECT_TRUE(app::PasswordHasher::verify(QStringLiteral("密码"), QStringLiteral("密码")));
}

TEST_P(LoginTest, DisabledUsersAreInvisible)
{
    addUser(1001, QStringLiteral("gone"), app::PasswordHasher::hash(QStringLiteral("pw")), 2, 3);
    EXPECT_EQ(login(QStringLiteral("gone"), QStringLiteral("pw")), Outcome::UserNotFound);
    // Hiding account 0 hides the administrator too; REMARK applies to every account.
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET REMARK = 1 WHERE SAccount = 0"));
    EXPECT_EQ(login(QStringLiteral("0"), QStringLiteral("admin-pw")), Outcome::UserNotFound);
}

TEST_P(LoginTest, SessionFlagsComeFromTheRow)
{
    addUser(1001, QStringLiteral("boss"), app::PasswordHasher::hash(QStringLiteral("pw")), 1);
    // Department 1 with Zonggong set: the other flags set here show up as CanInvigilate,
    // IsDirector and DirectorAccount 77.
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

    // In department 2 the same Zonggong flag grants CanManageDep; with no director flag,
    // DirectorAccount is NoDirector.
    addUser(1002, QStringLiteral("clerk"), app::PasswordHasher::hash(QStringLiteral("pw")), 2);
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET Zonggong = ? WHERE SAccount = 1002"), {true});
    ASSERT_EQ(login(QStringLiteral("clerk"), QStringLiteral("pw")), Outcome::LoggedIn);
    EXPECT_TRUE(session.CanManageDep);
    EXPECT_FALSE(session.IsRootDep);
    EXPECT_EQ(session.DirectorAccount, app::SessionState::NoDirector);
}

TEST_P(LoginTest, ClearTextPasswordLogsInOnceAndIsRewrittenAsHash)
{
    // A clear password stored through UserStore: a failed login leaves it unchanged, the first
    // successful login replaces it with a hash, and the same password still works afterwards.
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
    // The user with an empty login name keeps his own password after another account's change.
    EXPECT_EQ(login(QStringLiteral("1001"), QStringLiteral("theirs")), Outcome::LoggedIn);
}

TEST_P(LoginTest, NotConnectedAndBrokenDatabaseGiveTheirMessages)
{
    app::SessionState s;
    // A null database gives NotConnected before any query is run; a dropped table gives
    // QueryFailed.
    EXPECT_EQ(LoginService(nullptr).login(QStringLiteral("0"), QStringLiteral("x"), s), Outcome::NotConnected);
    db().execDdl(QStringLiteral("DROP TABLE STUDENTLIST"));
    EXPECT_EQ(login(QStringLiteral("0"), QStringLiteral("admin-pw")), Outcome::QueryFailed);
    EXPECT_EQ(LoginService::message(Outcome::QueryFailed), QStringLiteral("用户查询错误！"));
}

KORVO_DB_TEST_SUITE(LoginTest);

class ProvisioningTest : public test::DbTest
{
protected:
    // Unlike the login fixture, init is left to each test so that the test can make it fail.
    void SetUp() override
    {
        DbTest::SetUp();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
    }
};

TEST_P(ProvisioningTest, AFailedInitLeavesAnEmptyDatabaseThatInitTakesAgain)
{
    // An empty administrator password makes init throw and leaves the schema Empty.
    EXPECT_THROW(app::Provisioning::init(db(), QString()), db::DbError);
    EXPECT_EQ(db::Schema::state(db()), db::Schema::State::Empty);

    // The administrator's department cannot be written (a view of this connection stands in for the
    // table): everything before it goes too.
    db().execDdl(QStringLiteral("CREATE TEMP VIEW STUDENT_DEP AS SELECT 1 AS mulu_id"));
    // With STUDENT_DEP unwritable, init fails late; the missing COURSE table afterwards shows that
    // the earlier steps were rolled back.
    EXPECT_THROW(app::Provisioning::init(db(), QStringLiteral("admin-pw")), db::DbError);
    db().execDdl(QStringLiteral("DROP VIEW STUDENT_DEP"));
    EXPECT_EQ(db::Schema::state(db()), db::Schema::State::Empty);
    EXPECT_FALSE(db().tableExists(QStringLiteral("COURSE")));

    // Once the view is dropped, init on the same database succeeds and the administrator can log
    // in.
    app::Provisioning::init(db(), QStringLiteral("admin-pw"));
    EXPECT_EQ(db::Schema::state(db()), db::Schema::State::Current);
    app::SessionState s;
    EXPECT_EQ(LoginService(&db()).login(QStringLiteral("admin"), QStringLiteral("admin-pw"), s),
              Outcome::LoggedIn);
}

TEST_P(ProvisioningTest, EveryDemoUserHasAPasswordOfItsOwn)
{
    app::Provisioning::init(db(), QStringLiteral("admin-pw"));
    const app::Provisioning::DemoSummary demo = app::Provisioning::demo(db());
    ASSERT_EQ(demo.logins,
              (QStringList{QStringLiteral("teacher"), QStringLiteral("author"), QStringLiteral("student")}));
    ASSERT_EQ(demo.passwords.size(), demo.logins.size());
    // The three demo passwords are distinct, have the fixed length and differ from the
    // administrator's; each one also fails for the next login in the list.
    EXPECT_EQ(QSet<QString>(demo.passwords.begin(), demo.passwords.end()).size(), 3);
    for (int i = 0; i < demo.logins.size(); ++i) {
        EXPECT_EQ(demo.passwords[i].size(), app::Provisioning::DemoPasswordLength);
        EXPECT_NE(demo.passwords[i], QStringLiteral("admin-pw"));
        app::SessionState s;
        EXPECT_EQ(LoginService(&db()).login(demo.logins[i], demo.passwords[i], s), Outcome::LoggedIn);
        EXPECT_EQ(LoginService(&db()).login(demo.logins[i], demo.passwords[(i + 1) % 3], s),
                  Outcome::WrongPassword);
    }
}

KORVO_DB_TEST_SUITE(ProvisioningTest);

} // namespace
