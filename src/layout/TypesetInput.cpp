/*
 * Sums a section's scores, finds the one score all its questions share, and counts a paper's
 * questions; each result is worked out again from the question lists on every call.
 */
#include "layout/TypesetInput.h"

#include <cmath>

namespace korvo::layout {

double TypesetSection::total() const
{
    double sum = 0;
    for (const TypesetQuestion& q : questions)
        sum += q.score;
    return sum;
}

std::optional<double> TypesetSection::commonScore() const
{
    if (questions.isEmpty())
        return std::nullopt;
    for (const TypesetQuestion& q : questions) {
        // Scores within 1e-9 of the first question's count as equal, so 2.5 and 2.5000000001 still
        // give a common score of 2.5.
        if (std::abs(q.score - questions.first().score) > 1e-9)
            return std::nullopt;
    }
    return questions.first().score;
}

int TypesetInput::questionCount() const
{
    int n = 0;
    for (const TypesetSection& s : sections)
        n += int(s.questions.size());
    return n;
}

} // namespace korvo::layout
