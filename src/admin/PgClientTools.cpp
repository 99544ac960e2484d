/*
 * Builds the command lines and environments for pg_dump and pg_restore from a DbUrl. dump, restore
 * and list each combine program() for the path with environment() for the child's variables. dump
 * and restore also use connectionString() for --dbname. list passes a default DbUrl because
 * reading an archive needs no connection.
 */
#include "admin/PgClientTools.h"

#include "db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvo::admin::PgClientTools {
namespace {

// Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are not
// doubled again; example: O'Brien becomes 'O\'Brien'.
QString quoted(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// A path the program cannot take for an option.
QString pathArgument(const QString& file)
{
    // Example: a relative name "-x.dump" becomes "/current/dir/-x.dump", which no longer starts
    // with a dash.
    return QFileInfo(file).absoluteFilePath();
}

} // namespace

QString program(const QString& name)
{
    // When KORVO_PG_BIN is set, PATH is not searched at all: a missing or non-executable program
    // there gives an empty path.
    const QString dir = qEnvironmentVariable("KORVO_PG_BIN");
    if (!dir.isEmpty()) {
        const QString path = QDir(dir).filePath(name);
        return QFileInfo(path).isExecutable() ? path : QString();
    }
    return QStandardPaths::findExecutable(name);
}

QString connectionString(const db::DbUrl& url)
{
    QStringList parts;
    // An empty host or user is left out, so libpq falls back to its defaults for it.
    if (!url.host.isEmpty())
        parts << QStringLiteral("host=") + quoted(url.host);
    parts << QStringLiteral("port=") + quoted(QString::number(url.port));
    if (!url.user.isEmpty())
        parts << QStringLiteral("user=") + quoted(url.user);
    parts << QStringLiteral("dbname=") + quoted(url.database);
    if (!url.sslMode.isEmpty())
        parts << QStringLiteral("sslmode=") + quoted(url.sslMode);
    // The same connect timeout as the application's own connections.
    parts << QStringLiteral("connect_timeout=") +
                 quoted(QString::number(db::Database::ConnectTimeoutSeconds));
    return parts.join(QLatin1Char(' '));
}

QProcessEnvironment environment(const db::DbUrl& url)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited PGPASSWORD is dropped, so the child gets one only for a password login whose
    // password is set.
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!url.osLogin && !url.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), url.password);
    // The untranslated messages that the progress reads.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
    return env;
}

PgInvocation dump(const db::DbUrl& url, const QString& file)
{
    // --no-password makes the program fail instead of prompting when it has no password, as
    // nothing would answer a prompt.
    return {program(QStringLiteral("pg_dump")),
            {QStringLiteral("--format=custom"), QStringLiteral("--verbose"), QStringLiteral("--no-password"),
             QStringLiteral("--file=") + pathArgument(file),
             QStringLiteral("--dbname=") + connectionString(url)},
            environment(url)};
}

PgInvocation restore(const db::DbUrl& url, const QString& file)
{
    return {program(QStringLiteral("pg_restore")),
            {QStringLiteral("--verbose"), QStringLiteral("--no-password"), QStringLiteral("--no-owner"),
             QStringLiteral("--no-privileges"), QStringLiteral("--single-transaction"),
             QStringLiteral("--exit-on-error"), QStringLiteral("--dbname=") + connectionString(url),
             pathArgument(file)},
            environment(url)};
}

PgInvocation list(const QString& file)
{
    return {program(QStringLiteral("pg_restore")),
            {QStringLiteral("--list"), pathArgument(file)},
            environment(db::DbUrl{})};
}

} // namespace korvo::admin::PgClientTools
