#pragma once

#include "questionbank/SearchResult.h"

#include <QString>

namespace korvo::questionbank {

// Where a running search reports to. Calls come from the thread that runs the search.
class SearchSink
{
public:
    virtual ~SearchSink() = default;
    // The search goes into the catalogue with this path; found results so far.
    virtual void entering(const QString& path, int found) = 0;
    // Further results, in list order.
    virtual void found(const SearchResults& batch) = 0;
    // A statement failed with this database text; the search goes on with the next catalogues.
    virtual void failed(const QString& text) = 0;
};

} // namespace korvo::questionbank
