#include "TestDatabase.h"

#include "db/Database.h"

#include <QElapsedTimer>
#include <QThread>

using namespace korvo;
using namespace korvo::db;

namespace {

// The test server's administrator connection, or nothing when there is no PostgreSQL test server.
std::optional<DbUrl> adminUrl()
{
    const QString text = qEnvironmentVariable("KORVO_TEST_PG");
    return text.isEmpty() ? std::nullopt : DbUrl::parse(text);
}

DbUrl withSslMode(DbUrl url, const QString& mode)
{
    url.sslMode = mode;
    return url;
}

// Tries to connect until opened() says the connection is what the server's new settings give, for a
// few seconds: a reloaded setting reaches new connections a moment later.
bool eventually(const std::function<bool()>& opened)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (opened())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool connects(const DbUrl& url)
{
    try {
        Database probe(url, QStringLiteral("tls-probe"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

class ServerSettingsGuard
{
public:
    explicit ServerSettingsGuard(Database& admin) : m_admin(admin) {}
    ~ServerSettingsGuard()
    {
        try {
            for (const char* name : {"ssl", "ssl_cert_file", "ssl_key_file"})
                m_admin.execDdl(QStringLiteral("ALTER SYSTEM RESET ") + QLatin1String(name));
            m_admin.execDdl(QStringLiteral("SELECT pg_reload_conf()"));
        } catch (const DbError&) {
        }
    }

private:
    Database& m_admin;
};

TEST(PostgresTls, RequireRefusesAPlainServerAndConnectsToAnEncryptedOne)
{
    const auto url = adminUrl();
    if (!url)
        GTEST_SKIP() << "no PostgreSQL test server (KORVO_TEST_PG)";
    Database admin(*url, QStringLiteral("tls-admin"));
    const ServerSettingsGuard restore(admin);

    admin.execDdl(QStringLiteral("ALTER SYSTEM SET ssl = off"));
    admin.execDdl(QStringLiteral("SELECT pg_reload_conf()"));
    ASSERT_TRUE(eventually([&] { return !connects(withSslMode(*url, DbUrl::RequireTls)); }));
    try {
        Database refused(withSslMode(*url, DbUrl::RequireTls), QStringLiteral("tls-refused"));
        FAIL() << "connected without TLS";
    } catch (const DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("server does not support SSL")))
            << e.what();
    }
    EXPECT_TRUE(connects(withSslMode(*url, QStringLiteral("disable"))));

    // A certificate of its own, made by the server's account in its data folder (where a key must lie
    // that only that account can read).
    admin.execDdl(QStringLiteral(
        "COPY (SELECT 1) TO PROGRAM 'openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-keyout korvo-test.key -out korvo-test.crt >/dev/null 2>&1 && chmod 600 korvo-test.key'"));
    admin.execDdl(QStringLiteral("ALTER SYSTEM SET ssl_cert_file = 'korvo-test.crt'"));
    admin.execDdl(QStringLiteral("ALTER SYSTEM SET ssl_key_file = 'korvo-test.key'"));
    admin.execDdl(QStringLiteral("ALTER SYSTEM SET ssl = on"));
    admin.execDdl(QStringLiteral("SELECT pg_reload_conf()"));
    ASSERT_TRUE(eventually([&] { return connects(withSslMode(*url, DbUrl::RequireTls)); }));

    Database encrypted(withSslMode(*url, DbUrl::RequireTls), QStringLiteral("tls-encrypted"));
    EXPECT_TRUE(encrypted.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
                    .toBool());
    Database plain(withSslMode(*url, QStringLiteral("disable")), QStringLiteral("tls-plain"));
    EXPECT_FALSE(
        plain.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool());
}

} // namespace
