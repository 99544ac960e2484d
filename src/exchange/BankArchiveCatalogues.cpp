/*
 * Reads a bank archive's catalogue table and turns it into a checked tree. Only the id, name and
 * parent columns are kept, and rows are collected with an index from id to position. Parents are
 * then linked to their children in file order, and a depth-first walk from the top rows returns
 * the catalogues parents first. Every defect throws TableFileError through damagedCatalogueTable.
 */
#include "exchange/BankArchiveCatalogues.h"

#include "exchange/TableFileError.h"
#include "exchange/TableFileReader.h"

#include <QHash>

namespace korvo::exchange {

namespace {

[[noreturn]] void damagedCatalogueTable(const QString& what)
{
    throw TableFileError(QStringLiteral("damaged catalogue table: %1").arg(what));
}

qint64 wholeNumber(const QVariant& value, const QString& what)
{
    // A value that fails the Int conversion, or that converts to NULL, throws with the given
    // description.
    const std::optional<QVariant> v = TableFile::convert(value, TableFile::Type::Int);
    if (!v || v->isNull())
        damagedCatalogueTable(what);
    return v->toLongLong();
}

} // namespace

QList<BankArchiveCatalogue> BankArchiveCatalogues::read(TableFileReader& reader)
{
    // The child column is not needed: the rows tell which catalogues have sub-catalogues. The password
    // column is not needed either.
    const QStringList needed = {Columns[0], Columns[1], Columns[3]};
    int at[3];
    for (int i = 0; i < 3; ++i) {
        at[i] = reader.columnIndex(needed[i]);
        if (at[i] < 0)
            damagedCatalogueTable(QStringLiteral("no column %1").arg(needed[i]));
    }
    const QList<bool> keep = reader.keeping(needed);

    QList<BankArchiveCatalogue> rows;
    QHash<qint64, int> indexOf;
    QVariantList values;
    while (reader.next(values, keep)) {
        // The check comes before the row is added, so exactly MaxCatalogues rows are accepted and
        // one more throws.
        if (rows.size() >= MaxCatalogues)
            damagedCatalogueTable(QStringLiteral("more than %1 catalogues").arg(MaxCatalogues));
        BankArchiveCatalogue c;
        c.oldId =
            wholeNumber(values[at[0]], QStringLiteral("row %1 has no catalogue id").arg(rows.size() + 1));
        c.oldParent =
            wholeNumber(values[at[2]], QStringLiteral("row %1 has no parent id").arg(rows.size() + 1));
        // 0 is kept free because it marks the parent of a top row.
        if (c.oldId == 0 || indexOf.contains(c.oldId))
            damagedCatalogueTable(QStringLiteral("catalogue id %1 is 0 or appears twice").arg(c.oldId));
        const QVariant& name = values[at[1]];
        // A NULL name stays NULL; only a name that is not NULL must convert to text.
        if (!name.isNull()) {
            const std::optional<QVariant> text = TableFile::convert(name, TableFile::Type::Text);
            if (!text)
                damagedCatalogueTable(QStringLiteral("catalogue %1 has no name").arg(c.oldId));
            c.name = *text;
        }
        indexOf.insert(c.oldId, int(rows.size()));
        rows.append(std::move(c));
    }
    if (rows.isEmpty())
        damagedCatalogueTable(QStringLiteral("no catalogue"));

    // Children in file order; the tops are the rows whose parent is 0.
    QHash<qint64, QList<int>> children;
    QList<int> tops;
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 parent = rows[i].oldParent;
        if (parent == 0) {
            tops.append(i);
            continue;
        }
        const auto p = indexOf.constFind(parent);
        if (p == indexOf.constEnd())
            damagedCatalogueTable(
                QStringLiteral("the parent %1 of catalogue %2 is missing").arg(parent).arg(rows[i].oldId));
        // hasChildren comes from the child rows actually present, not from the child column.
        rows[*p].hasChildren = true;
        children[parent].append(i);
    }

    // Depth first from the tops; a row that is never reached lies on a cycle.
    QList<BankArchiveCatalogue> ordered;
    ordered.reserve(rows.size());
    QList<int> stack;
    // Tops are pushed in reverse so the first top in file order is popped first; the children
    // below each catalogue are pushed the same way.
    for (auto it = tops.crbegin(); it != tops.crend(); ++it)
        stack.append(*it);
    while (!stack.isEmpty()) {
        const int i = stack.takeLast();
        ordered.append(rows[i]);
        const QList<int> below = children.value(rows[i].oldId);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack.append(*it);
    }
    // Example: rows 5 (parent 6) and 6 (parent 5) are never tops and never children of a reached
    // row, so the walk misses both and the message counts 2.
    if (ordered.size() != rows.size())
        damagedCatalogueTable(QStringLiteral("the parents of %1 catalogues lead round in a circle")
                                  .arg(rows.size() - ordered.size()));
    return ordered;
}

} // namespace korvo::exchange
