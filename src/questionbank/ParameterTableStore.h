#pragma once

#include "questionbank/ParameterTable.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// Reads and writes one parameter table of a course. Rows are never deleted: questions refer to them.
// Every write is its own transaction; failures throw DbError.
class ParameterTableStore
{
public:
    ParameterTableStore(db::Database& db, int courseId, ParameterTable::Kind kind);

    const ParameterTable& table() const { return m_table; }

    // Every row, its values in column order, by id.
    QList<QVariantList> rows();
    // (id, name) of every row by id: the choices of the parameter lists.
    QList<QPair<int, QString>> choices();

    // Appends a row from the values of the columns after the id; returns the id the server gave it.
    int insert(const QVariantList& values);
    // Changes the columns after the id; false when the row is no longer there.
    bool update(int id, const QVariantList& values);

    // Question types without a typesetting order take their id as order (done when the parameter
    // window closes). Returns the number of types changed.
    static int fillTypeOrder(db::Database& db, int courseId);

private:
    QVariant bindable(int column, const QVariant& value) const;

    db::Database& m_db;
    int m_courseId;
    const ParameterTable& m_table;
};

} // namespace korvo::questionbank
