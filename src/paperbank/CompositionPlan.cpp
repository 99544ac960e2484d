/*
 * Checks a strategy against its pool and works out the numbers the search needs, returning either
 * a plan or the first refusal met. planComposition fills the plan in order: target scores per
 * category from the percentages, score sums and averages per type from the pool, two per-type
 * checks, the planned counts N(t), the question count Q with its two limits, and finally the
 * chapter split. planTypeCounts, orderByAverage and planChapters work only on the plan being built
 * and rely on the fields set before them. The average, target and planned vectors are indexed by
 * id, with slot 0 unused.
 */
#include "paperbank/CompositionPlan.h"

#include <limits>

namespace korvo::paperbank {

QString CompositionRefusal::zeroAverageText(const QString& typeName)
{
    return QStringLiteral(
               "组卷方案的题型设置有问题，所选试题范围中“%1”的试题平均分为0，达不到该题型的分数比例!")
        .arg(typeName);
}

namespace {

CompositionRefusal refuse(CompositionRefusal::Reason reason, const QString& message, int type = 0)
{
    return {reason, message, type};
}

// The planned numbers of each type: N(t) from target and average, then raised one by one while the
// estimated total falls more than one point short of T.
void planTypeCounts(CompositionPlan& plan)
{
    const int types = plan.typeCount;
    // Sums avg(t) times N(t) in 64 bits, so large counts times averages cannot overflow int.
    auto estimate = [&] {
        qint64 e = 0;
        for (int t = 1; t <= types; ++t)
            e += qint64(plan.average[t]) * plan.planned[t];
        return e;
    };
    qint64 estimated = estimate();
    // Stops once the estimate is within one point of T, or at or above it; with no types there is
    // nothing to raise.
    while (plan.total - estimated > 1 && types > 0) {
        int chosen = 0;
        qint64 bestResidual = std::numeric_limits<qint64>::min();
        for (int t = 1; t <= types; ++t) {
            const int target = plan.target[kindIndex(ShareKind::Type)][t];
            if (target == 0)
                continue;
            // Residual is the target score not yet covered. The type with the largest non-negative
            // residual is chosen, and the later type wins a tie through >=. Example: target 30,
            // avg 4, N 7 gives 2; target 20, avg 5, N 4 gives 0; the first type is raised.
            const qint64 residual = target - qint64(plan.average[t]) * plan.planned[t];
            if (residual >= 0 && residual >= bestResidual) {
                bestResidual = residual;
                chosen = t;
            }
        }
        // When every type has passed its target or has target 0, type 1 takes the extra question.
        if (chosen == 0)
            chosen = 1;
        // A type that adds nothing to the estimate would keep the loop going for ever.
        if (plan.average[chosen] <= 0)
            break;
        ++plan.planned[chosen];
        estimated = estimate();
    }
}

// The types by decreasing average. Among equal averages the one standing last in the remaining list
// goes first; a taken type's place is filled with the type that stood last.
QVector<int> orderByAverage(const CompositionPlan& plan)
{
    QVector<int> remaining;
    for (int t = 1; t <= plan.typeCount; ++t)
        remaining << t;
    QVector<int> order;
    while (!remaining.isEmpty()) {
        // Through >=, the last of equal averages wins. Example: averages 5, 3, 5 for types 1 to 3
        // take type 3 first; remaining becomes [1, 2], then type 1 and then type 2 follow.
        int k = 0;
        for (int i = 1; i < remaining.size(); ++i)
            if (plan.average[remaining[i]] >= plan.average[remaining[k]])
                k = i;
        order << remaining[k];
        remaining[k] = remaining.last();
        remaining.removeLast();
    }
    return order;
}

void planChapters(const CompositionInput& input, CompositionPlan& plan)
{
    // Without chapter weights the plan always uses one chapter of weight 100, whatever
    // input.chapterWeights holds.
    const QVector<int> weights = input.useChapterWeights ? input.chapterWeights : QVector<int>{100};
    const int chapters = int(weights.size());
    plan.perChapterType = QVector<QVector<int>>(chapters, QVector<int>(plan.typeCount + 1, 0));
    plan.chapterTarget = QVector<int>(chapters, 0);
    for (int c = 0; c < chapters; ++c) {
        if (weights[c] != 0)
            for (int t = 1; t <= plan.typeCount; ++t)
                plan.perChapterType[c][t] = int(qint64(weights[c]) * plan.planned[t] / 100);
        // W(c) rounds the chapter's share of T; for example, 30 percent of 150 gives 45.
        plan.chapterTarget[c] = nearest(double(weights[c]) * plan.total / 100.0);
    }
    plan.typeOrder = orderByAverage(plan);
    // A single chapter of weight 100 already holds 100 * N(t) / 100 = N(t) of every type, so
    // nothing is left to distribute.
    if (!input.useChapterWeights || chapters == 0)
        return;

    // Budget is the chapter's target minus the estimated score of the questions already placed in
    // it, and it can be negative.
    auto chapterBudget = [&](int c) {
        qint64 budget = plan.chapterTarget[c];
        for (int u = 1; u <= plan.typeCount; ++u)
            budget -= qint64(plan.perChapterType[c][u]) * plan.average[u];
        return budget;
    };
    // Types with the highest averages are placed first, while the chapters still have the most
    // room.
    for (int t : plan.typeOrder) {
        auto plannedOfType = [&] {
            int sum = 0;
            for (int c = 0; c < chapters; ++c)
                sum += plan.perChapterType[c][t];
            return sum;
        };
        while (plannedOfType() < plan.planned[t]) {
            int chosen = -1;
            qint64 best = std::numeric_limits<qint64>::min();
            for (int c = 0; c < chapters; ++c) {
                // A chapter with target 0 never receives a leftover question.
                if (plan.chapterTarget[c] == 0)
                    continue;
                const qint64 budget = chapterBudget(c);
                // The leftover goes to the chapter with the most budget left. On a tie the later
                // chapter gets it, and a chapter already over its target is never chosen.
                if (budget >= 0 && budget >= best) {
                    best = budget;
                    chosen = c;
                }
            }
            // When every chapter is over budget or has target 0, chapter 0 takes the question.
            if (chosen < 0)
                chosen = 0;
            ++plan.perChapterType[chosen][t];
        }
    }
}

} // namespace

PlanOutcome planComposition(const CompositionInput& input)
{
    PlanOutcome out;
    CompositionPlan& plan = out.plan;
    plan.total = input.total;
    // The course's number of types decides first; only when it is not positive does the length of
    // the type percentage table stand in.
    plan.typeCount = input.categoryCounts[kindIndex(ShareKind::Type)];
    if (plan.typeCount <= 0)
        plan.typeCount = int(input.percentages[kindIndex(ShareKind::Type)].size());

    for (ShareKind k : AllShareKinds) {
        // The limit reaches every id that shares, counts or pool entries use, so target can be
        // indexed by any of them. For types the limit also reaches typeCount.
        const int limit = std::max(input.categoryLimit(k), k == ShareKind::Type ? plan.typeCount : 0);
        QVector<int>& target = plan.target[kindIndex(k)];
        target = QVector<int>(limit + 1, 0);
        for (int id = 1; id <= limit; ++id)
            target[id] = nearest(double(input.percentage(k, id)) * input.total / 100.0);
    }

    const int types = plan.typeCount;
    QVector<int> count(types + 1, 0);
    plan.typeScore = QVector<int>(types + 1, 0);
    for (const PoolEntry& e : input.pool) {
        const int t = e.type();
        // Entries whose type lies outside 1 .. typeCount add to no count or sum.
        if (t >= 1 && t <= types) {
            ++count[t];
            plan.typeScore[t] += e.score;
        }
    }
    plan.average = QVector<int>(types + 1, 0);
    for (int t = 1; t <= types; ++t)
        plan.average[t] = count[t] > 0 ? nearest(double(plan.typeScore[t]) / count[t])
                                       : CompositionPlan::NoQuestionsAverage;

    const QVector<int>& typeTarget = plan.target[kindIndex(ShareKind::Type)];
    for (int t = 1; t <= types; ++t) {
        // Example: a type targeted at 30 points whose pool questions sum to 24 is refused.
        if (plan.typeScore[t] < typeTarget[t]) {
            out.refusal = refuse(CompositionRefusal::Reason::TypeShareTooLarge,
                                 CompositionRefusal::TypeShareTooLargeText, t);
            return out;
        }
    }
    for (int t = 1; t <= types; ++t) {
        // This can still happen after the sum check, because the average is rounded: 1 point over
        // 3 questions averages 0.33, which rounds to 0.
        if (plan.average[t] == 0 && typeTarget[t] != 0) {
            out.refusal =
                refuse(CompositionRefusal::Reason::ZeroAverage,
                       CompositionRefusal::zeroAverageText(input.categoryName(ShareKind::Type, t)), t);
            return out;
        }
    }

    plan.planned = QVector<int>(types + 1, 0);
    for (int t = 1; t <= types; ++t)
        plan.planned[t] = plan.average[t] > 0 ? nearest(double(typeTarget[t]) / plan.average[t]) : 0;
    planTypeCounts(plan);

    for (int t = 1; t <= types; ++t)
        plan.questionCount += plan.planned[t];
    // The pool counts entries, so a question whose folder lies in two chapters counts twice here.
    // This check comes first, so a pool that is too small reports TooFewQuestions even when Q is
    // also above 100.
    if (input.pool.size() < plan.questionCount) {
        out.refusal =
            refuse(CompositionRefusal::Reason::TooFewQuestions, CompositionRefusal::TooFewQuestionsText);
        return out;
    }
    if (plan.questionCount > CompositionInput::MaxQuestions) {
        out.refusal =
            refuse(CompositionRefusal::Reason::TooManyQuestions, CompositionRefusal::TooManyQuestionsText);
        return out;
    }

    // Chapters are planned only after every check has passed.
    planChapters(input, plan);
    return out;
}

} // namespace korvo::paperbank
