#pragma once

#include "admin/BackupOutcome.h"
#include "db/DbUrl.h"

namespace korvo::admin {

// Backups of an SQLite database with SQLite's online backup. The copy is made over a connection of its
// own that holds one read transaction from the first page to the last: with the write-ahead log, other
// clients go on writing meanwhile, and the copy is the database as it was when the backup began,
// whatever they write. Pages are copied a few hundred at a time, so progress can be shown and the
// copy stopped. The copy is written beside the file under another name and renamed into place when it
// is complete; it is a single self-contained file (rollback journal, not WAL).
namespace SqliteBackup {

inline constexpr int PagesPerStep = 256;

BackupOutcome backup(const db::DbUrl& source, const QString& file, const BackupProgress& progress = {});
// Copies the backup file into a new database file at targetPath, which must not exist yet.
BackupOutcome restore(const QString& file, const QString& targetPath, const BackupProgress& progress = {});

} // namespace SqliteBackup
} // namespace korvo::admin
