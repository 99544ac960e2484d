/*
 * Searches, removes and sums over the rows kept in m_rows. questions() reduces each row to its
 * question in list order, and totalsOf adds those up.
 */
#include "paperbank/WorkingQuestionList.h"

#include <algorithm>

namespace korvo::paperbank {

int WorkingQuestionList::indexOf(int stId) const
{
    // Linear search that returns the first row with the id, or -1.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].question.stId == stId)
            return i;
    return -1;
}

void WorkingQuestionList::removeAt(QList<int> positions)
{
    // Removing from the highest position down keeps the lower positions valid. For {1, 3}, row 3
    // is removed and then row 1; removing in ascending order would shift the old row 3 to position
    // 2.
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    // Duplicates are dropped so a position is not removed twice, which would take its neighbour.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (int p : positions)
        if (p >= 0 && p < m_rows.size())
            m_rows.removeAt(p);
}

QList<PaperQuestion> WorkingQuestionList::questions() const
{
    QList<PaperQuestion> result;
    result.reserve(m_rows.size());
    for (const PaperQuestionRow& row : m_rows)
        result.push_back(row.question);
    return result;
}

PaperTotals WorkingQuestionList::totalsOf(const QList<PaperQuestion>& questions)
{
    PaperTotals t;
    for (const PaperQuestion& q : questions) {
        t.total += q.fenzhi;
        t.time += q.overtime;
        ++t.count;
        // A single question that is not objective makes the whole list non-standard.
        if (!PaperQuestion::isObjectiveType(q.tx))
            t.standard = false;
    }
    return t;
}

} // namespace korvo::paperbank
