#pragma once

#include "paperbank/ShortcutLists.h"

#include <QDialog>
#include <QVector>

class QTableWidget;

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// "快捷试卷列表": one of the two shortcut lists with the papers of every course. "删 除" takes out the
// current row (the last row empties the list and closes), "全部清除" empties the list and closes.
class TSjShortCutForm : public QDialog
{
    Q_OBJECT
public:
    TSjShortCutForm(db::Database& db, int courseId, ShortcutLists::List list, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }

    void FormActivate();
    void Button2Click(); // "删 除"
    void Button3Click(); // "全部清除"
    void Button1Click(); // "取 消"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearAll();

    ShortcutLists m_lists;
    ShortcutLists::List m_list;
    QVector<ShortcutLists::Entry> m_entries;
    QTableWidget* m_grid;
};

} // namespace korvo::paperbank
