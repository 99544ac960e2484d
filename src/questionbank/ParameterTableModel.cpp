/*
 * A grid model for one parameter table that keeps all rows in memory and writes through
 * ParameterTableStore. At most one row is pending at a time, marked by m_state and m_pendingRow.
 * m_saved holds that row's values from before an edit, so that cancel can restore them. A change
 * to any other row first posts the pending one. A failed post leaves it pending, which blocks work
 * on other rows until it is written or cancelled.
 */
#include "questionbank/ParameterTableModel.h"

#include "db/DbError.h"

namespace korvo::questionbank {

ParameterTableModel::ParameterTableModel(db::Database& db, int courseId, ParameterTable::Kind kind,
                                         QObject* parent)
    : QAbstractTableModel(parent), m_store(db, courseId, kind)
{
    // Loads the rows at once, as refresh does.
    m_rows = m_store.rows();
}

int ParameterTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ParameterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(table().columns.size());
}

QVariant ParameterTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant v = m_rows.at(index.row()).value(index.column());
    // Editors of integer columns get 0 instead of a null, while display keeps the null so the cell
    // shows empty.
    if (role == Qt::EditRole && table().columns.at(index.column()).integer)
        return v.isNull() ? QVariant(0) : QVariant(v.toInt());
    return v;
}

QVariant ParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return table().columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ParameterTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Column 0 holds the server-assigned id and is never editable.
    if (index.isValid() && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ParameterTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0 || index.row() >= m_rows.size())
        return false;
    // Example: row 3 is a pending insert and the user edits row 1. Row 3 is posted first; if that
    // fails, the edit is refused and row 3 stays pending.
    if (m_state != State::Browse && m_pendingRow != index.row() && !post())
        return false;
    // Only a browsing model snapshots the row; a row already pending keeps its state, so a new row
    // stays an Insert and an edited row keeps its first snapshot.
    if (m_state == State::Browse)
        edit(index.row());
    const bool integer = table().columns.at(index.column()).integer;
    m_rows[index.row()][index.column()] = integer ? QVariant(value.toInt()) : QVariant(value.toString());
    Q_EMIT dataChanged(index, index);
    return true;
}

int ParameterTableModel::insertNew()
{
    if (m_state != State::Browse && !post())
        return -1;
    const int row = int(m_rows.size());
    QVariantList blank;
    for (int i = 0; i < table().columns.size(); ++i)
        blank << (i > 0 && table().columns.at(i).integer ? QVariant(0) : QVariant());
    beginInsertRows({}, row, row);
    m_rows << blank;
    endInsertRows();
    m_state = State::Insert;
    m_pendingRow = row;
    // A cancelled insert removes the row, so no snapshot is kept.
    m_saved.clear();
    return row;
}

bool ParameterTableModel::edit(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (m_state != State::Browse) {
        // Re-entering the pending row keeps its original snapshot, so cancel still restores the
        // values from before any change.
        if (m_pendingRow == row)
            return true;
        if (!post())
            return false;
    }
    m_state = State::Edit;
    m_pendingRow = row;
    m_saved = m_rows.at(row);
    return true;
}

bool ParameterTableModel::post()
{
    if (m_state == State::Browse)
        return true;
    QVariantList& row = m_rows[m_pendingRow];
    // Only the columns after the id are written; the store maps entry 0 to column 1.
    const QVariantList values = row.mid(1);
    try {
        if (m_state == State::Insert) {
            // The new row receives the id the server gave it.
            row[0] = m_store.insert(values);
        } else if (!m_store.update(row.at(0).toInt(), values)) {
            m_lastError = QStringLiteral("parameter row %1 is gone").arg(row.at(0).toInt());
            // The row stays pending, so it can be cancelled or posted again.
            return false;
        }
    } catch (const db::DbError& e) {
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
    m_lastError.clear();
    const int r = m_pendingRow;
    m_state = State::Browse;
    m_pendingRow = -1;
    m_saved.clear();
    // The whole row is reported because an insert also changed its id cell.
    Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    return true;
}

void ParameterTableModel::cancel()
{
    if (m_state == State::Insert) {
        beginRemoveRows({}, m_pendingRow, m_pendingRow);
        m_rows.removeAt(m_pendingRow);
        endRemoveRows();
    } else if (m_state == State::Edit) {
        m_rows[m_pendingRow] = m_saved;
        Q_EMIT dataChanged(index(m_pendingRow, 0), index(m_pendingRow, columnCount() - 1));
    }
    m_state = State::Browse;
    m_pendingRow = -1;
    m_saved.clear();
}

void ParameterTableModel::refresh()
{
    beginResetModel();
    // Discards any pending row without writing it.
    m_state = State::Browse;
    m_pendingRow = -1;
    m_saved.clear();
    m_rows = m_store.rows();
    endResetModel();
}

} // namespace korvo::questionbank
