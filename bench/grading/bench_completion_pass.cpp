// The completion pass over many scripts whose grading deadline has passed, on SQLite and (with
// KORVO_BENCH_PG set to an administrator URL) PostgreSQL.
//
// The data: exams of 1,000 scripts each, every exam a paper of 50 questions (30 objective, 20 written),
// one answer row per script and question, filled by set-based statements. The pass is timed on a fresh
// connection; it totals every script in SQL and closes it.
//
//   bench_completion_pass [scripts=10000] [questions=50]      KORVO_BENCH_DIR: scratch folder (default /tmp)
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "grading/CompletionPass.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

using namespace korvo;

namespace {

// Scripts are split into exams of this many, the last exam taking the remainder: 10,500 scripts
// give 11 exams, the last with 500 scripts.
constexpr int ScriptsPerExam = 1000;

// Returns nullopt when KORVO_BENCH_PG is unset or does not parse, and main then skips PostgreSQL;
// otherwise it drops and recreates korvo_bench_grading through the administrator URL and returns
// that URL pointed at the new database, so every run starts empty.
std::optional<db::DbUrl> pgTarget()
{
    auto admin = db::DbUrl::parse(qEnvironmentVariable("KORVO_BENCH_PG"));
    if (!admin)
        return std::nullopt;
    {
        // The administrator connection lives only in this block, so it is closed before the caller
        // connects to the new database.
        db::Database a(*admin, QStringLiteral("pg-admin"));
        a.execDdl(QStringLiteral("DROP DATABASE IF EXISTS korvo_bench_grading"));
        // template0 is the template from which PostgreSQL lets a new database take an encoding and
        // locale of its own choosing.
        a.execDdl(QStringLiteral("CREATE DATABASE korvo_bench_grading TEMPLATE template0 ENCODING 'UTF8' "
                                 "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
    }
    db::DbUrl u = *admin;
    u.database = QStringLiteral("korvo_bench_grading");
    return u;
}

// Creates the schema and, in one transaction, fills the exams, paper questions, scripts and
// answers with INSERT ... SELECT statements over a numbers table, so the statement count grows
// with the number of exams rather than with rows.
void fill(db::Database& db, int scripts, int questions)
{
    db::Schema::create(db);
    // All exam times are set from the server's clock, not the client's: begin 2 h ago, end 1 h
    // ago, the third 60 s ago, so every exam is already past them when the pass runs.
    const QDateTime now = db.serverTime();
    db::Transaction tx(db);
    // bench_n holds the integers 1 to max(scripts, questions); each later statement takes its
    // first k rows with "WHERE i <= ?", so one table serves both questions and scripts.
    db.execDdl(db.dialect().createTempTable(QStringLiteral("bench_n"), QStringLiteral("i INTEGER")));
    // The recursive query counts up to the bound: with 10,000 scripts and 50 questions, bench_n
    // gets rows 1 to 10,000.
    db.exec(QStringLiteral(
                "INSERT INTO bench_n (i) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < ?) SELECT i FROM n"),
            {qMax(scripts, questions)});
    // Ceiling division: 10,000 scripts give 10 exams, 10,001 give 11.
    const int exams = (scripts + ScriptsPerExam - 1) / ScriptsPerExam;
    for (int e = 0; e < exams; ++e) {
        const int exam = int(db.insert(
            QStringLiteral(
                "INSERT INTO KAOSHILIST (BeginTime, EndTime, YuejuanTime, COURSE_ID, SJ_ID, STATE, "
                "TeacherIP, SJ_Name, SJ_FENZHI, YuejuanSAccount) VALUES (?, ?, ?, 1, 1, 1, '', ?, 100, 900)"),
            {now.addSecs(-7200), now.addSecs(-3600), now.addSecs(-60), QStringLiteral("试卷%1").arg(e)},
            QStringLiteral("Kaoshi_ID")));
        // The first questions*3/5 questions get TX 1 + i % 3 (1 to 3) and the rest TX 4 + i % 4 (4
        // to 7), each worth 2; with 50 questions that is 30 of the first kind and 20 of the
        // second.
        db.exec(QStringLiteral("INSERT INTO KAOSHISTLIST (Kaoshi_ID, COURSE_ID, SJ_ID, ST_ID, TX, FENZHI) "
                               "SELECT ?, 1, 1, i, CASE WHEN i <= ? THEN 1 + i % 3 ELSE 4 + i % 4 END, 2 "
                               "FROM bench_n WHERE i <= ?"),
                {exam, questions * 3 / 5, questions});
        // Full exams get 1,000 scripts; with 10,500 scripts, e = 10 gives 10,500 − 10,000 = 500.
        const int count = qMin(ScriptsPerExam, scripts - e * ScriptsPerExam);
        // Accounts run from 100001 upward in each exam; STATE 2 is the value run counts as still
        // open after the pass.
        db.exec(
            QStringLiteral("INSERT INTO KaoshiStudentSJWatch (Kaoshi_ID, SAccount, SName, COURSE_ID, SJ_ID, "
                           "SJ_Name, SJ_FENZHI, SJ_DEFEN, STATE, YuejuanSAccount) "
                           "SELECT ?, 100000 + i, 'x', 1, 1, 'p', 100, 0, 2, 900 FROM bench_n WHERE i <= ?"),
            {exam, count});
        // The join gives one answer row per script and question of this exam (1,000 × 50 = 50,000
        // rows). Questions with TX above 3 score (account + question id) % 3, that is 0 to 2, the
        // others 0; IsCorrect is false only where that sum divides by 3.
        db.exec(QStringLiteral(
                    "INSERT INTO STUDENT_SJ_ST (Kaoshi_ID, SACCOUNT, KaoshiSTList_ID, DEFEN, IsCorrect) "
                    "SELECT w.Kaoshi_ID, w.SAccount, q.KaoshiSTList_ID, "
                    "CASE WHEN q.TX > 3 THEN (w.SAccount + q.KaoshiSTList_ID) % 3 ELSE 0 END, "
                    "(w.SAccount + q.KaoshiSTList_ID) % 3 <> 0 "
                    "FROM KaoshiStudentSJWatch w JOIN KAOSHISTLIST q ON q.Kaoshi_ID = w.Kaoshi_ID "
                    "WHERE w.Kaoshi_ID = ?"),
                {exam});
    }
    tx.commit();
    // Collects planner statistics on the freshly filled tables before the timed pass reads them.
    if (db.engine() == db::Engine::PostgreSQL)
        db.execDdl(QStringLiteral("ANALYZE"));
}

// Fills on one connection and closes it, then times the pass on a fresh one, counts the scripts
// left at STATE 2, and times a second pass over the same data.
void run(const char* engine, const db::DbUrl& url, int scripts, int questions)
{
    {
        db::Database db(url, QStringLiteral("bench-fill"));
        QElapsedTimer clock;
        clock.start();
        fill(db, scripts, questions);
        std::printf("%s: %d scripts x %d questions filled in %.1f s\n", engine, scripts, questions,
                    clock.elapsed() / 1000.0);
        // These two settings govern what a commit costs on PostgreSQL, so they are printed beside
        // its times.
        if (db.engine() == db::Engine::PostgreSQL)
            std::printf(
                "%s: fsync=%s synchronous_commit=%s\n", engine,
                qPrintable(db.scalar(QStringLiteral("SELECT current_setting('fsync')")).toString()),
                qPrintable(
                    db.scalar(QStringLiteral("SELECT current_setting('synchronous_commit')")).toString()));
    }
    db::Database db(url, QStringLiteral("bench-pass"));
    QElapsedTimer clock;
    clock.start();
    // Only this call is timed; the count of open scripts is taken after the clock is read.
    const grading::CompletionPass::Result result = grading::CompletionPass::run(db);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const int open =
        db.scalar(QStringLiteral("SELECT count(*) FROM KaoshiStudentSJWatch WHERE STATE = 2")).toInt();
    std::printf("%s: completion pass closed %d scripts in %.2f s (%.0f scripts/s)%s, %d left open\n", engine,
                result.closed, seconds, result.closed / seconds, result.failed ? " FAILED" : "", open);
    clock.restart();
    // The first pass has already closed what it could, so this pass shows what remains for it to
    // close and what a pass costs then.
    const int again = grading::CompletionPass::run(db).closed;
    std::printf("%s: a second pass closed %d in %.3f s\n", engine, again, clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for an argument that is not a number.
    const int scripts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int questions = argc > 2 ? std::atoi(argv[2]) : 50;
    const QString base = qEnvironmentVariable("KORVO_BENCH_DIR", QDir::tempPath());
    // The temporary folder and the SQLite file in it are removed when dir goes out of scope at the
    // end of main.
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("bench-grading-XXXXXX")));
    try {
        db::DbUrl sqlite;
        sqlite.engine = db::Engine::SQLite;
        sqlite.path = dir.filePath(QStringLiteral("KORVODB_TRAIN_WEB.sqlite"));
        run("SQLite", sqlite, scripts, questions);
        if (auto pg = pgTarget())
            run("PostgreSQL", *pg, scripts, questions);
        else
            std::printf("PostgreSQL: skipped (set KORVO_BENCH_PG to an administrator URL)\n");
    } catch (const db::DbError& e) {
        // A database error on either engine ends the benchmark with status 1.
        std::fprintf(stderr, "bench_completion_pass: %s\n", e.what());
        return 1;
    }
    return 0;
}
