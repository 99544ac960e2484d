#pragma once

#include "admin/BackupOutcome.h"
#include "db/DbUrl.h"

namespace korvo::admin {

// Backups of a PostgreSQL database as pg_dump custom-format archives, restored with pg_restore. pg_dump
// reads the whole database in one snapshot, so clients go on working meanwhile and the archive is
// consistent. Progress counts the tables dumped or restored; stopping ends the program and leaves no
// file behind. The archive is written beside the file under another name and renamed into place when
// complete.
namespace PgBackup {

BackupOutcome backup(const db::DbUrl& source, const QString& file, const BackupProgress& progress = {});
// Restores the archive into target, an existing empty database, in one transaction: on failure the
// database stays empty.
BackupOutcome restore(const QString& file, const db::DbUrl& target, const BackupProgress& progress = {});

// Whether the database has no table, view, sequence or schema of its own yet.
bool isEmpty(const db::DbUrl& url);

} // namespace PgBackup
} // namespace korvo::admin
