/*
 * Drives the user-administration layer against a test database filled by test::Organisation.
 * UserEditor saves and removes users for an acting account, UserDirectory reads users and their
 * course rights back, and Departments adds and removes department nodes. Each test builds a
 * UserEdit, either from scratch with newUser or from a stored row with existing, saves it with an
 * actor account, and then checks the AdminOutcome kind and message along with the STUDENTLIST,
 * TKUSERRIGHT and TkRight rows through SQL. The tests use account 5 as a super user and account 60
 * as a manager of one branch.
 */
#include "AdminTestSupport.h"
#include "TestDatabase.h"

#include "admin/AdminActor.h"
#include "admin/Departments.h"
#include "admin/UserDirectory.h"
#include "admin/UserEditor.h"
#include "app/PasswordHasher.h"
#include "db/Transaction.h"

using namespace korvo;
using admin::AdminOutcome;
using admin::UserEdit;

namespace {

class UsersTest : public test::DbTest
{
protected:
    // Runs the base set-up first so db() is ready before the Organisation writes its fixture rows;
    // the fixture owns the Organisation until teardown.
    void SetUp() override
    {
        DbTest::SetUp();
        org = std::make_unique<test::Organisation>(db());
    }

    // Builds a complete new-user edit whose login name and both password boxes derive from the
    // number: number 300 gives login u300 and password pw-300. The tests then spoil one field at a
    // time.
    UserEdit newUser(int department, const QString& number = QStringLiteral("300"))
    {
        UserEdit e;
        e.isNew = true;
        e.number = number;
        e.accountName = QStringLiteral("u") + number;
        e.name = QStringLiteral("新用户");
        e.password = e.repeatedPassword = QStringLiteral("pw-") + number;
        e.department = department;
        e.queryScores = true;
        return e;
    }

    // Mirrors a stored user into an edit so that a save changes only what the test alters
    // afterwards. The password boxes stay empty, which the existing-user test shows keeps the
    // stored password. The number is the account itself, so a save never renumbers the user.
    UserEdit existing(int account)
    {
        const auto u = admin::UserDirectory(db()).user(account);
        EXPECT_TRUE(u.has_value());
        UserEdit e;
        e.isNew = false;
        e.originalAccount = account;
        e.number = QString::number(account);
        e.accountName = u->accountName;
        e.name = u->name;
        e.department = u->department;
        e.invigilate = u->invigilate;
        e.grade = u->grade;
        e.queryScores = u->queryScores;
        e.manageDepartment = u->manageDepartment;
        e.managedDepartment = u->managedDepartment;
        // Courses come as the full course list with a granted flag on each, so unticking one and
        // saving removes that course's rights row.
        e.courses = admin::UserDirectory(db()).courses(account);
        return e;
    }

    AdminOutcome save(int actor, const UserEdit& e) { return admin::UserEditor(db(), actor).save(e); }
    int users() { return org->count(QStringLiteral("SELECT count(*) FROM STUDENTLIST")); }
    // Reuses the integer count helper to read the single SDep value of the account.
    int departmentOf(int account)
    {
        return org->count(QStringLiteral("SELECT SDep FROM STUDENTLIST WHERE SAccount = ?"), {account});
    }

    std::unique_ptr<test::Organisation> org;
};

TEST_P(UsersTest, TheSaveRefusesIncompleteOrWrongValuesBeforeWritingAnything)
{
    struct Case
    {
        const char* what;
        std::function<void(UserEdit&)> change;
        QString message;
    };
    // Numbers and login names share one check: a login name equal to another user's number (120)
    // is refused just like a duplicate login or number.
    const Case cases[] = {
        {"department with sub-departments", [&](UserEdit& e) { e.department = org->a1; },
         QStringLiteral("当前部门有子部门，不能增加用户！")},
        {"number not a whole number", [](UserEdit& e) { e.number = QStringLiteral("3a"); },
         QStringLiteral("校验用户出错！")},
        {"negative number", [](UserEdit& e) { e.number = QStringLiteral("-3"); },
         QStringLiteral("校验用户出错！")},
        {"no name", [](UserEdit& e) { e.name = QStringLiteral("  "); }, QStringLiteral("所需用户信息不全！")},
        {"no account name", [](UserEdit& e) { e.accountName.clear(); }, QStringLiteral("所需用户信息不全！")},
        {"no repeated password", [](UserEdit& e) { e.repeatedPassword.clear(); },
         QStringLiteral("所需用户信息不全！")},
        {"different passwords", [](UserEdit& e) { e.repeatedPassword = QStringLiteral("other"); },
         QStringLiteral("两个密码应该相同！")},
        {"number in use", [](UserEdit& e) { e.number = QStringLiteral("100"); },
         QStringLiteral("该工号或帐户已经被其他用户使用！")},
        {"account in use", [](UserEdit& e) { e.accountName = QStringLiteral("zhang"); },
         QStringLiteral("该工号或帐户已经被其他用户使用！")},
        {"account that is another user's number", [](UserEdit& e) { e.accountName = QStringLiteral("120"); },
         QStringLiteral("该工号或帐户已经被其他用户使用！")},
        {"manager outside his branch", [&](UserEdit& e) { e.department = org->b; },
         QStringLiteral("没有该部门的操作权限！")},
    };
    // Each case starts from the same valid edit, so only its one change can cause the refusal.
    for (const Case& c : cases) {
        UserEdit e = newUser(org->a1a);
        c.change(e);
        const int before = users();
        // Only the out-of-branch case saves as manager 60; every other case saves as super user 5,
        // so the branch check cannot hide the field checks.
        const AdminOutcome o = save(c.message == QStringLiteral("没有该部门的操作权限！") ? 60 : 5, e);
        EXPECT_EQ(o.kind, AdminOutcome::Kind::Refused) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
        // An unchanged user count shows that a refusal writes nothing, not even part of the row.
        EXPECT_EQ(users(), before) << c.what;
    }
}

TEST_P(UsersTest, ANewUserIsSavedWithAHashedPasswordDefaultsAndHisCourses)
{
    UserEdit e = newUser(org->a1a);
    // Asking for the courses of the not-yet-saved account 300 yields every course ungranted; the
    // fixture is expected to hold two.
    e.courses = admin::UserDirectory(db()).courses(300);
    ASSERT_EQ(e.courses.size(), 2);
    e.courses[1].granted = true;
    e.courses[1].rights.updateSt = true;
    const AdminOutcome o = save(60, e); // the manager, in his branch
    ASSERT_TRUE(o.isDone()) << o.message.toStdString();

    // The password column must hold a hash that verifies the typed password without containing it.
    // Position and title get default texts, the score flag set by newUser is kept, and the manager
    // flag Zonggong stays off.
    QSqlQuery q =
        db().exec(QStringLiteral("SELECT SPws, CurPosition, DianyaDengji, SDep, ChengjiCaxun, Zonggong "
                                 "FROM STUDENTLIST WHERE SAccount = 300"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(app::PasswordHasher::isHash(q.value(0).toString()));
    EXPECT_TRUE(app::PasswordHasher::verify(q.value(0).toString(), QStringLiteral("pw-300")));
    EXPECT_FALSE(q.value(0).toString().contains(QStringLiteral("pw-300")));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("默认岗位"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("默认等级"));
    EXPECT_EQ(q.value(3).toInt(), org->a1a);
    EXPECT_TRUE(q.value(4).toBool());
    EXPECT_FALSE(q.value(5).toBool());
    // Releases the open result set before UserDirectory queries the same connection again.
    q.finish();
    const auto courses = admin::UserDirectory(db()).courses(300);
    EXPECT_FALSE(courses[0].granted);
    EXPECT_TRUE(courses[1].granted);
    EXPECT_TRUE(courses[1].rights.updateSt);
    EXPECT_FALSE(courses[1].rights.updateSj);
}

TEST_P(UsersTest, AnExistingUserKeepsHisPasswordPositionAndTitlesUnlessChanged)
{
    // Sets columns the UserEdit does not carry (position, title, Zhurengong) so the test can prove
    // a save leaves them alone.
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET CurPosition = ?, DianyaDengji = ?, Zhurengong = ? "
                             "WHERE SAccount = 120"),
              {QStringLiteral("值班员"), QStringLiteral("高级工"), true});
    const QString before =
        db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 120")).toString();
    UserEdit e = existing(120);
    e.name = QStringLiteral("李四光");
    e.grade = true;
    // Both password boxes are empty here, so the stored hash must survive unchanged.
    ASSERT_TRUE(save(5, e).isDone());
    QSqlQuery q =
        db().exec(QStringLiteral("SELECT SName, SPws, CurPosition, DianyaDengji, Zhurengong, Yuejuan "
                                 "FROM STUDENTLIST WHERE SAccount = 120"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("李四光"));
    EXPECT_EQ(q.value(1).toString(), before);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("值班员"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("高级工"));
    EXPECT_TRUE(q.value(4).toBool());
    EXPECT_TRUE(q.value(5).toBool());
    q.finish();

    // Filling both boxes alike replaces the stored value with a fresh hash of the new password.
    e.password = QStringLiteral("new-secret");
    e.repeatedPassword = QStringLiteral("new-secret");
    ASSERT_TRUE(save(5, e).isDone());
    const QString after =
        db().scalar(QStringLiteral("SELECT SPws FROM STUDENTLIST WHERE SAccount = 120")).toString();
    EXPECT_TRUE(app::PasswordHasher::verify(after, QStringLiteral("new-secret")));
    EXPECT_FALSE(after.contains(QStringLiteral("new-secret")));

    // One box filled: the two differ.
    e.password = QStringLiteral("x");
    e.repeatedPassword.clear();
    EXPECT_EQ(save(5, e).message, QStringLiteral("两个密码应该相同！"));
}

TEST_P(UsersTest, UnTickedCoursesLoseTheirRowsAndRowAndCoursesGoTogether)
{
    // Gives user 100 a rights row in both courses so the edit starts with both ticked. The second
    // flag of the other course is what later reads back as Update_ST_Mulu.
    db::UserStore(db()).setCourseRights(100, org->course, {true, false, true, false});
    db::UserStore(db()).setCourseRights(100, org->otherCourse, {false, true, false, false});
    UserEdit e = existing(100);
    ASSERT_TRUE(e.courses[0].granted && e.courses[1].granted);
    e.courses[0].granted = false;
    ASSERT_TRUE(save(5, e).isDone());
    // Unticking the first course deletes only its row; the other course's row and its flag
    // survive.
    EXPECT_EQ(org->count(QStringLiteral("SELECT count(*) FROM TKUSERRIGHT WHERE UserID = 100")), 1);
    EXPECT_EQ(org->count(QStringLiteral("SELECT CourseID FROM TKUSERRIGHT WHERE UserID = 100")),
              org->otherCourse);
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT Update_ST_Mulu FROM TKUSERRIGHT WHERE UserID = 100")).toBool());

    // The course rows cannot be written: the user's row stays as it was too.
    db().execDdl(QStringLiteral("DROP TABLE TKUSERRIGHT"));
    // The name would go to STUDENTLIST and the course rows to the dropped table. The Failed
    // outcome with the old name still stored shows that the two writes fail or succeed together.
    e.name = QStringLiteral("张三改");
    const AdminOutcome o = save(5, e);
    EXPECT_EQ(o.kind, AdminOutcome::Kind::Failed);
    EXPECT_EQ(o.message, QStringLiteral("修改或新增用户失败！"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SName FROM STUDENTLIST WHERE SAccount = 100")).toString(),
              QStringLiteral("张三"));
}

TEST_P(UsersTest, AManagerChangesOnlyHisBranchCheckedAtTheSave)
{
    // Moving a user of another branch into his own is no way round.
    UserEdit outsider = existing(200);
    // The target department lies in the manager's branch but the user's current one does not. The
    // refusal and the unchanged SDep show that the current department is checked too.
    outsider.department = org->a1a;
    EXPECT_EQ(save(60, outsider).message, QStringLiteral("没有该部门的操作权限！"));
    EXPECT_EQ(departmentOf(200), org->b);

    UserEdit insider = existing(150);
    insider.department = org->a1a;
    insider.manageDepartment = true; // a manager cannot grant management
    insider.managedDepartment = org->a1a;
    ASSERT_TRUE(save(60, insider).isDone());
    // Zonggong stays false: the manager's request to grant management is dropped without refusing
    // the save.
    EXPECT_FALSE(
        db().scalar(QStringLiteral("SELECT Zonggong FROM STUDENTLIST WHERE SAccount = 150")).toBool());

    // The right taken away after the window opened counts at once.
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET Zonggong = ? WHERE SAccount = 60"), {false});
    // Only the name differs from the edit that succeeded. The refusal, and the matching refusal of
    // remove, come from the Zonggong flag just cleared on account 60.
    insider.name = QStringLiteral("张三丰二");
    EXPECT_EQ(save(60, insider).message, QStringLiteral("没有该部门的操作权限！"));
    EXPECT_EQ(admin::UserEditor(db(), 60).remove(150).message, QStringLiteral("没有该部门的操作权限！"));

    // Account 5 loads as a super user whose cover reaches department b, outside account 60's
    // branch.
    const auto actor = admin::AdminActor::load(db(), 5);
    ASSERT_TRUE(actor && actor->superUser);
    EXPECT_TRUE(actor->covers(db(), org->b));
}

TEST_P(UsersTest, SuperUsersStayOneAtLeastAndTheBuiltInOneStaysInItsDepartment)
{
    UserEdit builtIn = existing(0);
    // Account 0 is the built-in super user: moving it to another department and removing it are
    // each refused with their own message.
    builtIn.department = org->a2;
    EXPECT_EQ(save(5, builtIn).message, QStringLiteral("该超级用户不能被移动到其它部门"));
    EXPECT_EQ(admin::UserEditor(db(), 5).remove(0).message, QStringLiteral("该超级用户不能被删除！"));

    // With account 0 gone, 5 is the last super user.
    db().exec(QStringLiteral("DELETE FROM STUDENTLIST WHERE SAccount = 0"));
    // Moving 5 out of department 1 would leave no super user, so the save is refused with the same
    // message as removal, and SDep stays 1.
    UserEdit last = existing(5);
    last.department = org->a2;
    EXPECT_EQ(save(5, last).message, QStringLiteral("最后一个超级用户不能删除！"));
    EXPECT_EQ(admin::UserEditor(db(), 5).remove(5).message, QStringLiteral("最后一个超级用户不能删除！"));
    EXPECT_EQ(departmentOf(5), 1);

    // A user moved into the super users' department loses his job titles.
    db().exec(QStringLiteral("UPDATE STUDENTLIST SET Zhurengong = ?, Zhuangong = ? WHERE SAccount = 60"),
              {true, true});
    UserEdit promoted = existing(60);
    // Moving a user into department 1 makes him a super user, and the save clears Zhurengong,
    // Zhuangong and Zonggong, which the query below checks.
    promoted.department = 1;
    ASSERT_TRUE(save(5, promoted).isDone());
    QSqlQuery q = db().exec(
        QStringLiteral("SELECT Zhurengong, Zhuangong, Zonggong FROM STUDENTLIST WHERE SAccount = 60"));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).toBool() || q.value(1).toBool() || q.value(2).toBool());
    q.finish();
    // Now two: one may go.
    last.department = org->a2;
    // With 60 now a second super user, the same move of 5 that was refused above succeeds.
    EXPECT_TRUE(save(5, last).isDone());
}

TEST_P(UsersTest, FindByNameGoesOnFromTheSelectedUser)
{
    admin::UserDirectory users(db());
    // The search starts after the given account, so the selected user is skipped. Passing the
    // found account steps on to the next match, and after the last match (250) nothing more is
    // found.
    auto found = users.findByName(QStringLiteral("张"), 100);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->account, 150);
    EXPECT_EQ(found->department, org->a1a);
    found = users.findByName(QStringLiteral("张"), found->account);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->account, 250);
    EXPECT_EQ(found->department, org->b);
    EXPECT_FALSE(users.findByName(QStringLiteral("张"), 250));
    // What is typed is text, not a pattern.
    EXPECT_FALSE(users.findByName(QStringLiteral("%"), -1));
    EXPECT_EQ(users.findByNumber(200)->department, org->b);
    // Text with trailing non-digits is rejected rather than read up to its leading digits.
    EXPECT_FALSE(admin::UserDirectory::parseNumber(QStringLiteral("2x")));
}

TEST_P(UsersTest, DepartmentsFollowTheirRules)
{
    // Each Departments object is bound to an acting account: 5 is checked as a super user, 60 as a
    // manager.
    admin::Departments super(db(), 5);
    EXPECT_EQ(super.checkAddSub(org->a1a).message, QStringLiteral("当前部门有用户，不能增加子部门！"));
    EXPECT_EQ(super.addSub(org->a1a, QStringLiteral("x")).message,
              QStringLiteral("当前部门有用户，不能增加子部门！"));
    // Department a has sub-departments, so users cannot be added to it directly; department 1
    // holds the super users and cannot be removed.
    EXPECT_EQ(super.checkAddUser(org->a).message, QStringLiteral("当前部门有子部门，不能增加用户！"));
    EXPECT_EQ(super.remove(1).message, QStringLiteral("超级用户部门不能删除！"));

    admin::Departments manager(db(), 60);
    // A manager cannot add top-level departments, and cannot add to or remove departments outside
    // his branch such as a2 and b.
    EXPECT_EQ(manager.addTop(QStringLiteral("x")).message, QStringLiteral("没有该部门的操作权限！"));
    EXPECT_EQ(manager.addSub(org->a2, QStringLiteral("x")).message, QStringLiteral("没有该部门的操作权限！"));
    EXPECT_EQ(manager.remove(org->b).message, QStringLiteral("没有该部门的操作权限！"));
    // His own department holds himself.
    EXPECT_EQ(manager.remove(org->a1).message, QStringLiteral("不能删除您自己所在的部门！"));

    // Gives user 100 a course row and a folder right so the removal below can be seen to delete
    // them along with him.
    db::UserStore(db()).setCourseRights(100, org->course, {true, false, false, false});
    org->grant(100, org->addCatalogue(QStringLiteral("第一章")), {5});
    // A refused addSub reports id 0.
    const int sub = manager.addSub(org->a1a, QStringLiteral("x")).id;
    EXPECT_EQ(sub, 0); // refused: A1a has users
    // Removing a1a deletes its users 100, 120 and 150 with their TKUSERRIGHT and TkRight rows, and
    // clears the child flag of its parent a1.
    ASSERT_TRUE(manager.remove(org->a1a).isDone());
    EXPECT_EQ(
        org->count(QStringLiteral("SELECT count(*) FROM STUDENTLIST WHERE SAccount IN (100, 120, 150)")), 0);
    EXPECT_EQ(org->count(QStringLiteral("SELECT count(*) FROM TKUSERRIGHT WHERE UserID = 100")), 0);
    EXPECT_EQ(org->count(QStringLiteral("SELECT count(*) FROM TkRight WHERE saccount = 100")), 0);
    EXPECT_FALSE(
        db().scalar(QStringLiteral("SELECT child FROM STUDENT_DEP WHERE mulu_id = ?"), {org->a1}).toBool());

    // A new top department with one child: removing the parent removes the child too.
    const AdminOutcome top = super.addTop(QStringLiteral("三车间"));
    ASSERT_TRUE(top.isDone());
    const AdminOutcome child = super.addSub(top.id, QStringLiteral("一班"));
    ASSERT_TRUE(child.isDone());
    ASSERT_TRUE(super.remove(top.id).isDone());
    EXPECT_FALSE(db::UserStore(db()).departmentExists(child.id));

    // tree(rows, false) leaves out department 1; with true, department 1 is the first root.
    const auto tree = admin::Departments::tree(super.rows(), false);
    for (const auto& n : tree)
        EXPECT_NE(n.rec.MuluId, 1);
    EXPECT_EQ(admin::Departments::tree(super.rows(), true).front().rec.MuluId, 1);
}

KORVO_DB_TEST_SUITE(UsersTest);

} // namespace
