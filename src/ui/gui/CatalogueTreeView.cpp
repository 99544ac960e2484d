/*
 * Builds and edits QTreeWidget trees of catalogue records. fill turns a nested node list into
 * CatalogueTreeItem objects and attaches them in one step, pumping pending events every
 * PumpInterval items. record reads an item's record back. deleteNode, findItem and the check-box
 * helpers walk items through Qt's parent and child links. The check helpers block the tree's
 * signals while they change states, so their changes raise no itemChanged.
 */
#include "ui/gui/CatalogueTreeView.h"

#include "ui/gui/CatalogueTreeItem.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace korvo::ui {
namespace {

// Items are made without a tree and attached in one step at the end: attaching thousands of items
// one by one to a shown tree costs a model notification each.
class Filler
{
public:
    // Depth first: each node's children are made and added to its item before the item goes into
    // the returned list, so a whole subtree is complete before anything reaches a tree.
    QList<QTreeWidgetItem*> make(const db::CatalogueNodes& nodes)
    {
        QList<QTreeWidgetItem*> items;
        items.reserve(int(nodes.size()));
        for (const db::CatalogueNode& node : nodes) {
            auto* item = new CatalogueTreeItem(node.rec);
            // m_made counts across the recursion of one Filler, so the pump runs every 250th item
            // of the whole fill, not of each level; with 600 items it runs after items 250 and
            // 500.
            if (++m_made % CatalogueTreeView::PumpInterval == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!node.children.empty())
                item->addChildren(make(node.children));
            items.push_back(item);
        }
        return items;
    }

private:
    int m_made = 0;
};

// Post-order: for a parent with children A and B, out gets A's subtree, then B's, then the parent.
void collectChildrenFirst(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out)
{
    for (int i = 0; i < item->childCount(); ++i)
        collectChildrenFirst(item->child(i), out);
    out.push_back(item);
}

void setCheckedRecursive(QTreeWidgetItem* item, bool checked)
{
    CatalogueTreeView::setChecked(item, checked);
    for (int i = 0; i < item->childCount(); ++i)
        setCheckedRecursive(item->child(i), checked);
}

} // namespace

// A fresh Filler per call restarts the item count for the pump.
QList<QTreeWidgetItem*> CatalogueTreeView::fill(QTreeWidget* tree, const db::CatalogueNodes& nodes)
{
    const QList<QTreeWidgetItem*> items = Filler().make(nodes);
    tree->addTopLevelItems(items);
    return items;
}

QList<QTreeWidgetItem*> CatalogueTreeView::fill(QTreeWidgetItem* parent, const db::CatalogueNodes& nodes)
{
    const QList<QTreeWidgetItem*> items = Filler().make(nodes);
    parent->addChildren(items);
    return items;
}

db::TMyRec* CatalogueTreeView::record(QTreeWidgetItem* item)
{
    return CatalogueTreeItem::recordOf(item);
}

void CatalogueTreeView::deleteNode(QTreeWidgetItem* item, const DeleteHandler& onDelete)
{
    if (!item)
        return;
    // Every handler runs before any item is deleted, so a throwing handler leaves the tree
    // untouched.
    if (onDelete) {
        QList<QTreeWidgetItem*> order;
        collectChildrenFirst(item, order);
        for (QTreeWidgetItem* node : order)
            if (const db::TMyRec* rec = record(node))
                onDelete(*rec);
    }
    delete item; // takes the children with it
}

// Pre-order walk of every item; the first record with the id wins, so with a duplicated id the
// item nearer the top is found.
QTreeWidgetItem* CatalogueTreeView::findItem(QTreeWidget* tree, int muluId)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const db::TMyRec* rec = record(*it);
        if (rec && rec->MuluId == muluId)
            return *it;
    }
    return nullptr;
}

bool CatalogueTreeView::isAncestor(const QTreeWidgetItem* item, const QTreeWidgetItem* candidate)
{
    if (!item || !candidate)
        return false;
    // Only proper ancestors count: an item is not its own ancestor, and a top-level item has none.
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (p == candidate)
            return true;
    return false;
}

void CatalogueTreeView::showCheckBoxes(QTreeWidget* tree)
{
    const QSignalBlocker block(tree);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        setChecked(*it, false);
}

void CatalogueTreeView::setChecked(QTreeWidgetItem* item, bool checked)
{
    // The flag is set only when missing, so an item that is already checkable keeps its flags
    // untouched.
    if (!(item->flags() & Qt::ItemIsUserCheckable))
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool CatalogueTreeView::isChecked(const QTreeWidgetItem* item)
{
    return item && item->checkState(0) == Qt::Checked;
}

void CatalogueTreeView::setCheckedPropagating(QTreeWidgetItem* item, bool checked)
{
    if (!item)
        return;
    const QSignalBlocker block(item->treeWidget());
    // Unticking goes down the subtree only; ancestors and the records' rights stay as they are.
    if (!checked) {
        setCheckedRecursive(item, false);
        return;
    }
    // Walks from the item up to the root, ticking each node and granting the view right on its
    // record; siblings are left alone.
    for (QTreeWidgetItem* node = item; node; node = node->parent()) {
        setChecked(node, true);
        if (db::TMyRec* rec = record(node))
            rec->CanView = true;
    }
}

} // namespace korvo::ui
