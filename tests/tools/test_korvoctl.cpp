#include "TestDatabase.h"

#include "app/PasswordHasher.h"
#include "db/CourseTables.h"
#include "db/Schema.h"
#include "korvoctl/Commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

// The database file that init makes holds every hash and answer key: only its owner may read it, and
// the journal files SQLite makes beside it take its mode.
TEST(KorvoctlInit, MakesTheDatabaseFileReadableByItsOwnerOnly)
{
    app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new/KORVODB_TRAIN_WEB.sqlite"));
    QString out, err;
    QTextStream o(&out), e(&err);
    ASSERT_EQ(ctl::run({"init", "--db", QStringLiteral("sqlite:") + path, "--admin-password", "x"}, o, e), 0)
        << err.toStdString();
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
