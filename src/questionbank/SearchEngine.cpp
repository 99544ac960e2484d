/*
 * Searches a scope's catalogues in runs. Each run builds one statement from its catalogue ids
 * through SearchQuery, reads rows into SearchResults, sorts them into scope order and passes them
 * to the sink in batches. The next run's length is then doubled or halved from how long this run
 * took. Failures are reported to the sink once per distinct message, and the search moves on to
 * the next run.
 */
#include "questionbank/SearchEngine.h"

#include "db/Database.h"
#include "questionbank/SearchQuery.h"
#include "questionbank/SearchSink.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace korvo::questionbank {
namespace {

// Prefers the driver's own message and falls back to the exception's what() when that is blank.
QString errorText(const db::DbError& e)
{
    const QString driver = e.sqlError().databaseText().trimmed();
    return driver.isEmpty() ? QString::fromStdString(e.what()) : driver;
}

} // namespace

SearchEngine::Outcome SearchEngine::run(const SearchScope& scope, const SearchConditions& conditions,
                                        SearchSink& sink, const std::atomic_bool& stop)
{
    Outcome outcome;
    const SearchQuery query(m_db.dialect(), m_courseId, conditions);
    const QVector<SearchScope::Catalogue>& catalogues = scope.catalogues();
    QSet<QString> reported;
    // Clamps the first run to between 1 and maxRun; e.g. firstRun 8 with maxRun 500 gives 8, and
    // firstRun 0 gives 1.
    int runLength = std::max(1, std::min(m_pace.firstRun, m_pace.maxRun));

    for (qsizetype begin = 0; begin < catalogues.size();) {
        if (stop.load()) {
            outcome.stopped = true;
            break;
        }
        const qsizetype end = std::min<qsizetype>(catalogues.size(), begin + runLength);
        // The sink is told the path of the run's first catalogue and the count found before this
        // run.
        sink.entering(catalogues.at(begin).path, outcome.found);

        QVector<int> ids;
        QHash<int, qsizetype> position; // catalogue id -> place in the scope
        for (qsizetype i = begin; i < end; ++i) {
            ids << catalogues.at(i).muluId;
            // Maps each catalogue id to its index in the scope, for the path lookup and the sort
            // below.
            position.insert(catalogues.at(i).muluId, i);
        }

        QElapsedTimer clock;
        clock.start();
        SearchResults results;
        try {
            const db::SqlCondition statement = query.statement(ids);
            ++outcome.statements;
            QSqlQuery q = m_db.exec(statement.sql, statement.values);
            while (q.next()) {
                SearchResult r;
                r.stId = q.value(0).toInt();
                r.muluId = q.value(1).toInt();
                r.tx = q.value(2).toInt();
                r.nandu = q.value(3).toInt();
                r.fenzhi = q.value(4).toDouble();
                r.timeover = q.value(5).toInt();
                r.zhishi = q.value(6).toInt();
                r.zhongyao = q.value(7).toInt();
                r.zjtimes = q.value(8).toInt();
                r.cataloguePath = catalogues.at(position.value(r.muluId)).path;
                results.push_back(std::move(r));
            }
        } catch (const db::DbError& e) {
            ++outcome.failures;
            // Partial rows from a failed statement are dropped, so that run's catalogues report
            // nothing.
            results.clear();
            const QString text = errorText(e);
            if (!reported.contains(text)) {
                reported.insert(text);
                sink.failed(text);
            }
        }
        const qint64 elapsed = clock.elapsed();

        // Rows come by catalogue id; the list wants scope order (children before parents).
        std::stable_sort(results.begin(), results.end(), [&](const SearchResult& a, const SearchResult& b) {
            return position.value(a.muluId) < position.value(b.muluId);
        });
        const qsizetype batch = std::max(1, m_pace.batchSize);
        for (qsizetype i = 0; i < results.size(); i += batch)
            sink.found(results.mid(i, batch));
        outcome.found += int(results.size());

        begin = end;
        // With targetMs 150: a run of 8 taking 60 ms makes the next run 16; one taking 400 ms
        // makes it 4; between 75 and 300 ms the length stays. The time of a failed statement
        // counts too.
        if (elapsed * 2 < m_pace.targetMs)
            runLength = std::min(runLength * 2, m_pace.maxRun);
        else if (elapsed > m_pace.targetMs * 2)
            runLength = std::max(1, runLength / 2);
    }
    return outcome;
}

} // namespace korvo::questionbank
