/*
 * Lets the user pick one question-bank folder in a CompositionFolderTree built from the caller's
 * question tree, with the folder of the current range preselected. On "确定" the selected item must
 * have a catalogue record and must not be locked. Its subtree is then copied into a
 * db::CatalogueNode by nodeOf and checked with StrategyEditor::rangeRefusal. Only after every
 * check passes is the node kept in m_chosen and the dialog accepted; any refusal shows a reminder
 * and leaves the dialog open.
 */
#include "paperbank/gui/TsjfwForm.h"

#include "paperbank/StrategyEditor.h"
#include "paperbank/gui/CompositionFolderTree.h"
#include "questionbank/CatalogueLock.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::paperbank {

namespace {

// Copies an item and all its descendants, depth first, into a CatalogueNode. An item without a
// record keeps a default-constructed rec, but its children are still copied.
db::CatalogueNode nodeOf(QTreeWidgetItem* item)
{
    db::CatalogueNode node;
    if (const db::TMyRec* rec = ui::CatalogueTreeView::record(item))
        node.rec = *rec;
    for (int i = 0; i < item->childCount(); ++i)
        node.children.push_back(nodeOf(item->child(i)));
    return node;
}

} // namespace

TsjfwForm::TsjfwForm(QTreeWidget* questionTree, int currentRange, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TsjfwForm"));
    setWindowTitle(QStringLiteral("命题范围选择"));
    resize(360, 480);
    m_tree = new CompositionFolderTree(questionTree, this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    // If no folder matches currentRange, the tree has no current item, so "确定" does nothing until
    // one is picked.
    if (QTreeWidgetItem* current = m_tree->findFolder(currentRange))
        m_tree->setCurrentItem(current);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TsjfwForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TsjfwForm::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
}

void TsjfwForm::BitBtn1Click()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    if (!rec)
        return;
    if (questionbank::CatalogueLock::isLocked(*rec)) {
        ui::remind(StrategyEditor::LockedText);
        return;
    }
    db::CatalogueNode node = nodeOf(item);
    const QString refusal = StrategyEditor::rangeRefusal(node);
    if (!refusal.isEmpty()) {
        ui::remind(refusal);
        return;
    }
    m_chosen = std::move(node);
    accept();
}

void TsjfwForm::BitBtn2Click()
{
    reject();
}

} // namespace korvo::paperbank
