/*
 * Reads and writes one parameter table of a course with SQL built from the fixed column layout.
 * rows and choices read the table in id order. insert and update bind the values of the non-id
 * columns, normalized by bindable, each within its own Transaction. fillTypeOrder is a separate
 * one-statement fix-up of the question-type table.
 */
#include "questionbank/ParameterTableStore.h"

#include "db/Database.h"
#include "db/Transaction.h"

#include <QSqlQuery>
#include <QStringList>

namespace korvo::questionbank {

ParameterTableStore::ParameterTableStore(db::Database& db, int courseId, ParameterTable::Kind kind)
    : m_db(db), m_courseId(courseId), m_table(ParameterTable::of(kind))
{
}

QList<QVariantList> ParameterTableStore::rows()
{
    QStringList names;
    for (const auto& c : m_table.columns)
        names << c.name;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                  m_table.tableName(m_courseId) + QStringLiteral(" ORDER BY ") + m_table.idColumn().name);
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = q.value(i);
            // Integer columns come back as int and others as strings; a database null stays an
            // invalid QVariant.
            if (m_table.columns.at(i).integer)
                row << (v.isNull() ? QVariant() : QVariant(v.toInt()));
            else
                row << (v.isNull() ? QVariant() : QVariant(v.toString()));
        }
        out << row;
    }
    return out;
}

QList<QPair<int, QString>> ParameterTableStore::choices()
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT ") + m_table.idColumn().name + QLatin1Char(',') +
                  m_table.nameColumn().name + QStringLiteral(" FROM ") + m_table.tableName(m_courseId) +
                  QStringLiteral(" ORDER BY ") + m_table.idColumn().name);
    QList<QPair<int, QString>> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

// Integer columns turn null or blank text into 0, so " " binds 0 and "12" binds 12; text columns
// turn null into an empty string.
QVariant ParameterTableStore::bindable(int column, const QVariant& value) const
{
    const auto& c = m_table.columns.at(column);
    if (c.integer)
        return value.isNull() || value.toString().trimmed().isEmpty() ? QVariant(0) : QVariant(value.toInt());
    return value.isNull() ? QVariant(QString()) : QVariant(value.toString());
}

int ParameterTableStore::insert(const QVariantList& values)
{
    QStringList names, marks;
    QVariantList bound;
    // values[i - 1] feeds column i. For the difficulty table, ["Hard", 30] binds NANDU_NAME =
    // "Hard" and NANDU_percent = 30. Missing entries bind 0 or "".
    for (int i = 1; i < m_table.columns.size(); ++i) {
        names << m_table.columns.at(i).name;
        marks << QStringLiteral("?");
        bound << bindable(i, i - 1 < values.size() ? values.at(i - 1) : QVariant());
    }
    db::Transaction tx(m_db);
    const qint64 id =
        m_db.insert(QStringLiteral("INSERT INTO ") + m_table.tableName(m_courseId) + QStringLiteral(" (") +
                        names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    bound, m_table.idColumn().name);
    // Commit is reached only when the insert did not throw.
    tx.commit();
    return int(id);
}

bool ParameterTableStore::update(int id, const QVariantList& values)
{
    QStringList assignments;
    QVariantList bound;
    for (int i = 1; i < m_table.columns.size(); ++i) {
        assignments << m_table.columns.at(i).name + QStringLiteral(" = ?");
        bound << bindable(i, i - 1 < values.size() ? values.at(i - 1) : QVariant());
    }
    // The id binds last, matching the WHERE mark after the SET marks.
    bound << id;
    db::Transaction tx(m_db);
    const int changed =
        m_db.exec(QStringLiteral("UPDATE ") + m_table.tableName(m_courseId) + QStringLiteral(" SET ") +
                      assignments.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") +
                      m_table.idColumn().name + QStringLiteral(" = ?"),
                  bound)
            .numRowsAffected();
    tx.commit();
    // Any count other than one changed row, such as 0 for a vanished id, is reported as false.
    return changed == 1;
}

int ParameterTableStore::fillTypeOrder(db::Database& db, int courseId)
{
    db::Transaction tx(db);
    // Example: a type with id 4 and order 0 or NULL gets order 4; types with an order keep it.
    const int changed =
        db.exec(QStringLiteral("UPDATE ") + db::courseTable(db::CourseTable::Tx, courseId) +
                QStringLiteral(" SET TX_PUB_ORDER = TX_ID WHERE TX_PUB_ORDER = 0 OR TX_PUB_ORDER IS NULL"))
            .numRowsAffected();
    tx.commit();
    return changed;
}

} // namespace korvo::questionbank
