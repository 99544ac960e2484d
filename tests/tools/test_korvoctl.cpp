#include "TestDatabase.h"

#include "app/PasswordHasher.h"
#include "db/CourseTables.h"
#include "db/Schema.h"
#include "korvoctl/Commands.h"
#include "questionbank/SearchQuery.h"
#include "word/DocxPackage.h"

#include <QMap>

using namespace korvo;

namespace {

struct Result
{
    int code;
    QString out;
    QString err;
};

class KorvoctlTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        url = dbUrlText();
    }

    QString dbUrlText() const
    {
        const db::DbUrl& u = const_cast<KorvoctlTest*>(this)->scratch().url();
        if (u.engine == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + u.path;
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    Result run(QStringList args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = ctl::run(args, o, e);
        o.flush();
        e.flush();
        return {code, out, err};
    }

    QString url;
};

TEST_P(KorvoctlTest, ProvisionsADatabaseEndToEnd)
{
    auto r = run({"init", "--db", url, "--admin-password", "s3cret"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = run({"add-course", "--db", url, "--name", "电工"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const int course = r.out.trimmed().toInt();
    EXPECT_TRUE(db().tableExists(db::courseTable(db::CourseTable::Stid, course)));

    r = run({"add-user", "--db", url, "--account", "3001", "--login", "wang", "--name", "王", "--password", "wang-secret",
             "--grade", "--course", QStringLiteral("%1:1,0,0,1").arg(course)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QSqlQuery q = db().exec(QStringLiteral("SELECT Yuejuan, JiaoKao, SPws FROM STUDENTLIST WHERE SAccount = 3001"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toBool());
    EXPECT_FALSE(q.value(1).toBool());
    EXPECT_TRUE(app::PasswordHasher::verify(q.value(2).toString(), QStringLiteral("wang-secret")));
    EXPECT_FALSE(q.value(2).toString().contains(QStringLiteral("wang-secret")));
    q = db().exec(QStringLiteral("SELECT Update_ST, Update_SJ_Mulu FROM TKUSERRIGHT WHERE UserID = 3001 AND CourseID = ?"), {course});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toBool() && q.value(1).toBool());
    q.finish(); // an open SQLite statement would keep this connection on its old snapshot

    r = run({"demo", "--db", url, "--password", "demo"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_GE(db().scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST")).toInt(), 4);
}

TEST_P(KorvoctlTest, DemoCourseHasQuestionsOfEveryTypeFromItsSampleDocuments)
{
    ASSERT_EQ(run({"init", "--db", url, "--admin-password", "x"}).code, 0);
    const Result r = run({"demo", "--db", url, "--password", "demo"});
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    const int course = db().scalar(QStringLiteral("SELECT COURSE_ID FROM COURSE WHERE COURSE_NAME = ?"),
                                   {QStringLiteral("电工基础")})
                           .toInt();
    const QString stid = db::courseTable(db::CourseTable::Stid, course);

    // Every type of the course, with enough questions for papers; one score per type.
    QMap<QString, int> counts;
    QMap<QString, double> scores;
    QSqlQuery types =
        db().exec(QStringLiteral("SELECT t.TX_NAME, count(s.ST_ID), min(s.FENZHI), max(s.FENZHI) FROM ") +
                  db::courseTable(db::CourseTable::Tx, course) + QStringLiteral(" t LEFT JOIN ") + stid +
                  QStringLiteral(" s ON s.TX = t.TX_ID GROUP BY t.TX_ID, t.TX_NAME"));
    while (types.next()) {
        counts[types.value(0).toString()] = types.value(1).toInt();
        scores[types.value(0).toString()] = types.value(2).toDouble();
        EXPECT_DOUBLE_EQ(types.value(2).toDouble(), types.value(3).toDouble()) << types.value(0).toString().toStdString();
    }
    EXPECT_EQ(counts.size(), 9);
    for (const char* objective : {"判断题", "单项选择题", "多项选择题"})
        EXPECT_GE(counts[QString::fromUtf8(objective)], 15) << objective;
    for (const char* written : {"填空题", "简答题", "计算题", "绘图题", "论述题", "技能题"})
        EXPECT_GE(counts[QString::fromUtf8(written)], 8) << written;
    // A paper of 100 points can be put together.
    const QList<QPair<const char*, int>> paper = {{"判断题", 10}, {"单项选择题", 10}, {"多项选择题", 10},
                                                  {"填空题", 5},  {"简答题", 2},      {"计算题", 2},
                                                  {"绘图题", 1},  {"技能题", 1}};
    double total = 0;
    for (const auto& [type, n] : paper) {
        EXPECT_GE(counts[QString::fromUtf8(type)], n);
        total += n * scores[QString::fromUtf8(type)];
    }
    EXPECT_DOUBLE_EQ(total, 100);

    // Each question has its documents, their web copies and its first paragraph; pictures, tables and
    // equations came along.
    int pictures = 0, tables = 0, equations = 0;
    QSqlQuery rows = db().exec(QStringLiteral("SELECT ST_NR, ST_DA, NrWeb, DaWeb, NrText FROM ") + stid);
    while (rows.next()) {
        for (int column : {0, 1}) {
            word::DocxPackage doc = word::DocxPackage::fromBytes(rows.value(column).toByteArray());
            pictures += !doc.body().select_nodes(".//w:drawing").empty();
            tables += !doc.body().select_nodes(".//w:tbl").empty();
            equations += !doc.body().select_nodes(".//m:oMath").empty();
        }
        EXPECT_FALSE(rows.value(2).toByteArray().isEmpty());
        EXPECT_FALSE(rows.value(3).toByteArray().isEmpty());
        EXPECT_TRUE(rows.value(4).toString().endsWith(QLatin1Char('\r')));
    }
    EXPECT_GE(pictures, 8);
    EXPECT_GE(tables, 5);
    EXPECT_GE(equations, 10);

    // The search finds words of the samples, short ones too.
    QVector<int> catalogues;
    QSqlQuery mulu = db().exec(QStringLiteral("SELECT MULU_ID FROM ") + db::courseTable(db::CourseTable::Mulu, course));
    while (mulu.next())
        catalogues << mulu.value(0).toInt();
    auto found = [&](std::optional<QString> question, std::optional<QString> answer) {
        questionbank::SearchConditions conditions;
        conditions.questionText = question;
        conditions.answerText = answer;
        const db::SqlCondition statement =
            questionbank::SearchQuery(db().dialect(), course, conditions).statement(catalogues);
        QSqlQuery s = db().exec(statement.sql, statement.values);
        int n = 0;
        while (s.next())
            ++n;
        return n;
    };
    EXPECT_GE(found(QStringLiteral("基尔霍夫"), std::nullopt), 2);
    EXPECT_GE(found(QStringLiteral("电阻"), std::nullopt), 10);
    EXPECT_GE(found(std::nullopt, QStringLiteral("灭火器")), 1);
    EXPECT_EQ(found(QStringLiteral("量子纠缠"), std::nullopt), 0);
}

TEST_P(KorvoctlTest, RefusalsAreOneLineWithStatusTwoAndWriteNothing)
{
    ASSERT_EQ(run({"init", "--db", url, "--admin-password", "x"}).code, 0);
    const QList<QStringList> bad = {
        {"init", "--db", url, "--admin-password", "x"},             // schema already there
        {"add-user", "--db", url, "--account", "abc"},               // not a number
        {"add-user", "--db", url, "--account", "0", "--login", "a", "--name", "b", "--password", "c"}, // taken
        {"add-user", "--db", url, "--account", "5", "--login", "a", "--name", "b", "--password", "c", "--course", "99:ST"},
        {"add-course", "--db", "mysql://nowhere/x", "--name", "n"},
        {"add-course", "--db", "postgresql://u@127.0.0.1:1/none", "--name", "n"},
        {"add-course", "--db", url},
        {"frobnicate"},
    };
    for (const QStringList& args : bad) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM TKUSERRIGHT")).toInt(), 0);
}

TEST_P(KorvoctlTest, CommandsRefuseADatabaseWithoutSchema)
{
    const Result r = run({"add-course", "--db", url, "--name", "n"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("korvoctl init")));
    EXPECT_EQ(db::Schema::state(db()), db::Schema::State::Empty);
}

KORVO_DB_TEST_SUITE(KorvoctlTest);

} // namespace
