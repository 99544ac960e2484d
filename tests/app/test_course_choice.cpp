/*
 * Tests app::CourseChoice, which lists the courses an account may enter and copies a chosen
 * course's rights and table names into SessionState. It also tests checkCourseParameters, which
 * refuses a course whose parameter table is empty and shows one message. Each test starts from a
 * database provisioned with the administrator account.
 */
#include "TestDatabase.h"

#include "app/CourseChoice.h"
#include "app/CourseParameterPrompt.h"
#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/UserStore.h"
#include "ui/ScriptedDialogs.h"

using namespace korvo;

namespace {

class CourseChoiceTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The minimal hashing cost keeps provisioning and password checks fast.
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        app::Provisioning::init(db(), QStringLiteral("pw"));
    }
};

TEST_P(CourseChoiceTest, AdministratorSeesEveryCourseInOrderWithFullRights)
{
    db::CourseStore courses(db());
    const int a = courses.addCourse(QStringLiteral("甲"));
    const int b = courses.addCourse(QStringLiteral("乙"));
    // Giving course b order 0 must put it first, so the list follows CourseOrder, not insertion
    // order.
    db().exec(QStringLiteral("UPDATE COURSE SET CourseOrder = 0 WHERE COURSE_ID = ?"), {b});
    const auto rows = app::CourseChoice::coursesFor(db(), 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].courseId, b);
    EXPECT_EQ(rows[1].courseId, a);
    // Account 0 gets every course with the same fixed flags, without needing any rights rows.
    for (const auto& r : rows)
        EXPECT_TRUE(r.updateSt && !r.updateStMulu && r.updateSj && !r.updateSjMulu);
}

TEST_P(CourseChoiceTest, UserSeesOnlyCoursesWithARightsRow)
{
    db::CourseStore courses(db());
    const int a = courses.addCourse(QStringLiteral("甲"));
    courses.addCourse(QStringLiteral("乙"));
    db::UserRow u;
    u.account = 7;
    u.accountName = QStringLiteral("u");
    u.passwordHash = app::PasswordHasher::hash(QStringLiteral("x"));
    db::UserStore users(db());
    users.addUser(u);
    // Only course a gets a rights row, so b stays hidden from account 7.
    users.setCourseRights(7, a, {true, true, false, true});
    const auto rows = app::CourseChoice::coursesFor(db(), 7);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].courseName, QStringLiteral("甲"));

    // "Only add" narrows the modify right; the table names follow the course number.
    app::SessionState s;
    app::CourseChoice::enter(rows[0], s);
    EXPECT_FALSE(s.QuestionModifyRight);
    EXPECT_TRUE(s.QuestionAddRight);
    EXPECT_FALSE(s.PaperModifyRight);
    EXPECT_TRUE(s.PaperAddRight);
    EXPECT_EQ(s.CurCourseID, a);
    EXPECT_EQ(s.StidTable, QStringLiteral("stid%1").arg(a));
    EXPECT_EQ(s.DefaultTable, QStringLiteral("DEFAULT%1").arg(a));
}

TEST_P(CourseChoiceTest, EmptyParameterTableIsNamedToTheUser)
{
    db::CourseStore courses(db());
    const int course = courses.addCourse(QStringLiteral("甲"));
    // Emptying the course's Tx table makes the check fail and show one message, which the test
    // reads through shown() and lastText().
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Tx, course));
    ui::ScriptedDialogs dialogs;
    EXPECT_FALSE(app::checkCourseParameters(db(), course));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("没有设置题型参数，请先进入‘试题库管理’然后到‘系统设置’菜单中设置题型参数."));

    // A freshly added course has a filled parameter table, so the check passes without any
    // message.
    const int full = courses.addCourse(QStringLiteral("另一课程"));
    dialogs.clear();
    EXPECT_TRUE(app::checkCourseParameters(db(), full));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

KORVO_DB_TEST_SUITE(CourseChoiceTest);

} // namespace
