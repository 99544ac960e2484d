// korvoctl simulate-exam: a rehearsal of an exam with simulated candidates, before a large exam.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"

#include "exams/ExamRehearsal.h"

#include <stdexcept>

namespace korvo::ctl {

namespace {

// Parsed options for one rehearsal; the counts stay 0 and the flags stay false until the parser
// fills them.
struct SimulateArguments
{
    QString db;
    int course = 0;
    int paper = 0;
    int candidates = 0;
    int seconds = 0;
    QString log;
    bool keep = false;
    // Count of candidates that answer offline; stays 0 unless --offline is given, and can never
    // exceed candidates.
    int offline = 0;
    QString offlineDir;
    bool handInTwice = false;
};

// Reads --keep and --hand-in-twice as bare flags and every other option as a "--name value" pair,
// then checks the values for required options, numbers and offline consistency, throwing
// CommandUsageError on the first problem.
SimulateArguments parseSimulationArguments(const QStringList& args)
{
    const QStringList names = {QStringLiteral("db"),      QStringLiteral("course"),
                               QStringLiteral("paper"),   QStringLiteral("candidates"),
                               QStringLiteral("seconds"), QStringLiteral("log"),
                               QStringLiteral("offline"), QStringLiteral("offline-dir")};
    QHash<QString, QString> values;
    SimulateArguments a;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--keep")) {
            a.keep = true;
            continue;
        }
        if (arg == QLatin1String("--hand-in-twice")) {
            a.handInTwice = true;
            continue;
        }
        // A word without the leading "--" gives an empty name, which is not in names, so a stray
        // value such as "3" is rejected as unexpected; "--course 3" gives name "course" and value
        // "3".
        const QString name = arg.startsWith(QLatin1String("--")) ? arg.mid(2) : QString();
        if (!names.contains(name))
            throw CommandUsageError{QStringLiteral("unexpected argument '%1'").arg(arg)};
        // An option as the last word has no value to take, so it is refused rather than read past
        // the end.
        if (i + 1 >= args.size())
            throw CommandUsageError{QStringLiteral("%1 needs a value").arg(arg)};
        // A repeated option is an error, not a silent override.
        if (values.contains(name))
            throw CommandUsageError{QStringLiteral("%1 given twice").arg(arg)};
        // The pre-increment consumes the value so the loop resumes at the next option.
        values.insert(name, args[++i]);
    }
    // The first five names (db, course, paper, candidates, seconds) are required, so the order of
    // names matters; log, offline and offline-dir may be omitted.
    for (const QString& required : names.mid(0, 5))
        if (values.value(required).isEmpty())
            throw CommandUsageError{QStringLiteral("--%1 is required").arg(required)};
    a.db = values.value(QStringLiteral("db"));
    a.course = wholeNumber(QStringLiteral("course"), values.value(QStringLiteral("course")), 1);
    a.paper = wholeNumber(QStringLiteral("paper"), values.value(QStringLiteral("paper")), 1);
    a.candidates = wholeNumber(QStringLiteral("candidates"), values.value(QStringLiteral("candidates")), 1);
    a.seconds = wholeNumber(QStringLiteral("seconds"), values.value(QStringLiteral("seconds")), 1);
    a.log = values.value(QStringLiteral("log"));
    // Offline is parsed only when given, with 0 as the third wholeNumber argument where the
    // required counts pass 1.
    if (values.contains(QStringLiteral("offline")))
        a.offline = wholeNumber(QStringLiteral("offline"), values.value(QStringLiteral("offline")), 0);
    a.offlineDir = values.value(QStringLiteral("offline-dir"));
    if (a.offline > 0 && a.offlineDir.isEmpty())
        throw CommandUsageError{QStringLiteral("--offline needs --offline-dir")};
    // For example, --offline 5 with --candidates 3 is refused.
    if (a.offline > a.candidates)
        throw CommandUsageError{QStringLiteral("--offline is more than --candidates")};
    return a;
}

// Copies the arguments into rehearsal options, runs the rehearsal, writes failures, problems and
// totals to err and only the summary line to out, and returns Success just when the report is ok.
int simulate(const SimulateArguments& a, QTextStream& out, QTextStream& err)
{
    exams::RehearsalOptions options;
    {
        // Checks the database and the course before anything is written.
        auto db = openCourseDatabase(a.db, a.course, QStringLiteral("korvoctl-simulate-exam"));
        // The opened database goes out of scope at the closing brace, so only its url reaches the
        // rehearsal.
        options.url = db->url();
    }
    options.courseId = a.course;
    options.paperId = a.paper;
    options.candidates = a.candidates;
    options.seconds = a.seconds;
    options.logFile = a.log;
    options.keep = a.keep;
    options.offline = a.offline;
    options.offlineDir = a.offlineDir;
    options.handInTwice = a.handInTwice;
    // The callback holds err by reference and flushes after each line, so progress appears while
    // the rehearsal is still running.
    options.progress = [&](const QString& line) {
        err << line << '\n';
        err.flush();
    };
    exams::RehearsalReport report;
    // A runtime_error from the rehearsal becomes a CommandUsageError so runCommand reports it like
    // any other usage error.
    try {
        report = exams::ExamRehearsal(options).run();
    } catch (const std::runtime_error& e) {
        throw CommandUsageError{QString::fromStdString(e.what())};
    }
    for (const QString& failure : report.failures)
        err << "candidate not through: " << failure << '\n';
    for (const QString& problem : report.verdict.problems)
        err << "not as acknowledged: " << problem << '\n';
    err << QStringLiteral(
               "exam %1: %2 of %3 candidates sat it, %4 closed with every answer saved; %5 polls, %6 "
               "heartbeats, %7 saves sent; %8 answer rows checked, %9 lost, %10 wrong IsCorrect, "
               "%11 duplicated; invigilator refresh p50 %12 ms")
               .arg(report.examId)
               .arg(report.admitted)
               .arg(report.candidates)
               .arg(report.closedClean)
               .arg(report.polls)
               .arg(report.heartbeats)
               .arg(report.savesSent)
               .arg(report.verdict.checked)
               .arg(report.verdict.lost)
               .arg(report.verdict.wrongIsCorrect)
               .arg(report.verdict.duplicates)
               .arg(QString::number(report.refresh.p50, 'f', 1))
        << '\n';
    // The offline line is printed only when some candidates answered offline.
    if (report.offline > 0)
        err << QStringLiteral("%1 candidates answered offline; %2 hand-ins taken")
                   .arg(report.offline)
                   .arg(report.handIns)
            << '\n';
    out << report.summaryLine() << '\n';
    return report.ok() ? Success : Stopped;
}

} // namespace

// Parsing happens inside the lambda, so its usage errors are thrown within runCommand.
int cmdSimulateExam(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("simulate-exam"), err,
                      [&] { return simulate(parseSimulationArguments(args), out, err); });
}

} // namespace korvo::ctl
