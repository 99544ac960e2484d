#pragma once

#include "paperbank/PaperTypeStore.h"

#include <QDialog>
#include <QVector>

class QPushButton;
class QTableWidget;

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// "试卷类型设置": the paper types in a grid ("序号", "类型名称") with a navigator: "插入" starts a new
// row, "修改" edits the current name, "写入" stores the row, "取消" drops the edit, "刷新" reads the
// table again. The number is given by the database. Types are never deleted here.
class TSetSjLeiForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetSjLeiForm(db::Database& db, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }

    void FormShow();
    void insertClick();
    void editClick();
    void postClick();
    void cancelClick();
    void refreshClick();
    void BitBtn1Click(); // "退出"

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class State
    {
        Browse,
        Insert,
        Edit,
    };
    void setState(State state);

    PaperTypeStore m_types;
    QVector<PaperType> m_rows;
    QTableWidget* m_grid;
    QPushButton* m_post;
    QPushButton* m_cancel;
    State m_state = State::Browse;
    int m_editRow = -1;
};

} // namespace korvo::paperbank
