#pragma once

#include "questionbank/ParameterTableStore.h"

#include <QAbstractTableModel>

namespace korvo::questionbank {

// One parameter table for the settings grid, with the navigator's row states: a new row is appended by
// insertNew() and a shown row is changed by editing its cells; post() writes the pending row, cancel()
// drops it, refresh() reads the table again. The id column is never edited (the server assigns it)
// and rows cannot be removed. Changing a cell of another row first writes the pending one, as leaving
// a changed grid row does.
class ParameterTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State
    {
        Browse,
        Insert,
        Edit,
    };

    ParameterTableModel(db::Database& db, int courseId, ParameterTable::Kind kind, QObject* parent = nullptr);

    const ParameterTable& table() const { return m_store.table(); }
    State state() const { return m_state; }
    int pendingRow() const { return m_pendingRow; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Navigator: "插入", "修改", "写入", "取消", "刷新". A row that cannot be written stays pending:
    // post() returns false, and insertNew(), edit() and setData() on another row do nothing.
    // refresh() throws DbError when the table cannot be read.
    int insertNew(); // the new row, or -1
    bool edit(int row);
    bool post();
    void cancel();
    void refresh();
    // Why the last post failed.
    QString lastError() const { return m_lastError; }

private:
    ParameterTableStore m_store;
    QList<QVariantList> m_rows;
    State m_state = State::Browse;
    int m_pendingRow = -1;
    QVariantList m_saved; // the pending row before its changes
    QString m_lastError;
};

} // namespace korvo::questionbank
