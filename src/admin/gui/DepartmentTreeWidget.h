#pragma once

#include "db/CatalogueNode.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace korvo::admin {

// The department trees of the administration windows: names are not edited in place, and the folder
// icons follow the nodes (a department with sub-departments shows an open folder while expanded, one
// without while selected).
namespace DepartmentTreeWidget {

void setUp(QTreeWidget* tree);
void fill(QTreeWidget* tree, const db::CatalogueNodes& nodes);
// The department of the item; 0 for none.
int departmentOf(QTreeWidgetItem* item);
// Selects the department's item and opens the branches down to it; false when it is not in the tree.
bool select(QTreeWidget* tree, int department);

} // namespace DepartmentTreeWidget
} // namespace korvo::admin
