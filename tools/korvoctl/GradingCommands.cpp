// korvoctl close-scripts: the completion pass, for a scheduled job; korvoctl export-scores: the score list of
// one exam as the statistics window exports it.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "grading/CompletionPass.h"
#include "grading/ExamRecords.h"
#include "grading/ScoreBands.h"
#include "grading/ScoreWorkbooks.h"

#include <QFileInfo>

namespace korvo::ctl {

namespace {

// The database named by dbText, with a current schema.
std::unique_ptr<db::Database> openDatabase(const QString& dbText, const QString& connectionName)
{
    // A missing SQLite file is refused before any connection is made; a server database is not
    // checked here.
    const db::DbUrl url = databaseUrl(dbText);
    if (url.engine == db::Engine::SQLite && !QFileInfo::exists(url.path))
        throw CommandUsageError{QStringLiteral("database file %1 does not exist").arg(url.path)};
    auto db = std::make_unique<db::Database>(url, connectionName);
    // Any schema state other than Current is refused with the schema's own message, and this
    // command never upgrades the schema.
    const auto state = db::Schema::state(*db);
    if (state != db::Schema::State::Current)
        throw db::DbError(db::Schema::refusalMessage(state));
    return db;
}

// Accepts exactly "--db DB" and nothing else. It prints the number of closed scripts on out as a
// bare number, even when the pass reports a failure. In that case the failure text goes to err and
// the exit code is Stopped.
int closeScripts(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2 || args.first() != QLatin1String("--db") || args.at(1).isEmpty())
        throw CommandUsageError{QStringLiteral("usage: close-scripts --db DB")};
    auto db = openDatabase(args.at(1), QStringLiteral("korvoctl-close-scripts"));
    const grading::CompletionPass::Result result = grading::CompletionPass::run(*db);
    out << result.closed << '\n';
    if (result.failed) {
        err << "korvoctl close-scripts: " << grading::CompletionPass::FailedText << '\n';
        return Stopped;
    }
    return Success;
}

// Exports one exam's score list to a workbook; db and exam are required, and pass-mark defaults to
// "60". The pass mark is kept as text and passed to the workbook writer without being checked
// here.
int exportScores(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const NamedArguments parsed = parseNamedArguments(
        args, {QStringLiteral("db"), QStringLiteral("exam"), QStringLiteral("pass-mark")},
        {QStringLiteral("db"), QStringLiteral("exam")}, QStringLiteral("name exactly one workbook to write"));
    const int examId = wholeNumber(QStringLiteral("exam"), parsed.values.value(QStringLiteral("exam")), 1);
    const QString passMark = parsed.values.value(QStringLiteral("pass-mark"), QStringLiteral("60"));
    auto db =
        openDatabase(parsed.values.value(QStringLiteral("db")), QStringLiteral("korvoctl-export-scores"));
    grading::ExamRecords records(*db);
    const std::optional<grading::ExamRecord> exam = records.exam(examId);
    // An unknown exam id is a usage error, raised before any rows are read.
    if (!exam)
        throw CommandUsageError{QStringLiteral("exam %1 does not exist").arg(examId)};
    const QList<grading::ScoreListRow> rows = records.scoreList(examId);
    const grading::ScoreWorkbooks::Written written =
        grading::ScoreWorkbooks::scoreList(parsed.file, exam->paperName, passMark, rows);
    // A write error prints the window's failure text on out and returns Stopped; nothing after
    // this point runs.
    if (written.error) {
        out << QStringLiteral("输出文件失败！") << '\n';
        err << "korvoctl export-scores: " << *written.error << '\n';
        return Stopped;
    }
    // A truncated band sheet is only a warning: the workbook is still written and the command
    // returns Success.
    if (written.departmentsLeftOut > 0)
        err << "korvoctl export-scores: the band sheet lists the first "
            << grading::ScoreBands::MaxDepartments << " departments; " << written.departmentsLeftOut
            << " more are left out\n";
    err << "wrote " << rows.size() << " candidates to " << parsed.file << '\n';
    return Success;
}

} // namespace

// Errors thrown from within closeScripts, including the usage error, reach runCommand through the
// callable.
int cmdCloseScripts(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("close-scripts"), err, [&] { return closeScripts(args, out, err); });
}

int cmdExportScores(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("export-scores"), err, [&] { return exportScores(args, out, err); });
}

} // namespace korvo::ctl
