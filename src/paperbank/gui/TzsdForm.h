#pragma once

#include "db/CatalogueNode.h"

#include <QDialog>

class QTreeWidget;

namespace korvo::paperbank {

class StrategyEditor;

// "知识点选择": the folders of the strategy's range; "删除" takes the selected folders out with their
// sub-folders (never a folder together with one of its own), "确定" keeps the rest as the knowledge points.
class TzsdForm : public QDialog
{
    Q_OBJECT
public:
    TzsdForm(StrategyEditor& editor, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }

    void BitBtn3Click(); // "删除"
    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"

private:
    void fill();

    StrategyEditor& m_editor;
    db::CatalogueNodes m_nodes;
    QTreeWidget* m_tree;
};

} // namespace korvo::paperbank
