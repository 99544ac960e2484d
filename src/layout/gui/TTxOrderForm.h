#pragma once

#include <QDialog>

class QListWidget;

namespace korvo::db {
class Database;
}

namespace korvo::layout {

// "题型排版顺序设置": the question types in their present order on the left ("原题型排序："); ">" and
// "<" move them one by one into the new order on the right ("现题型排序：") and back. "确  定" saves
// the new order once it holds every type.
class TTxOrderForm : public QDialog
{
    Q_OBJECT
public:
    TTxOrderForm(db::Database& db, int courseId, QWidget* parent = nullptr);

private:
    void fill();
    // Moves the last selected entry of one list to the end of the other.
    static void moveLastSelected(QListWidget* from, QListWidget* to);
    void OkClick();

    db::Database& m_db;
    int m_courseId;
    int m_typeCount = 0;
    QListWidget* m_old;
    QListWidget* m_new;
};

} // namespace korvo::layout
