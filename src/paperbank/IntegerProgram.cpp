/*
 * Turns an IntegerProgram into LP-format text and measures a solution's relative gap. toLpText
 * writes the objective from the columns with a cost, then each row, then the bounds of non-binary
 * columns, then the integer columns; writeTerms lays out every linear expression.
 */
#include "paperbank/IntegerProgram.h"

#include <cmath>
#include <sstream>

namespace korvo::paperbank {

namespace {

std::string number(double v)
{
    std::ostringstream out;
    // Fifteen significant digits; whole numbers print without a decimal point.
    out.precision(15);
    out << v;
    return out.str();
}

// Writes "+ 3 x1 - 2 x2 ..." wrapping lines, as LP readers allow at most a few hundred characters a line.
void writeTerms(std::ostringstream& out, const std::vector<std::pair<int, double>>& terms,
                const std::vector<IntegerProgram::Column>& columns)
{
    int onLine = 0;
    for (const auto& [column, coefficient] : terms) {
        // Zero coefficients are left out, and a coefficient of 1 shows no number: coefficients 3,
        // -1 and 1 on columns a, b and c give " + 3 a - b + c".
        if (coefficient == 0)
            continue;
        out << (coefficient < 0 ? " - " : " + ");
        const double a = std::abs(coefficient);
        if (a != 1)
            out << number(a) << ' ';
        out << columns[column].name;
        if (++onLine == 8) {
            out << "\n   ";
            onLine = 0;
        }
    }
    // An empty term list is written as zero times the first column, so the line still holds an
    // expression.
    if (terms.empty())
        out << " 0 " << (columns.empty() ? std::string("x") : columns.front().name);
}

} // namespace

std::string IntegerProgram::toLpText() const
{
    std::ostringstream out;
    out << "\\ composition programme\nMinimize\n obj:";
    std::vector<std::pair<int, double>> objective;
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[c].cost != 0)
            objective.emplace_back(c, columns[c].cost);
    writeTerms(out, objective, columns);
    out << "\nSubject To\n";
    for (const Row& r : rows) {
        const bool hasLower = r.lower != -Infinity;
        const bool hasUpper = r.upper != Infinity;
        // Equal finite bounds give one "=" row. A two-sided range becomes two rows suffixed _lo
        // and _up, since each LP constraint has one sense. A row with neither bound is not
        // written.
        if (hasLower && hasUpper && r.lower == r.upper) {
            out << ' ' << r.name << ':';
            writeTerms(out, r.terms, columns);
            out << " = " << number(r.lower) << '\n';
            continue;
        }
        if (hasLower) {
            out << ' ' << r.name << (hasUpper ? "_lo" : "") << ':';
            writeTerms(out, r.terms, columns);
            out << " >= " << number(r.lower) << '\n';
        }
        if (hasUpper) {
            out << ' ' << r.name << (hasLower ? "_up" : "") << ':';
            writeTerms(out, r.terms, columns);
            out << " <= " << number(r.upper) << '\n';
        }
    }
    out << "Bounds\n";
    for (const Column& c : columns) {
        // Binary columns get no bounds line, as the Binaries section already implies 0 to 1.
        if (c.integer && c.lower == 0 && c.upper == 1)
            continue;
        out << ' ' << number(c.lower) << " <= " << c.name
            << " <= " << (c.upper == Infinity ? std::string("+inf") : number(c.upper)) << '\n';
    }
    std::string binaries;
    std::string generals;
    int nb = 0;
    int ng = 0;
    for (const Column& c : columns) {
        if (!c.integer)
            continue;
        const bool binary = c.lower == 0 && c.upper == 1;
        std::string& list = binary ? binaries : generals;
        int& n = binary ? nb : ng;
        list += ' ' + c.name;
        // A line break after every tenth name keeps the sections short.
        if (++n % 10 == 0)
            list += '\n';
    }
    if (!binaries.empty())
        out << "Binaries\n" << binaries << '\n';
    if (!generals.empty())
        out << "Generals\n" << generals << '\n';
    out << "End\n";
    return out.str();
}

double MipSolution::relativeGap() const
{
    const double difference = objective - bound;
    // Differences under 1e-9 count as no gap, and the divisor never falls below 1e-9: objective 10
    // and bound 8 give 0.2.
    if (std::abs(difference) < 1e-9)
        return 0;
    return difference / std::max(std::abs(objective), 1e-9);
}

} // namespace korvo::paperbank
