// korvoctl backup / restore: backups of the whole database for scheduled jobs, and their way back.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"

#include "admin/DatabaseBackup.h"

#include <QFileInfo>

namespace korvo::ctl {
namespace {

NamedArguments parse(const QStringList& args)
{
    return parseNamedArguments(args, {QStringLiteral("db")}, {QStringLiteral("db")},
                               QStringLiteral("name exactly one backup file"));
}

int report(const QString& command, const admin::BackupOutcome& outcome, QTextStream& err)
{
    using Result = admin::BackupOutcome::Result;
    if (outcome.result == Result::Done)
        return Success;
    const QString why = outcome.detail.isEmpty() ? outcome.message : outcome.detail;
    err << "korvoctl " << command << ": " << why.section(QLatin1Char('\n'), 0, 0) << '\n';
    return outcome.result == Result::Refused ? Stopped : Failure;
}

} // namespace

int cmdBackup(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("backup"), err, [&] {
        const NamedArguments a = parse(args);
        const db::DbUrl url = databaseUrl(a.values.value(QStringLiteral("db")));
        if (url.engine == db::Engine::SQLite && !QFileInfo(url.path).isFile())
            throw CommandUsageError{QStringLiteral("database file %1 does not exist").arg(url.path)};
        const admin::BackupOutcome outcome = admin::DatabaseBackup::backup(url, a.file);
        if (outcome.isDone())
            out << "backed up " << url.displayText() << " to " << a.file << " (" << outcome.bytes
                << " bytes)\n";
        return report(QStringLiteral("backup"), outcome, err);
    });
}

int cmdRestore(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("restore"), err, [&] {
        const NamedArguments a = parse(args);
        if (!QFileInfo(a.file).isFile())
            throw CommandUsageError{QStringLiteral("no such file '%1'").arg(a.file)};
        const db::DbUrl url = databaseUrl(a.values.value(QStringLiteral("db")));
        const admin::BackupOutcome outcome = admin::DatabaseBackup::restore(a.file, url);
        if (outcome.isDone()) {
            out << "restored " << a.file << " into " << url.displayText() << '\n';
            // A backup of an older version: the database works once migrated.
            if (!outcome.message.isEmpty())
                out << outcome.message << '\n';
        }
        return report(QStringLiteral("restore"), outcome, err);
    });
}

} // namespace korvo::ctl
