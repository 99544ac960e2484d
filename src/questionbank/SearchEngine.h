#pragma once

#include "questionbank/SearchConditions.h"
#include "questionbank/SearchScope.h"

#include <atomic>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

class SearchSink;

// Runs a search over a scope on one connection, in the calling thread. The catalogues are searched in
// runs of consecutive catalogues of the scope, one statement per run; a run's results are sorted into
// scope order before they are reported, so the list reads as if each catalogue had been searched on its
// own. Runs start short and grow while they stay quick, so the window shows progress early and a stop
// takes effect soon, while a large subtree still costs few statements.
class SearchEngine
{
public:
    struct Pace
    {
        int firstRun = 8;    // catalogues in the first statement
        int maxRun = 500;    // never more catalogues (bound values) in one statement
        int targetMs = 150;  // a run grows while it is quicker than this, and shrinks when much slower
        int batchSize = 500; // results per report
    };

    struct Outcome
    {
        int found = 0;
        bool stopped = false;
        int statements = 0;
        int failures = 0;
    };

    SearchEngine(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

    void setPace(const Pace& pace) { m_pace = pace; }

    // Searches until the scope is done or stop is set (tested before each run; what was found stays
    // found). A failed statement is reported once per distinct text and the search goes on.
    Outcome run(const SearchScope& scope, const SearchConditions& conditions, SearchSink& sink,
                const std::atomic_bool& stop);

private:
    db::Database& m_db;
    int m_courseId;
    Pace m_pace;
};

} // namespace korvo::questionbank
