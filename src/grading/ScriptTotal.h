#pragma once

#include <QString>

namespace korvo::grading {

// The total of a script, computed by the database from the script's answer rows: the score value of each
// objective question answered correctly plus the grader's score of each written answer.
namespace ScriptTotal {

// A scalar subquery giving the total of the script (Kaoshi_ID, SAccount) of the watch row named alias
// in the enclosing statement, rounded to one decimal; 0 for a script without answer rows.
QString subquery(const QString& watchAlias);

} // namespace ScriptTotal

} // namespace korvo::grading
