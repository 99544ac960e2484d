#pragma once

#include <QString>

namespace korvo::db {

// A row of the import's local catalogue "tempmulu". The import builds these in memory while it reads
// an archive, so they are handed over as a plain list rather than kept in a table.
struct CatalogueLocalRow
{
    int id = 0;
    int parentId = 0;
    QString name;
    QString pws;
    // NoChildren when the catalogue has no sub-catalogues; any other value when it has.
    int child = NoChildren;

    static constexpr int NoChildren = -2;
    bool hasChildren() const { return child != NoChildren; }
};

} // namespace korvo::db
