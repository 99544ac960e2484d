// Time to open the shared connection and log a user in, on SQLite and (with KORVO_BENCH_PG set to an
// administrator URL) on PostgreSQL. The password hash uses the production cost.
#include "app/LoginService.h"
#include "app/PasswordHasher.h"
#include "app/Provisioning.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvo;

namespace {

// The connection URL and the temporary directory that holds the SQLite file. The directory is
// removed when the Target is destroyed.
struct Target
{
    db::DbUrl url;
    QTemporaryDir dir;
};

// Built once, on the first call. It creates the file and provisions it with the admin password
// through a connection that closes when the lambda returns, so setup is never timed.
Target& sqliteTarget()
{
    static Target t = [] {
        Target t;
        t.url.engine = db::Engine::SQLite;
        t.url.path = t.dir.filePath(QStringLiteral("bench.sqlite"));
        db::Database db(t.url, QStringLiteral("prepare"));
        app::Provisioning::init(db, QStringLiteral("admin-pw"));
        return t;
    }();
    return t;
}

std::optional<db::DbUrl> pgTarget()
{
    // Cached after the first call, including the nullopt case. An unparsable or missing
    // KORVO_BENCH_PG is not retried. Otherwise the benchmark database is dropped and recreated,
    // then provisioned.
    static std::optional<db::DbUrl> url = []() -> std::optional<db::DbUrl> {
        auto admin = db::DbUrl::parse(qEnvironmentVariable("KORVO_BENCH_PG"));
        if (!admin)
            return std::nullopt;
        {
            db::Database a(*admin, QStringLiteral("pg-admin"));
            a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS korvo_bench_login"));
            a.execDdl(QStringLiteral("CREATE DATABASE korvo_bench_login TEMPLATE template0 ENCODING 'UTF8' "
                                     "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
        }
        db::DbUrl u = *admin;
        u.database = QStringLiteral("korvo_bench_login");
        db::Database db(u, QStringLiteral("prepare-pg"));
        app::Provisioning::init(db, QStringLiteral("admin-pw"));
        return u;
    }();
    return url;
}

// Each iteration opens a new connection and logs in as admin. The connection closes at the end of
// the iteration, so the time covers opening, the login's password check and closing. A failed
// login marks the benchmark skipped.
void connectAndLogin(benchmark::State& state, const db::DbUrl& url)
{
    for (auto _ : state) {
        db::Database db(url, QStringLiteral("ADOConnection1"));
        app::SessionState session;
        if (app::LoginService(&db).login(QStringLiteral("admin"), QStringLiteral("admin-pw"), session) !=
            app::LoginService::Outcome::LoggedIn)
            state.SkipWithError("login failed");
    }
}

void BM_ConnectAndLogin_SQLite(benchmark::State& state)
{
    connectAndLogin(state, sqliteTarget().url);
}
BENCHMARK(BM_ConnectAndLogin_SQLite)->Unit(benchmark::kMillisecond);

void BM_ConnectAndLogin_PostgreSQL(benchmark::State& state)
{
    auto url = pgTarget();
    if (!url) {
        state.SkipWithError("set KORVO_BENCH_PG to a PostgreSQL administrator URL");
        for (auto _ : state) {
        }
        return;
    }
    connectAndLogin(state, *url);
}
BENCHMARK(BM_ConnectAndLogin_PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
