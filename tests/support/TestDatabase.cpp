/*
 * Gives each engine-parameterised test its own empty database. On SQLite that is a file in a
 * temporary folder. On PostgreSQL, one database per test program is made on the first request and
 * dropped at exit, and its public schema is dropped and recreated for each test. engines() decides
 * the engine list from KORVO_TEST_PG, and under CI it refuses to run without that variable. DbTest
 * builds a ScratchDatabase in SetUp from the test's engine parameter and destroys it in TearDown.
 */
#include "TestDatabase.h"

#include "db/Schema.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdlib>

namespace korvo::test {
namespace {

std::optional<db::DbUrl> adminUrl()
{
    // An empty or unset variable means PostgreSQL is not tested.
    const QString text = qEnvironmentVariable("KORVO_TEST_PG");
    if (text.isEmpty())
        return std::nullopt;
    return db::DbUrl::parse(text);
}

QString programDatabaseName()
{
    // The process id keeps test programs that run at once on one server apart; pid 4321 gives
    // korvo_test_4321.
    return QStringLiteral("korvo_test_%1").arg(QCoreApplication::applicationPid());
}

void dropProgramDatabase()
{
    auto admin = adminUrl();
    if (!admin)
        return;
    try {
        db::Database conn(*admin, QStringLiteral("korvo-test-admin-drop"));
        // WITH (FORCE) lets the drop go ahead even if connections to the database are still open;
        // any database error here is ignored.
        conn.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + programDatabaseName() + QStringLiteral(" WITH (FORCE)"));
    } catch (const db::DbError&) {
    }
}

// This program's database on the test server, made once.
db::DbUrl programDatabase()
{
    // Static, so the database is created only on the first call; later calls return the stored
    // URL.
    static std::optional<db::DbUrl> url;
    if (!url) {
        auto admin = adminUrl();
        if (!admin)
            throw std::runtime_error("KORVO_TEST_PG is not a valid URL");
        {
            // The admin connection lives only in this block, so it is closed before any test
            // connects.
            db::Database conn(*admin, QStringLiteral("korvo-test-admin"));
            // Removes a leftover database from an earlier run that had the same pid.
            conn.execDdl(QStringLiteral("DROP DATABASE IF EXISTS ") + programDatabaseName());
            // template0 is needed because the requested encoding and collation may differ from
            // those of template1.
            conn.execDdl(QStringLiteral("CREATE DATABASE ") + programDatabaseName() +
                         QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        }
        // Registered only after creation succeeded, so the exit handler drops only a database that
        // this program made.
        std::atexit(dropProgramDatabase);
        url = *admin;
        // The same server and credentials as the administrator URL, but pointed at this program's
        // database.
        url->database = programDatabaseName();
    }
    return *url;
}

int nextConnection()
{
    // Gives each scratch database's connection a distinct name: scratch-1, scratch-2, and so on.
    static int n = 0;
    return ++n;
}

} // namespace

std::vector<db::Engine> engines()
{
    // SQLite comes first in the list and is always included.
    std::vector<db::Engine> list{db::Engine::SQLite};
    if (adminUrl())
        list.push_back(db::Engine::PostgreSQL);
    else if (qEnvironmentVariable("CI") == QLatin1String("true"))
        throw std::runtime_error("CI runs every database test on PostgreSQL too: set KORVO_TEST_PG");
    return list;
}

std::string engineName(const testing::TestParamInfo<db::Engine>& info)
{
    return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

ScratchDatabase::ScratchDatabase(db::Engine engine)
{
    const QString name = QStringLiteral("scratch-%1").arg(nextConnection());
    if (engine == db::Engine::SQLite) {
        m_url.engine = db::Engine::SQLite;
        m_url.path = m_dir.filePath(QStringLiteral("KORVODB_TRAIN_WEB.sqlite"));
        m_db = std::make_unique<db::Database>(m_url, name);
    } else {
        m_url = programDatabase();
        m_db = std::make_unique<db::Database>(m_url, name);
        // CASCADE removes every table the previous test left, without creating a new database for
        // each test.
        m_db->execDdl(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
        m_db->execDdl(QStringLiteral("CREATE SCHEMA public"));
    }
}

// Members are destroyed in reverse order, so m_db closes the connection before m_dir removes the
// folder holding the SQLite file.
ScratchDatabase::~ScratchDatabase() = default;

std::unique_ptr<db::Database> ScratchDatabase::connectAgain(const QString& name) const
{
    return std::make_unique<db::Database>(m_url, name);
}

void DbTest::SetUp()
{
    m_scratch = std::make_unique<ScratchDatabase>(GetParam());
}

void DbTest::TearDown()
{
    // Closes the connection before the next test's SetUp empties the same PostgreSQL database.
    m_scratch.reset();
}

void DbTest::initSchema()
{
    // SetUp does not call this, so tests that need tables call it themselves.
    db::Schema::create(db());
}

} // namespace korvo::test
