/*
 * Builds the "授权部门" chooser and records its outcome in m_manages and m_managed, which the caller
 * reads through manages() and managedDepartment() after exec(). The tree is filled from the given
 * departments and opened at the department currently managed. "确定" accepts only a real department
 * other than the super users' root; "取消" clears the right and rejects.
 */
#include "admin/gui/TDEpManagerRightForm.h"

#include "admin/AdminTexts.h"
#include "admin/gui/DepartmentTreeWidget.h"
#include "db/CatalogueKind.h"
#include "ui/DialogService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvo::admin {

TDEpManagerRightForm::TDEpManagerRightForm(const db::CatalogueNodes& departments, int managedDepartment,
                                           QWidget* parent)
    : QDialog(parent), m_managed(managedDepartment)
{
    setObjectName(QStringLiteral("TDEpManagerRightForm"));
    setWindowTitle(QStringLiteral("授权部门"));
    resize(360, 420);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    DepartmentTreeWidget::setUp(m_tree);
    DepartmentTreeWidget::fill(m_tree, departments);
    // The result of select is not checked, so a managed department missing from the tree simply
    // leaves nothing preselected.
    DepartmentTreeWidget::select(m_tree, managedDepartment);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TDEpManagerRightForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TDEpManagerRightForm::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
}

void TDEpManagerRightForm::BitBtn1Click()
{
    const int department = DepartmentTreeWidget::departmentOf(m_tree->currentItem());
    // No current item gives 0 here, so "确定" with nothing chosen keeps the dialog open without a
    // message.
    if (department <= 0)
        return;
    // The root department belongs to the super users and cannot be handed to a manager; the
    // reminder is shown and the dialog stays open for another choice.
    if (department == db::RootDepartmentId) {
        ui::remind(Texts::CannotManageSuperUsers);
        return;
    }
    m_manages = true;
    m_managed = department;
    accept();
}

void TDEpManagerRightForm::BitBtn2Click()
{
    // After "取消", manages() reads false even if the user held the right before, while
    // managedDepartment() keeps the value passed in.
    m_manages = false;
    reject();
}

} // namespace korvo::admin
