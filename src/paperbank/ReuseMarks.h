#pragma once

#include "paperbank/PaperQuestion.h"

#include <QList>
#include <functional>

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// What saving a paper's questions does to the bank questions besides writing the links. Everything it
// writes belongs to the save's transaction: when any part fails, neither the links nor a mark change.
struct ReuseMarks
{
    // Adds 1 to ZJTIMES of every question of the paper: every save of a paper counts again for every
    // question in it (the paper bank's save).
    bool countUse = false;

    // Runs inside the save's transaction after the links and the paper's totals were written, with the
    // paper and the questions as saved. The strategy composition sets its reuse marks here (USED 2 and
    // ZJTIMES + 1 for the chosen questions, USED lowered for the rest of its range). Throwing DbError
    // (or anything else) rolls the whole save back.
    using Hook = std::function<void(db::Database& db, int paperId, const QList<PaperQuestion>& questions)>;
    Hook inTransaction;

    // Automatic composition: the bank questions keep their counts.
    static ReuseMarks none() { return {}; }
    // The paper bank's "保存试卷".
    static ReuseMarks countEverySave()
    {
        ReuseMarks marks;
        marks.countUse = true;
        return marks;
    }
    static ReuseMarks custom(Hook hook)
    {
        ReuseMarks marks;
        marks.inTransaction = std::move(hook);
        return marks;
    }
};

} // namespace korvo::paperbank
