/*
 * Tests the korvoctl tool by calling ctl::run in-process with string streams for its standard
 * output, error and input, against each engine's scratch database given as URL text. The tests
 * cover init, add-course, add-user and demo. They check the exit status: 0 on success, 1 when the
 * database already holds a conflicting account or login, and 2 for refused usage, such as a bad
 * option or value or a database without schema. They also check the exact error line and, through
 * the test's own connection, what was written or left untouched. One test without an engine
 * parameter checks the file mode of a new SQLite database, and another checks where the database
 * password is taken from.
 */
#include "TestDatabase.h"

#include "app/LoginService.h"
#include "app/PasswordHasher.h"
#include "db/CourseTables.h"
#include "db/Schema.h"
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"
#include "questionbank/SearchQuery.h"
#include "word/DocxPackage.h"

#include <QMap>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvo;

namespace {

// Exit status and everything the command wrote to its standard output and error.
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
        // scratch() is not const, hence the cast.
        const db::DbUrl& u = const_cast<KorvoctlTest*>(this)->scratch().url();
        if (u.engine == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + u.path;
        return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
    }

    // input is what the command reads when an option's value is "-".
    Result run(QStringList args, QString input = {})
    {
        QString out, err;
        QTextStream o(&out), e(&err), in(&input);
        const int code = ctl::run(args, o, e, &in);
        // QTextStream buffers its writes, so without these flushes out and err could be incomplete
        // when returned.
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
    // add-course prints the new course's number on standard output.
    const int course = r.out.trimmed().toInt();
    // Adding a course also creates that course's own tables.
    EXPECT_TRUE(db().tableExists(db::courseTable(db::CourseTable::Stid, course)));

    // --course takes "course:flags" with four flags; below, the first and fourth flags show up as
    // Update_ST and Update_SJ_Mulu.
    r = run({"add-user", "--db", url, "--account", "3001", "--login", "wang", "--name", "王", "--password", "wang-secret",
             "--grade", "--course", QStringLiteral("%1:1,0,0,1").arg(course)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QSqlQuery q = db().exec(QStringLiteral("SELECT Yuejuan, JiaoKao, SPws FROM STUDENTLIST WHERE SAccount = 3001"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toBool());
    EXPECT_FALSE(q.value(1).toBool());
    // The stored value verifies against the password but does not contain it in plain text.
    EXPECT_TRUE(app::PasswordHasher::verify(q.value(2).toString(), QStringLiteral("wang-secret")));
    EXPECT_FALSE(q.value(2).toString().contains(QStringLiteral("wang-secret")));
    q = db().exec(QStringLiteral("SELECT Update_ST, Update_SJ_Mulu FROM TKUSERRIGHT WHERE UserID = 3001 AND CourseID = ?"), {course});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toBool() && q.value(1).toBool());
    q.finish(); // an open SQLite statement would keep this connection on its old snapshot

    r = run({"demo", "--db", url});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_GE(db().scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST")).toInt(), 4);
    // Each demo user's own password, shown this once.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // One leading line, then one "login password: ..." line for each of three demo users.
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    QStringList passwords;
    // mid(1) skips the leading line; each remaining login must succeed with the password printed
    // next to it.
    for (const QString& line : lines.mid(1)) {
        const QStringList parts = line.split(QStringLiteral(" password: "));
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        app::SessionState s;
        EXPECT_EQ(app::LoginService(&db()).login(parts[0].trimmed(), parts[1], s),
                  app::LoginService::Outcome::LoggedIn)
            << line.toStdString();
        passwords << parts[1];
    }
    passwords.removeDuplicates();
    // Three distinct passwords mean no two demo users share one.
    EXPECT_EQ(passwords.size(), 3);
    // The administrator password given to init is never echoed.
    EXPECT_FALSE(r.out.contains(QStringLiteral("s3cret")));
}

TEST_P(KorvoctlTest, DemoCourseHasQuestionsOfEveryTypeFromItsSampleDocuments)
{
    ASSERT_EQ(run({"init", "--db", url, "--admin-password", "x"}).code, 0);
    const Result r = run({"demo", "--db", url});
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    const int course = db().scalar(QStringLiteral("SELECT COURSE_ID FROM COURSE WHERE COURSE_NAME = ?"),
                                   {QStringLiteral("电工基础")})
                           .toInt();
    const QString stid = db::courseTable(db::CourseTable::Stid, course);

    // Every type of the course, with enough questions for papers; one score per type.
    QMap<QString, int> counts;
    QMap<QString, double> scores;
    // LEFT JOIN keeps a type that has no questions, with a count of 0, so a missing type still
    // fails the thresholds below.
    QSqlQuery types =
        db().exec(QStringLiteral("SELECT t.TX_NAME, count(s.ST_ID), min(s.FENZHI), max(s.FENZHI) FROM ") +
                  db::courseTable(db::CourseTable::Tx, course) + QStringLiteral(" t LEFT JOIN ") + stid +
                  QStringLiteral(" s ON s.TX = t.TX_ID GROUP BY t.TX_ID, t.TX_NAME"));
    while (types.next()) {
        counts[types.value(0).toString()] = types.value(1).toInt();
        scores[types.value(0).toString()] = types.value(2).toDouble();
        // Equal min and max mean every question of a type carries the same score.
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
    // Each type must have at least n questions, and n times the type's score, summed over the
    // paper, must reach exactly 100.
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
        // Columns 0 and 1 hold the question and answer as docx packages.
        for (int column : {0, 1}) {
            word::DocxPackage doc = word::DocxPackage::fromBytes(rows.value(column).toByteArray());
            // Each document adds at most one to each count, so the thresholds count documents, not
            // elements.
            pictures += !doc.body().select_nodes(".//w:drawing").empty();
            tables += !doc.body().select_nodes(".//w:tbl").empty();
            equations += !doc.body().select_nodes(".//m:oMath").empty();
        }
        EXPECT_FALSE(rows.value(2).toByteArray().isEmpty());
        EXPECT_FALSE(rows.value(3).toByteArray().isEmpty());
        // The first paragraph's text keeps its paragraph-ending '\r'.
        EXPECT_TRUE(rows.value(4).toString().endsWith(QLatin1Char('\r')));
    }
    EXPECT_GE(pictures, 8);
    EXPECT_GE(tables, 5);
    EXPECT_GE(equations, 10);

    // The search finds words of the samples, short ones too.
    QVector<int> catalogues;
    // Every catalogue of the course is searched, so the counts cover the whole course.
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
    // Two-character terms such as 电阻 must be found too, not only longer ones.
    EXPECT_GE(found(QStringLiteral("基尔霍夫"), std::nullopt), 2);
    EXPECT_GE(found(QStringLiteral("电阻"), std::nullopt), 10);
    EXPECT_GE(found(std::nullopt, QStringLiteral("灭火器")), 1);
    EXPECT_EQ(found(QStringLiteral("量子纠缠"), std::nullopt), 0);
}

// The database file that init makes holds every hash and answer key: only its owner may read it, and
// the journal files SQLite makes beside it take its mode.
TEST(KorvoctlInit, MakesTheDatabaseFileReadableByItsOwnerOnly)
{
    app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
    QTemporaryDir dir;
    // The "new" folder does not exist yet; after init, the file is expected to exist in it.
    const QString path = dir.filePath(QStringLiteral("new/KORVODB_TRAIN_WEB.sqlite"));
    QString out, err;
    QTextStream o(&out), e(&err);
    ASSERT_EQ(ctl::run({"init", "--db", QStringLiteral("sqlite:") + path, "--admin-password", "x"}, o, e), 0)
        << err.toStdString();
    // Group and other read and write bits; each file in the folder, the database and any journal
    // beside it, must have none of them.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    for (const QString& file : QDir(dir.filePath(QStringLiteral("new"))).entryList(QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("new/") + file)) & others,
                  QFile::Permissions());
    }
    EXPECT_TRUE(QFile::exists(path));
}

TEST_P(KorvoctlTest, RefusalsAreOneLineWithStatusTwoAndWriteNothing)
{
    ASSERT_EQ(run({"init", "--db", url, "--admin-password", "x"}).code, 0);
    // Each command is refused for a different reason: schema already present, non-numeric account,
    // bad --course value, unknown URL scheme, unreachable server, missing --name, or an unknown
    // command.
    const QList<QStringList> bad = {
        {"init", "--db", url, "--admin-password", "x"}, // schema already there
        {"add-user", "--db", url, "--account", "abc"},  // not a number
        {"add-user", "--db", url, "--account", "5", "--login", "a", "--name", "b", "--password", "c",
         "--course", "99:ST"},
        {"add-course", "--db", "mysql://nowhere/x", "--name", "n"},
        {"add-course", "--db", "postgresql://u@127.0.0.1:1/none", "--name", "n"},
        {"add-course", "--db", url},
        {"frobnicate"},
    };
    for (const QStringList& args : bad) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        // Exactly one newline means a single-line message.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // Only the account that init made exists, so none of the refusals wrote a user.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST")).toInt(), 1);
    // Nor any rights row, not even from the add-user call with a --course value.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM TKUSERRIGHT")).toInt(), 0);
}

TEST_P(KorvoctlTest, AddUserRefusesAccountsAndLoginNamesThatCannotLogInWithTheirLine)
{
    ASSERT_EQ(run({"init", "--db", url, "--admin-password", "x"}).code, 0);
    ASSERT_EQ(run({"add-user", "--db", url, "--account", "1001", "--login", "wang", "--name", "王",
                   "--password", "pw"})
                  .code,
              0);
    // A numeric login name that equals another account number, used by the cases below.
    ASSERT_EQ(run({"add-user", "--db", url, "--account", "1002", "--login", "2002", "--name", "李",
                   "--password", "pw"})
                  .code,
              0);
    struct Case
    {
        QString account, login, password;
        int status;
        QString line;
    };
    // One character over the 50-character limit; the last line checks that 50 is accepted.
    const QString long51(51, u'长');
    const QList<Case> cases = {
        {"-5", "neg", "pw", 2, "korvoctl add-user: account numbers are 0 or more"},
        {"1003", long51, "pw", 2, "korvoctl add-user: login names have at most 50 characters"},
        {"1003", "zhao", "-", 2, "korvoctl add-user: the password must not be empty"}, // an empty line
        {"1001", "zhao", "pw", 1, "korvoctl add-user: account 1001 already exists"},
        {"0", "zhao", "pw", 1, "korvoctl add-user: account 0 already exists"},
        {"1003", "wang", "pw", 1, "korvoctl add-user: login name 'wang' is taken"},
        {"1003", "1001", "pw", 1, "korvoctl add-user: login name '1001' is another user's account number"},
        {"2002", "zhao", "pw", 1, "korvoctl add-user: account 2002 is another user's login name"},
    };
    for (const Case& c : cases) {
        const Result r = run({"add-user", "--db", url, "--account", c.account, "--login", c.login, "--name",
                              "某", "--password", c.password});
        // Refused input exits with 2; a clash with existing users exits with 1.
        EXPECT_EQ(r.code, c.status) << c.line.toStdString();
        EXPECT_EQ(r.err, c.line + u'\n');
    }
    // The account made by init plus the two added above; none of the refused cases wrote a row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM STUDENTLIST")).toInt(), 3);
    // Fifty characters are fine.
    EXPECT_EQ(run({"add-user", "--db", url, "--account", "1003", "--login", long51.left(50), "--name", "某",
                   "--password", "pw"})
                  .code,
              0);
}

TEST_P(KorvoctlTest, TheDatabasePasswordComesFromTheOptionStandardInputOrPgpassword)
{
    // Read from standard input before the command's own password.
    const Result r = run({"init", "--db", url, "--db-password", "-", "--admin-password", "-"},
                         QStringLiteral("db-secret\nadmin-secret\n"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    app::SessionState s;
    EXPECT_EQ(app::LoginService(&db()).login(QStringLiteral("admin"), QStringLiteral("admin-secret"), s),
              app::LoginService::Outcome::LoggedIn);

    // A process-wide setting, cleared again at the next call so later URLs are not affected.
    ctl::setDatabasePassword(QStringLiteral("from-option"));
    EXPECT_EQ(ctl::databaseUrl(QStringLiteral("postgresql://u@h/d")).password, QStringLiteral("from-option"));
    // A password both in the option and in the URL is a usage error.
    EXPECT_THROW(ctl::databaseUrl(QStringLiteral("postgresql://u:in-url@h/d")), ctl::CommandUsageError);
    ctl::setDatabasePassword(std::nullopt);
    EXPECT_EQ(ctl::databaseUrl(QStringLiteral("postgresql://u:in-url@h/d")).password,
              QStringLiteral("in-url"));
    qputenv("PGPASSWORD", "from-environment");
    EXPECT_EQ(ctl::databaseUrl(QStringLiteral("postgresql://u@h/d")).password,
              QStringLiteral("from-environment"));
    // A password in the URL takes precedence over PGPASSWORD.
    EXPECT_EQ(ctl::databaseUrl(QStringLiteral("postgresql://u:in-url@h/d")).password,
              QStringLiteral("in-url"));
    // Unset here so the variable does not reach later tests.
    qunsetenv("PGPASSWORD");
    EXPECT_EQ(ctl::databaseUrl(QStringLiteral("postgresql://u@h/d?sslmode=require")).sslMode,
              QStringLiteral("require"));

    const Result twice =
        run({"add-course", "--db", url, "--db-password", "a", "--db-password", "b", "--name", "n"});
    EXPECT_EQ(twice.code, 2);
    // Giving the option twice is refused with status 2, like the other usage errors.
    EXPECT_EQ(twice.err, QStringLiteral("korvoctl add-course: --db-password given twice\n"));
}

TEST_P(KorvoctlTest, CommandsRefuseADatabaseWithoutSchema)
{
    const Result r = run({"add-course", "--db", url, "--name", "n"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("korvoctl init")));
    // The refused command left the database without schema, so it created nothing.
    EXPECT_EQ(db::Schema::state(db()), db::Schema::State::Empty);
}

// Runs every KorvoctlTest once on each engine that engines() returns.
KORVO_DB_TEST_SUITE(KorvoctlTest);

} // namespace
