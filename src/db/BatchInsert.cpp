#include "db/BatchInsert.h"

#include "db/BulkStatement.h"
#include "db/Database.h"

#include <algorithm>
#include <utility>

namespace korvo::db {

BatchInsert::BatchInsert(Database& db, const QString& table, const QStringList& columns,
                         const QString& idColumn)
    : m_db(db), m_table(table), m_columns(columns), m_idColumn(idColumn)
{
    if (columns.isEmpty())
        throw DbError(QStringLiteral("an insert into %1 without columns").arg(table));
    setMaxRowsPerStatement(BulkStatement::maxValues(db.engine()));
}

void BatchInsert::setMaxRowsPerStatement(int rows)
{
    const int byValues = BulkStatement::maxValues(m_db.engine()) / int(m_columns.size());
    m_rowsPerStatement = qMax(1, qMin(rows, byValues));
    if (m_waiting >= m_rowsPerStatement)
        flush();
}

void BatchInsert::add(const QVariantList& values)
{
    if (values.size() != m_columns.size())
        throw DbError(QStringLiteral("a row of %1 values for the %2 columns of %3")
                          .arg(values.size())
                          .arg(m_columns.size())
                          .arg(m_table));
    m_values.append(values);
    if (++m_waiting >= m_rowsPerStatement)
        flush();
}

void BatchInsert::flush()
{
    if (m_waiting == 0)
        return;
    // The rows leave the queue whether the statement succeeds or not: after a failure they are not
    // written, and the caller's transaction takes back the rows written before.
    const QVariantList values = std::exchange(m_values, {});
    const int rows = std::exchange(m_waiting, 0);
    const QString row = QLatin1Char('(') +
                        QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
                  m_columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
                  QStringList(rows, row).join(QLatin1Char(','));
    if (!m_idColumn.isEmpty())
        sql += QStringLiteral(" RETURNING ") + m_idColumn;
    const BulkStatement::Result result = BulkStatement::run(m_db, sql, values);

    if (!m_idColumn.isEmpty()) {
        if (result.rows.size() != rows)
            throw DbError(QStringLiteral("%1 ids returned for %2 rows inserted into %3")
                              .arg(result.rows.size())
                              .arg(rows)
                              .arg(m_table));
        // RETURNING promises no order (SQLite says so), but a statement's new ids rise in the order of
        // its rows: both engines number the rows as they insert them, in the order of the VALUES list.
        QList<qint64> ids;
        ids.reserve(rows);
        for (const QVariantList& r : result.rows)
            ids << r.value(0).toLongLong();
        std::sort(ids.begin(), ids.end());
        m_ids.append(ids);
    }
    m_written += rows;
}

} // namespace korvo::db
