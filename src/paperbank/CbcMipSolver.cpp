// The only file that includes the COIN-OR headers: IntegerProgram solved by CBC, in process.
#include "paperbank/IntegerProgram.h"

#include <CbcModel.hpp>
#include <CbcSolver.hpp>
#include <CoinMessageHandler.hpp>
#include <OsiClpSolverInterface.hpp>

#include <chrono>
#include <string>

namespace korvo::paperbank {

namespace {

// CbcMain1 needs a callback; this one returns 0 at every call and does nothing.
int noCallback(CbcModel*, int)
{
    return 0;
}

// Translates an IntegerProgram into an OsiClp problem and runs CBC on it in process.
class CbcMipSolver final : public MipSolver
{
public:
    MipSolution solve(const IntegerProgram& program, const MipOptions& options) override
    {
        // The measured time covers building the matrix as well as the search.
        const auto started = std::chrono::steady_clock::now();
        OsiClpSolverInterface solver;
        const double infinity = solver.getInfinity();
        // Only the exact IntegerProgram::Infinity values are mapped to the solver's infinity;
        // every other bound passes through unchanged.
        auto finite = [&](double v) {
            if (v == IntegerProgram::Infinity)
                return infinity;
            if (v == -IntegerProgram::Infinity)
                return -infinity;
            return v;
        };

        const int columns = int(program.columns.size());
        const int rows = int(program.rows.size());
        // Column-major matrix.
        std::vector<int> counts(columns, 0);
        // Terms are (column, coefficient) pairs. For example, rows {(0,2),(1,3)} and {(1,4)} give
        // counts [1,2], start [0,1,3], index [0,0,1] and value [2,3,4].
        for (const auto& r : program.rows)
            for (const auto& t : r.terms)
                ++counts[t.first];
        std::vector<CoinBigIndex> start(columns + 1, 0);
        for (int c = 0; c < columns; ++c)
            start[c + 1] = start[c] + counts[c];
        std::vector<int> index(start[columns]);
        std::vector<double> value(start[columns]);
        // fill is a write cursor for each column, starting at that column's start.
        std::vector<CoinBigIndex> fill(start.begin(), start.end() - 1);
        for (int r = 0; r < rows; ++r) {
            for (const auto& [c, a] : program.rows[r].terms) {
                index[fill[c]] = r;
                value[fill[c]] = a;
                ++fill[c];
            }
        }
        std::vector<double> colLower(columns), colUpper(columns), cost(columns);
        for (int c = 0; c < columns; ++c) {
            colLower[c] = finite(program.columns[c].lower);
            colUpper[c] = finite(program.columns[c].upper);
            cost[c] = program.columns[c].cost;
        }
        std::vector<double> rowLower(rows), rowUpper(rows);
        for (int r = 0; r < rows; ++r) {
            rowLower[r] = finite(program.rows[r].lower);
            rowUpper[r] = finite(program.rows[r].upper);
        }
        solver.loadProblem(columns, rows, start.data(), index.data(), value.data(), colLower.data(),
                           colUpper.data(), cost.data(), rowLower.data(), rowUpper.data());
        for (int c = 0; c < columns; ++c)
            if (program.columns[c].integer)
                solver.setInteger(c);
        // Log level 0 on both handlers and in the arguments keeps CBC silent.
        solver.messageHandler()->setLogLevel(0);

        CbcModel model(solver);
        model.messageHandler()->setLogLevel(0);
        CbcSolverUsefulData data;
        data.noPrinting_ = true;
        // CbcMain0 installs the standard parameters, and CbcMain1 then applies the argument list:
        // an elapsed-time limit of timeLimitSeconds, a solve, and quit.
        CbcMain0(model, data);
        const std::string seconds = std::to_string(options.timeLimitSeconds);
        const char* argv[] = {"korvo", "-log",          "0",      "-timeMode", "elapsed",
                              "-sec",  seconds.c_str(), "-solve", "-quit"};
        CbcMain1(int(sizeof(argv) / sizeof(argv[0])), argv, model, noCallback, data);

        MipSolution out;
        out.nodes = model.getNodeCount();
        const double* best = model.bestSolution();
        if (best) {
            out.values.assign(best, best + columns);
            out.objective = model.getObjValue();
        }
        out.bound = model.getBestPossibleObjValue();
        // A run that is proven optimal without any solution counts as infeasible; a proven optimum
        // sets the bound equal to its objective.
        if (model.isProvenInfeasible() || (model.isProvenOptimal() && !best)) {
            out.status = MipSolution::Status::Infeasible;
        } else if (model.isProvenOptimal()) {
            out.status = MipSolution::Status::Optimal;
            out.bound = out.objective;
        } else if (best) {
            // A solution found without an optimality proof, for example when the time limit stops
            // the search, is reported as Feasible with the solver's best bound.
            out.status = MipSolution::Status::Feasible;
        } else {
            out.status = MipSolution::Status::NoSolution;
        }
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return out;
    }
};

} // namespace

// Each call returns a new, independent solver.
std::unique_ptr<MipSolver> makeCbcSolver()
{
    return std::make_unique<CbcMipSolver>();
}

} // namespace korvo::paperbank
