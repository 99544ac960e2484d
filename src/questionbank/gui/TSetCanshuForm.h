#pragma once

#include "questionbank/ParameterTable.h"

#include <QDialog>

class QTabWidget;
class QTableView;

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

class ParameterTableModel;

// "参数设置": the course's four parameter tables on tabs, each a grid with a navigator (insert, edit,
// post, cancel, refresh). Rows are never deleted; the ids are assigned by the server. Closing the
// window gives every question type without a typesetting order its id as order.
class TSetCanshuForm : public QDialog
{
    Q_OBJECT
public:
    using Kind = ParameterTable::Kind;

    // Throws DbError when the tables cannot be read.
    TSetCanshuForm(db::Database& db, int courseId, Kind firstTab, QWidget* parent = nullptr);

    ParameterTableModel* model(Kind kind) const { return m_models[int(kind)]; }
    QTableView* grid(Kind kind) const { return m_grids[int(kind)]; }
    Kind currentKind() const;
    void showTab(Kind kind);

public Q_SLOTS:
    void InsertClick();  // "插入"
    void EditClick();    // "修改"
    void PostClick();    // "写入"
    void CancelClick();  // "取消"
    void RefreshClick(); // "刷新"
    void BitBtn1Click(); // "退出"
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool postPending();
    void setGridFont(int pointSize);

    db::Database& m_db;
    int m_courseId;
    QTabWidget* m_tabs;
    ParameterTableModel* m_models[4];
    QTableView* m_grids[4];
    bool m_closed = false;
};

} // namespace korvo::questionbank
