#pragma once

#include "paperbank/PaperQuestion.h"

#include <QList>

namespace korvo::paperbank {

// What a question list adds up to: the values a paper record carries.
struct PaperTotals
{
    double total = 0;
    int count = 0;
    int time = 0;
    // Every question is of type 1, 2 or 3 (an empty list is standard).
    bool standard = true;
};

// The working copy of the selected paper's questions. Composition adds to it and removes from it; the
// paper bank writes it back when the paper is saved. Row 0 is the top of the list.
class WorkingQuestionList
{
public:
    const QList<PaperQuestionRow>& rows() const { return m_rows; }
    const PaperQuestionRow& at(int index) const { return m_rows.at(index); }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    void clear() { m_rows.clear(); }
    void setRows(QList<PaperQuestionRow> rows) { m_rows = std::move(rows); }
    bool contains(int stId) const { return indexOf(stId) >= 0; }
    int indexOf(int stId) const;
    // New rows go to the top: questions added in one action stand above the older ones, the last
    // added first.
    void insertAtTop(const PaperQuestionRow& row) { m_rows.prepend(row); }
    void append(const PaperQuestionRow& row) { m_rows.append(row); }
    // Removes the rows at the given positions (in any order; duplicates and positions outside the
    // list are ignored).
    void removeAt(QList<int> positions);

    // The questions from the top down: the order in which a save writes the links.
    QList<PaperQuestion> questions() const;
    PaperTotals totals() const { return totalsOf(questions()); }
    static PaperTotals totalsOf(const QList<PaperQuestion>& questions);

private:
    QList<PaperQuestionRow> m_rows;
};

} // namespace korvo::paperbank
