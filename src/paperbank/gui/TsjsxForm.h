#pragma once

#include "paperbank/StrategyEditor.h"

#include <QDialog>
#include <array>

class QComboBox;
class QTableWidget;
class QTreeWidget;

namespace korvo::paperbank {

// "试卷属性设置": the percentage of the paper's score wanted for each question type, difficulty, ability
// level and teaching-requirement degree, each list adding up to 100; the range's questions counted by
// category beside them ("统计"); "存储" makes the lists the course's defaults.
class TsjsxForm : public QDialog
{
    Q_OBJECT
public:
    TsjsxForm(StrategyEditor& editor, QWidget* parent = nullptr);

    QTableWidget* grid(ShareKind kind) const { return m_grids[size_t(kindIndex(kind))]; }
    QTreeWidget* statisticsList() const { return m_statistics; }
    QComboBox* attributeChoice() const { return m_choice; }

    void BitBtn4Click(); // "清零"
    void BitBtn5Click(); // "存储"
    void BitBtn3Click(); // "统计"
    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"

private:
    std::array<QVector<ShareRow>, 4> lists() const;
    void showStatistics();

    StrategyEditor& m_editor;
    std::array<QTableWidget*, 4> m_grids{};
    QTreeWidget* m_statistics;
    QComboBox* m_choice;
    std::array<QVector<StrategyEditor::CategoryStatistics>, 4> m_counted;
    bool m_hasCounts = false;
};

} // namespace korvo::paperbank
