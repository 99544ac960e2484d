#include "ConcurrentClients.h"
#include "TestDatabase.h"

#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Schema.h"
#include "db/Transaction.h"

using namespace korvo;
using namespace korvo::db;

namespace {

class SchemaTest : public test::DbTest
{
};

TEST_P(SchemaTest, FreshDatabaseIsCreatedAndASecondRunIsCurrent)
{
    EXPECT_EQ(Schema::state(db()), Schema::State::Empty);
    Schema::create(db());
    EXPECT_EQ(Schema::state(db()), Schema::State::Current);
    EXPECT_EQ(Schema::migrate(db()), 0);
    for (const char* table : {"COURSE", "STUDENTLIST", "STUDENT_DEP", "TKUSERRIGHT", "TkRight", "JkRight", "Game",
                              "GameDetails", "Sjshortcut", "LXSjshortcut", "LXSJShortCut_Lei", "zidongzujuan",
                              "ZJFADB", "zjfazsd", "zjfazqz", "zjsx_tx", "zjsx_nd", "zjsx_nlcc", "zjsx_yqd",
                              "KAOSHILIST", "KAOSHISTLIST", "KaoshiStudentSJWatch", "STUDENT_SJ_ST", "TempMulu1",
                              "temp_stid"})
        EXPECT_TRUE(db().tableExists(QString::fromLatin1(table))) << table;
}

TEST_P(SchemaTest, NewerOrForeignSchemaIsRefused)
{
    Schema::create(db());
    db().exec(QStringLiteral("UPDATE schema_version SET version = ?"), {Schema::CurrentVersion + 1});
    EXPECT_EQ(Schema::state(db()), Schema::State::Newer);
    EXPECT_THROW(Schema::migrate(db()), DbError);
    EXPECT_FALSE(Schema::refusalMessage(Schema::State::Newer).isEmpty());

    db().execDdl(QStringLiteral("DROP TABLE schema_version"));
    EXPECT_EQ(Schema::state(db()), Schema::State::Foreign);
}

TEST_P(SchemaTest, CourseTablesComeAndGoWithTheCourseRow)
{
    Schema::create(db());
    CourseStore courses(db());
    const int id = courses.addCourse(QStringLiteral("电工基础"));
    for (CourseTable kind : AllCourseTables)
        EXPECT_TRUE(db().tableExists(courseTable(kind, id))) << courseTable(kind, id).toStdString();

    // The first three question types are the objective ones, with the fixed ids the exams rely on.
    QSqlQuery q = db().exec(QStringLiteral("SELECT TX_ID, TX_NAME FROM ") + courseTable(CourseTable::Tx, id) +
                            QStringLiteral(" ORDER BY TX_ID"));
    QStringList names;
    int expectedId = 1;
    while (q.next()) {
        EXPECT_EQ(q.value(0).toInt(), expectedId++);
        names << q.value(1).toString();
    }
    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("判断题"), QStringLiteral("单项选择题"),
                                            QStringLiteral("多项选择题")}));
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + courseTable(CourseTable::Nandu, id)).toInt(), 5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + courseTable(CourseTable::Zhishi, id)).toInt(), 7);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + courseTable(CourseTable::Zhongyao, id)).toInt(), 9);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT sum(\"VALUE%\") + count(*) FROM ") +
                          courseTable(CourseTable::Default, id)).toInt(), 4);

    EXPECT_TRUE(courses.removeCourse(id));
    for (CourseTable kind : AllCourseTables)
        EXPECT_FALSE(db().tableExists(courseTable(kind, id)));
    EXPECT_FALSE(courses.removeCourse(id));
}

TEST_P(SchemaTest, TableNamesCarryTheCourseNumber)
{
    const QStringList expected = {"mulu12", "stid12", "tx12", "nandu12", "Zhishi12", "zhongyao12",
                                  "SJKmulu12", "SJK12", "SJKST12", "DEFAULT12"};
    QStringList names;
    for (CourseTable kind : AllCourseTables)
        names << courseTable(kind, 12);
    EXPECT_EQ(names, expected);
}

TEST_P(SchemaTest, DeletingACatalogueRemovesItsQuestionsAndExerciseSets)
{
    Schema::create(db());
    const int c = CourseStore(db()).addCourse(QStringLiteral("课程"));
    const QString mulu = courseTable(CourseTable::Mulu, c);
    const QString stid = courseTable(CourseTable::Stid, c);
    const qint64 keep = db().insert(QStringLiteral("INSERT INTO ") + mulu + QStringLiteral(" (MULU_NAME) VALUES (?)"),
                                    {QStringLiteral("留")}, QStringLiteral("MULU_ID"));
    const qint64 gone = db().insert(QStringLiteral("INSERT INTO ") + mulu + QStringLiteral(" (MULU_NAME) VALUES (?)"),
                                    {QStringLiteral("删")}, QStringLiteral("MULU_ID"));
    for (qint64 m : {keep, gone, gone})
        db().exec(QStringLiteral("INSERT INTO ") + stid + QStringLiteral(" (MULU_ID, TX) VALUES (?, 1)"), {m});
    db().exec(QStringLiteral("INSERT INTO Game (Game_id, mulu_id, course_id) VALUES (1, ?, ?), (2, ?, ?), (3, ?, ?)"),
              {gone, c, keep, c, gone, c + 1});

    db().exec(QStringLiteral("DELETE FROM ") + mulu + QStringLiteral(" WHERE MULU_ID = ?"), {gone});

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + stid).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") + stid + QStringLiteral(" WHERE MULU_ID = ?"), {keep}).toInt(), 1);
    // Only the deleted catalogue's set of this course goes; another course's catalogue with the same id stays.
    QSqlQuery q = db().exec(QStringLiteral("SELECT Game_id FROM Game ORDER BY Game_id"));
    QList<int> games;
    while (q.next())
        games << q.value(0).toInt();
    EXPECT_EQ(games, (QList<int>{2, 3}));
}

TEST_P(SchemaTest, TransactionRollsBackWhenLeftWithoutCommit)
{
    Schema::create(db());
    {
        Transaction tx(db());
        CourseTables::create(db(), 99);
        db().exec(QStringLiteral("INSERT INTO COURSE (COURSE_NAME) VALUES (?)"), {QStringLiteral("x")});
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM COURSE")).toInt(), 0);
    EXPECT_FALSE(db().tableExists(QStringLiteral("mulu99")));
}

TEST_P(SchemaTest, ServerTimeAndPrivateTemporaryTables)
{
    Schema::create(db());
    const QDateTime now = db().serverTime();
    ASSERT_TRUE(now.isValid());
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 120);

    db().createTempTable(QStringLiteral("ZJFAMULU"),
                         QStringLiteral("MULU_ID SMALLINT, MULU_NAME VARCHAR(50), CHILD {BIT}, ID_PARENT SMALLINT"));
    db().exec(QStringLiteral("INSERT INTO ZJFAMULU (MULU_ID, MULU_NAME, CHILD, ID_PARENT) VALUES (1, ?, ?, 0)"),
              {QStringLiteral("章"), true});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ZJFAMULU")).toInt(), 1);
    auto other = scratch().connectAgain(QStringLiteral("second-client"));
    EXPECT_THROW(other->scalar(QStringLiteral("SELECT count(*) FROM ZJFAMULU")), DbError);
}

TEST_P(SchemaTest, BoundValuesAreNeverSql)
{
    Schema::create(db());
    const QString hostile = QStringLiteral("x'); DROP TABLE COURSE; --");
    const int id = CourseStore(db()).addCourse(hostile);
    EXPECT_TRUE(db().tableExists(QStringLiteral("COURSE")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COURSE_NAME FROM COURSE WHERE COURSE_ID = ?"), {id}).toString(), hostile);
}

TEST_P(SchemaTest, StatisticsIndexMigrationReachesExistingCourses)
{
    Schema::create(db());
    const int c = CourseStore(db()).addCourse(QStringLiteral("课程"));
    const QString index = QStringLiteral("stid%1_stats").arg(c);
    db().execDdl(QStringLiteral("DROP INDEX ") + index);
    db().exec(QStringLiteral("UPDATE schema_version SET version = 2"));
    EXPECT_EQ(Schema::state(db()), Schema::State::Outdated);
    EXPECT_EQ(Schema::migrate(db()), Schema::CurrentVersion - 2);
    EXPECT_EQ(Schema::state(db()), Schema::State::Current);
    const QString probe = db().engine() == Engine::SQLite
                              ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?")
                              : QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname=lower(?)");
    EXPECT_EQ(db().scalar(probe, {index}).toInt(), 1);
}

TEST_P(SchemaTest, LoginNamesBecomeUniqueAndSharedOnesStayWithTheUserWhoCouldLogInByThem)
{
    Schema::create(db());
    db().execDdl(QStringLiteral("DROP INDEX STUDENTLIST_login"));
    db().exec(QStringLiteral("UPDATE schema_version SET version = 3"));
    const QString fifty = QString(50, QLatin1Char('x'));
    // account, name, REMARK
    const QList<std::tuple<int, QString, int>> users = {
        {1, QStringLiteral("zhang"), 1},
        {2, QStringLiteral("zhang"), 0},
        {3, QStringLiteral("zhang"), 0},
        {4, QStringLiteral("li"), 0},
        {5, QStringLiteral("li"), 0},
        {6, fifty, 0},
        {7, fifty, 0},
        {8, QString(), 0},
        {9, QString(), 0},
        {10, QStringLiteral("li#5"), 0},
        {11, QStringLiteral("wang"), 0},
    };
    for (const auto& [account, name, remark] : users)
        db().exec(QStringLiteral(
                      "INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SPws, REMARK) VALUES (?, ?, 'x', ?)"),
                  {account, name, remark});

    EXPECT_EQ(Schema::migrate(db()), Schema::CurrentVersion - 3);
    EXPECT_EQ(Schema::state(db()), Schema::State::Current);
    auto nameOf = [&](int account) {
        return db()
            .scalar(QStringLiteral("SELECT ACCOUNTNAME FROM STUDENTLIST WHERE SAccount = ?"), {account})
            .toString();
    };
    EXPECT_EQ(nameOf(2), QStringLiteral("zhang")); // the lowest active account keeps it
    EXPECT_EQ(nameOf(1), QStringLiteral("zhang#1"));
    EXPECT_EQ(nameOf(3), QStringLiteral("zhang#3"));
    EXPECT_EQ(nameOf(4), QStringLiteral("li"));
    EXPECT_EQ(nameOf(5), QStringLiteral("li#5-2")); // "li#5" was someone else's already
    EXPECT_EQ(nameOf(6), fifty);
    EXPECT_EQ(nameOf(7), fifty.left(48) + QStringLiteral("#7"));
    EXPECT_EQ(nameOf(11), QStringLiteral("wang"));

    // From now on the database itself keeps names unique; users without a name may be many.
    EXPECT_THROW(
        db().exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME) VALUES (12, 'wang')")),
        DbError);
    db().exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME) VALUES (13, '')"));
    db().exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount) VALUES (14)"));
}

TEST_P(SchemaTest, AWriteTransactionWaitsForAnotherWriterInsteadOfFailing)
{
    Schema::create(db());
    const int course = CourseStore(db()).addCourse(QStringLiteral("课程"));
    // Another client is in the middle of writing.
    auto writer = std::make_unique<test::BlockingClient>(scratch(), QStringLiteral("writer"));
    writer->db().exec(QStringLiteral("INSERT INTO COURSE (COURSE_NAME) VALUES ('x')"));

    // This one reads, then writes what it read: on SQLite it would fail at once with "database is locked"
    // had it begun before the other one committed.
    int seen = -1;
    test::OtherClient reader(scratch(), QStringLiteral("reader-writer"), [&](Database& d) {
        Transaction tx(d);
        seen = d.scalar(QStringLiteral("SELECT count(*) FROM COURSE")).toInt();
        d.exec(QStringLiteral("UPDATE COURSE SET CourseOrder = ? WHERE COURSE_ID = ?"), {seen, course});
        tx.commit();
    });
    EXPECT_TRUE(writer->waitForWaiting(db().engine() == Engine::SQLite ? 1 : 0));
    writer->release();
    EXPECT_EQ(reader.join(), std::nullopt);
    EXPECT_GE(seen, 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT CourseOrder FROM COURSE WHERE COURSE_ID = ?"), {course}).toInt(),
        seen);

    // A reading transaction does not keep others from writing meanwhile.
    Transaction reading(db(), Transaction::Mode::Reading);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM COURSE")).toInt(), 2);
    auto other = scratch().connectAgain(QStringLiteral("other"));
    Transaction write(*other);
    other->exec(QStringLiteral("DELETE FROM COURSE WHERE COURSE_NAME = 'x'"));
    write.commit();
}

KORVO_DB_TEST_SUITE(SchemaTest);

} // namespace
