#pragma once

#include "admin/BackupOutcome.h"
#include "db/DbUrl.h"

#include <QDate>
#include <QString>

namespace korvo::admin {

// "备份": a consistent copy of the whole database in a file on this workstation, made while clients go
// on working, and its way back into a new database. SQLite databases are copied with SQLite's online
// backup into an SQLite file; PostgreSQL databases are archived by pg_dump in its custom format. Either
// file is restored only into a new, empty database, which then opens like any other.
namespace DatabaseBackup {

enum class Format
{
    Unknown,
    Sqlite,   // an SQLite database file
    PgCustom, // a pg_dump custom-format archive
};
Format formatOf(const QString& file);

// The name the window proposes: "zel_" and the server's date.
QString proposedFileName(const QDate& day);
inline const QString FileFilter = QStringLiteral("数据库备份 (*.sqlbak);;所有文件 (*)");

BackupOutcome backup(const db::DbUrl& source, const QString& file, const BackupProgress& progress = {});
// Restores into target (an SQLite file that does not exist yet, or an empty PostgreSQL database) and
// checks that the result is a database of this program that the client opens: a damaged copy or a
// foreign file is reported. A restored database of an older version is told to be migrated.
BackupOutcome restore(const QString& file, const db::DbUrl& target, const BackupProgress& progress = {});

} // namespace DatabaseBackup
} // namespace korvo::admin
