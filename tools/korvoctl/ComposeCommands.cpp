// korvoctl compose: a paper composed by a strategy and saved as the strategy window saves it.
#include "korvoctl/CommandLine.h"
#include "korvoctl/Commands.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "paperbank/CompositionDemo.h"
#include "paperbank/StrategyComposer.h"
#include "paperbank/StrategyStore.h"
#include "paperbank/StrategyWorkspace.h"
#include "questionbank/CourseParameterNames.h"

namespace korvo::ctl {

namespace {

// Holds the parsed options of compose; the ids and total stay 0 only until parseComposeArguments
// fills them, because each of them is required.
struct ComposeArguments
{
    QString db;
    int course = 0;
    int strategy = 0;
    int catalogue = 0;
    QString name;
    int total = 0;
    // Left empty when --seed is not given, and handed to the request as it is.
    std::optional<std::uint32_t> seed;
    // Set by the bare --exact flag, the only option that takes no value; it picks the exact method
    // over the search method.
    bool exact = false;
    double timeLimit = paperbank::ExactComposer::DefaultTimeLimitSeconds;
};

// Reads the arguments as "--option value" pairs plus the lone --exact flag, then checks that the
// required options are present before converting them. Anything not starting with "--", an unknown
// option, a missing value or a repeated option throws CommandUsageError. A value is taken as it
// stands, so "--name --total 100" makes "--total" the name and then reports "100" as unexpected.
ComposeArguments parseComposeArguments(const QStringList& args)
{
    // The options that take a value; --seed and --time-limit are the only optional ones among
    // them.
    const QStringList valued = {QStringLiteral("db"),       QStringLiteral("course"),
                                QStringLiteral("strategy"), QStringLiteral("catalogue"),
                                QStringLiteral("name"),     QStringLiteral("total"),
                                QStringLiteral("seed"),     QStringLiteral("time-limit")};
    QHash<QString, QString> values;
    ComposeArguments a;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--")))
            throw CommandUsageError{QStringLiteral("unexpected argument '%1'").arg(arg)};
        const QString option = arg.mid(2);
        if (option == QLatin1String("exact")) {
            a.exact = true;
            continue;
        }
        if (!valued.contains(option))
            throw CommandUsageError{QStringLiteral("unknown option '%1'").arg(arg)};
        if (i + 1 >= args.size())
            throw CommandUsageError{QStringLiteral("%1 needs a value").arg(arg)};
        if (values.contains(option))
            throw CommandUsageError{QStringLiteral("%1 given twice").arg(arg)};
        // The pre-increment consumes the value so the loop does not read it again as an option.
        values.insert(option, args[++i]);
    }
    // The check is for an empty value, so "--name ''" counts as missing just like an absent
    // --name.
    for (const char* required : {"db", "course", "strategy", "catalogue", "name", "total"})
        if (values.value(QLatin1String(required)).isEmpty())
            throw CommandUsageError{QStringLiteral("--%1 is required").arg(QLatin1String(required))};
    a.db = values.value(QStringLiteral("db"));
    a.course = wholeNumber(QStringLiteral("course"), values.value(QStringLiteral("course")), 1);
    a.strategy = wholeNumber(QStringLiteral("strategy"), values.value(QStringLiteral("strategy")), 1);
    a.catalogue = wholeNumber(QStringLiteral("catalogue"), values.value(QStringLiteral("catalogue")), 1);
    a.name = values.value(QStringLiteral("name"));
    a.total = wholeNumber(QStringLiteral("total"), values.value(QStringLiteral("total")), 1);
    if (values.contains(QStringLiteral("seed"))) {
        bool ok = false;
        // A seed must fit 32 bits: "4294967295" is accepted, while "4294967296" parses but exceeds
        // 0xffffffff and is refused.
        const qulonglong seed = values.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok || seed > 0xffffffffULL)
            throw CommandUsageError{QStringLiteral("--seed must be a whole number from 0 to 4294967295")};
        a.seed = std::uint32_t(seed);
    }
    if (values.contains(QStringLiteral("time-limit"))) {
        bool ok = false;
        a.timeLimit = values.value(QStringLiteral("time-limit")).toDouble(&ok);
        // Zero and negative limits are refused along with text that is not a number; "0.5" is
        // accepted as half a second.
        if (!ok || a.timeLimit <= 0)
            throw CommandUsageError{QStringLiteral("--time-limit must be a positive number of seconds")};
    }
    return a;
}

// Opens the course database, then refuses a strategy that does not exist and a paper catalogue
// that is missing or has children, before anything is composed. The composer's report decides the
// exit code: Saved gives Success, SaveFailed gives Failure, and any other outcome gives Stopped.
int compose(const ComposeArguments& a, QTextStream& out, QTextStream& err)
{
    auto db = openCourseDatabase(a.db, a.course, QStringLiteral("korvoctl-compose"));
    paperbank::StrategyStore strategies(*db, a.course);
    const auto strategy = strategies.read(a.strategy);
    if (!strategy)
        throw CommandUsageError{
            QStringLiteral("strategy %1 does not exist in course %2").arg(a.strategy).arg(a.course)};
    // Both catalogue checks query the course's paper catalogue table, which is a different table
    // from the question catalogues.
    const QString folders = db::courseTable(db::CourseTable::SjkMulu, a.course);
    if (db->scalar(QStringLiteral("SELECT count(*) FROM ") + folders + QStringLiteral(" WHERE MULU_ID = ?"),
                   {a.catalogue})
            .toInt() == 0)
        throw CommandUsageError{
            QStringLiteral("paper catalogue %1 does not exist in course %2").arg(a.catalogue).arg(a.course)};
    // Any row naming this catalogue as its parent makes it a non-leaf, and it is refused.
    if (db->scalar(QStringLiteral("SELECT count(*) FROM ") + folders + QStringLiteral(" WHERE ID_PARENT = ?"),
                   {a.catalogue})
            .toInt() > 0)
        throw CommandUsageError{
            QStringLiteral(
                "paper catalogue %1 has sub-catalogues; papers go only into catalogues without them")
                .arg(a.catalogue)};

    paperbank::StrategyComposer::Request request;
    request.strategyId = a.strategy;
    request.paperFolderId = a.catalogue;
    request.paperName = a.name;
    request.total = a.total;
    request.seed = a.seed;
    request.method =
        a.exact ? paperbank::StrategyComposer::Method::Exact : paperbank::StrategyComposer::Method::Search;
    request.timeLimitSeconds = a.timeLimit;
    // The strategy's paper type, else the first type, as the strategy window offers it.
    request.paperTypeId = strategy->paperTypeId;
    // A paperTypeId of 0 means the strategy names no type, so the lowest id in LXSJShortCut_Lei is
    // used.
    if (request.paperTypeId == 0)
        request.paperTypeId =
            db->scalar(QStringLiteral("SELECT min(SJSHORTCUTLEI_ID) FROM LXSJShortCut_Lei")).toInt();

    const auto names = questionbank::CourseParameterNames::load(*db, a.course);
    paperbank::StrategyWorkspace workspace(*db);
    // Nobody is there to answer whether to lift the reuse rule: it stays.
    const auto report =
        paperbank::StrategyComposer(*db, a.course, names).run(request, workspace, [] { return false; });
    // Detail lines already contained in the message are skipped, so a line is not said twice when
    // the message also goes to out.
    for (const QString& line : report.details)
        if (!report.message.contains(line))
            err << line << '\n';
    // On every outcome except Saved only the message is printed; SaveFailed maps to Failure (2)
    // and any other outcome to Stopped (1).
    if (report.outcome != paperbank::StrategyComposer::Report::Outcome::Saved) {
        out << report.message << '\n';
        return report.outcome == paperbank::StrategyComposer::Report::Outcome::SaveFailed ? Failure : Stopped;
    }
    // For example: "paper 12: total 100, 25 questions, D0 0.5".
    out << "paper " << report.paper.id << ": total " << report.paper.total << ", "
        << report.paper.questionCount << " questions, D0 " << report.deviation << '\n';
    if (report.exact) {
        const paperbank::ExactResult& e = *report.exact;
        // The gap is printed as a percentage with one decimal: a gap of 0.0123 prints as "1.2%".
        out << "exact: "
            << (e.outcome == paperbank::ExactResult::Outcome::Optimal
                    ? QStringLiteral("proven optimal")
                    : QStringLiteral("best found within the time limit"))
            << ", objective " << e.objective << ", bound " << e.bound << ", gap "
            << QString::number(e.gap * 100, 'f', 1) << "%, " << QString::number(e.seconds, 'f', 2) << " s\n";
    } else if (report.search) {
        out << "search: " << report.search->attempts << " attempts\n";
    }
    return Success;
}

} // namespace

// Adds the demo course's composition strategy and says what became of it on out. An empty result
// means no catalogue had questions enough for PaperTotal points. A paperId of 0 means the strategy
// was made but no paper was, and demo->message says why.
void addDemoComposition(db::Database& db, int courseId, QTextStream& out)
{
    const auto demo = paperbank::CompositionDemo::add(db, courseId);
    if (!demo) {
        out << "no composition strategy: no catalogue of the demo course holds questions worth "
            << paperbank::CompositionDemo::PaperTotal << " points\n";
        return;
    }
    out << "composition strategy " << demo->strategyId << " in paper catalogue " << demo->paperFolderId;
    if (demo->paperId != 0)
        out << "; paper " << demo->paperId << ": total " << demo->total << ", " << demo->questionCount
            << " questions\n";
    else
        out << "; no paper: " << demo->message << '\n';
}

// Parsing runs inside the callable, so its CommandUsageError reaches runCommand just as errors
// thrown by compose itself do.
int cmdCompose(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return runCommand(QStringLiteral("compose"), err,
                      [&] { return compose(parseComposeArguments(args), out, err); });
}

} // namespace korvo::ctl
