#pragma once

#include <QList>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// The reuse marks of strategy composition in the course's question table: a question put into a paper
// by a strategy gets USED 2 and one more ZJTIMES; every later strategy composition over its range
// lowers USED by one, so it is held back from the next two.
namespace CompositionReuseMarks {

// Marks the chosen questions as used by this composition and lowers the marks of the others of the
// range that were held back. Runs in the caller's transaction.
void markComposed(db::Database& db, int courseId, const QList<int>& chosen, const QList<int>& lowered);

// Lifts the reuse rule for the questions: USED 0 where it was above 0. One transaction.
void lift(db::Database& db, int courseId, const QList<int>& questions);

} // namespace CompositionReuseMarks
} // namespace korvo::paperbank
