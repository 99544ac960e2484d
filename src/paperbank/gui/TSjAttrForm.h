#pragma once

#include "paperbank/PaperStore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// "试卷参数设置": the values typed in for a hand-entered paper. "确  定" takes them when the numbers
// are numbers (the total may have decimals; the number of questions and the time are whole) and says
// "请输入数值!" otherwise; closing the window keeps the old values.
class TSjAttrForm : public QDialog
{
    Q_OBJECT
public:
    TSjAttrForm(db::Database& db, const PaperStore::HandEnteredValues& values, QWidget* parent = nullptr);

    // The values as taken by "确  定" (the ones given until then).
    const PaperStore::HandEnteredValues& values() const { return m_values; }

    void BitBtn1Click(); // "确  定"

private:
    void loadTypes();

    db::Database& m_db;
    PaperStore::HandEnteredValues m_values;
    QLineEdit* m_name;
    QLineEdit* m_total;
    QLineEdit* m_count;
    QLineEdit* m_time;
    QComboBox* m_types;
};

} // namespace korvo::paperbank
