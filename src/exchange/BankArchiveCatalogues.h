#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace korvo::exchange {

class TableFileReader;

// One catalogue of a bank archive, with the ids it had where it was exported.
struct BankArchiveCatalogue
{
    qint64 oldId = 0;
    qint64 oldParent = 0; // 0 for the top of the exported subtree
    QVariant name;        // a text, or NULL as the row had it
    bool hasChildren = false;
    // The access password is not read: imported catalogues arrive without one.
};

// The catalogue table of a bank archive ("zelmulu.bck": mulu_id, mulu_name, child, id_parent, pws).
class BankArchiveCatalogues
{
public:
    static inline const QStringList Columns = {QStringLiteral("mulu_id"), QStringLiteral("mulu_name"),
                                               QStringLiteral("child"), QStringLiteral("id_parent"),
                                               QStringLiteral("pws")};
    static constexpr int MaxCatalogues = 100000;

    // Reads the whole table (only the id, name and parent columns are held; anything else is streamed
    // past) and checks that it is a tree: every id once and not 0, each parent 0 or
    // an id of the table, every catalogue reachable from a top one. Returns the catalogues parents
    // first (depth first, in file order), with hasChildren taken from the rows themselves rather
    // than from their child column. Throws TableFileError for a table that is none of this.
    static QList<BankArchiveCatalogue> read(TableFileReader& reader);
};

} // namespace korvo::exchange
