#pragma once

#include "db/CatalogueNode.h"
#include "db/TMyRec.h"

#include <QList>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace korvo::ui {

// Helpers shared by every catalogue tree (question bank, paper bank, strategies, departments, rights).
// Items are CatalogueTreeItem: each owns its catalogue record.
class CatalogueTreeView
{
public:
    // Pending events run after this many new items while a tree is filled, so that a wait window stays
    // painted; user input waits until the tree is complete.
    static constexpr int PumpInterval = 250;

    // Adds the nodes as top-level items of tree / as children of parent, keeping their order and
    // structure. Returns the items made for the first level of nodes.
    static QList<QTreeWidgetItem*> fill(QTreeWidget* tree, const db::CatalogueNodes& nodes);
    static QList<QTreeWidgetItem*> fill(QTreeWidgetItem* parent, const db::CatalogueNodes& nodes);

    // The record of a catalogue item; nullptr for null or foreign items.
    static db::TMyRec* record(QTreeWidgetItem* item);

    // Removes item and all its descendants. onDelete is called once per node, children before their
    // parent (callers delete the node's row there). When onDelete throws, the exception passes on and
    // no item is removed, so the tree still matches the rolled-back rows.
    using DeleteHandler = std::function<void(const db::TMyRec&)>;
    static void deleteNode(QTreeWidgetItem* item, const DeleteHandler& onDelete = {});

    // The catalogue item with the id, searched through the whole tree; nullptr when none.
    static QTreeWidgetItem* findItem(QTreeWidget* tree, int muluId);

    // True when candidate is item's parent, grandparent and so on.
    static bool isAncestor(const QTreeWidgetItem* item, const QTreeWidgetItem* candidate);

    // Check boxes of the rights editor. showCheckBoxes gives every item an unticked box.
    static void showCheckBoxes(QTreeWidget* tree);
    static void setChecked(QTreeWidgetItem* item, bool checked);
    static bool isChecked(const QTreeWidgetItem* item);
    // Ticking also ticks every ancestor up to the root and gives the item and those ancestors the view
    // right; unticking also unticks every descendant. The tree's itemChanged signal is not emitted for
    // these changes, so a handler of user clicks can call this without running again.
    static void setCheckedPropagating(QTreeWidgetItem* item, bool checked);
};

} // namespace korvo::ui
