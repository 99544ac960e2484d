#pragma once

#include "db/CatalogueNode.h"

#include <QDialog>

class QTreeWidget;

namespace korvo::paperbank {

class CompositionFolderTree;

// "命题范围选择": the question-bank folder a strategy draws from. A locked root must be unlocked first;
// a folder with sub-folders more than three levels below it is refused.
class TsjfwForm : public QDialog
{
    Q_OBJECT
public:
    TsjfwForm(QTreeWidget* questionTree, int currentRange, QWidget* parent = nullptr);

    // The chosen folder with its sub-folders, after "确定".
    const db::CatalogueNode& chosen() const { return m_chosen; }
    CompositionFolderTree* tree() const { return m_tree; }

    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"

private:
    CompositionFolderTree* m_tree;
    db::CatalogueNode m_chosen;
};

} // namespace korvo::paperbank
