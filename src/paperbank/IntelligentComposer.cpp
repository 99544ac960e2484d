/*
 * Searches at random for a paper that fits a CompositionPlan. Each attempt of run shuffles the
 * pool into m_order, lets construct fill every chapter-and-type quota in that order, sets the
 * per-category budgets (target minus chosen scores), improves them by swaps in localSearch and
 * fixes the total by one add or remove in correctScore. Each step reads the budgets, m_order and
 * m_questionChosen that the step before left. Failed attempts loosen the score tolerance and the
 * deviation limit, and the reuse marks are dropped once.
 */
#include "paperbank/IntelligentComposer.h"

#include <QHash>
#include <cstdlib>

namespace korvo::paperbank {

namespace {

// Only the category ids 1 to 4 of each kind enter the deviation, whatever the number of categories.
constexpr int DeviationIds = 4;
// A swap or correction must bring the weighted deviation to at most the best so far, which starts
// at SearchStart. localSearch stops once its best is at most GoodEnough or after MaxPasses - 1
// passes.
constexpr qint64 SearchStart = 100000;
constexpr qint64 GoodEnough = 100;
constexpr int MaxPasses = 30;
constexpr qint64 InitialLimit = 400;
constexpr qint64 LimitStep = 500;

// The weighted square of a budget, or 0 for ids outside 1 to 4: weight 2 and budget -3 give 18, so
// a shortfall and an excess of the same size cost the same.
inline qint64 term(int weight, int id, qint64 budget)
{
    return id >= 1 && id <= DeviationIds ? weight * budget * budget : 0;
}

// Weights of the kinds in D: question types count twice.
constexpr std::array<int, 4> SearchWeights = {2, 1, 1, 1};

} // namespace

// Copies the pool into parallel arrays indexed by entry; entries already used start held back.
IntelligentComposer::IntelligentComposer(const CompositionInput& input, const CompositionPlan& plan,
                                         CompositionRandom& random)
    : m_input(input), m_plan(plan), m_random(random)
{
    m_size = int(input.pool.size());
    m_score.resize(m_size);
    m_chapter.resize(m_size);
    m_question.resize(m_size);
    m_held.resize(m_size);
    m_used.resize(m_size);
    for (auto& c : m_category)
        c.resize(m_size);
    QHash<int, int> questionIndex;
    int typeLimit = plan.typeCount;
    for (int e = 0; e < m_size; ++e) {
        const PoolEntry& p = input.pool[e];
        m_score[e] = p.score;
        m_chapter[e] = p.chapter;
        auto it = questionIndex.find(p.stId);
        if (it == questionIndex.end())
            it = questionIndex.insert(p.stId, int(questionIndex.size()));
        m_question[e] = it.value();
        for (int k = 0; k < 4; ++k)
            m_category[k][e] = p.category[k];
        m_used[e] = p.used;
        m_held[e] = p.used != 0;
        typeLimit = std::max(typeLimit, p.type());
    }
    m_typeSlots = typeLimit + 1;
    m_questionChosen.resize(questionIndex.size());
    for (int k = 0; k < 4; ++k) {
        // Each budget covers at least ids 0 to DeviationIds, plus every target id and pool id of
        // its kind, so ids 1 to 4 always index safely.
        int limit = std::max(DeviationIds, int(plan.target[k].size()) - 1);
        for (int e = 0; e < m_size; ++e)
            limit = std::max(limit, m_category[k][e]);
        m_budget[k].resize(limit + 1);
    }
    // Positions run from 1 to P, so position 0 stays unused.
    m_order.resize(m_size + 1);
}

void IntelligentComposer::shuffle()
{
    // Positions 1 .. P. The partner of position m is drawn from 0 .. m - 1 with 0 read as 1: position 1
    // is twice as likely as any other, and m never swaps with itself while m > 1.
    for (int pos = 1; pos <= m_size; ++pos)
        m_order[pos] = pos - 1;
    for (int i = 0; i < m_size; ++i) {
        const int m = m_size - i;
        int g = m_random.below(m);
        if (g == 0)
            g = 1;
        std::swap(m_order[g], m_order[m]);
    }
}

// Takes entries in shuffled order until questionCount are chosen. It skips held entries, a second
// entry of an already chosen question, entries outside the plan's chapters or type slots, and
// entries whose chapter-and-type quota is full. False means the range ran out first.
bool IntelligentComposer::construct(QVector<int>& chosen)
{
    chosen.clear();
    std::fill(m_questionChosen.begin(), m_questionChosen.end(), 0);
    const int chapters = int(m_plan.perChapterType.size());
    QVector<int> taken(std::max(chapters, 1) * m_typeSlots, 0);
    const int wanted = m_plan.questionCount;
    for (int pos = 1; pos <= m_size && chosen.size() < wanted; ++pos) {
        const int e = m_order[pos];
        if (m_held[e] || m_questionChosen[m_question[e]])
            continue;
        const int c = m_chapter[e];
        const int t = m_category[0][e];
        if (c < 0 || c >= chapters || t < 0 || t >= m_typeSlots)
            continue;
        int& count = taken[c * m_typeSlots + t];
        if (count >= m_plan.plannedFor(c, t))
            continue;
        ++count;
        m_questionChosen[m_question[e]] = 1;
        chosen << e;
    }
    return chosen.size() >= wanted;
}

// Afterwards budget[k][id] is the score still missing in that category: a target of 20 with chosen
// entries of 5 and 10 leaves 5, and a negative budget is an excess.
void IntelligentComposer::resetBudgets(const QVector<int>& chosen)
{
    for (int k = 0; k < 4; ++k) {
        QVector<qint64>& b = m_budget[k];
        for (int id = 0; id < b.size(); ++id)
            b[id] = id < m_plan.target[k].size() ? m_plan.target[k][id] : 0;
    }
    for (int e : chosen)
        apply(e, -1);
}

// Sign -1 puts the entry's score into the paper and lowers its budgets; +1 takes it back out.
void IntelligentComposer::apply(int entry, int sign)
{
    for (int k = 0; k < 4; ++k) {
        const int id = m_category[k][entry];
        if (id >= 0 && id < m_budget[k].size())
            m_budget[k][id] += sign * qint64(m_score[entry]);
    }
}

qint64 IntelligentComposer::deviation(int weightOfType) const
{
    qint64 d = 0;
    for (int k = 0; k < 4; ++k) {
        const int w = k == 0 ? weightOfType : 1;
        for (int id = 1; id <= DeviationIds && id < m_budget[k].size(); ++id)
            d += term(w, id, m_budget[k][id]);
    }
    return d;
}

// The change in weighted deviation if out leaves and in enters, read without changing the budgets.
// When both share an id, only that term moves: weight 1, budget 4, so 3 and si 5 give 2² - 4² =
// -12.
qint64 IntelligentComposer::swapDelta(int out, int in) const
{
    qint64 delta = 0;
    const qint64 so = m_score[out];
    const qint64 si = m_score[in];
    for (int k = 0; k < 4; ++k) {
        const int w = SearchWeights[k];
        const int io = m_category[k][out];
        const int ii = m_category[k][in];
        const QVector<qint64>& b = m_budget[k];
        if (io == ii) {
            if (io >= 1 && io <= DeviationIds)
                delta += term(w, io, b[io] + so - si) - term(w, io, b[io]);
        } else {
            if (io >= 1 && io <= DeviationIds)
                delta += term(w, io, b[io] + so) - term(w, io, b[io]);
            if (ii >= 1 && ii <= DeviationIds)
                delta += term(w, ii, b[ii] - si) - term(w, ii, b[ii]);
        }
    }
    return delta;
}

// Its score comes off each of its budgets.
qint64 IntelligentComposer::addDelta(int entry) const
{
    qint64 delta = 0;
    for (int k = 0; k < 4; ++k) {
        const int id = m_category[k][entry];
        if (id >= 1 && id <= DeviationIds)
            delta += term(SearchWeights[k], id, m_budget[k][id] - m_score[entry]) -
                     term(SearchWeights[k], id, m_budget[k][id]);
    }
    return delta;
}

// Its score goes back onto each of its budgets.
qint64 IntelligentComposer::removeDelta(int entry) const
{
    qint64 delta = 0;
    for (int k = 0; k < 4; ++k) {
        const int id = m_category[k][entry];
        if (id >= 1 && id <= DeviationIds)
            delta += term(SearchWeights[k], id, m_budget[k][id] + m_score[entry]) -
                     term(SearchWeights[k], id, m_budget[k][id]);
    }
    return delta;
}

void IntelligentComposer::buildBuckets()
{
    // The working list split by chapter and type, each part in working-list order: scanning a part is
    // scanning the working list for entries of that chapter and type.
    const int chapters = std::max(1, int(m_plan.perChapterType.size()));
    const int keys = chapters * m_typeSlots;
    m_bucketStart.fill(0, keys + 1);
    m_bucketEntries.resize(m_size);
    auto keyOf = [&](int e) {
        const int c = m_chapter[e];
        const int t = m_category[0][e];
        if (c < 0 || c >= chapters || t < 0 || t >= m_typeSlots)
            return -1;
        return c * m_typeSlots + t;
    };
    // Counting sort: counts go into m_bucketStart[key + 1], prefix sums turn them into starts, and
    // fill places the entries in working order. Held and chosen entries are included; localSearch
    // skips them.
    for (int e = 0; e < m_size; ++e) {
        const int key = keyOf(e);
        if (key >= 0)
            ++m_bucketStart[key + 1];
    }
    for (int k = 0; k < keys; ++k)
        m_bucketStart[k + 1] += m_bucketStart[k];
    QVector<int> fill(m_bucketStart.begin(), m_bucketStart.end() - 1);
    for (int pos = 1; pos <= m_size; ++pos) {
        const int e = m_order[pos];
        const int key = keyOf(e);
        if (key >= 0)
            m_bucketEntries[fill[key]++] = e;
    }
}

// For each chosen slot, scans its own chapter-and-type bucket and takes the first entry whose swap
// keeps the deviation at or under best, so every quota holds. Before the first swap best is
// SearchStart, so that swap may even raise the deviation; after it, best equals current.
void IntelligentComposer::localSearch(QVector<int>& chosen)
{
    buildBuckets();
    qint64 current = deviation(SearchWeights[0]);
    qint64 best = SearchStart;
    bool swapped = true;
    for (int pass = 1; best > GoodEnough && pass < MaxPasses && swapped; ++pass) {
        swapped = false;
        for (int i = 0; i < chosen.size(); ++i) {
            const int x = chosen[i];
            // No range check is needed: construct admitted only entries with a valid chapter and
            // type, and swaps stay inside one bucket.
            const int key = m_chapter[x] * m_typeSlots + m_category[0][x];
            for (int j = m_bucketStart[key]; j < m_bucketStart[key + 1]; ++j) {
                const int y = m_bucketEntries[j];
                if (m_held[y] || m_questionChosen[m_question[y]])
                    continue;
                const qint64 candidate = current + swapDelta(x, y);
                if (candidate > best)
                    continue;
                apply(x, +1);
                apply(y, -1);
                m_questionChosen[m_question[x]] = 0;
                m_questionChosen[m_question[y]] = 1;
                chosen[i] = y;
                current = candidate;
                best = candidate;
                swapped = true;
                break;
            }
        }
    }
}

int IntelligentComposer::chosenTotal(const QVector<int>& chosen) const
{
    int g = 0;
    for (int e : chosen)
        g += m_score[e];
    return g;
}

// One step only. When the paper is short, it adds one available entry of planned type whose score
// equals the gap exactly (97 of 100 looks for a 3-point entry), ignoring chapter quotas. When the
// paper is over, it removes a chosen entry whose score equals the excess. With no match, nothing
// changes.
void IntelligentComposer::correctScore(QVector<int>& chosen)
{
    const int total = chosenTotal(chosen);
    const qint64 current = deviation(SearchWeights[0]);
    if (total < m_plan.total) {
        if (chosen.size() >= CompositionInput::MaxQuestions)
            return;
        const int missing = m_plan.total - total;
        int pick = -1;
        qint64 best = SearchStart;
        for (int pos = 1; pos <= m_size; ++pos) {
            const int e = m_order[pos];
            const int t = m_category[0][e];
            if (m_held[e] || m_questionChosen[m_question[e]] || m_score[e] != missing)
                continue;
            if (t < 1 || t >= m_plan.planned.size() || m_plan.planned[t] == 0)
                continue;
            const qint64 d = current + addDelta(e);
            if (d < best) {
                best = d;
                pick = e;
            }
        }
        if (pick >= 0) {
            apply(pick, -1);
            m_questionChosen[m_question[pick]] = 1;
            chosen << pick;
        }
    } else if (total > m_plan.total) {
        const int excess = total - m_plan.total;
        int pickAt = -1;
        qint64 best = SearchStart;
        for (int i = 0; i < chosen.size(); ++i) {
            const int e = chosen[i];
            if (m_score[e] != excess)
                continue;
            const qint64 d = current + removeDelta(e);
            if (d < best) {
                best = d;
                pickAt = i;
            }
        }
        if (pickAt >= 0) {
            const int e = chosen[pickAt];
            apply(e, +1);
            m_questionChosen[m_question[e]] = 0;
            // The last entry moves into the gap, so chosen loses its order.
            chosen[pickAt] = chosen.last();
            chosen.removeLast();
        }
    }
}

// Ends only when the progress callback stops it, the range runs out or a paper is accepted. k
// counts failures: from the sixth on, the limit rises by LimitStep each time (400, then 900), and
// once k passes 30 the tolerance grows by one each attempt.
SearchResult IntelligentComposer::run()
{
    SearchResult result;
    int k = 0;
    int tolerance = 0;
    qint64 limit = InitialLimit;
    bool lifted = false;
    QVector<int> chosen;
    for (int attempt = 1;; ++attempt) {
        result.attempts = attempt;
        if (m_progress && !m_progress(attempt)) {
            result.outcome = SearchResult::Outcome::Stopped;
            return result;
        }
        shuffle();
        if (!construct(chosen)) {
            // Lists the held entries so the caller can tell whether the reuse rule blocked the
            // range; after the marks are dropped, the list is empty.
            result.outcome = SearchResult::Outcome::RangeExhausted;
            for (int e = 0; e < m_size; ++e)
                if (m_held[e])
                    result.heldBack << e;
            result.usedMarks = m_used;
            return result;
        }
        resetBudgets(chosen);
        localSearch(chosen);
        correctScore(chosen);
        const int total = chosenTotal(chosen);
        const qint64 plain = deviation(1);

        if (k > 30)
            ++tolerance;
        // Once k passes 10, if any entry is held, all holds and used marks are cleared, k and the
        // limit restart, and this attempt is dropped; tolerance keeps its value.
        if (k > 10 && !lifted) {
            const bool anyHeld = std::any_of(m_held.begin(), m_held.end(), [](char h) { return h != 0; });
            lifted = true;
            if (anyHeld) {
                std::fill(m_held.begin(), m_held.end(), 0);
                std::fill(m_used.begin(), m_used.end(), 0);
                k = 0;
                limit = InitialLimit;
                continue;
            }
            ++k;
        }
        // Acceptance uses the unweighted deviation, not the search weights.
        if (std::abs(total - m_plan.total) <= tolerance && plain <= limit) {
            result.outcome = SearchResult::Outcome::Accepted;
            result.chosen = chosen;
            result.total = total;
            result.deviation = plain;
            result.scoreTolerance = tolerance;
            result.deviationLimit = limit;
            result.usedMarks = m_used;
            return result;
        }
        ++k;
        if (k > 5)
            limit += LimitStep;
    }
}

namespace {

// Recomputes the budgets for ids 1 to 4 of each kind from the plan's targetOf and the given paper,
// independent of any search state.
qint64 deviationOf(const CompositionInput& input, const CompositionPlan& plan, const QVector<int>& chosen,
                   int weightOfType)
{
    qint64 d = 0;
    for (int k = 0; k < 4; ++k) {
        for (int id = 1; id <= DeviationIds; ++id) {
            qint64 budget = plan.targetOf(AllShareKinds[k], id);
            for (int e : chosen)
                if (input.pool[e].category[k] == id)
                    budget -= input.pool[e].score;
            d += term(k == 0 ? weightOfType : 1, id, budget);
        }
    }
    return d;
}

} // namespace

qint64 IntelligentComposer::weightedDeviation(const CompositionInput& input, const CompositionPlan& plan,
                                              const QVector<int>& chosen)
{
    return deviationOf(input, plan, chosen, SearchWeights[0]);
}

qint64 IntelligentComposer::plainDeviation(const CompositionInput& input, const CompositionPlan& plan,
                                           const QVector<int>& chosen)
{
    return deviationOf(input, plan, chosen, 1);
}

} // namespace korvo::paperbank
