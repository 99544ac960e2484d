/*
 * Adds hand-picked bank questions to a paper's working list one by one. It stops at the first
 * duplicate or missing question and reports which question that was and how many went in before
 * it.
 */
#include "paperbank/ManualComposition.h"

#include "paperbank/PaperStore.h"
#include "paperbank/WorkingQuestionList.h"

namespace korvo::paperbank {

ManualComposition::Added ManualComposition::add(WorkingQuestionList& list, PaperStore& store,
                                                const QList<int>& picked)
{
    Added added;
    for (int stId : picked) {
        // The duplicate check comes before the bank read. For example, picked {5, 7, 5} adds 5 and
        // 7, then stops with count 2 and questionId 5.
        if (list.contains(stId)) {
            added.outcome = Outcome::Duplicate;
            added.questionId = stId;
            return added;
        }
        const std::optional<PaperQuestionRow> row = store.bankQuestion(stId);
        if (!row) {
            added.outcome = Outcome::Missing;
            added.questionId = stId;
            return added;
        }
        list.insertAtTop(*row);
        ++added.count;
    }
    return added;
}

} // namespace korvo::paperbank
