/*
 * Sets up and fills department trees. It keeps each item's folder icon in step with its state and
 * maps between items and department ids. The icons are refreshed from the tree's signals wired in
 * setUp, and once more after every fill.
 */
#include "admin/gui/DepartmentTreeWidget.h"

#include "questionbank/gui/CatalogueImages.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace korvo::admin::DepartmentTreeWidget {
namespace {

using questionbank::CatalogueImages;

void updateIcon(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Items with children show the open icon while expanded. Leaves show it while selected. For
    // example, a collapsed parent that is selected still shows the closed icon.
    const bool open = item->childCount() > 0 ? item->isExpanded() : item->isSelected();
    item->setIcon(0, CatalogueImages::icon(open ? CatalogueImages::Open : CatalogueImages::Closed));
}

void updateAll(QTreeWidget* tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        updateIcon(*it);
}

} // namespace

void setUp(QTreeWidget* tree)
{
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, updateIcon);
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, updateIcon);
    // Every item is refreshed on a selection change, so the leaf that lost the selection goes back
    // to the closed icon too.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [tree] { updateAll(tree); });
}

void fill(QTreeWidget* tree, const db::CatalogueNodes& nodes)
{
    tree->clear();
    ui::CatalogueTreeView::fill(tree, nodes);
    // A fresh fill emits no expand or select signals for existing items, so the icons are set
    // here.
    updateAll(tree);
}

int departmentOf(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    // Items without a record give 0, which callers treat as "no department".
    return rec ? rec->MuluId : 0;
}

bool select(QTreeWidget* tree, int department)
{
    QTreeWidgetItem* item = ui::CatalogueTreeView::findItem(tree, department);
    if (!item)
        return false;
    // Ancestors are expanded first, so the selected item is visible and their icons switch to
    // open.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->setCurrentItem(item);
    item->setExpanded(true);
    return true;
}

} // namespace korvo::admin::DepartmentTreeWidget
