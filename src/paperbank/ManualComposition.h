#pragma once

#include <QList>

namespace korvo::paperbank {

class PaperStore;
class WorkingQuestionList;

// Picking questions by hand into the working list of a paper. The picked questions are taken one at a
// time in the order given (the picking list from the top down); each goes to the top of the working
// list, so that one action's questions stand above the older ones with the last picked first. A
// question already in the paper, or one that is no longer in the bank, ends the adding; the questions
// added before it stay.
class ManualComposition
{
public:
    enum class Outcome
    {
        Done,
        Duplicate, // "编号为…的题目和试卷中的已有题目重复！"
        Missing,   // "编号为…试题可能已经不存在。"
    };
    struct Added
    {
        Outcome outcome = Outcome::Done;
        int questionId = 0; // the question that ended the adding
        int count = 0;      // questions added (the first count of the picked ones)
    };

    // Reads each picked question from the bank (one statement each). Throws DbError.
    static Added add(WorkingQuestionList& list, PaperStore& store, const QList<int>& picked);
};

} // namespace korvo::paperbank
