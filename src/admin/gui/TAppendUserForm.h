#pragma once

#include "admin/FolderRights.h"
#include "admin/UserRecord.h"
#include "db/CatalogueNode.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvo::app {
struct SessionState;
}

namespace korvo::admin {

// "用户属性": a new or an existing user's number, account, name, password, rights, department and
// courses. The password boxes of an existing user start empty (the stored password is never shown);
// left empty they keep it. "确  定" saves through UserEditor and closes, or says what is wrong and
// stays.
class TAppendUserForm : public QDialog
{
    Q_OBJECT
public:
    TAppendUserForm(app::SessionState& session, const db::CatalogueNodes& departments, bool superUser,
                    bool isNew, int department, const std::optional<UserRecord>& user,
                    QWidget* parent = nullptr);

    // After "确  定": the user's number and the department he was saved into.
    int savedAccount() const { return m_savedAccount; }
    int savedDepartment() const { return m_savedDepartment; }
    // The folder rights edited for a user who is not saved yet, by course.
    const QHash<int, FolderGrants>& pendingFolderRights() const { return m_folderRights; }

    void BitBtn1Click();                            // "确  定"
    void ZonggongButtonClick();                     // "部门用户管理权"
    void CourseListDblClick(QTreeWidgetItem* item); // pops up "题库权限" for a ticked, selected course
    void TikuRightClick();                          // "题库权限"

private:
    void fillCourses(int account);
    void showManageRight();
    void departmentChanged();

    app::SessionState& m_session;
    bool m_superUser;
    bool m_isNew;
    std::optional<UserRecord> m_user;
    bool m_manage = false;
    int m_managed = 0;
    int m_department = 0;
    db::CatalogueNodes m_departments;
    QHash<int, FolderGrants> m_folderRights;
    int m_savedAccount = -1;
    int m_savedDepartment = 0;

    QLineEdit* m_number;
    QLineEdit* m_accountName;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_repeated;
    QCheckBox* m_invigilate;
    QCheckBox* m_grade;
    QCheckBox* m_queryScores;
    QPushButton* m_manageButton;
    QTreeWidget* m_departmentTree;
    QTreeWidget* m_courses;
    QMenu* m_coursePopup;
};

} // namespace korvo::admin
