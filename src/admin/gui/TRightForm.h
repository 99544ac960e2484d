#pragma once

#include "admin/UserRecord.h"

#include <QDialog>
#include <QVector>
#include <memory>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvo::db {
class Database;
}

namespace korvo::app {
struct SessionState;
}

namespace korvo::admin {

class TFindUserForm;

// "权限管理": the department tree ("UserTreeView") on the left, the users of the chosen department
// ("DBGrid1") on the right, and the commands that change them. Super users see and change every
// department (and the super users' own at the top of the tree); a department manager sees the tree
// opened at his managed department, and every change outside his branch is refused, by the window and
// again by the save itself.
//
// When the administrator cannot be found, or a manager's managed department is gone, the window says
// so and does not open (exec() returns at once).
class TRightForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRightForm(app::SessionState& session, QWidget* parent = nullptr);
    ~TRightForm() override;

    // False when the opening was refused with a message.
    bool isOpened() const { return m_opened; }
    int exec() override;

    QAction* entry(const QString& objectName) const;
    // The department chosen in the tree (0 for none) and the user the grid is on (nothing for none).
    int selectedDepartment() const;
    std::optional<UserRecord> selectedUser() const;
    // Chooses the department in the tree (which lists it) and puts the grid on the user; false when the
    // department is not in the tree.
    bool showUser(int department, int account);

    // Commands (tool buttons and menus).
    void ModityCanshuButtonClick(); // "修改用户"
    void ToolButton1Click();        // "查找用户"
    void N8Click();                 // "返回主菜单"
    void N9Click();                 // "完全退出"
    void N13Click();                // "考试信息查询"
    void N7Click();                 // "课程管理"
    void N15Click();                // "备份"
    void NewRootDepartmentClick();  // "新建根部门"
    void NewSubDepartmentClick();   // "新建子部门"
    void DeleteDepartmentClick();   // "删除部门及其员工"
    void AddUserClick();            // "增加用户"
    void DeleteUserClick();         // "删除用户"

    void UserTreeViewChange(QTreeWidgetItem* item);

private:
    void buildMenus();
    void buildLayout();
    bool loadTree();
    void reloadTree(int selectDepartment);
    void listUsers(int department, int selectAccount = -1);
    db::Database& database();
    bool checkChange(int department);
    void openUserDialog(bool isNew, int department, const std::optional<UserRecord>& user);

    app::SessionState& m_session;
    bool m_opened = false;
    bool m_superUser = false;
    QTreeWidget* m_tree;
    QTreeWidget* m_grid;
    QLabel* m_status;
    QVector<UserRecord> m_users;
    std::unique_ptr<TFindUserForm> m_find;
};

} // namespace korvo::admin
