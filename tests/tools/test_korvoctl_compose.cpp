// korvoctl compose and the demo's paper bank, on both engines.

#include "TestDatabase.h"

#include "app/PasswordHasher.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Schema.h"
#include "korvoctl/Commands.h"
#include "paperbank/StrategyStore.h"

#include <QRegularExpression>

using namespace korvo;

namespace {

// Exit status and everything the command wrote to its output and error streams.
struct Result
{
    int code;
    QString out;
    QString err;
};

class KorvoctlComposeTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Keeps password hashing at its lowest cost for the commands run here, such as init with
        // an admin password.
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        const db::DbUrl& u = scratch().url();
        // Builds the --db argument from the scratch database: "sqlite:" plus the file path, or a
        // postgresql URL with user, host, port and database and no password.
        url =
            u.engine == db::Engine::SQLite
                ? QStringLiteral("sqlite:") + u.path
                : QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    // Runs the command in-process with both output streams and the input backed by strings; the
    // input stays empty.
    Result run(const QStringList& args)
    {
        QString out, err, input;
        QTextStream o(&out), e(&err), in(&input);
        const int code = ctl::run(args, o, e, &in);
        // QTextStream buffers its writes, so both streams are flushed before the strings are read.
        o.flush();
        e.flush();
        return {code, out, err};
    }

    // A course with one folder of 40 questions (20 true/false at 2 points, 20 single choice at 3), a
    // paper folder and a strategy asking 40% and 60% of the score of the two types.
    void bank()
    {
        db::Schema::create(db());
        course = db::CourseStore(db()).addCourse(QStringLiteral("电工"));
        const QString mulu = db::courseTable(db::CourseTable::Mulu, course);
        const QString stid = db::courseTable(db::CourseTable::Stid, course);
        // Insert returns the generated MULU_ID, which the questions and the strategy's range and
        // knowledge point then refer to.
        const int folder = int(
            db().insert(QStringLiteral("INSERT INTO ") + mulu +
                            QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES ('电工', 0, ?, '')"),
                        {false}, QStringLiteral("MULU_ID")));
        // Questions 0 to 19 are type 1 worth 2 points and 20 to 39 are type 2 worth 3. That makes
        // 40 + 60 = 100 points, so the 40%/60% shares of a 100-point paper take every question.
        for (int i = 0; i < 40; ++i)
            db().exec(QStringLiteral("INSERT INTO ") + stid +
                          QStringLiteral(" (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER) VALUES "
                                         "(?, ?, 1, 1, 1, ?, 2)"),
                      {folder, i < 20 ? 1 : 2, i < 20 ? 2.0 : 3.0});
        paperFolder = int(
            db().insert(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::SjkMulu, course) +
                            QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES ('期末', 0, ?, '')"),
                        {false}, QStringLiteral("MULU_ID")));
        paperbank::StrategySettings s;
        s.record.paperFolderId = paperFolder;
        s.record.name = QStringLiteral("方案");
        s.record.rangeFolderId = folder;
        s.knowledgePoints = QVector<paperbank::KnowledgePoint>{{folder, QStringLiteral("电工"), false, 0}};
        std::array<QVector<paperbank::ShareRow>, 4> lists;
        // List 0 gives type 1 a share of 40 and type 2 a share of 60. Lists 1 to 3 each give type
        // 1 the full 100.
        lists[0] = {{1, {}, 40}, {2, {}, 60}};
        for (int k = 1; k < 4; ++k)
            lists[k] = {{1, {}, 100}};
        s.shares = lists;
        strategy = paperbank::StrategyStore(db(), course).create(s);
    }

    QStringList compose(const QStringList& more)
    {
        // The arguments shared by every compose call; each test appends its own total, seed and
        // flags.
        return QStringList{"compose",
                           "--db",
                           url,
                           "--course",
                           QString::number(course),
                           "--strategy",
                           QString::number(strategy),
                           "--catalogue",
                           QString::number(paperFolder),
                           "--name",
                           "期末试卷"} +
               more;
    }

    QString url;
    // These stay 0 until bank() runs.
    int course = 0, paperFolder = 0, strategy = 0;
};

} // namespace

TEST_P(KorvoctlComposeTest, ComposesAndSavesAPaper)
{
    bank();
    const Result r = run(compose({"--total", "100", "--seed", "5"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    // The first output line must give the new paper's id, the requested total and all 40
    // questions.
    const auto m =
        QRegularExpression(QStringLiteral("^paper (\\d+): total 100, 40 questions, D0 0\\n")).match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    const int paper = m.captured(1).toInt();
    // The paper's question rows in SjkSt are counted by its id and must number 40.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ") +
                              db::courseTable(db::CourseTable::SjkSt, course) +
                              QStringLiteral(" WHERE Sj_id = ?"),
                          {paper})
                  .toInt(),
              40);

    // Every question is now held back: the strategy cannot be met again.
    const Result again = run(compose({"--total", "100", "--seed", "5"}));
    // Too few questions is reported on stdout with status 1, not as an argument error.
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.out, QStringLiteral("符合组卷方案要求的试题太少，无法组成试卷\n"));
}

TEST_P(KorvoctlComposeTest, ExactCompositionReportsItsProofOrItsReason)
{
    bank();
    // The plan takes all 40 questions: 100 points, never 98.
    const Result refused = run(compose({"--total", "98", "--exact"}));
    // With every question required, the smallest possible total is 100, so asking for 98 is
    // refused by 2 points.
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out,
              QStringLiteral("组卷方案无法满足：\n按计划的题数，试卷总分最少为100分，比要求的98分多2分。\n"));

    const Result r = run(compose({"--total", "100", "--exact"}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("exact: proven optimal, objective 0"))) << r.out.toStdString();
}

TEST_P(KorvoctlComposeTest, BadArgumentsAreRefusedWithStatusTwo)
{
    bank();
    // In order: total zero, total not a number, negative seed, unknown option, missing options,
    // strategy 999 that does not exist, and catalogue 999 that does not exist.
    const QList<QStringList> cases = {
        compose({"--total", "0"}),
        compose({"--total", "abc"}),
        compose({"--total", "100", "--seed", "-1"}),
        compose({"--total", "100", "--colour", "red"}),
        {"compose", "--db", url, "--course", QString::number(course)},
        QStringList{"compose", "--db", url, "--course", QString::number(course), "--strategy", "999",
                    "--catalogue", QString::number(paperFolder), "--name", "x", "--total", "100"},
        QStringList{"compose", "--db", url, "--course", QString::number(course), "--strategy",
                    QString::number(strategy), "--catalogue", "999", "--name", "x", "--total", "100"},
    };
    for (const QStringList& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        // Every refusal is written to stderr and starts with the command's name.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("korvoctl compose: "))) << r.err.toStdString();
    }
}

TEST_P(KorvoctlComposeTest, DemoHasAStrategyAndAComposedPaper)
{
    // demo needs a database that init has set up first.
    ASSERT_EQ(run({"init", "--db", url, "--admin-password", "s3cret"}).code, 0);
    const Result r = run({"demo", "--db", url});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const auto m = QRegularExpression(
                       QStringLiteral("composition strategy (\\d+) in paper catalogue (\\d+); paper (\\d+): "
                                      "total 100, (\\d+) questions"))
                       .match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    // The demo's course is taken to be the one with the highest COURSE_ID.
    const int demoCourse = db().scalar(QStringLiteral("SELECT max(COURSE_ID) FROM COURSE")).toInt();
    // The paper named in the output, capture 3, must be stored in the course's Sjk table with
    // FENZHI equal to 100.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FENZHI FROM ") +
                              db::courseTable(db::CourseTable::Sjk, demoCourse) +
                              QStringLiteral(" WHERE SJ_ID = ?"),
                          {m.captured(3).toInt()})
                  .toDouble(),
              100);
}

// Registers the parameterized fixture so each TEST_P above runs once per database engine.
KORVO_DB_TEST_SUITE(KorvoctlComposeTest);
