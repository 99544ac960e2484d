#pragma once

#include <QDialog>

class QTableWidget;
class QTableWidgetItem;

namespace korvo::paperbank {

class StrategyEditor;

// The chapter weights of a strategy (caption "Form1"): one row per direct sub-folder of the range,
// "章节名称" and "权重(%)"; "确定" needs the weights to add up to 100. Rows are neither added nor removed.
class TForm1 : public QDialog
{
    Q_OBJECT
public:
    TForm1(StrategyEditor& editor, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }

    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"

private:
    void weightEdited(QTableWidgetItem* item);

    StrategyEditor& m_editor;
    QTableWidget* m_grid;
};

} // namespace korvo::paperbank
