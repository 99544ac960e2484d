/*
 * Composes a strategy paper exactly by handing an integer program to a MIP solver, after quick
 * checks that can show no paper exists. run first lists the held-back entries, then asks
 * infeasibility for shortfalls per chapter and type and for total-score bounds. Only when these
 * pass does it collect the shares the range cannot meet, build the program and solve it. The
 * program's first columns stand for pool entries, one column per class of interchangeable
 * questions, followed by an over and an under column for each share. run maps the solved values
 * back to pool entries through the entries list that program hands out.
 */
#include "paperbank/ExactComposer.h"

#include "paperbank/IntelligentComposer.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

namespace korvo::paperbank {

namespace {

const char* const KindLabels[] = {"题型", "难度", "知识类型", "级别"};

QString kindLabel(ShareKind k)
{
    return QString::fromUtf8(KindLabels[kindIndex(k)]);
}

} // namespace

ExactComposer::ExactComposer(const CompositionInput& input, const CompositionPlan& plan)
    : m_input(input), m_plan(plan)
{
}

// Returns the reasons no paper can exist, empty when the quick checks pass. With withHeldBack
// true, entries the reuse rule holds back count as usable; run uses this to tell whether the rule
// alone blocks the paper.
QStringList ExactComposer::infeasibility(bool withHeldBack) const
{
    QStringList reasons;
    // Scores of the usable entries of every planned chapter and type.
    QMap<QPair<int, int>, QVector<int>> scores;
    QMap<QPair<int, int>, int> held;
    for (int e = 0; e < m_input.pool.size(); ++e) {
        const PoolEntry& p = m_input.pool[e];
        const QPair<int, int> key(p.chapter, p.type());
        // Entries of a chapter and type the plan gives no questions are ignored, both as usable
        // and as held back.
        if (m_plan.plannedFor(p.chapter, p.type()) == 0)
            continue;
        if (withHeldBack || available(e))
            scores[key] << p.score;
        else
            ++held[key];
    }

    qint64 least = 0;
    qint64 most = 0;
    int divisor = 0;
    for (int c = 0; c < m_plan.perChapterType.size(); ++c) {
        for (int t = 1; t < m_plan.perChapterType[c].size(); ++t) {
            const int wanted = m_plan.perChapterType[c][t];
            if (wanted == 0)
                continue;
            const QPair<int, int> key(c, t);
            QVector<int> s = scores.value(key);
            const QString where = m_input.useChapterWeights
                                      ? QStringLiteral("%1中").arg(m_input.chapterName(c))
                                      : QStringLiteral("所选范围中");
            // A short combination adds a reason and stays out of the score bounds; any such reason
            // returns before the total checks.
            if (s.size() < wanted) {
                QString reason = QStringLiteral("%1“%2”计划%3道题，只有%4道可用，差%5道")
                                     .arg(where, m_input.categoryName(ShareKind::Type, t))
                                     .arg(wanted)
                                     .arg(s.size())
                                     .arg(wanted - s.size());
                if (held.value(key) > 0)
                    reason +=
                        QStringLiteral("（另有%1道因前两次智能组卷用过而暂不可选）").arg(held.value(key));
                reasons << reason + QStringLiteral("。");
                continue;
            }
            std::sort(s.begin(), s.end());
            // Least sums the wanted smallest scores and most the wanted largest. Example: scores
            // 2, 3, 5, 5 with 2 wanted add 5 to least and 10 to most.
            least += std::accumulate(s.begin(), s.begin() + wanted, qint64(0));
            most += std::accumulate(s.end() - wanted, s.end(), qint64(0));
            // The divisor starts at 0 and gcd(0, v) is v, so it ends as the gcd of all usable
            // scores. Example: scores 2, 4, 6 give 2, so a total of 99 cannot be reached.
            for (int v : s)
                divisor = std::gcd(divisor, v);
        }
    }
    if (!reasons.isEmpty())
        return reasons;

    const int total = m_plan.total;
    if (least > total)
        reasons << QStringLiteral("按计划的题数，试卷总分最少为%1分，比要求的%2分多%3分。")
                       .arg(least)
                       .arg(total)
                       .arg(least - total);
    else if (most < total)
        reasons << QStringLiteral("按计划的题数，试卷总分最多为%1分，比要求的%2分少%3分。")
                       .arg(most)
                       .arg(total)
                       .arg(total - most);
    else if (divisor > 1 && total % divisor != 0)
        reasons << QStringLiteral("可选试题的分值都是%1的倍数，凑不出%2分。").arg(divisor).arg(total);
    return reasons;
}

// For each kind, sums the scores of the usable, planned entries per category and lists every
// category whose target exceeds that supply. run reports these lines but does not refuse on them.
QStringList ExactComposer::unmetShares() const
{
    QStringList lines;
    for (ShareKind k : AllShareKinds) {
        QHash<int, qint64> supply;
        for (int e = 0; e < m_input.pool.size(); ++e) {
            const PoolEntry& p = m_input.pool[e];
            if (available(e) && m_plan.plannedFor(p.chapter, p.type()) > 0)
                supply[p.categoryOf(k)] += p.score;
        }
        const QVector<int>& target = m_plan.target[kindIndex(k)];
        for (int id = 1; id < target.size(); ++id) {
            const qint64 have = supply.value(id);
            if (target[id] > have)
                lines << QStringLiteral("%1“%2”要求%3分，所选范围中只有%4分，至少差%5分。")
                             .arg(kindLabel(k), m_input.categoryName(k, id))
                             .arg(target[id])
                             .arg(have)
                             .arg(target[id] - have);
        }
    }
    return lines;
}

IntegerProgram ExactComposer::program(QVector<QVector<int>>* entriesOfColumn) const
{
    IntegerProgram ip;
    QVector<QVector<int>> entries; // per question column, the pool entries it stands for
    // Counts how many usable, planned entries each question has, to tell questions in one chapter
    // from those in two.
    QHash<int, int> entriesOfQuestion;
    for (int e = 0; e < m_input.pool.size(); ++e) {
        const PoolEntry& p = m_input.pool[e];
        if (available(e) && m_plan.plannedFor(p.chapter, p.type()) > 0)
            ++entriesOfQuestion[p.stId];
    }
    // Questions that stand once in the pool and agree in chapter, score and every category are
    // interchangeable: one integer column counts how many of them are chosen, which keeps large pools
    // small for the solver. A question in two chapters keeps a binary column per entry.
    std::map<std::array<int, 6>, int> columnOfClass;
    QHash<int, QVector<int>> columnsOfQuestion;
    QMap<QPair<int, int>, QVector<int>> columnsOfPlan;
    for (int e = 0; e < m_input.pool.size(); ++e) {
        const PoolEntry& p = m_input.pool[e];
        if (!available(e) || m_plan.plannedFor(p.chapter, p.type()) == 0)
            continue;
        const bool single = entriesOfQuestion.value(p.stId) == 1;
        if (single) {
            const std::array<int, 6> key = {p.chapter,
                                            p.score,
                                            p.categoryOf(ShareKind::Type),
                                            p.categoryOf(ShareKind::Difficulty),
                                            p.categoryOf(ShareKind::Ability),
                                            p.categoryOf(ShareKind::Degree)};
            const auto found = columnOfClass.find(key);
            if (found != columnOfClass.end()) {
                entries[found->second] << e;
                // The class column's upper bound grows with its members. Example: three alike
                // questions give one integer column from 0 to 3.
                ip.columns[found->second].upper = entries[found->second].size();
                continue;
            }
            // The new column's index equals entries.size(), because columns and entries grow
            // together and every question column is added before any share column.
            columnOfClass.emplace(key, int(entries.size()));
        }
        const int col = ip.addColumn({"x" + std::to_string(e), 0, 1, 0, true});
        entries << QVector<int>{e};
        if (!single)
            columnsOfQuestion[p.stId] << col;
        // A class is keyed by chapter and type, so each class column belongs to exactly one plan
        // row.
        columnsOfPlan[{p.chapter, p.type()}] << col;
    }
    auto entryOf = [&](int col) -> const PoolEntry& { return m_input.pool[entries[col].first()]; };

    // The chosen scores must add up to exactly T.
    IntegerProgram::Row total{"total", {}, double(m_plan.total), double(m_plan.total)};
    for (int col = 0; col < entries.size(); ++col)
        total.terms.emplace_back(col, entryOf(col).score);
    ip.addRow(std::move(total));

    for (int c = 0; c < m_plan.perChapterType.size(); ++c) {
        for (int t = 1; t < m_plan.perChapterType[c].size(); ++t) {
            const int wanted = m_plan.perChapterType[c][t];
            if (wanted == 0)
                continue;
            // Each planned chapter and type must get exactly A(c, t) questions.
            IntegerProgram::Row row{"plan_c" + std::to_string(c + 1) + "_t" + std::to_string(t),
                                    {},
                                    double(wanted),
                                    double(wanted)};
            for (int col : columnsOfPlan.value({c, t}))
                row.terms.emplace_back(col, 1.0);
            ip.addRow(std::move(row));
        }
    }

    for (auto it = columnsOfQuestion.cbegin(); it != columnsOfQuestion.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        // A question standing in two chapters may be chosen in at most one of them.
        IntegerProgram::Row once{"once_q" + std::to_string(it.key()), {}, -IntegerProgram::Infinity, 1.0};
        for (int col : it.value())
            once.terms.emplace_back(col, 1.0);
        ip.addRow(std::move(once));
    }

    // Every share: chosen score - over + under = target, minimising over + under.
    static const char* const kindCodes[] = {"tx", "nd", "nl", "yq"};
    for (ShareKind k : AllShareKinds) {
        QMap<int, QVector<int>> columnsOfCategory;
        for (int col = 0; col < entries.size(); ++col)
            columnsOfCategory[entryOf(col).categoryOf(k)] << col;
        const QVector<int>& target = m_plan.target[kindIndex(k)];
        QList<int> ids = columnsOfCategory.keys();
        // A targeted category with no candidate still gets a row, so its whole target is charged
        // to under.
        for (int id = 1; id < target.size(); ++id)
            if (target[id] != 0 && !columnsOfCategory.contains(id))
                ids << id;
        std::sort(ids.begin(), ids.end());
        for (int id : ids) {
            const std::string name = std::string(kindCodes[kindIndex(k)]) + std::to_string(id);
            // A category id outside the target table aims at 0.
            const double goal = id >= 0 && id < target.size() ? target[id] : 0;
            // Over and under each cost 1 and other columns cost 0, so the objective is the total
            // absolute deviation from the share targets. Example: a target of 30 met with 26 sets
            // under to 4.
            const int over = ip.addColumn({"over_" + name, 0, IntegerProgram::Infinity, 1, true});
            const int under = ip.addColumn({"under_" + name, 0, IntegerProgram::Infinity, 1, true});
            IntegerProgram::Row share{"share_" + name, {}, goal, goal};
            for (int col : columnsOfCategory.value(id))
                share.terms.emplace_back(col, entryOf(col).score);
            share.terms.emplace_back(over, -1.0);
            share.terms.emplace_back(under, 1.0);
            ip.addRow(std::move(share));
        }
    }
    if (entriesOfColumn)
        *entriesOfColumn = entries;
    return ip;
}

ExactResult ExactComposer::run(MipSolver& solver, const MipOptions& options) const
{
    ExactResult result;
    for (int e = 0; e < m_input.pool.size(); ++e)
        if (!available(e))
            result.heldBack << e;

    result.reasons = infeasibility(false);
    if (!result.reasons.isEmpty()) {
        result.outcome = ExactResult::Outcome::Infeasible;
        // The reuse rule alone blocks the paper when some entries are held back and counting them
        // removes every reason.
        result.reuseRuleBlocks = !result.heldBack.isEmpty() && infeasibility(true).isEmpty();
        return result;
    }
    result.unmetShares = unmetShares();

    QVector<QVector<int>> entries;
    const IntegerProgram ip = program(&entries);
    const MipSolution solution = solver.solve(ip, options);
    result.seconds = solution.seconds;
    result.nodes = solution.nodes;
    switch (solution.status) {
    case MipSolution::Status::Optimal:
        result.outcome = ExactResult::Outcome::Optimal;
        break;
    case MipSolution::Status::Feasible:
        result.outcome = ExactResult::Outcome::Feasible;
        break;
    case MipSolution::Status::Infeasible:
        result.outcome = ExactResult::Outcome::Infeasible;
        // The quick checks passed, so only a general reason can be given here.
        result.reasons << QStringLiteral("按计划的题数，无法用范围中的试题凑出%1分。").arg(m_plan.total);
        return result;
    case MipSolution::Status::NoSolution:
        result.outcome = ExactResult::Outcome::NoSolution;
        result.bound = solution.bound;
        return result;
    }
    for (int col = 0; col < entries.size(); ++col) {
        // The solved value is rounded and capped at the class size. The first entries of the class
        // in pool order are taken, since any of them would do.
        const int taken = std::min<int>(int(std::lround(solution.values[col])), int(entries[col].size()));
        for (int i = 0; i < taken; ++i)
            result.chosen << entries[col][i];
    }
    // Chosen holds pool indices in increasing order, with no repeats.
    std::sort(result.chosen.begin(), result.chosen.end());
    for (int e : result.chosen)
        result.total += m_input.pool[e].score;
    result.objective = solution.objective;
    result.bound = solution.bound;
    result.gap = solution.relativeGap();
    result.deviation = IntelligentComposer::plainDeviation(m_input, m_plan, result.chosen);
    return result;
}

} // namespace korvo::paperbank
