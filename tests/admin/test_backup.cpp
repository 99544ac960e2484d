/*
 * Checks database backup and restore for each engine the suite runs with. SetUp seeds a course
 * table with 400 large rows; DatabaseBackup backs it up with a progress callback, and the file is
 * restored into a freshly created database and compared table by table through fingerprint().
 * Other cases take a backup while another client commits, stop a backup from its callback, drive
 * the same work through ctl::run with exit codes, and check how PgClientTools builds the dump and
 * restore invocations. On PostgreSQL, freshTarget() records each database it creates so TearDown()
 * can force-drop it before the base fixture tears down.
 */
#include "AdminTestSupport.h"
#include "ConcurrentClients.h"
#include "TestDatabase.h"

#include "admin/DatabaseBackup.h"
#include "admin/PgClientTools.h"
#include "db/Dialect.h"
#include "db/FullText.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "korvoctl/Commands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <thread>

using namespace korvo;
using admin::BackupOutcome;
namespace DatabaseBackup = admin::DatabaseBackup;

namespace {

// Renders a DbUrl as the text the command-line arguments take: sqlite: plus the path, or a
// postgresql URL of user, host, port and database, without the password.
QString urlText(const db::DbUrl& u)
{
    if (u.engine == db::Engine::SQLite)
        return QStringLiteral("sqlite:") + u.path;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(u.user, u.host).arg(u.port).arg(u.database);
}

class BackupTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        org = std::make_unique<test::Organisation>(db());
        mulu = org->addCatalogue(QStringLiteral("第一章"));
        // Enough rows for the copy to take many steps.
        db::Transaction tx(db());
        // Each row stores these 3000 bytes plus its index, so ST_NR lengths are 3001 for rows 0–9,
        // 3002 for 10–99 and 3003 for 100–399. The single transaction commits all 400 inserts at
        // once.
        const QByteArray document(3000, 'd');
        for (int i = 0; i < 400; ++i)
            db().exec(
                QStringLiteral("INSERT INTO ") + org->stid +
                    QStringLiteral(" (MULU_ID, TX, ST_NR, ST_DA, NrText, NrPlain) VALUES (?, 1, ?, ?, ?, ?)"),
                {mulu, document + QByteArray::number(i), document, QStringLiteral("题%1\r").arg(i),
                 QStringLiteral("变压器第%1题").arg(i)});
        tx.commit();
    }

    void TearDown() override
    {
        // Only the PostgreSQL path fills created. WITH (FORCE) drops each database even if a test
        // left connections open, and this runs before the base TearDown.
        if (!created.isEmpty()) {
            db::Database admin(*db::DbUrl::parse(qEnvironmentVariable("KORVO_TEST_PG")),
                               QStringLiteral("drop-restored"));
            for (const QString& name : created)
                admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + name +
                              QStringLiteral(" WITH (FORCE)"));
        }
        DbTest::TearDown();
    }

    // A new, empty database to restore into.
    db::DbUrl freshTarget()
    {
        if (GetParam() == db::Engine::SQLite) {
            db::DbUrl url;
            url.engine = db::Engine::SQLite;
            // On SQLite, created stays empty, so the pre-incremented counter alone numbers the
            // files: restored-1.sqlite, then restored-2.sqlite.
            url.path = dir.filePath(QStringLiteral("restored-%1.sqlite").arg(created.size() + ++files));
            return url;
        }
        // The name joins the process id with the count created so far, e.g. korvo_restore_<pid>_0
        // and then _1, so test processes running side by side do not collide.
        const QString name =
            QStringLiteral("korvo_restore_%1_%2").arg(QCoreApplication::applicationPid()).arg(created.size());
        db::Database admin(*db::DbUrl::parse(qEnvironmentVariable("KORVO_TEST_PG")),
                           QStringLiteral("create-restored"));
        // Dropping first clears a same-named database left by an earlier run.
        admin.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
        // template0 gives a database with no objects in it, as a restore target must be, with
        // UTF-8 encoding and C.UTF-8 collation fixed.
        admin.execDdl(
            QStringLiteral("CREATE DATABASE ") + name +
            QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        created << name;
        // The target uses the scratch database's connection settings; only the database name
        // changes.
        db::DbUrl url = scratch().url();
        url.database = name;
        return url;
    }

    QString backupFile() const { return dir.filePath(QStringLiteral("zel_backup.sqlbak")); }

    // What must come back: row counts and contents of the tables the tests look at.
    QStringList fingerprint(db::Database& d)
    {
        // Each result row becomes one '|'-joined string, in the ORDER BY order of its query, so
        // two databases compare equal only with the same rows in the same order. The ST_NR length
        // sum catches truncated documents: the 400 rows seeded in SetUp contribute 1201090 bytes.
        QStringList out;
        for (const QString& sql :
             {QStringLiteral(
                  "SELECT SAccount, ACCOUNTNAME, SName, SPws, SDep FROM STUDENTLIST ORDER BY SAccount"),
              QStringLiteral("SELECT mulu_id, mulu_name, ID_Parent FROM STUDENT_DEP ORDER BY mulu_id"),
              QStringLiteral("SELECT COURSE_ID, COURSE_NAME FROM COURSE ORDER BY COURSE_ID"),
              QStringLiteral("SELECT count(*), sum(length(ST_NR)) FROM ") + org->stid,
              QStringLiteral("SELECT count(*) FROM TkRight")}) {
            QSqlQuery q = d.exec(sql);
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                out << row.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    std::unique_ptr<test::Organisation> org;
    int mulu = 0;
    // Holds the backup file and the SQLite restore targets.
    QTemporaryDir dir;
    // PostgreSQL databases made by freshTarget(), dropped in TearDown().
    QStringList created;
    // Counter that numbers the SQLite restore files.
    int files = 0;
};

TEST_P(BackupTest, ABackupRestoresIntoAFreshDatabaseThatTheClientOpens)
{
    int reports = 0;
    // Reports run the event loop, as a window's do: the end of pg_dump may be seen there first.
    const BackupOutcome backup =
        DatabaseBackup::backup(scratch().url(), backupFile(), [&](qint64 done, qint64 total) {
            ++reports;
            EXPECT_LE(done, total);
            // The pause makes each report slow enough that the pg_dump process can end during
            // processEvents(). Returning false once 1000 reports are reached caps the run.
            QThread::msleep(150);
            QCoreApplication::processEvents();
            return reports < 1000;
        });
    ASSERT_TRUE(backup.isDone()) << backup.detail.toStdString();
    EXPECT_GT(backup.bytes, 0);
    // More than one report shows the copy went in steps, which the large seeded rows provide.
    EXPECT_GT(reports, 1);
    // No .part file may remain beside the finished backup.
    EXPECT_FALSE(QFile::exists(backupFile() + QStringLiteral(".part")));
    // The format read back from the file follows the engine: a SQLite file, or a PostgreSQL
    // custom-format dump.
    EXPECT_EQ(DatabaseBackup::formatOf(backupFile()), GetParam() == db::Engine::SQLite
                                                          ? DatabaseBackup::Format::Sqlite
                                                          : DatabaseBackup::Format::PgCustom);

    const db::DbUrl target = freshTarget();
    const BackupOutcome restored = DatabaseBackup::restore(backupFile(), target);
    ASSERT_TRUE(restored.isDone()) << restored.message.toStdString() << restored.detail.toStdString();
    db::Database copy(target, QStringLiteral("restored"));
    // The restored copy's schema must report Current.
    EXPECT_EQ(db::Schema::state(copy), db::Schema::State::Current);
    EXPECT_EQ(fingerprint(copy), fingerprint(db()));
    // The full-text index came along, and the copy takes new rows (identities go on).
    const db::SqlCondition c = copy.dialect().containsText(
        org->course, QStringLiteral("s"), db::FullText::Column::Question, QStringLiteral("第17题"));
    // Exactly one row matches: row 17's NrPlain holds 第17题, while rows 170–179 have a 0 after 第17.
    EXPECT_EQ(
        copy.scalar(QStringLiteral("SELECT count(*) FROM ") + org->stid + QStringLiteral(" s WHERE ") + c.sql,
                    c.values)
            .toInt(),
        1);
    const int newId = int(copy.insert(QStringLiteral("INSERT INTO COURSE (COURSE_NAME) VALUES (?)"),
                                      {QStringLiteral("新")}, QStringLiteral("COURSE_ID")));
    // The new COURSE_ID must exceed org->otherCourse, so the restored identity went on from the
    // copied rows.
    EXPECT_GT(newId, org->otherCourse);

    // Only into a new database.
    const BackupOutcome again = DatabaseBackup::restore(backupFile(), target);
    // Restoring into the target, which is no longer empty, is refused.
    EXPECT_EQ(again.result, BackupOutcome::Result::Refused);
}

TEST_P(BackupTest, ABackupTakenWhileAnotherClientWritesIsConsistent)
{
    // The other client adds catalogues, each with the five rights of its creator in the same transaction.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The writer runs on its own connection until stop is set. written counts only committed
    // transactions.
    test::OtherClient writer(scratch(), QStringLiteral("writer"), [&](db::Database& w) {
        while (!stop) {
            db::Transaction tx(w);
            const int id =
                int(w.insert(QStringLiteral("INSERT INTO ") + org->mulu +
                                 QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, 0, ?, '')"),
                             {QStringLiteral("并发"), false}, QStringLiteral("MULU_ID")));
            // Five TkRight rows for saccount 100 go into the same transaction as their catalogue,
            // so a consistent snapshot holds exactly five rights per catalogue.
            for (int right : {5, 2, 3, 4, 6})
                w.exec(QStringLiteral("INSERT INTO TkRight (saccount, course_id, mulu_id, Privilegeid) "
                                      "VALUES (?, ?, ?, ?)"),
                       {100, org->course, id, right});
            tx.commit();
            ++written;
        }
    });
    // Every step of the copy waits for the writer to commit more.
    const BackupOutcome backup = DatabaseBackup::backup(scratch().url(), backupFile(), [&](qint64, qint64) {
        const int before = written;
        QElapsedTimer t;
        t.start();
        // Waits for two more commits, or at most 2 s so a stalled writer cannot hang the backup.
        // The callback never stops the backup.
        while (written < before + 2 && t.elapsed() < 2000)
            QThread::msleep(2);
        return true;
    });
    stop = true;
    // join() yields an error text if the writer failed; none is expected.
    ASSERT_FALSE(writer.join().has_value()) << writer.join()->toStdString();
    ASSERT_TRUE(backup.isDone()) << backup.detail.toStdString();
    // More than four commits show that the writer overlapped the backup.
    ASSERT_GT(written.load(), 4);

    const db::DbUrl target = freshTarget();
    ASSERT_TRUE(DatabaseBackup::restore(backupFile(), target).isDone());
    db::Database copy(target, QStringLiteral("restored"));
    const int catalogues = copy.scalar(QStringLiteral("SELECT count(*) FROM ") + org->mulu +
                                           QStringLiteral(" WHERE MULU_NAME = ?"),
                                       {QStringLiteral("并发")})
                               .toInt();
    const int rights =
        copy.scalar(QStringLiteral("SELECT count(*) FROM TkRight WHERE saccount = 100")).toInt();
    // This holds only if the backup saw whole transactions: 7 catalogues must bring 35 rights.
    EXPECT_EQ(rights, 5 * catalogues);
    EXPECT_LT(catalogues, written.load()); // taken while the writer went on
    // On SQLite, the restored file must also pass SQLite's own integrity check.
    if (copy.engine() == db::Engine::SQLite) {
        EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

TEST_P(BackupTest, AStoppedBackupLeavesNoFile)
{
    // The callback refuses at its first report. The backup must then stop and remove both the
    // final file and its .part.
    const BackupOutcome o =
        DatabaseBackup::backup(scratch().url(), backupFile(), [](qint64, qint64) { return false; });
    EXPECT_EQ(o.result, BackupOutcome::Result::Stopped);
    EXPECT_FALSE(QFile::exists(backupFile()));
    EXPECT_FALSE(QFile::exists(backupFile() + QStringLiteral(".part")));
}

TEST_P(BackupTest, KorvoctlBacksUpAndRestoresForScheduledJobs)
{
    // Captures ctl::run's output and error streams in strings and returns its exit code. Errors
    // are flushed into e before they are handed back.
    auto run = [](const QStringList& args, QString* err = nullptr) {
        QString o, e;
        QTextStream out(&o), errs(&e);
        const int code = ctl::run(args, out, errs);
        errs.flush();
        if (err)
            *err = e;
        return code;
    };
    QString err;
    ASSERT_EQ(run({"backup", "--db", urlText(scratch().url()), backupFile()}, &err), 0) << err.toStdString();
    const db::DbUrl target = freshTarget();
    ASSERT_EQ(run({"restore", "--db", urlText(target), backupFile()}, &err), 0) << err.toStdString();
    {
        db::Database copy(target, QStringLiteral("restored"));
        EXPECT_EQ(fingerprint(copy), fingerprint(db()));
    }
    // The target must be new; the file must be a backup; the arguments must be complete.
    EXPECT_EQ(run({"restore", "--db", urlText(target), backupFile()}, &err), 1);
    // The refusal message names the restore.
    EXPECT_TRUE(err.contains(QStringLiteral("restore"))) << err.toStdString();
    QFile junk(dir.filePath(QStringLiteral("junk.sqlbak")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a backup");
    junk.close();
    // A file that is not a backup fails with code 1, like the refused restore.
    EXPECT_EQ(run({"restore", "--db", urlText(freshTarget()), junk.fileName()}), 1);
    // A missing file argument and a backup file that does not exist both give code 2.
    EXPECT_EQ(run({"backup", "--db", urlText(scratch().url())}), 2);
    EXPECT_EQ(run({"restore", "--db", urlText(freshTarget()), dir.filePath(QStringLiteral("missing"))}), 2);
}

TEST(PgClientTools, ThePasswordGoesOnlyIntoTheChildsEnvironment)
{
    // User, password, host and database hold spaces and quotes, so the quoting is exercised.
    db::DbUrl url;
    url.engine = db::Engine::PostgreSQL;
    url.user = QStringLiteral("o'brien");
    url.password = QStringLiteral("pa ss'wd");
    url.host = QStringLiteral("db host");
    url.port = 5433;
    url.database = QStringLiteral("korvo db");
    url.sslMode = QStringLiteral("require");
    const admin::PgInvocation dump = admin::PgClientTools::dump(url, QStringLiteral("/tmp/x.sqlbak"));
    // No argument may contain the password; it reaches pg_dump only through PGPASSWORD.
    for (const QString& a : dump.arguments)
        EXPECT_FALSE(a.contains(QStringLiteral("pa ss"))) << a.toStdString();
    EXPECT_EQ(dump.environment.value(QStringLiteral("PGPASSWORD")), QStringLiteral("pa ss'wd"));
    // Each conninfo value is single-quoted, with an embedded quote escaped by a backslash, and
    // connect_timeout='10' is appended.
    EXPECT_TRUE(dump.arguments.contains(QStringLiteral(
        "--dbname=host='db host' port='5433' user='o\\'brien' dbname='korvo db' sslmode='require' "
        "connect_timeout='10'")))
        << dump.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(dump.arguments.contains(QStringLiteral("--format=custom")));
    // With an empty password, the restore invocation sets no PGPASSWORD at all.
    url.password.clear();
    EXPECT_FALSE(admin::PgClientTools::restore(url, QStringLiteral("x"))
                     .environment.contains(QStringLiteral("PGPASSWORD")));
    // The proposed name is zel_, then the date's digits as yyyyMMdd, then .sqlbak.
    EXPECT_EQ(DatabaseBackup::proposedFileName(QDate(2024, 3, 9)), QStringLiteral("zel_20240309.sqlbak"));
}

// Registers BackupTest's TEST_P cases; in them, GetParam() yields the db::Engine under test.
KORVO_DB_TEST_SUITE(BackupTest);

} // namespace
