/*
 * Holds the user-facing messages that the administration classes put into an AdminOutcome. Each is
 * a QString built once at namespace scope and shared through inline by every translation unit that
 * includes it.
 */
#pragma once

#include <QString>

// The messages of the administration windows that their logic decides on.
namespace korvo::admin::Texts {

// Returned as a refusal by Departments and FolderRights when the actor has no active row, does not
// administer, or does not cover the department in question.
inline const QString NoDepartmentRight = QStringLiteral("没有该部门的操作权限！");
inline const QString UserAccountNotFound = QStringLiteral("找不到用户帐户");
inline const QString ManagedDepartmentNotFound = QStringLiteral("找不到授权的管理部门");
inline const QString NoUserToModify = QStringLiteral("没有选定要修改的用户。");

// The two texts of the rule that a department holds either sub-departments or users.
// Departments::checkAddSub also returns DepartmentHasUsers for the super users' department itself.
inline const QString DepartmentHasSubDepartments = QStringLiteral("当前部门有子部门，不能增加用户！");
inline const QString DepartmentHasUsers = QStringLiteral("当前部门有用户，不能增加子部门！");
inline const QString SuperUserDepartmentUndeletable = QStringLiteral("超级用户部门不能删除！");
inline const QString OwnDepartmentUndeletable = QStringLiteral("不能删除您自己所在的部门！");
inline const QString AddDepartmentFailed = QStringLiteral("增加部门失败！");
inline const QString DeleteDepartmentFailed = QStringLiteral("删除部门失败！");

inline const QString CheckUserFailed = QStringLiteral("校验用户出错！");
inline const QString UserIncomplete = QStringLiteral("所需用户信息不全！");
inline const QString PasswordsDiffer = QStringLiteral("两个密码应该相同！");
inline const QString CheckNumberFailed = QStringLiteral("校验工号失败！");
inline const QString NumberOrAccountTaken = QStringLiteral("该工号或帐户已经被其他用户使用！");
inline const QString LastSuperUser = QStringLiteral("最后一个超级用户不能删除！");
inline const QString BuiltInSuperUserStays = QStringLiteral("该超级用户不能被移动到其它部门");
inline const QString BuiltInSuperUserUndeletable = QStringLiteral("该超级用户不能被删除！");
inline const QString SaveUserFailed = QStringLiteral("修改或新增用户失败！");
inline const QString SaveRightsFailed = QStringLiteral("修改权限出错！");
inline const QString DeleteUserFailed = QStringLiteral("删除用户失败！");
inline const QString JobTitlesCleared =
    QStringLiteral("修改为教育科超级用户后主任工\\专工\\总工的身份被取消!");
inline const QString CannotManageSuperUsers = QStringLiteral("不能设置为管理超级用户");

inline const QString DefaultPosition = QStringLiteral("默认岗位");
inline const QString DefaultLevel = QStringLiteral("默认等级");

inline const QString EnterCorrectNumber = QStringLiteral("请输入正确工号");
inline const QString NoUserFound = QStringLiteral("没有找到符合查找条件的用户");

// Returned by each CourseAdmin change when the freshly loaded actor is not a super user. The texts
// after it pair one failure or not-found message with adding, renaming, deleting and the full-text
// rebuild.
inline const QString SuperUsersOnly = QStringLiteral("只有超级用户才能管理课程和备份数据库！");
inline const QString AddCourseFailed = QStringLiteral("增加课程出错！");
inline const QString RenameCourseNotFound = QStringLiteral("没有找到您要改名的课程！");
inline const QString RenameCourseFailed = QStringLiteral("课程改名出错！");
inline const QString DeleteCourseNotFound = QStringLiteral("没有找到您要删除的课程！");
inline const QString DeleteCourseFailed = QStringLiteral("删除课程失败！");
inline const QString FullTextFailed = QStringLiteral("全文填充失败！");

} // namespace korvo::admin::Texts
