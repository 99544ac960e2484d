#pragma once

#include "paperbank/CompositionInput.h"
#include "paperbank/CompositionPlan.h"
#include "paperbank/CompositionRandom.h"

#include <QVector>
#include <functional>

namespace korvo::paperbank {

// What a strategy search ends with.
struct SearchResult
{
    enum class Outcome
    {
        Accepted,       // chosen holds the paper
        RangeExhausted, // the range ran out before the planned number of questions was chosen
        Stopped,        // the caller asked to stop
    };
    Outcome outcome = Outcome::Accepted;

    QVector<int> chosen;  // pool entries in the order chosen (the order of the paper)
    int total = 0;        // G, the chosen questions' score
    qint64 deviation = 0; // D0: sum over the category ids 1 to 4 of every kind of the squared budgets
    int attempts = 0;
    int scoreTolerance = 0;    // s when accepted
    qint64 deviationLimit = 0; // L when accepted

    // With RangeExhausted: the entries held back by the reuse rule at that moment (empty when none was,
    // and the range is simply too small).
    QVector<int> heldBack;
    // The reuse marks as the search left them in memory, by pool entry: all 0 once the search lifted
    // the reuse rule on its own.
    QVector<int> usedMarks;

    static inline const QString TooFewMatchingText =
        QStringLiteral("符合组卷方案要求的试题太少，无法组成试卷");
    static inline const QString LiftQuestionText =
        QStringLiteral("符合组卷方案要求的试题太少，无法组成试卷，可能受到要与前二次智能组卷生成的试卷无重复"
                       "试题的约束，是否解除该约束？");
    static inline const QString LiftedText = QStringLiteral("约束已经解除，退出后请重新进行智能组卷。");
};

// The strategy search: shuffled construction under the chapter-and-type plan, local search on the
// weighted squared deviation of the category budgets, one-question score correction, and acceptance
// limits that relax with the attempts. Works on the pool in memory only.
class IntelligentComposer
{
public:
    IntelligentComposer(const CompositionInput& input, const CompositionPlan& plan,
                        CompositionRandom& random);

    // Called before every attempt with its number (1, 2, ...); returning false stops the search.
    void setProgress(std::function<bool(int attempt)> progress) { m_progress = std::move(progress); }

    SearchResult run();

    // The weighted deviation D of a choice of entries: 2 x type budget² + the other kinds' budgets²,
    // over category ids 1 to 4 (for tests and reports).
    static qint64 weightedDeviation(const CompositionInput& input, const CompositionPlan& plan,
                                    const QVector<int>& chosen);
    // D0, the same without the factor 2.
    static qint64 plainDeviation(const CompositionInput& input, const CompositionPlan& plan,
                                 const QVector<int>& chosen);

private:
    void shuffle();
    bool construct(QVector<int>& chosen);
    void resetBudgets(const QVector<int>& chosen);
    qint64 deviation(int weightOfType) const;
    qint64 swapDelta(int out, int in) const;
    qint64 addDelta(int entry) const;
    qint64 removeDelta(int entry) const;
    void apply(int entry, int sign);
    void localSearch(QVector<int>& chosen);
    void correctScore(QVector<int>& chosen);
    int chosenTotal(const QVector<int>& chosen) const;
    void buildBuckets();

    const CompositionInput& m_input;
    const CompositionPlan& m_plan;
    CompositionRandom& m_random;
    std::function<bool(int)> m_progress;

    int m_size = 0;      // P
    int m_typeSlots = 0; // type ids 0 .. m_typeSlots - 1
    // Per pool entry.
    QVector<int> m_score;
    QVector<int> m_chapter;
    QVector<int> m_question; // distinct bank question
    std::array<QVector<int>, 4> m_category;
    QVector<char> m_held;
    QVector<int> m_used;

    // Per attempt.
    QVector<int> m_order; // working list, positions 1 .. P (0 unused)
    QVector<char> m_questionChosen;
    std::array<QVector<qint64>, 4> m_budget;
    QVector<int> m_bucketStart; // by chapter and type: entries in working-list order
    QVector<int> m_bucketEntries;
};

} // namespace korvo::paperbank
