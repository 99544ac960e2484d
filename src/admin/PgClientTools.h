#pragma once

#include "db/DbUrl.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace korvo::admin {

// A PostgreSQL client program to run, with its arguments and environment.
struct PgInvocation
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// How pg_dump and pg_restore are run for a database. The connection goes in a libpq connection string
// whose values are quoted, so that no part of a setting can add an option; the password goes only into
// the child's environment (PGPASSWORD), never on its command line, where other users of the machine
// could read it.
namespace PgClientTools {

// The program's path: from $KORVO_PG_BIN when set, else from PATH; empty when it cannot be found.
QString program(const QString& name);
// host, port, user, database and TLS mode of url, without the password.
QString connectionString(const db::DbUrl& url);
QProcessEnvironment environment(const db::DbUrl& url);

// A custom-format archive of the whole database, with a line on stderr per table dumped.
PgInvocation dump(const db::DbUrl& url, const QString& file);
// The archive into an empty database, all or nothing, objects owned by the restoring login.
PgInvocation restore(const db::DbUrl& url, const QString& file);
// The archive's table of contents.
PgInvocation list(const QString& file);

} // namespace PgClientTools
} // namespace korvo::admin
