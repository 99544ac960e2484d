#pragma once

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvo::paperbank {

// A mixed-integer linear programme, minimised: columns with bounds and costs, rows with a range.
struct IntegerProgram
{
    static constexpr double Infinity = std::numeric_limits<double>::infinity();

    struct Column
    {
        std::string name;
        double lower = 0;
        double upper = 1;
        double cost = 0;
        bool integer = true;
    };
    struct Row
    {
        std::string name;
        std::vector<std::pair<int, double>> terms; // column, coefficient
        double lower = -Infinity;
        double upper = Infinity;
    };

    std::vector<Column> columns;
    std::vector<Row> rows;

    int addColumn(Column c)
    {
        columns.push_back(std::move(c));
        return int(columns.size()) - 1;
    }
    int addRow(Row r)
    {
        rows.push_back(std::move(r));
        return int(rows.size()) - 1;
    }
    int binaryCount() const
    {
        int n = 0;
        for (const Column& c : columns)
            n += c.integer && c.lower == 0 && c.upper == 1;
        return n;
    }

    // The programme in the LP file format that solvers read (cbc, glpsol, highs).
    std::string toLpText() const;
};

// What a solver was asked for and what it found.
struct MipOptions
{
    double timeLimitSeconds = 5;
};

struct MipSolution
{
    enum class Status
    {
        Optimal,    // proven optimal
        Feasible,   // the time limit ended the search; values hold the best solution found
        Infeasible, // proven to have no solution
        NoSolution, // the time limit ended the search before any solution was found
    };
    Status status = Status::NoSolution;
    std::vector<double> values;
    double objective = 0;
    double bound = 0; // the best lower bound proven
    double seconds = 0;
    long nodes = 0;

    // (objective - bound) / objective; 0 when both are 0.
    double relativeGap() const;
};

// A solver for IntegerProgram. The COIN-OR branch-and-cut solver sits behind makeCbcSolver() so that
// nothing else includes its headers.
class MipSolver
{
public:
    virtual ~MipSolver() = default;
    virtual MipSolution solve(const IntegerProgram& program, const MipOptions& options) = 0;
};

std::unique_ptr<MipSolver> makeCbcSolver();

} // namespace korvo::paperbank
