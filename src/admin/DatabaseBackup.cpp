/*
 * Dispatches backup and restore to the SQLite or PostgreSQL implementation according to the engine
 * in the URL. Before a restore, it identifies the file by its first bytes, so that a file only
 * reaches an engine of its own kind. After a restore that reports done, it opens the result on a
 * fresh connection and checks it for damage and for its schema state before passing the outcome
 * on.
 */
#include "admin/DatabaseBackup.h"

#include "admin/PgBackup.h"
#include "admin/SqliteBackup.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QFile>
#include <atomic>

namespace korvo::admin::DatabaseBackup {
namespace {

// Gives each check its own connection name, for example korvo-restored-1 and then
// korvo-restored-2, so that two restores never share a name, even when they run on different
// threads.
int nextConnection()
{
    static std::atomic<int> n{0};
    return ++n;
}

// Opens the restored database as the client does: a damaged copy or a database of another program fails;
// one of an older version is done, with the message that it needs migrating.
BackupOutcome checkRestored(const db::DbUrl& target, BackupOutcome restored)
{
    try {
        db::Database db(target, QStringLiteral("korvo-restored-%1").arg(nextConnection()));
        if (db.engine() == db::Engine::SQLite) {
            // quick_check returns the single text ok for a sound file; any other text is its
            // finding and becomes the failure's detail.
            const QString check = db.scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (check != QLatin1String("ok"))
                return BackupOutcome::failed(QStringLiteral("恢复失败！恢复的数据库已损坏。"), check);
        }
        const db::Schema::State state = db::Schema::state(db);
        // An outdated schema keeps the restore's Done outcome but replaces its message with the
        // migration notice. Any state other than Current fails.
        if (state == db::Schema::State::Outdated) {
            restored.message = db::Schema::refusalMessage(state);
            return restored;
        }
        if (state != db::Schema::State::Current)
            return BackupOutcome::failed(
                QStringLiteral("恢复失败！") + db::Schema::refusalMessage(state),
                QStringLiteral("the restored database is not one this program opens"));
    } catch (const db::DbError& e) {
        return BackupOutcome::failed(QStringLiteral("恢复失败！无法打开恢复的数据库。"),
                                     QString::fromUtf8(e.what()));
    }
    return restored;
}

} // namespace

Format formatOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Format::Unknown;
    const QByteArray head = f.read(16);
    // The SQLite header is sixteen bytes including its trailing NUL, so the explicit length is
    // needed. A file shorter than that never matches.
    if (head == QByteArray("SQLite format 3\0", 16))
        return Format::Sqlite;
    if (head.startsWith("PGDMP"))
        return Format::PgCustom;
    return Format::Unknown;
}

QString proposedFileName(const QDate& day)
{
    return QStringLiteral("zel_") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".sqlbak");
}

BackupOutcome backup(const db::DbUrl& source, const QString& file, const BackupProgress& progress)
{
    return source.engine == db::Engine::SQLite ? SqliteBackup::backup(source, file, progress)
                                               : PgBackup::backup(source, file, progress);
}

BackupOutcome restore(const QString& file, const db::DbUrl& target, const BackupProgress& progress)
{
    const Format format = formatOf(file);
    if (format == Format::Unknown)
        return BackupOutcome::refused(
            QStringLiteral("恢复失败！该文件不是有效的数据库备份。"),
            QStringLiteral("%1 is neither an SQLite database nor a pg_dump custom archive").arg(file));
    const bool sqliteTarget = target.engine == db::Engine::SQLite;
    // Compares the file's kind with the target's engine. An SQLite file for a PostgreSQL target,
    // or the reverse, is refused before anything is written.
    if ((format == Format::Sqlite) != sqliteTarget)
        return BackupOutcome::refused(
            sqliteTarget
                ? QStringLiteral("恢复失败！这是 PostgreSQL 数据库的备份，只能恢复到 PostgreSQL 数据库。")
                : QStringLiteral("恢复失败！这是 SQLite 数据库的备份，只能恢复为 SQLite 数据库文件。"),
            sqliteTarget ? QStringLiteral("a PostgreSQL archive restores only into a PostgreSQL database")
                         : QStringLiteral("an SQLite backup restores only into an SQLite file"));
    const BackupOutcome restored = sqliteTarget ? SqliteBackup::restore(file, target.path, progress)
                                                : PgBackup::restore(file, target, progress);
    if (!restored.isDone())
        return restored;
    return checkRestored(target, restored);
}

} // namespace korvo::admin::DatabaseBackup
