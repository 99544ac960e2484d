#pragma once

#include "db/Dialect.h"
#include "questionbank/SearchConditions.h"

#include <QVector>

namespace korvo::questionbank {

// The statement that finds the questions of some catalogues matching the conditions. Every value is
// bound; the words are plain text for the full-text predicates of the engine (Dialect::containsText).
class SearchQuery
{
public:
    SearchQuery(const db::Dialect& dialect, int courseId, const SearchConditions& conditions);

    // Selects ST_ID, MULU_ID, TX, NANDU, FENZHI, TIMEOVER, ZHISHI, ZHONGYAO, ZJTIMES of the matching
    // questions of the catalogues, ordered by catalogue id and question id.
    db::SqlCondition statement(const QVector<int>& muluIds) const;

    // The conditions alone, as one text joined by AND (for tests and measurements).
    const db::SqlCondition& filter() const { return m_filter; }

private:
    int m_courseId;
    db::SqlCondition m_filter;
};

} // namespace korvo::questionbank
