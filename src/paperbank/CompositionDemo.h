#pragma once

#include <QString>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// The demo course's paper bank: a paper folder, a composition strategy over the question catalogue
// whose questions are worth the most points, and one 100-point paper composed by it.
namespace CompositionDemo {

struct Outcome
{
    int paperFolderId = 0;
    int strategyId = 0;
    int paperId = 0; // 0 when the paper could not be composed
    double total = 0;
    int questionCount = 0;
    QString message; // why no paper was composed
};

inline constexpr int PaperTotal = 100;

// Nothing when no question catalogue of the course holds questions that can make up a 100-point paper.
std::optional<Outcome> add(db::Database& db, int courseId);

} // namespace CompositionDemo
} // namespace korvo::paperbank
