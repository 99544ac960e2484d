#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

namespace korvo::questionbank {

// One question found by the search: where it is and the small columns the result list shows.
struct SearchResult
{
    int stId = 0;
    int muluId = 0;
    QString cataloguePath; // "A:B:" as the catalogue trees spell a path
    int tx = 0;
    int nandu = 0;
    double fenzhi = 0;
    int timeover = 0;
    int zhishi = 0;
    int zhongyao = 0;
    int zjtimes = 0;

    bool operator==(const SearchResult&) const = default;
};

using SearchResults = QVector<SearchResult>;

} // namespace korvo::questionbank

Q_DECLARE_METATYPE(korvo::questionbank::SearchResult)
Q_DECLARE_METATYPE(korvo::questionbank::SearchResults)
