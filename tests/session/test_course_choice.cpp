/*
 * Checks which courses an account may choose and what choosing one puts into the session. Each
 * test runs on a freshly provisioned scratch database of each engine. The test for account 0
 * expects every course, ordered by CourseOrder. The test for an added user expects only courses
 * with a rights row, and checks the rights and course tables that enter() writes into a
 * SessionState.
 */
#include "TestDatabase.h"

#include "app/CourseChoice.h"
#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "db/CourseStore.h"
#include "db/UserStore.h"

using namespace korvo;

namespace {

class CourseChoiceTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Set before provisioning, so both the provisioning hashes and the test's own hashes use
        // the minimal cost.
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        app::Provisioning::init(db(), QStringLiteral("pw"));
    }
};

TEST_P(CourseChoiceTest, AdministratorSeesEveryCourseInOrderWithFullRights)
{
    db::CourseStore courses(db());
    const int a = courses.addCourse(QStringLiteral("甲"));
    const int b = courses.addCourse(QStringLiteral("乙"));
    // Moves the later course b ahead of a: with CourseOrder 0 it must come first, so the list
    // cannot merely follow insertion order.
    db().exec(QStringLiteral("UPDATE COURSE SET CourseOrder = 0 WHERE COURSE_ID = ?"), {b});
    const auto rows = app::CourseChoice::coursesFor(db(), 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].courseId, b);
    EXPECT_EQ(rows[1].courseId, a);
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
    // Gives a rights row for course a only; the second course has none and so must not be listed.
    users.setCourseRights(7, a, {true, true, false, true});
    const auto rows = app::CourseChoice::coursesFor(db(), 7);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].courseName, QStringLiteral("甲"));

    // "Only add" narrows the modify right; the table names follow the course number.
    app::SessionState s;
    // enter() works from the chosen row alone and takes no database.
    app::CourseChoice::enter(rows[0], s);
    EXPECT_FALSE(s.QuestionModifyRight);
    EXPECT_TRUE(s.QuestionAddRight);
    EXPECT_FALSE(s.PaperModifyRight);
    EXPECT_TRUE(s.PaperAddRight);
    EXPECT_EQ(s.CurCourseID, a);
    EXPECT_EQ(s.StidTable, QStringLiteral("stid%1").arg(a));
    EXPECT_EQ(s.DefaultTable, QStringLiteral("DEFAULT%1").arg(a));
}

KORVO_DB_TEST_SUITE(CourseChoiceTest);

} // namespace
