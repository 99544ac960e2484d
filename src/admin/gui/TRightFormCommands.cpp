// The commands of the rights window.
#include "admin/AdminTexts.h"
#include "admin/Departments.h"
#include "admin/UserEditor.h"
#include "admin/gui/AdminHooks.h"
#include "admin/gui/BackupCommand.h"
#include "admin/gui/DepartmentTreeWidget.h"
#include "admin/gui/OutcomeMessage.h"
#include "admin/gui/TAppendUserForm.h"
#include "admin/gui/TFindUserForm.h"
#include "admin/gui/TRightForm.h"
#include "admin/gui/TSetCourseForm.h"
#include "app/SessionState.h"
#include "app/gui/WindowFactory.h"
#include "db/CatalogueKind.h"
#include "db/DbError.h"
#include "ui/DialogService.h"

#include <QTreeWidget>

namespace korvo::admin {
namespace {

// Reminders used only by the commands in this file.
const QString NoDepartmentChosen = QStringLiteral("没有选定部门！");
const QString NoUserToDelete = QStringLiteral("没有选定要删除的用户。");

} // namespace

void TRightForm::openUserDialog(bool isNew, int department, const std::optional<UserRecord>& user)
{
    // The departments are read again each time so the dialog sees the current tree; a database
    // error is reported as a failed save and no dialog opens.
    QVector<db::TMyRec> rows;
    try {
        rows = Departments(database(), m_session.UserAccount).rows();
    } catch (const db::DbError&) {
        ui::error(Texts::SaveUserFailed);
        return;
    }
    // The dialog gets the tree filtered for this administrator, so a manager can only move users
    // within his branch.
    TAppendUserForm dialog(m_session, Departments::tree(rows, m_superUser), m_superUser, isNew, department,
                           user, this);
    // A user moved, say, from department 3 into 8 is saved with savedDepartment 8, so the tree
    // moves to 8 with him; otherwise the current department is listed again on the saved account,
    // on the edited user after cancel, or on the first row.
    const bool saved = dialog.exec() == QDialog::Accepted;
    // The department the user went to is listed with him; otherwise the department again.
    if (saved && dialog.savedDepartment() > 0 && dialog.savedDepartment() != selectedDepartment())
        showUser(dialog.savedDepartment(), dialog.savedAccount());
    else
        listUsers(selectedDepartment(), saved ? dialog.savedAccount() : (user ? user->account : -1));
}

void TRightForm::ModityCanshuButtonClick()
{
    // The rights check comes before the grid is looked at, so a refused department gives its
    // message even with no user chosen.
    const int department = selectedDepartment();
    if (!checkChange(department))
        return;
    const std::optional<UserRecord> user = selectedUser();
    if (!user) {
        ui::remind(Texts::NoUserToModify);
        return;
    }
    // The dialog opens on the user's own department, not the tree's.
    openUserDialog(false, user->department, user);
}

void TRightForm::AddUserClick()
{
    const int department = selectedDepartment();
    if (department <= 0) {
        ui::remind(NoDepartmentChosen);
        return;
    }
    try {
        // A refusal is shown and stops the command; a database error is reported as a failed save.
        const AdminOutcome o = Departments(database(), m_session.UserAccount).checkAddUser(department);
        if (!o.isDone()) {
            showOutcome(o);
            return;
        }
    } catch (const db::DbError&) {
        ui::error(Texts::SaveUserFailed);
        return;
    }
    openUserDialog(true, department, std::nullopt);
}

void TRightForm::DeleteUserClick()
{
    const int department = selectedDepartment();
    if (!checkChange(department))
        return;
    const std::optional<UserRecord> user = selectedUser();
    if (!user) {
        ui::remind(NoUserToDelete);
        return;
    }
    UserEditor editor(database(), m_session.UserAccount);
    try {
        // Account 0 is refused before any other check.
        if (user->account == 0) {
            ui::remind(Texts::BuiltInSuperUserUndeletable);
            return;
        }
        // This runs before the confirmation so the administrator is not asked about a deletion
        // that cannot happen.
        if (editor.isLastSuperUser(user->account)) {
            ui::remind(Texts::LastSuperUser);
            return;
        }
    } catch (const db::DbError&) {
        ui::error(Texts::DeleteUserFailed);
        return;
    }
    if (ui::DialogService::instance().ask(QStringLiteral("警告!"),
                                          QStringLiteral("所选中的用户将被删除!是否继续?"),
                                          ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    // The grid is listed again whatever the outcome, and goes back to its first row.
    showOutcome(editor.remove(user->account));
    listUsers(department);
}

void TRightForm::NewRootDepartmentClick()
{
    const auto name = ui::inputBox(QStringLiteral("新建根部门"), QStringLiteral("请输入根部门名称"),
                                   QStringLiteral("默认根部门"));
    // Cancelling the input box does nothing.
    if (!name)
        return;
    const AdminOutcome o = Departments(database(), m_session.UserAccount).addTop(*name);
    showOutcome(o);
    // On success o.id is the new department, which reloadTree chooses and lists.
    if (o.isDone())
        reloadTree(o.id);
}

void TRightForm::NewSubDepartmentClick()
{
    const int parent = selectedDepartment();
    if (parent <= 0) {
        ui::remind(NoDepartmentChosen);
        return;
    }
    // The same Departments object serves both the check and the addition.
    Departments departments(database(), m_session.UserAccount);
    try {
        const AdminOutcome check = departments.checkAddSub(parent);
        if (!check.isDone()) {
            showOutcome(check);
            return;
        }
    } catch (const db::DbError&) {
        ui::error(Texts::AddDepartmentFailed);
        return;
    }
    const auto name = ui::inputBox(QStringLiteral("新建子部门"), QStringLiteral("请输入子部门名称"),
                                   QStringLiteral("默认子部门"));
    if (!name)
        return;
    const AdminOutcome o = departments.addSub(parent, *name);
    showOutcome(o);
    if (o.isDone())
        reloadTree(o.id);
}

void TRightForm::DeleteDepartmentClick()
{
    const int department = selectedDepartment();
    if (department <= 0) {
        ui::remind(NoDepartmentChosen);
        return;
    }
    // The super users' department is refused before the rights check.
    if (department == db::RootDepartmentId) {
        ui::remind(Texts::SuperUserDepartmentUndeletable);
        return;
    }
    if (!checkChange(department))
        return;
    ui::DialogService& dialogs = ui::DialogService::instance();
    // Two confirmations are needed before the department, its sub-departments and their users go.
    if (dialogs.ask(QStringLiteral("警告!"),
                    QStringLiteral("该部门及其所有子部门和其中的全部员工将被删除!是否继续?"),
                    ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    if (dialogs.ask(QStringLiteral("警告!"), QStringLiteral("删除后无法恢复，真的要删除该部门及其员工吗？"),
                    ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    // The parent is read before the removal because refilling the tree destroys this item; a
    // top-level department gives 0, so reloadTree then clears the grid.
    QTreeWidgetItem* item = m_tree->currentItem();
    const int parent = item && item->parent() ? DepartmentTreeWidget::departmentOf(item->parent()) : 0;
    const AdminOutcome o = Departments(database(), m_session.UserAccount).remove(department);
    showOutcome(o);
    if (o.isDone())
        reloadTree(parent);
}

void TRightForm::ToolButton1Click()
{
    // Made once and kept, so a later "查找用户" shows the same dialog with its last text and mode.
    if (!m_find)
        m_find = std::make_unique<TFindUserForm>(*this, this);
    // Brings the dialog to the front even when it is already shown.
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void TRightForm::N8Click()
{
    // Closes without changing ExitMode, which returns to the main menu.
    reject();
}

void TRightForm::N9Click()
{
    // ExitMode is set before closing so whoever opened the window sees that the program should
    // end.
    m_session.ExitMode = app::ExitProgram;
    reject();
}

void TRightForm::N13Click()
{
    // Exam statistics come from an installed hook; without one the window says the function is not
    // available.
    const AdminHooks& hooks = AdminHooks::installed();
    if (hooks.examStatistics)
        hooks.examStatistics(m_session, this);
    else
        ui::inform(app::WindowFactory::notAvailableText());
}

void TRightForm::N7Click()
{
    // Course management runs modally over this window.
    TSetCourseForm courses(m_session, this);
    courses.exec();
}

void TRightForm::N15Click()
{
    BackupCommand::run(database(), m_session, this);
}

} // namespace korvo::admin
