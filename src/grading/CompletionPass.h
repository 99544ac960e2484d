#pragma once

#include <QString>
#include <functional>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// Totals and closes every script whose grading deadline has passed: each script in state 2 of a started
// exam whose YuejuanTime lies before the server's time. The scripts go in batches of one exam, a
// transaction each. One statement per batch computes each script's total from its answer rows and moves
// the script from state 2 to 3 only where the row is still in state 2 (the database re-tests the condition
// on every row it locks); the objective answers of the closed scripts get their points (score value or 0)
// as DEFEN in the same transaction. Clients that run the pass at the same time therefore close each script
// exactly once, and any of them would have written the same total.
//
// A failure rolls back its batch and ends the pass; the batches before it stay closed.
class CompletionPass
{
public:
    struct Result
    {
        int closed = 0;      // scripts this pass moved to state 3
        bool failed = false; // a write failed and the pass stopped
    };

    // progress(done, total) after each batch.
    using Progress = std::function<void(int done, int total)>;

    static Result run(db::Database& db, const Progress& progress = {});

    // The message of a failed pass in the grading window (the score and exam windows say "阅卷出错!").
    static inline const QString FailedText = QStringLiteral("写入试卷成绩出错!");
    static inline const QString ViewFailedText = QStringLiteral("阅卷出错!");

    static constexpr int BatchSize = 400;
};

} // namespace korvo::grading
