#pragma once

#include "grading/ItemStatistics.h"

#include <QDialog>

class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// "难度反馈设置": how the questions of a catalogue subtree fared in every closed script — the number of
// answers, the facility (mean points over the score value) and the discrimination (correlation with the
// script's total) — and, for questions with at least the chosen number of answers, the difficulty of
// the course's scale that the facility points to. The difficulties the user leaves ticked are written
// in one transaction after he confirms.
class TFEEDBACKForm : public QDialog
{
    Q_OBJECT
public:
    TFEEDBACKForm(db::Database& db, int courseId, int muluId, const QString& catalogueName, bool canWrite,
                  QWidget* parent = nullptr);

    enum Column
    {
        Choice,
        Question,
        Type,
        Text,
        Answers,
        Facility,
        Discrimination,
        Current,
        Proposed,
    };

    // Rows the last write changed (for the caller, which lists the catalogue again).
    int written() const { return m_written; }

private:
    void recompute();
    void Button2Click(); // "写入难度"

    db::Database& m_db;
    ItemStatistics m_statistics;
    int m_muluId;
    bool m_canWrite;
    QSpinBox* m_threshold;
    QTreeWidget* m_list;
    QPushButton* m_write;
    QList<ItemFigures> m_items;
    QList<DifficultyLevel> m_scale;
    int m_written = 0;
};

} // namespace korvo::grading
