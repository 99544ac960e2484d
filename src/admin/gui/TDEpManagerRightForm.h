#pragma once

#include "db/CatalogueNode.h"

#include <QDialog>

class QTreeWidget;

namespace korvo::admin {

// "授权部门": chooses the department whose branch a user manages. "确定" on a department other than the
// super users' sets the management right with it; "取消" withdraws the right.
class TDEpManagerRightForm : public QDialog
{
    Q_OBJECT
public:
    TDEpManagerRightForm(const db::CatalogueNodes& departments, int managedDepartment,
                         QWidget* parent = nullptr);

    bool manages() const { return m_manages; }
    int managedDepartment() const { return m_managed; }

    void BitBtn1Click(); // "确定"
    void BitBtn2Click(); // "取消"

private:
    QTreeWidget* m_tree;
    bool m_manages = false;
    int m_managed = 0;
};

} // namespace korvo::admin
