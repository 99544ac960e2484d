#pragma once

#include "paperbank/CompositionInput.h"
#include "paperbank/CompositionPlan.h"
#include "paperbank/IntegerProgram.h"

#include <QStringList>
#include <QVector>

namespace korvo::paperbank {

struct ExactResult
{
    enum class Outcome
    {
        Optimal,    // proven optimal
        Feasible,   // the best paper found within the time limit; gap tells how far from proven
        Infeasible, // the strategy cannot be met; reasons say why
        NoSolution, // the time limit ended the search before any paper was found
    };
    Outcome outcome = Outcome::Infeasible;

    // Why the strategy cannot be met, in the composer's words, one line each.
    QStringList reasons;
    // Shares the range cannot meet exactly (the paper is still made; its deviation shows them).
    QStringList unmetShares;
    // With Infeasible: counting the questions held back by the reuse rule would have been enough.
    bool reuseRuleBlocks = false;
    QVector<int> heldBack; // entries held back by the reuse rule

    QVector<int> chosen; // pool entries, in pool order
    int total = 0;
    qint64 deviation = 0; // D0 of the paper, as the strategy search measures it
    double objective = 0; // sum of the absolute deviations of every share
    double bound = 0;     // the best proven lower bound of the objective
    double gap = 0;       // (objective - bound) / objective
    double seconds = 0;
    long nodes = 0;

    bool hasPaper() const { return outcome == Outcome::Optimal || outcome == Outcome::Feasible; }
};

// The strategy solved as an integer programme: the paper's total equals T, the planned numbers of
// every chapter and type hold, no question twice, held-back questions left out; the objective is the
// sum of the absolute deviations of every share from its target, over all category ids of the four
// kinds. Checks the range before solving and says what cannot be met and by how much.
class ExactComposer
{
public:
    static constexpr double DefaultTimeLimitSeconds = 5;

    ExactComposer(const CompositionInput& input, const CompositionPlan& plan);

    // The reasons the plan cannot be met from the range; counting held-back questions as available
    // when withHeldBack. Empty when nothing is evidently wrong.
    QStringList infeasibility(bool withHeldBack) const;
    // Shares whose target exceeds what the range's available questions of that category hold.
    QStringList unmetShares() const;

    // The programme: first the question columns (one per group of interchangeable available entries of
    // a planned chapter and type, counting how many of the group are chosen), then the deviation
    // columns. entriesOfColumn maps the question columns back to their pool entries, in pool order.
    IntegerProgram program(QVector<QVector<int>>* entriesOfColumn = nullptr) const;

    ExactResult run(MipSolver& solver, const MipOptions& options = {}) const;

private:
    bool available(int entry) const { return m_input.pool[entry].used == 0; }

    const CompositionInput& m_input;
    const CompositionPlan& m_plan;
};

} // namespace korvo::paperbank
