// Strategy composition on synthetic pools of 1,000 to 100,000 questions (a 100-point paper, five types,
// five weighted chapters; bench/paperbank/SyntheticPool.h), printing one table:
//   search  - the seeded search, 10 seeds per pool: time per paper (median and worst), attempts, D0,
//             |G - T|, and the sum of absolute share deviations of its papers (the exact objective);
//   exact   - the exact composer (CBC in process, time limit 5 s): time, status, objective, bound, gap;
//   cbc     - the same programme written as an LP file and solved by the cbc command, as reference.
// Options: --sizes 1000,5000 --seeds 10 --time-limit 5 --keep-lp DIR --no-cbc
#include "SyntheticPool.h"

#include "paperbank/CompositionPlan.h"
#include "paperbank/ExactComposer.h"
#include "paperbank/IntelligentComposer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace korvo;
using namespace korvo::paperbank;

namespace {

// The exact composer's objective for any paper: the absolute deviations of every share.
double shareDeviation(const CompositionInput& in, const CompositionPlan& plan, const QVector<int>& chosen)
{
    double sum = 0;
    for (ShareKind k : AllShareKinds) {
        const QVector<int>& target = plan.target[kindIndex(k)];
        // Each category id of this kind is given a score total, sized 8 slots past the target so
        // that ids just beyond the target's end still count as deviation against a target of 0.
        // Negative ids, and ids of target.size() + 8 or more, are dropped.
        QVector<qint64> got(target.size() + 8, 0);
        for (int e : chosen) {
            const int id = in.pool[e].categoryOf(k);
            if (id >= 0 && id < got.size())
                got[id] += in.pool[e].score;
        }
        // Slot 0 is skipped. Each slot adds |target − got|; for example, a target of 20 against
        // chosen questions of 5 and 10 points in that category adds 5.
        for (int id = 1; id < got.size(); ++id)
            sum += std::abs((id < target.size() ? target[id] : 0) - got[id]);
    }
    return sum;
}

// Sorts its own copy and takes the upper middle: for 10 values it returns index 5, the sixth
// smallest. An empty list gives 0.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// One run of the cbc command. ran stays false when no cbc executable is found, and main then
// prints "-" in the cbc columns.
struct CbcRun
{
    bool ran = false;
    double seconds = 0;
    QString status;
    double objective = 0;
};

CbcRun runCbc(const QString& lpFile, double timeLimit)
{
    CbcRun run;
    const QString cbc = QStandardPaths::findExecutable(QStringLiteral("cbc"));
    if (cbc.isEmpty())
        return run;
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    // Passes the LP file and a wall-clock time limit, then solves and quits.
    p.start(cbc, {lpFile, QStringLiteral("-sec"), QString::number(timeLimit), QStringLiteral("-timeMode"),
                  QStringLiteral("elapsed"), QStringLiteral("-solve"), QStringLiteral("-quit")});
    // Waits a minute beyond the solver's own limit; a limit of 5 s gives 65000 ms. seconds covers
    // the process start as well as the solve.
    p.waitForFinished(int(timeLimit * 1000) + 60000);
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.ran = true;
    const QString output = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Status is the rest of the line after "Result - ", or "?" when absent. main prints only its
    // first word.
    const auto result = QRegularExpression(QStringLiteral("Result - ([^\\n]+)")).match(output);
    run.status = result.hasMatch() ? result.captured(1).trimmed() : QStringLiteral("?");
    const auto objective =
        QRegularExpression(QStringLiteral("Objective value:\\s+([-0-9.eE+]+)")).match(output);
    // Without an "Objective value:" line, objective stays 0.
    if (objective.hasMatch())
        run.objective = objective.captured(1).toDouble();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes = {1000, 5000, 20000, 100000};
    int seeds = 10;
    double timeLimit = ExactComposer::DefaultTimeLimitSeconds;
    bool withCbc = true;
    QString keepLp;
    const QStringList args = app.arguments();
    // Each option that takes a value consumes the next argument. An unknown option, or one missing
    // its value, prints usage and exits with 2. A --sizes entry that is not a number becomes 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& s : args[++i].split(QLatin1Char(',')))
                sizes << s.toInt();
        } else if (args[i] == QLatin1String("--seeds") && i + 1 < args.size()) {
            seeds = args[++i].toInt();
        } else if (args[i] == QLatin1String("--time-limit") && i + 1 < args.size()) {
            timeLimit = args[++i].toDouble();
        } else if (args[i] == QLatin1String("--keep-lp") && i + 1 < args.size()) {
            keepLp = args[++i];
        } else if (args[i] == QLatin1String("--no-cbc")) {
            withCbc = false;
        } else {
            std::fprintf(stderr,
                         "usage: bench_compose [--sizes N,N] [--seeds N] [--time-limit S] [--keep-lp DIR] "
                         "[--no-cbc]\n");
            return 2;
        }
    }
    QTemporaryDir tmp;
    // --keep-lp writes the LP files to a lasting directory. Otherwise they go to a temporary
    // directory that is removed when main returns.
    const QString lpDir = keepLp.isEmpty() ? tmp.path() : keepLp;
    // One solver serves every pool size.
    const auto solver = makeCbcSolver();

    std::printf("%-8s %-6s %9s %9s %8s %7s %7s %8s  |  %-8s %8s %6s %6s %7s  |  %-8s %8s %6s\n", "pool", "Q",
                "search ms", "worst ms", "attempts", "D0", "|G-T|", "sum|dev|", "exact", "ms", "obj", "bound",
                "gap", "cbc", "ms", "obj");
    for (int size : sizes) {
        // The pool's seed is fixed by default, so a given size always yields the same pool; only
        // the search seeds vary.
        const CompositionInput in = bench::syntheticPool(size);
        const PlanOutcome planned = planComposition(in);
        // A refused plan prints its reason and skips the whole row, including exact and cbc.
        if (!planned.ok()) {
            std::printf("%-8d refused: %s\n", size, qPrintable(planned.refusal->message));
            continue;
        }
        QVector<double> ms, d0, gt, dev, attempts;
        // Seeds run from 1 to N, each with a fresh generator. Only run() is timed, not building
        // the composer's inputs.
        for (int seed = 1; seed <= seeds; ++seed) {
            SeededRandom random{std::uint32_t(seed)};
            QElapsedTimer timer;
            timer.start();
            const SearchResult r = IntelligentComposer(in, planned.plan, random).run();
            ms << timer.nsecsElapsed() / 1e6;
            d0 << double(r.deviation);
            gt << std::abs(r.total - in.total);
            dev << shareDeviation(in, planned.plan, r.chosen);
            attempts << r.attempts;
        }
        const double worst = *std::max_element(ms.begin(), ms.end());
        auto mean = [](const QVector<double>& v) {
            return std::accumulate(v.begin(), v.end(), 0.0) / v.size();
        };

        ExactComposer exact(in, planned.plan);
        // The exact composer reports its own time, bound and gap.
        const ExactResult e = exact.run(*solver, MipOptions{timeLimit});
        const char* status = e.outcome == ExactResult::Outcome::Optimal      ? "optimal"
                             : e.outcome == ExactResult::Outcome::Feasible   ? "feasible"
                             : e.outcome == ExactResult::Outcome::Infeasible ? "infeas."
                                                                             : "none";

        CbcRun reference;
        if (withCbc) {
            // One LP file per pool size, such as compose-5000.lp, is written from the same
            // programme the in-process solver used.
            const QString lpFile = QStringLiteral("%1/compose-%2.lp").arg(lpDir).arg(size);
            QFile f(lpFile);
            // If the file cannot be opened, cbc is not run and the row ends in "-".
            if (f.open(QIODevice::WriteOnly)) {
                f.write(QByteArray::fromStdString(exact.program().toLpText()));
                f.close();
                reference = runCbc(lpFile, timeLimit);
            }
        }
        // The gap is a fraction, printed as a percentage: a gap of 0.012 prints as 1.2%.
        std::printf("%-8d %-6d %9.2f %9.2f %8.1f %7.1f %7.1f %8.1f  |  %-8s %8.0f %6.0f %6.1f %6.1f%%  |  ",
                    size, planned.plan.questionCount, median(ms), worst, mean(attempts), mean(d0), mean(gt),
                    mean(dev), status, e.seconds * 1000, e.objective, e.bound, e.gap * 100);
        if (reference.ran)
            std::printf("%-8s %8.0f %6.0f\n", qPrintable(reference.status.section(QLatin1Char(' '), 0, 0)),
                        reference.seconds * 1000, reference.objective);
        else
            std::printf("-\n");
        // Flushes after each row so that slow large pools show progress.
        std::fflush(stdout);
    }
    return 0;
}
