/*
 * Checks ConnectionTarget::url, which turns the server setting into a connection description. A
 * sqlite: prefix, a path or a folder selects an SQLite file, and other text selects a PostgreSQL
 * host with an optional port. The table test covers trimming, the default port 5432, bracketed
 * IPv6 and rejected forms. The other tests cover operating-system login, required TLS, folder
 * resolution, defaultServer and hostOf.
 */
#include "app/ConnectionTarget.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using korvo::app::ConnectionTarget;
using korvo::db::Engine;

namespace {

// One table row: the server text, the OS-login flag, whether a URL is expected, and the engine,
// place and port it must name. where and port are not read when valid is false.
struct Case
{
    const char* server;
    bool ntLogin;
    bool valid;
    Engine engine;
    const char* where; // SQLite path, or PostgreSQL host
    int port;
};

TEST(ConnectionTarget, ServerSettingNamesTheEngine)
{
    // An empty port, port 0, 70000, a sign or letters all reject the setting, as do spaces, a
    // semicolon, an unclosed bracket and postgresql: URL forms.
    const Case cases[] = {
        {"", false, false, Engine::SQLite, "", 0},
        {"   ", false, false, Engine::SQLite, "", 0},
        {"sqlite:", false, false, Engine::SQLite, "", 0},
        {"sqlite:/srv/korvo/exam.sqlite", false, true, Engine::SQLite, "/srv/korvo/exam.sqlite", 0},
        {"sqlite:exam.sqlite", false, true, Engine::SQLite, "exam.sqlite", 0},
        {"/srv/korvo/exam.sqlite", false, true, Engine::SQLite, "/srv/korvo/exam.sqlite", 0},
        {"  ./data/exam.sqlite ", true, true, Engine::SQLite, "./data/exam.sqlite", 0},
        {"dbserver", false, true, Engine::PostgreSQL, "dbserver", 5432},
        {"dbserver:6543", false, true, Engine::PostgreSQL, "dbserver", 6543},
        {"db-1.exam.local", false, true, Engine::PostgreSQL, "db-1.exam.local", 5432},
        {"10.0.0.7:5433", false, true, Engine::PostgreSQL, "10.0.0.7", 5433},
        {"[::1]:5433", false, true, Engine::PostgreSQL, "::1", 5433},
        {"fe80::1", false, true, Engine::PostgreSQL, "fe80::1", 5432},
        {"dbserver:", false, false, Engine::PostgreSQL, "", 0},
        {"dbserver:0", false, false, Engine::PostgreSQL, "", 0},
        {"dbserver:70000", false, false, Engine::PostgreSQL, "", 0},
        {"dbserver:+80", false, false, Engine::PostgreSQL, "", 0},
        {"dbserver:abc", false, false, Engine::PostgreSQL, "", 0},
        {"db server", false, false, Engine::PostgreSQL, "", 0},
        {"dbserver;x=1", false, false, Engine::PostgreSQL, "", 0},
        {"[::1", false, false, Engine::PostgreSQL, "", 0},
        {"postgresql:", false, false, Engine::PostgreSQL, "", 0},
        {"postgresql://dbserver/other", false, false, Engine::PostgreSQL, "", 0},
    };
    // One target serves every case, so no call may depend on an earlier one.
    const ConnectionTarget target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const auto url = target.url(QString::fromUtf8(c.server), QStringLiteral("examuser"),
                                    QStringLiteral("pw"), c.ntLogin);
        // ASSERT ends the test at the first wrong validity, since the fields below would otherwise
        // be read from an empty optional.
        ASSERT_EQ(url.has_value(), c.valid);
        if (!url)
            continue;
        EXPECT_EQ(url->engine, c.engine);
        // SQLite rows check only the path. Server rows also check the fixed database name and that
        // the typed credentials pass through; the one ntLogin row is an SQLite path.
        if (c.engine == Engine::SQLite) {
            EXPECT_EQ(url->path, QString::fromUtf8(c.where));
        } else {
            EXPECT_EQ(url->host, QString::fromUtf8(c.where));
            EXPECT_EQ(url->port, c.port);
            EXPECT_EQ(url->database, QStringLiteral("korvodb_train_web"));
            EXPECT_EQ(url->user, QStringLiteral("examuser"));
            EXPECT_EQ(url->password, QStringLiteral("pw"));
            EXPECT_FALSE(url->osLogin);
        }
    }
}

TEST(ConnectionTarget, OperatingSystemLoginSendsNoPassword)
{
    const auto url = ConnectionTarget().url(QStringLiteral("dbserver"), QStringLiteral("examuser"),
                                            QStringLiteral("pw"), true);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->osLogin);
    // With OS login the URL takes the local account name from osUserName and drops the typed user
    // and password.
    EXPECT_EQ(url->user, ConnectionTarget::osUserName());
    EXPECT_FALSE(url->user.isEmpty());
    EXPECT_TRUE(url->password.isEmpty());
}

TEST(ConnectionTarget, RequiredTlsReachesTheServersConnectionOnly)
{
    const ConnectionTarget target;
    const auto server =
        target.url(QStringLiteral("dbserver"), QStringLiteral("u"), QStringLiteral("pw"), false, true);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->sslMode, QStringLiteral("require"));
    EXPECT_TRUE(target.url(QStringLiteral("dbserver"), QStringLiteral("u"), QStringLiteral("pw"), false)
                    ->sslMode.isEmpty())
        << "otherwise libpq's own default";
    // An SQLite file gets no sslMode even when TLS is requested.
    EXPECT_TRUE(target.url(QStringLiteral("/srv/exam.sqlite"), {}, {}, false, true)->sslMode.isEmpty());
}

TEST(ConnectionTarget, FolderMeansTheDatabaseFileInside)
{
    QTemporaryDir dir;
    // A directory resolves to the fixed database file name inside it, the same path given by the
    // sqlite: prefix with a trailing slash.
    const auto url = ConnectionTarget().url(dir.path(), {}, {}, false);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path, QDir(dir.path()).filePath(QStringLiteral("KORVODB_TRAIN_WEB.sqlite")));
    EXPECT_EQ(ConnectionTarget()
                  .url(QStringLiteral("sqlite:") + dir.path() + QStringLiteral("/"), {}, {}, false)
                  ->path,
              url->path);
}

TEST(ConnectionTarget, DefaultServerIsTheEmbeddedFileAndWebHostDropsThePort)
{
    // defaultServer joins folder and file name with exactly one slash, whether or not the folder
    // ends in one.
    EXPECT_EQ(ConnectionTarget::defaultServer(QStringLiteral("/home/u/.local/share/korvo/")),
              QStringLiteral("sqlite:/home/u/.local/share/korvo/KORVODB_TRAIN_WEB.sqlite"));
    EXPECT_EQ(ConnectionTarget::defaultServer(QStringLiteral("/data")),
              QStringLiteral("sqlite:/data/KORVODB_TRAIN_WEB.sqlite"));
    EXPECT_EQ(ConnectionTarget::hostOf(QStringLiteral("dbserver:6543")), QStringLiteral("dbserver"));
    EXPECT_EQ(ConnectionTarget::hostOf(QStringLiteral("[::1]:6543")), QStringLiteral("::1"));
    // hostOf is empty for SQLite settings, whether prefixed or not.
    EXPECT_TRUE(ConnectionTarget::hostOf(QStringLiteral("/srv/exam.sqlite")).isEmpty());
    EXPECT_TRUE(ConnectionTarget::hostOf(QStringLiteral("sqlite:exam.sqlite")).isEmpty());
}

} // namespace
