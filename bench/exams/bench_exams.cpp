// Many candidates on one PostgreSQL server: a rehearsal with each candidate on his own connection and
// thread (waiting-room polls, heartbeats, answer saves), the invigilator's refresh over all their watch
// rows, and, as the reference, pgbench running the same statements on the same server.
//   bench_exams [--candidates 1000] [--seconds 60] [--wait-seconds 20] [--pgbench-seconds 30]
// Starts its own PostgreSQL cluster (max_connections raised to hold the candidates) and removes it again.
#include "ExamFixture.h"
#include "PrivateCluster.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "exams/ExamRehearsal.h"
#include "exams/InvigilatorStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace korvo;

namespace {

// The report goes to stdout; progress lines go to stderr through say.
QTextStream out(stdout);

// Returns the first three fields of /proc/loadavg (the 1, 5 and 15 minute averages), or "?" when
// the file cannot be read.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString ms(double v)
{
    // One decimal, as used for every millisecond and rate figure in the report.
    return QString::number(v, 'f', 1);
}

// Prefixes each line with the wall-clock time; it also serves as the rehearsal's progress
// callback.
void say(const QString& line)
{
    std::fprintf(stderr, "[%s] %s\n", qPrintable(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))),
                 qPrintable(line));
}

// tps and the per-script Percentiles are computed from pgbench's transaction log, in the order the
// scripts were given. failed and summary come from pgbench's own output.
struct PgbenchResult
{
    double tps = 0;
    qint64 failed = 0;
    QList<exams::Percentiles> scripts;
    QString summary;
};

// Runs pgbench with the given scripts and reads back its per-transaction log for percentiles by script.
// Opening many connections takes this machine a while, and pgbench's clock runs meanwhile: the run lasts
// connectSeconds longer and only its last seconds count. Transactions more than a second behind their
// schedule (those due while the connections were still being opened) are skipped; a latency is a
// transaction's own time, without its schedule lag.
PgbenchResult pgbench(const test::PrivateCluster& cluster, const QString& database, const QStringList& scripts,
                      int clients, int seconds, int connectSeconds, int rate, const QString& workDir,
                      const QString& tag)
{
    // Each run gets its own log folder, named by tag, because every file in that folder is read
    // back as samples below.
    const QString logDir = workDir + QLatin1Char('/') + tag;
    QDir().mkpath(logDir);
    // -n skips pgbench's vacuum, -M prepared uses prepared statements, -j 4 runs four worker
    // threads and -l writes the per-transaction log. -T covers the connect time plus the measured
    // seconds.
    QStringList args = {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                        QString::number(cluster.port()), QStringLiteral("-U"), QStringLiteral("postgres"),
                        QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("prepared"), QStringLiteral("-c"),
                        QString::number(clients), QStringLiteral("-j"), QStringLiteral("4"), QStringLiteral("-T"),
                        QString::number(seconds + connectSeconds), QStringLiteral("-l"), QStringLiteral("--log-prefix"),
                        logDir + QStringLiteral("/pgbench")};
    if (rate > 0)
        args << QStringLiteral("-R") << QString::number(rate) << QStringLiteral("-L") << QStringLiteral("1000");
    for (const QString& s : scripts)
        args << QStringLiteral("-f") << s;
    args << database;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(test::PrivateCluster::binDir() + QStringLiteral("/pgbench"), args);
    // Waits with no timeout; a failed run shows up in the summary, not as an error.
    p.waitForFinished(-1);
    const QString text = QString::fromLocal8Bit(p.readAll());
    PgbenchResult r;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("number of failed transactions")))
            r.failed = line.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toLongLong();
        if (line.startsWith(QLatin1String("initial connection time")) || line.contains(QLatin1String("processed")) ||
            line.contains(QLatin1String("skipped")) || line.startsWith(QLatin1String("tps")))
            r.summary += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
    // When pgbench failed or printed no tps line, its last 3000 characters are kept for the
    // report.
    if (p.exitCode() != 0 || !text.contains(QLatin1String("tps = ")))
        r.summary += text.right(3000);
    struct Sample
    {
        qint64 endUs;
        int script;
        double ms;
    };
    QList<Sample> samples;
    qint64 lastUs = 0;
    for (const QString& name : QDir(logDir).entryList(QDir::Files)) {
        QFile f(logDir + QLatin1Char('/') + name);
        f.open(QIODevice::ReadOnly);
        for (const QByteArray& line : f.readAll().split('\n')) {
            // client transaction time script epoch-seconds epoch-microseconds [schedule-lag]
            const QList<QByteArray> field = line.split(' ');
            // Blank or short lines, such as the final empty one, are ignored, as are transactions
            // whose time field reads skipped or failed.
            if (field.size() < 6 || field[2] == "skipped" || field[2] == "failed")
                continue;
            // Converts the epoch seconds and microseconds into one microsecond count, so samples
            // from every log file compare on one clock.
            const qint64 endUs = field[4].toLongLong() * 1000000 + field[5].toLongLong();
            const double lagUs = field.size() >= 7 ? field[6].toDouble() : 0;
            // The latency in milliseconds excludes schedule lag. For example, a time of 5200 µs
            // with a lag of 1200 µs gives 4.0 ms.
            samples.append({endUs, field[3].toInt(), (field[2].toDouble() - lagUs) / 1000.0});
            lastUs = std::max(lastUs, endUs);
        }
    }
    QVector<QList<double>> latencies(scripts.size());
    qint64 counted = 0;
    for (const Sample& s : samples) {
        // Keeps only transactions that ended within the last `seconds` before the latest end,
        // which drops the connect period. Script numbers outside the list are also dropped.
        if (s.endUs < lastUs - qint64(seconds) * 1000000 || s.script < 0 || s.script >= latencies.size())
            continue;
        latencies[s.script] << s.ms;
        ++counted;
    }
    // The rate is the number of kept transactions over the measured seconds; the max guards
    // against dividing by zero.
    r.tps = counted / double(std::max(1, seconds));
    for (const QList<double>& l : latencies)
        r.scripts << exams::Percentiles::of(l);
    return r;
}

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    // Overwrites any earlier file of the same name.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Qt's warning, debug and info messages are dropped; only more severe ones reach stderr.
        if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // Defaults, overridden by "--name value" pairs. mid(2) drops the leading dashes, a non-numeric
    // value becomes 0, and an unpaired last argument is ignored.
    QHash<QString, int> a{{QStringLiteral("candidates"), 1000},
                          {QStringLiteral("seconds"), 60},
                          {QStringLiteral("wait-seconds"), 20},
                          {QStringLiteral("pgbench-seconds"), 30}};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        a.insert(args[i].mid(2), args[i + 1].toInt());
    const int n = a.value(QStringLiteral("candidates"));

    // Cores and load average are reported first, so the figures can be read against what else the
    // machine was doing.
    out << "machine: " << QThread::idealThreadCount() << " cores, load average " << loadAverage()
        << " at the start\n";
    out.flush();

    QTemporaryDir work;
    // Not inside the work folder: the server's user must reach the cluster's folder.
    test::PrivateCluster cluster(
        QDir::tempPath() + QStringLiteral("/korvo-pg-bench-%1").arg(app.applicationPid()),
        {QStringLiteral("max_connections=%1").arg(n + 40), QStringLiteral("shared_buffers=256MB")});
    say(QStringLiteral("private cluster on port %1 with max_connections %2").arg(cluster.port()).arg(n + 40));
    {
        db::Database admin(cluster.url(), QStringLiteral("bench-admin"));
        // Created on the administrator connection, which closes at the end of this block.
        admin.execDdl(QStringLiteral("CREATE DATABASE korvo_bench TEMPLATE template0 ENCODING 'UTF8' "
                                     "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"));
    }
    const db::DbUrl url = cluster.url(QStringLiteral("korvo_bench"));
    db::Database db(url, QStringLiteral("bench"));
    db::Schema::create(db);
    test::ExamFixture fixture(db);
    QList<int> questions;
    // 20 questions in all, added in five rounds of four.
    for (int i = 0; i < 5; ++i) {
        questions << fixture.addQuestion({1, std::nullopt, i % 2 == 0, {}});
        questions << fixture.addQuestion({2, 4, std::nullopt, QStringLiteral("C")});
        questions << fixture.addQuestion({3, 5, std::nullopt, QStringLiteral("ADE")});
        questions << fixture.addQuestion({5, std::nullopt, std::nullopt, {}});
    }
    const int paper = fixture.addPaper(questions);
    fixture.addUser(900, QStringLiteral("阅卷老师"), true);

    // The rehearsal: every candidate on his own connection and thread.
    exams::RehearsalOptions o;
    o.url = url;
    o.courseId = fixture.course;
    o.paperId = paper;
    o.candidates = n;
    o.seconds = a.value(QStringLiteral("seconds"));
    o.waitBeforeStartMs = a.value(QStringLiteral("wait-seconds")) * 1000;
    o.keep = true;
    o.progress = say;
    // Runs the whole rehearsal before returning; the report's exam id is used below to find its
    // rows.
    const exams::RehearsalReport r = exams::ExamRehearsal(o).run();
    const QString loadAfter = loadAverage();
    for (const QString& f : r.failures)
        say(QStringLiteral("not through: ") + f);
    for (const QString& p : r.verdict.problems)
        say(QStringLiteral("not as acknowledged: ") + p);

    // The invigilator's refresh over all watch rows, every candidate alive.
    QList<double> refreshMs;
    exams::InvigilatorStore invigilator(db);
    // Twenty timed refreshes. Before each one, OnlineKaoshiCount is set to 30 on every watch row
    // of the exam, so all candidates count as alive.
    for (int i = 0; i < 20; ++i) {
        db.exec(QStringLiteral("UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 30 WHERE Kaoshi_ID = ?"),
                {r.examId});
        QElapsedTimer t;
        t.start();
        const int listed = int(invigilator.refreshCandidates(r.examId).size());
        refreshMs << t.nsecsElapsed() / 1e6;
        // Only the first refresh's list size is reported.
        if (i == 0)
            say(QStringLiteral("the invigilator's list holds %1 candidates").arg(listed));
    }
    // p50 and p99 over the 20 refresh times.
    const exams::Percentiles refresh = exams::Percentiles::of(refreshMs);

    // pgbench with the candidates' own statements on the same server and rows.
    const QString now = QStringLiteral("LOCALTIMESTAMP(3)");
    // Numbers the rows 1..rows, so pgbench's random(1, rows) can pick one by n. Only TX 1 to 3
    // rows are kept, the types whose IsCorrect the save script computes.
    db.execDdl(QStringLiteral(
                   "CREATE TABLE bench_rows AS SELECT row_number() OVER (ORDER BY s.STUDENT_SJ_ST_ID) AS n, "
                   "s.STUDENT_SJ_ST_ID AS row_id, s.SACCOUNT AS account FROM STUDENT_SJ_ST s "
                   "JOIN KAOSHISTLIST k ON k.KaoshiSTList_ID = s.KaoshiSTList_ID "
                   "WHERE s.Kaoshi_ID = %1 AND k.TX BETWEEN 1 AND 3")
                   .arg(r.examId));
    db.execDdl(QStringLiteral("CREATE UNIQUE INDEX ON bench_rows (n)"));
    // Numbers the exam's accounts 1..accounts for the same random pick in the heartbeat and poll
    // scripts.
    db.execDdl(
        QStringLiteral("CREATE TABLE bench_accounts AS SELECT row_number() OVER (ORDER BY SAccount) AS n, "
                       "SAccount AS account FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = %1")
            .arg(r.examId));
    db.execDdl(QStringLiteral("CREATE UNIQUE INDEX ON bench_accounts (n)"));
    // Moving AttemptEnd an hour past server time keeps the save script's AttemptEnd >= now
    // condition true during the pgbench runs.
    db.exec(QStringLiteral("UPDATE KaoshiStudentSJWatch SET AttemptEnd = ? WHERE Kaoshi_ID = ?"),
            {db.serverTime().addSecs(3600), r.examId});
    const int rows = db.scalar(QStringLiteral("SELECT count(*) FROM bench_rows")).toInt();
    const int accounts = db.scalar(QStringLiteral("SELECT count(*) FROM bench_accounts")).toInt();
    const QString exam = QString::number(r.examId);
    // In the arg chain, .arg(accounts) fills %1 first, then .arg(now, exam) fills the lowest
    // remaining markers: %2 with now and %3 with exam.
    writeFile(work.filePath(QStringLiteral("heartbeat.sql")),
              QStringLiteral("\\set n random(1, %1)\n"
                             "SELECT account AS a FROM bench_accounts WHERE n = :n \\gset\n"
                             "BEGIN;\n"
                             "UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 30, HeartbeatTime = %2 "
                             "WHERE Kaoshi_ID = %3 AND SAccount = :a AND StudentIP = '127.0.0.1' "
                             "RETURNING HeartbeatTime, AttemptEnd, STATE;\n"
                             "COMMIT;\n")
                  .arg(accounts)
                  .arg(now, exam));
    // A poll reads the exam's STATE, then sends the same heartbeat update without RETURNING.
    writeFile(work.filePath(QStringLiteral("poll.sql")),
              QStringLiteral("\\set n random(1, %1)\n"
                             "SELECT account AS a FROM bench_accounts WHERE n = :n \\gset\n"
                             "SELECT STATE FROM KAOSHILIST WHERE Kaoshi_ID = %3;\n"
                             "BEGIN;\n"
                             "UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 30, HeartbeatTime = %2 "
                             "WHERE Kaoshi_ID = %3 AND SAccount = :a AND StudentIP = '127.0.0.1';\n"
                             "COMMIT;\n")
                  .arg(accounts)
                  .arg(now, exam));
    // .arg(rows) fills %1, then .arg(exam, now) fills %2 with exam and %3 with now. t, fa and fc
    // are random 0 or 1; the other options are NULL. For TX 1, IsCorrect compares t with
    // TORFANSWER. For TX 2 and 3, each option is compared with the key, missing values treated as
    // false, and TX 2 also needs exactly one option chosen. For example, fa = 1 and fc = 1 marks
    // two options, so a TX 2 row is never correct then. The update only applies while the watch
    // row has STATE 2.
    writeFile(
        work.filePath(QStringLiteral("save.sql")),
        QStringLiteral(
            "\\set n random(1, %1)\n"
            "SELECT row_id AS r, account AS a FROM bench_rows WHERE n = :n \\gset\n"
            "\\set t random(0, 1)\n\\set fa random(0, 1)\n\\set fc random(0, 1)\n"
            "BEGIN;\n"
            "UPDATE STUDENT_SJ_ST SET FINISH_TORF = a.t, FINISH_A = a.fa, FINISH_B = a.fb, FINISH_C = a.fc, "
            "FINISH_D = a.fd, FINISH_E = a.fe, FINISH_F = a.ff, IsCorrect = CASE "
            "WHEN k.TX = 1 THEN (a.t IS NOT NULL AND a.t = COALESCE(k.TORFANSWER, FALSE)) "
            "WHEN k.TX = 2 OR k.TX = 3 THEN (COALESCE(a.fa, FALSE) = COALESCE(k.A, FALSE) "
            "AND COALESCE(a.fb, FALSE) = COALESCE(k.B, FALSE) AND COALESCE(a.fc, FALSE) = COALESCE(k.C, "
            "FALSE) "
            "AND COALESCE(a.fd, FALSE) = COALESCE(k.D, FALSE) AND COALESCE(a.fe, FALSE) = COALESCE(k.E, "
            "FALSE) "
            "AND COALESCE(a.ff, FALSE) = COALESCE(k.F, FALSE) "
            "AND (k.TX = 3 OR (CASE WHEN a.fa THEN 1 ELSE 0 END + CASE WHEN a.fb THEN 1 ELSE 0 END "
            "+ CASE WHEN a.fc THEN 1 ELSE 0 END + CASE WHEN a.fd THEN 1 ELSE 0 END "
            "+ CASE WHEN a.fe THEN 1 ELSE 0 END + CASE WHEN a.ff THEN 1 ELSE 0 END) = 1)) "
            "ELSE FALSE END "
            "FROM (SELECT CAST(:t AS BOOLEAN) AS t, CAST(:fa AS BOOLEAN) AS fa, CAST(NULL AS BOOLEAN) AS fb, "
            "CAST(:fc AS BOOLEAN) AS fc, CAST(NULL AS BOOLEAN) AS fd, CAST(NULL AS BOOLEAN) AS fe, "
            "CAST(NULL AS BOOLEAN) AS ff) a, KAOSHISTLIST k, KaoshiStudentSJWatch w "
            "WHERE STUDENT_SJ_ST.STUDENT_SJ_ST_ID = :r AND STUDENT_SJ_ST.Kaoshi_ID = %2 AND "
            "STUDENT_SJ_ST.SACCOUNT = :a "
            "AND k.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND k.KaoshiSTList_ID = STUDENT_SJ_ST.KaoshiSTList_ID "
            "AND w.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND w.SAccount = STUDENT_SJ_ST.SACCOUNT AND w.STATE = "
            "2 "
            "AND w.AttemptEnd >= %3;\n"
            "COMMIT;\n")
            .arg(rows)
            .arg(exam, now));
    const int pgSeconds = a.value(QStringLiteral("pgbench-seconds"));
    // The same offered load as the rehearsal's exam: a heartbeat every 3 s and a save every 4 s on average
    // per candidate; then the waiting room's once a second; then as fast as 50 clients go.
    say(QStringLiteral("pgbench at the candidates' rate"));
    // A heartbeat every 3 s and a save every 4 s per candidate. For n = 1000 that is 333 + 250 =
    // 583 transactions/s.
    const int examRate = n / 3 + n / 4;
    // Allows more time for opening more connections: 110 s for 1000 clients. pgbench's clock runs
    // during that time, so it is added to the run.
    const int connectSeconds = 10 + n / 10;
    // Weights @4 and @3 split the load 4:3, the same ratio as one heartbeat per 3 s to one save
    // per 4 s.
    const PgbenchResult same = pgbench(cluster, QStringLiteral("korvo_bench"),
                                       {work.filePath(QStringLiteral("heartbeat.sql")) + QStringLiteral("@4"),
                                        work.filePath(QStringLiteral("save.sql")) + QStringLiteral("@3")},
                                       n, pgSeconds, connectSeconds, examRate, work.path(), QStringLiteral("same"));
    say(QStringLiteral("pgbench at the waiting room's rate"));
    // n polls per second, once a second per candidate.
    const PgbenchResult polls =
        pgbench(cluster, QStringLiteral("korvo_bench"), {work.filePath(QStringLiteral("poll.sql"))}, n,
                pgSeconds, connectSeconds, n, work.path(), QStringLiteral("poll"));
    say(QStringLiteral("pgbench unthrottled"));
    // 50 clients with no rate limit, a 5 s connect allowance and at least 10 measured seconds.
    const PgbenchResult capacity =
        pgbench(cluster, QStringLiteral("korvo_bench"),
                {work.filePath(QStringLiteral("heartbeat.sql")) + QStringLiteral("@4"),
                 work.filePath(QStringLiteral("save.sql")) + QStringLiteral("@3")},
                50, std::max(10, pgSeconds / 2), 5, 0, work.path(), QStringLiteral("capacity"));

    // The rehearsal's per-second figures divide by the configured exam length.
    const double exam_s = o.seconds;
    out << "\nrehearsal on PostgreSQL: " << r.candidates << " candidates, " << r.admitted
        << " admitted (each on his own connection and thread), " << r.closedClean
        << " closed with every answer saved\n";
    out << "  waiting room: " << r.polls << " polls (each with its heartbeat) in " << ms(r.waitSeconds)
        << " s = " << ms(r.polls / std::max(1.0, r.waitSeconds)) << " polls/s\n";
    out << "  exam: " << r.heartbeats << " heartbeats = " << ms(r.heartbeats / exam_s) << "/s, "
        << r.examSavesAcknowledged << " saves acknowledged = " << ms(r.examSavesAcknowledged / exam_s)
        << "/s over " << exam_s
        << " s; then every candidate answered every question once more: " << r.savesAcknowledged
        << " saves acknowledged in all (" << r.savesSent << " sent)\n";
    out << "  save latency p50 " << ms(r.save.p50) << " ms, p99 " << ms(r.save.p99) << " ms (" << r.save.count
        << " saves); heartbeat p50 " << ms(r.heartbeat.p50) << " ms, p99 " << ms(r.heartbeat.p99) << " ms ("
        << r.heartbeat.count << ")\n";
    out << "  errors " << r.errors << ", reconnects " << r.reconnects << "; answer rows checked "
        << r.verdict.checked << ", lost " << r.verdict.lost << ", wrong IsCorrect "
        << r.verdict.wrongIsCorrect << ", duplicated " << r.verdict.duplicates << "\n";
    out << "  invigilator's refresh over " << accounts << " watch rows: p50 " << ms(refresh.p50)
        << " ms, p99 " << ms(refresh.p99) << " ms (during the exam p50 " << ms(r.refresh.p50) << " ms over "
        << r.refresh.count << " refreshes)\n";
    out << "  " << r.summaryLine() << "\n";
    // value() returns a default Percentiles when a script produced no samples.
    out << "pgbench, same statements, same server, " << n << " clients at the exam's rate (" << examRate
        << " transactions/s):\n"
        << "  heartbeat p50 " << ms(same.scripts.value(0).p50) << " ms, p99 " << ms(same.scripts.value(0).p99)
        << " ms; save p50 " << ms(same.scripts.value(1).p50) << " ms, p99 " << ms(same.scripts.value(1).p99)
        << " ms; " << ms(same.tps) << " transactions/s measured; failed " << same.failed << "\n"
        << same.summary;
    out << "pgbench, " << n << " clients at the waiting room's rate (" << n << " polls/s): p50 "
        << ms(polls.scripts.value(0).p50) << " ms, p99 " << ms(polls.scripts.value(0).p99) << " ms; "
        << ms(polls.tps) << " transactions/s measured; failed " << polls.failed << "\n"
        << polls.summary;
    out << "pgbench, 50 clients unthrottled: " << ms(capacity.tps) << " transactions/s; heartbeat p50 "
        << ms(capacity.scripts.value(0).p50) << " ms p99 " << ms(capacity.scripts.value(0).p99)
        << " ms, save p50 " << ms(capacity.scripts.value(1).p50) << " ms p99 "
        << ms(capacity.scripts.value(1).p99) << " ms\n"
        << capacity.summary;
    out << "load average " << loadAfter << " after the rehearsal, " << loadAverage() << " at the end\n";
    out.flush();
    // The exit status follows the rehearsal only; the pgbench figures do not affect it.
    return r.ok() ? 0 : 1;
}
