/*
 * Copies SQLite databases page by page with SQLite's online backup API, in both directions. backup
 * copies from a live connection's handle; restore copies from the backup file, opened read-only.
 * copyPages does the copy into the target name plus ".part", retrying while the source is busy or
 * locked and reporting the pages done out of the page count. The part file is renamed into place
 * only when the copy is complete. On a stop or any error, the part file and its journal files are
 * removed.
 */
#include "admin/SqliteBackup.h"

#include "db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <atomic>
#include <filesystem>
#include <sqlite3.h>

namespace korvo::admin::SqliteBackup {
namespace {

// A busy source (a checkpoint in progress) is waited for this long in all.
constexpr int BusyWaitMs = 15000;
// Each busy or locked step adds this pause to the time waited; with 20 and 15000 ms, a copy gives
// up after 750 such steps in all, not just in a row.
constexpr int BusyPauseMs = 20;

QString partName(const QString& file)
{
    return file + QStringLiteral(".part");
}

// The -journal, -wal and -shm files SQLite may keep beside a database are removed with it, so no
// stale journal is found beside the next copy.
void removeWithJournals(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The Qt SQLite driver exposes its connection as a QVariant holding a sqlite3*; any other type
// name gives nullptr.
sqlite3* sqliteHandle(db::Database& db)
{
    const QVariant v = db.handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

QString lastError(sqlite3* db)
{
    // The open calls can leave the handle null when SQLite cannot allocate one; no message is
    // available then.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Copies every page of src's main database into a new file at destPath. Returns an empty text when the
// copy is complete, else what went wrong; *stopped when progress asked to stop.
QString copyPages(sqlite3* src, const QString& destPath, const BackupProgress& progress, bool* stopped)
{
    *stopped = false;
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(destPath.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString error = lastError(dest);
        // The handle is closed even when the open failed, since SQLite may still have allocated
        // one.
        sqlite3_close(dest);
        return error;
    }
    QString error;
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", src, "main");
    if (!backup) {
        error = lastError(dest);
    } else {
        int rc = SQLITE_OK;
        int busyMs = 0;
        do {
            // Each step copies up to PagesPerStep pages; SQLITE_DONE means the last page has been
            // copied.
            rc = sqlite3_backup_step(backup, PagesPerStep);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                busyMs += BusyPauseMs;
                sqlite3_sleep(BusyPauseMs);
            }
            // Progress is reported only after a step that copied pages; example: 1000 pages with
            // 744 remaining gives progress(256, 1000).
            if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
                const int total = sqlite3_backup_pagecount(backup);
                // A stop asked on the step that finished the copy is ignored, so a complete copy
                // is kept.
                if (!progress(total - sqlite3_backup_remaining(backup), total) && rc != SQLITE_DONE) {
                    *stopped = true;
                    break;
                }
            }
        } while ((rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && busyMs < BusyWaitMs);
        // The backup object is released in every case, after a stop too.
        sqlite3_backup_finish(backup);
        // Ending on OK, BUSY or LOCKED means the loop ran out of waiting time.
        if (!*stopped && rc != SQLITE_DONE)
            error = rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                        ? QStringLiteral("the database stayed busy")
                        : QString::fromUtf8(sqlite3_errstr(rc));
    }
    // The copy stands on its own: no write-ahead log beside it, whatever mode the source runs in.
    if (error.isEmpty() && !*stopped &&
        sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = lastError(dest);
    // A failing close is reported only when nothing went wrong before it.
    if (sqlite3_close(dest) != SQLITE_OK && error.isEmpty())
        error = QStringLiteral("cannot close the copy");
    return error;
}

// Moves the complete copy into place, replacing what was there.
QString putInPlace(const QString& part, const QString& file)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(part.toStdString()),
                            std::filesystem::path(file.toStdString()), ec);
    return ec ? QString::fromStdString(ec.message()) : QString();
}

int nextConnection()
{
    static std::atomic<int> n{0};
    return ++n;
}

const QString WriteFailed = QStringLiteral("备份失败！无法写入备份文件。");

} // namespace

BackupOutcome backup(const db::DbUrl& source, const QString& file, const BackupProgress& progress)
{
    // Refused before any file is touched.
    if (source.engine != db::Engine::SQLite)
        return BackupOutcome::refused(QStringLiteral("备份失败！"), QStringLiteral("not an SQLite database"));
    const QString part = partName(file);
    removeWithJournals(part);
    QString error;
    bool stopped = false;
    try {
        db::Database db(source, QStringLiteral("korvo-backup-%1").arg(nextConnection()));
        sqlite3* src = sqliteHandle(db);
        if (!src)
            return BackupOutcome::failed(QStringLiteral("备份失败！"), QStringLiteral("no SQLite handle"));
        // One read transaction over the whole copy: every step sees the same snapshot.
        if (sqlite3_exec(src, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return BackupOutcome::failed(QStringLiteral("备份失败！"), lastError(src));
        error = copyPages(src, part, progress, &stopped);
        // Ends the read transaction; its result is not checked because nothing was written.
        sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    } catch (const db::DbError& e) {
        removeWithJournals(part);
        return BackupOutcome::failed(QStringLiteral("备份失败！无法打开数据库。"),
                                     QString::fromUtf8(e.what()));
    }
    if (stopped) {
        removeWithJournals(part);
        return BackupOutcome::stopped();
    }
    if (error.isEmpty())
        error = putInPlace(part, file);
    if (!error.isEmpty()) {
        removeWithJournals(part);
        return BackupOutcome::failed(WriteFailed, error);
    }
    return BackupOutcome::done(QFileInfo(file).size());
}

BackupOutcome restore(const QString& file, const QString& targetPath, const BackupProgress& progress)
{
    // An existing empty file, such as one just created, is accepted and replaced by the rename.
    if (QFileInfo(targetPath).exists() && QFileInfo(targetPath).size() > 0)
        return BackupOutcome::refused(
            QStringLiteral("恢复失败！目标数据库文件已经存在，只能恢复到新的数据库文件。"),
            QStringLiteral("%1 exists; restore only into a new database file").arg(targetPath));
    sqlite3* src = nullptr;
    // Opened read-only, so the restore never changes the backup file itself.
    if (sqlite3_open_v2(file.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString error = lastError(src);
        sqlite3_close(src);
        return BackupOutcome::failed(QStringLiteral("恢复失败！无法读取备份文件。"), error);
    }
    const QString part = partName(targetPath);
    removeWithJournals(part);
    bool stopped = false;
    QString error = copyPages(src, part, progress, &stopped);
    // The source is closed before the rename, whatever the copy's outcome.
    sqlite3_close(src);
    if (stopped) {
        removeWithJournals(part);
        return {BackupOutcome::Result::Stopped, QStringLiteral("恢复已停止。"), {}, 0};
    }
    if (error.isEmpty())
        error = putInPlace(part, targetPath);
    if (!error.isEmpty()) {
        removeWithJournals(part);
        return BackupOutcome::failed(QStringLiteral("恢复失败！"), error);
    }
    return BackupOutcome::done(QFileInfo(targetPath).size());
}

} // namespace korvo::admin::SqliteBackup
