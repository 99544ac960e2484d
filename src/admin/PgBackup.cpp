/*
 * Runs pg_dump and pg_restore as child processes, built by PgClientTools, and turns their results
 * into a BackupOutcome. Both directions share runCounting: it reads the program's stderr line by
 * line, counts the lines that name a table as progress steps and keeps the last line that mentions
 * an error. A backup takes its progress total from the database's user tables; a restore takes it
 * from the archive's table of contents. A backup writes to the file name plus ".part" and renames
 * it only after pg_dump exits with status 0. A restore is refused unless the target database has
 * no objects or schemas of its own.
 */
#include "admin/PgBackup.h"

#include "admin/PgClientTools.h"
#include "db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <filesystem>

namespace korvo::admin::PgBackup {
namespace {

// How often, in ms, the running program is checked; this is also how often the progress is called
// while it runs.
constexpr int PollMs = 100;

// Each temporary connection gets a distinct name from this counter; it is atomic, so concurrent
// callers never get the same number.
int nextConnection()
{
    static std::atomic<int> n{0};
    return ++n;
}

QString missingProgram(const QString& name)
{
    return QStringLiteral("找不到 PostgreSQL 客户端程序 %1，请安装 postgresql-client。").arg(name);
}

// Runs the program to its end, counting the lines on stderr that match `step` for the progress. Returns
// the program's last error line (or its failure) when it did not end well; *stopped when asked to stop.
QString runCounting(const PgInvocation& call, const QRegularExpression& step, qint64 total,
                    const BackupProgress& progress, bool* stopped)
{
    *stopped = false;
    // Only stderr is read as lines: with --verbose the programs write their step messages there.
    QProcess p;
    p.setProcessEnvironment(call.environment);
    p.setProgram(call.program);
    p.setArguments(call.arguments);
    p.setReadChannel(QProcess::StandardError);
    p.start();
    if (!p.waitForStarted())
        return p.errorString();
    qint64 done = 0;
    QString lastError;
    auto readLines = [&] {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (step.match(line).hasMatch())
                ++done;
            else if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
                lastError = line;
        }
    };
    // A first call with zero lets the caller show the total, and stop, before any waiting.
    if (progress && !progress(0, total))
        *stopped = true;
    // The progress may run the event loop, which can see the program end before waitForFinished() does:
    // the state tells.
    while (!*stopped && p.state() != QProcess::NotRunning) {
        // The wait returns after at most PollMs, so the progress is still called while the program
        // is busy.
        p.waitForFinished(PollMs);
        readLines();
        // qMin keeps the count shown within total when more lines match than tables were counted.
        if (progress && !progress(qMin(done, total), total))
            *stopped = true;
    }
    if (*stopped) {
        // The killed program is waited for before returning; a stop returns no error text.
        p.kill();
        p.waitForFinished();
        return {};
    }
    // Once the program has ended, the lines still buffered and then any unterminated rest of
    // stderr are scanned, so a final error line is not missed.
    readLines();
    const QByteArray rest = p.readAllStandardError();
    for (const QByteArray& line : rest.split('\n'))
        if (line.contains("error"))
            lastError = QString::fromUtf8(line).trimmed();
    // Example: pg_dump exiting with code 1 and no stderr line containing "error" gives "<program
    // path> ended with status 1".
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return lastError.isEmpty()
                   ? QStringLiteral("%1 ended with status %2").arg(call.program).arg(p.exitCode())
                   : lastError;
    // A closing call with total of total marks completion even when fewer step lines were seen.
    if (progress)
        progress(total, total);
    return {};
}

// Ordinary and partitioned tables outside the system schemas: the number of "dumping contents"
// lines a backup is expected to print.
qint64 userTables(db::Database& db)
{
    return db
        .scalar(
            QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', "
                           "'information_schema') AND n.nspname NOT LIKE 'pg_toast%' "
                           "AND n.nspname NOT LIKE 'pg_temp%'"))
        .toLongLong();
}

// Moves the finished archive over the target path; returns the error text, or empty on success.
QString putInPlace(const QString& part, const QString& file)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(part.toStdString()),
                            std::filesystem::path(file.toStdString()), ec);
    return ec ? QString::fromStdString(ec.message()) : QString();
}

} // namespace

bool isEmpty(const db::DbUrl& url)
{
    // Relations of every kind a restore could create are counted, and so are schemas other than
    // public and the system ones. A database that holds only an empty public schema therefore
    // counts as empty.
    db::Database db(url, QStringLiteral("korvo-restore-check-%1").arg(nextConnection()));
    const int objects =
        db.scalar(
              QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f') AND n.nspname NOT IN "
                             "('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg_toast%' "
                             "AND n.nspname NOT LIKE 'pg_temp%'"))
            .toInt();
    const int schemas =
        db.scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname NOT IN "
                                 "('public', 'information_schema') AND nspname NOT LIKE 'pg\\_%'"))
            .toInt();
    return objects == 0 && schemas == 0;
}

BackupOutcome backup(const db::DbUrl& source, const QString& file, const BackupProgress& progress)
{
    // The invocation is built before any connection, so a missing pg_dump is reported without
    // touching the database.
    const PgInvocation call = PgClientTools::dump(source, file + QStringLiteral(".part"));
    if (call.program.isEmpty())
        return BackupOutcome::failed(missingProgram(QStringLiteral("pg_dump")),
                                     QStringLiteral("pg_dump not found"));
    qint64 total = 0;
    try {
        // This connection only counts the tables; it is closed at the end of the try block, before
        // pg_dump starts.
        db::Database db(source, QStringLiteral("korvo-backup-pg-%1").arg(nextConnection()));
        total = userTables(db);
    } catch (const db::DbError& e) {
        return BackupOutcome::failed(QStringLiteral("备份失败！无法连接数据库。"),
                                     QString::fromUtf8(e.what()));
    }
    const QString part = file + QStringLiteral(".part");
    // A part file left by an earlier run is removed first.
    QFile::remove(part);
    static const QRegularExpression dumping(QStringLiteral("dumping contents of table"));
    bool stopped = false;
    QString error = runCounting(call, dumping, total, progress, &stopped);
    if (stopped) {
        QFile::remove(part);
        return BackupOutcome::stopped();
    }
    // The archive replaces the file only after pg_dump succeeded; on any failure the part is
    // removed and the file keeps its previous contents.
    if (error.isEmpty())
        error = putInPlace(part, file);
    if (!error.isEmpty()) {
        QFile::remove(part);
        return BackupOutcome::failed(QStringLiteral("备份失败！"), error);
    }
    return BackupOutcome::done(QFileInfo(file).size());
}

BackupOutcome restore(const QString& file, const db::DbUrl& target, const BackupProgress& progress)
{
    const PgInvocation call = PgClientTools::restore(target, file);
    if (call.program.isEmpty())
        return BackupOutcome::failed(missingProgram(QStringLiteral("pg_restore")),
                                     QStringLiteral("pg_restore not found"));
    try {
        // isEmpty opens a connection of its own, so a connection failure there lands in the catch
        // below.
        if (!isEmpty(target))
            return BackupOutcome::refused(
                QStringLiteral("恢复失败！目标数据库不是空的，只能恢复到新建的空数据库。"),
                QStringLiteral("database %1 is not empty; restore only into a new, "
                               "empty database")
                    .arg(target.database));
    } catch (const db::DbError& e) {
        return BackupOutcome::failed(QStringLiteral("恢复失败！无法连接数据库。"),
                                     QString::fromUtf8(e.what()));
    }

    // The archive's table of contents: whether it is one, and how many tables it fills.
    QProcess list;
    const PgInvocation listing = PgClientTools::list(file);
    list.setProcessEnvironment(listing.environment);
    list.start(listing.program, listing.arguments);
    // pg_restore --list both checks that the file is an archive it can read and lists the entries
    // to count; -1 waits without a time limit.
    if (!list.waitForFinished(-1) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return BackupOutcome::refused(QStringLiteral("恢复失败！该文件不是有效的数据库备份。"),
                                      QString::fromUtf8(list.readAllStandardError()).trimmed());
    qint64 total = 0;
    // Example: a listing with three TABLE DATA entries plus comment lines starting with ';' gives
    // a total of 3.
    for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
        if (!line.startsWith(';') && line.contains(" TABLE DATA "))
            ++total;

    static const QRegularExpression processing(QStringLiteral("processing data for table"));
    bool stopped = false;
    const QString error = runCounting(call, processing, total, progress, &stopped);
    // pg_restore runs with --single-transaction, so a killed run commits nothing.
    if (stopped)
        return {BackupOutcome::Result::Stopped, QStringLiteral("恢复已停止。"), {}, 0};
    if (!error.isEmpty())
        return BackupOutcome::failed(QStringLiteral("恢复失败！"), error);
    return BackupOutcome::done(QFileInfo(file).size());
}

} // namespace korvo::admin::PgBackup
