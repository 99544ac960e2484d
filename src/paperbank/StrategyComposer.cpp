/*
 * Drives a strategy-based paper composition in three steps that run() chains. prepare() loads the
 * strategy's question pool through the workspace and plans the composition. solve() runs either
 * the exact integer-programme solver or the seeded search on that in-memory input, and complete()
 * turns the result into a Report. A chosen set goes through finish() and save(), which build the
 * paper record and its links and attach the reuse marks as a hook of the paper store's
 * transaction. When the reuse rule blocks the composition, exhausted() may ask the caller and lift
 * the rule for the held-back questions.
 */
#include "paperbank/StrategyComposer.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "paperbank/CompositionPlan.h"
#include "paperbank/CompositionRandom.h"
#include "paperbank/CompositionReuseMarks.h"
#include "paperbank/StrategyPoolReader.h"
#include "paperbank/StrategyWorkspace.h"

#include <QSet>

namespace korvo::paperbank {

StrategyComposer::StrategyComposer(db::Database& db, int courseId,
                                   const questionbank::CourseParameterNames& names)
    : m_db(db), m_courseId(courseId), m_names(names)
{
}

QString StrategyComposer::exactSummary(const ExactResult& exact)
{
    // An Optimal result reports the objective and the seconds with two decimals. Otherwise the gap
    // is shown as a percentage with one decimal (gap 0.034 shows as 3.4), and the bound also with
    // one decimal.
    if (exact.outcome == ExactResult::Outcome::Optimal)
        return QStringLiteral("精确组卷：已证明最优，各比例偏差之和为%1分，用时%2秒。")
            .arg(exact.objective)
            .arg(exact.seconds, 0, 'f', 2);
    return QStringLiteral(
               "精确组卷：限定时间内找到的最好结果，各比例偏差之和为%1分，与最优的差距至多%2%（下界%3分）。")
        .arg(exact.objective)
        .arg(exact.gap * 100, 0, 'f', 1)
        .arg(exact.bound, 0, 'f', 1);
}

PaperStore::Result StrategyComposer::save(PaperStore& store, const PaperStore::NewPaper& paper,
                                          const CompositionInput& input, const QVector<int>& chosen,
                                          const QVector<int>& usedMarks)
{
    QList<PaperQuestion> questions;
    QList<int> chosenIds;
    // chosen holds indexes into input.pool; the links are written in this order.
    for (int e : chosen) {
        const PoolEntry& p = input.pool[e];
        PaperQuestion q;
        q.stId = p.stId;
        q.muluId = p.folderId;
        q.tx = p.type();
        q.nandu = p.categoryOf(ShareKind::Difficulty);
        q.zhishi = p.categoryOf(ShareKind::Ability);
        q.zhongyao = p.categoryOf(ShareKind::Degree);
        q.haveMedia = p.haveMedia;
        q.fenzhi = p.score;
        q.overtime = p.timeover;
        q.modifyTime = p.modifyTime;
        q.linkZjtimes = p.zjtimes;
        questions << q;
        chosenIds << p.stId;
    }
    QList<int> lowered;
    // Stops at the shorter of pool and usedMarks; every pool entry whose in-memory mark is not 0
    // goes to lowered.
    for (int e = 0; e < input.pool.size() && e < usedMarks.size(); ++e)
        if (usedMarks[e] != 0)
            lowered << input.pool[e].stId;
    const int courseId = store.courseId();
    // The hook captures the course id and both id lists by value, so it holds its own copies when
    // the store calls it inside the transaction; it ignores the paper id and questions the store
    // passes.
    const ReuseMarks marks = ReuseMarks::custom([=](db::Database& db, int, const QList<PaperQuestion>&) {
        CompositionReuseMarks::markComposed(db, courseId, chosenIds, lowered);
    });
    return store.createComposedPaper(paper, questions, marks);
}

StrategyComposer::Report StrategyComposer::finish(const Request& request, const CompositionInput& input,
                                                  const QVector<int>& chosen, const QVector<int>& usedMarks,
                                                  Report report)
{
    PaperStore store(m_db, m_courseId);
    PaperStore::NewPaper paper;
    paper.folderId = request.paperFolderId;
    paper.name = request.paperName;
    paper.typeId = request.paperTypeId;
    // Total score and time are summed over the chosen pool entries, e.g. scores 10, 15 and 25 give
    // a total of 50.
    for (int e : chosen) {
        paper.total += input.pool[e].score;
        paper.totalTime += input.pool[e].timeover;
    }
    paper.questionCount = int(chosen.size());
    try {
        const PaperStore::Result saved = save(store, paper, input, chosen, usedMarks);
        // HasSubFolders gets its own message; every other refusal gets SaveFailedText.
        if (saved.outcome != PaperStore::Outcome::Done) {
            report.outcome = Report::Outcome::SaveFailed;
            report.message =
                saved.outcome == PaperStore::Outcome::HasSubFolders
                    ? QStringLiteral("当前选定试卷库目录有子目录。请选择没有子目录的卷库加入试卷！")
                    : SaveFailedText;
            return report;
        }
        report.outcome = Report::Outcome::Saved;
        report.paper = saved.paper;
        report.message = DoneText;
    } catch (const db::DbError& e) {
        report.outcome = Report::Outcome::SaveFailed;
        report.message = SaveFailedText;
        report.details << QString::fromStdString(e.what()).section(QLatin1Char('\n'), 0, 0);
    }
    return report;
}

StrategyComposer::Report StrategyComposer::exhausted(const QVector<int>& heldBack,
                                                     const CompositionInput& input,
                                                     const std::function<bool()>& askLift, Report report,
                                                     const QString& withoutLift)
{
    report.outcome = Report::Outcome::Refused;
    // The result is Refused with withoutLift when nothing was held back, no askLift was given or
    // the caller declines. Only a yes lifts the rule for the held-back questions' ids.
    if (heldBack.isEmpty() || !askLift || !askLift()) {
        report.message = withoutLift;
        return report;
    }
    QList<int> ids;
    for (int e : heldBack)
        ids << input.pool[e].stId;
    CompositionReuseMarks::lift(m_db, m_courseId, ids);
    report.outcome = Report::Outcome::ReuseRuleLifted;
    report.message = SearchResult::LiftedText;
    return report;
}

StrategyComposer::Prepared StrategyComposer::prepare(const Request& request, StrategyWorkspace& workspace)
{
    Prepared p;
    auto loaded =
        StrategyPoolReader(m_db, m_courseId).load(request.strategyId, request.total, workspace, m_names);
    // No loaded strategy means it no longer exists.
    if (!loaded) {
        p.report.outcome = Report::Outcome::StrategyMissing;
        p.report.message = StrategyMissingText;
        return p;
    }
    // Unreadable rows are kept in details before planning, so a refusal below still reports them.
    p.report.details = loaded->faultyRows;
    p.input = std::move(loaded->input);
    const PlanOutcome planned = planComposition(p.input);
    // A planning refusal leaves outcome at Report's default, Refused, with ready false.
    if (!planned.ok()) {
        p.report.message = planned.refusal->message;
        return p;
    }
    p.plan = planned.plan;
    p.ready = true;
    return p;
}

StrategyComposer::Solution StrategyComposer::solve(const Request& request, const Prepared& prepared,
                                                   const std::function<bool(int)>& progress)
{
    Solution s;
    // The exact path creates a CBC solver for each call and bounds it by the request's time limit.
    if (request.method == Method::Exact) {
        const auto solver = makeCbcSolver();
        s.exact =
            ExactComposer(prepared.input, prepared.plan).run(*solver, MipOptions{request.timeLimitSeconds});
        return s;
    }
    // A given seed makes the search repeatable; without one it is seeded from the clock.
    SeededRandom random = request.seed ? SeededRandom(*request.seed) : SeededRandom::fromClock();
    IntelligentComposer composer(prepared.input, prepared.plan, random);
    composer.setProgress(progress);
    s.search = composer.run();
    return s;
}

StrategyComposer::Report StrategyComposer::complete(const Request& request, const Prepared& prepared,
                                                    const Solution& solution,
                                                    const std::function<bool()>& askLift)
{
    // Starts from the prepared report, so details from loading stay in front of later ones.
    Report report = prepared.report;
    const CompositionInput& input = prepared.input;
    if (solution.exact) {
        const ExactResult& exact = *solution.exact;
        report.exact = exact;
        if (!exact.hasPaper()) {
            // NoSolution ends with ExactNoPaperText. Other paperless outcomes list the reasons
            // and, when the reuse rule blocks the paper, go through exhausted().
            if (exact.outcome == ExactResult::Outcome::NoSolution) {
                report.message = ExactNoPaperText;
                return report;
            }
            report.details << exact.reasons;
            const QString refused =
                ExactRefusedText + QLatin1Char('\n') + exact.reasons.join(QLatin1Char('\n'));
            if (exact.reuseRuleBlocks)
                return exhausted(exact.heldBack, input, askLift, report, refused);
            report.message = refused;
            return report;
        }
        report.details << exact.unmetShares;
        report.total = exact.total;
        report.questionCount = int(exact.chosen.size());
        report.deviation = exact.deviation;
        // The exact path takes the marks from each pool entry's used field, one per entry, in pool
        // order.
        QVector<int> marks;
        for (const PoolEntry& e : input.pool)
            marks << e.used;
        return finish(request, input, exact.chosen, marks, report);
    }

    const SearchResult& found = *solution.search;
    report.search = found;
    switch (found.outcome) {
    // A stopped search returns Stopped without saving; its message stays as prepared.
    case SearchResult::Outcome::Stopped:
        report.outcome = Report::Outcome::Stopped;
        return report;
    case SearchResult::Outcome::RangeExhausted:
        return exhausted(found.heldBack, input, askLift, report, SearchResult::TooFewMatchingText);
    case SearchResult::Outcome::Accepted:
        break;
    }
    report.total = found.total;
    report.questionCount = int(found.chosen.size());
    report.deviation = found.deviation;
    return finish(request, input, found.chosen, found.usedMarks, report);
}

StrategyComposer::Report StrategyComposer::run(const Request& request, StrategyWorkspace& workspace,
                                               const std::function<bool()>& askLift,
                                               const std::function<bool(int)>& progress)
{
    const Prepared prepared = prepare(request, workspace);
    // A report that is not ready already carries its outcome and message.
    if (!prepared.ready)
        return prepared.report;
    return complete(request, prepared, solve(request, prepared, progress), askLift);
}

} // namespace korvo::paperbank
