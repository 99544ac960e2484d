#pragma once

#include "db/UserStore.h"

#include <QString>
#include <QVariant>

namespace korvo::admin {

// A user row as the rights window lists and edits it. The stored password is never read into it.
struct UserRecord
{
    int account = 0;
    QString accountName;
    QString name;
    int department = 0;
    bool invigilate = false;       // JiaoKao, "监考权"
    bool grade = false;            // Yuejuan, "阅卷权"
    bool queryScores = false;      // ChengjiCaxun, "成绩查询权"
    bool director = false;         // Zhurengong, "主任工"
    bool specialist = false;       // Zhuangong, "专工"
    bool manageDepartment = false; // Zonggong, "部门用户管理权"
    QString position;              // CurPosition, "岗位"
    QString level;                 // DianyaDengji, "等级"
    int managedDepartment = 0;     // DepManageID; 0 when none
    QVariant directorAccount;      // ZhurengongSA; null when none
    int gameCount = 0;
};

// One course of the user dialog's course list: whether the user may work on it and his four
// course-level rights there.
struct UserCourse
{
    int courseId = 0;
    QString courseName;
    bool granted = false;
    db::CourseRights rights;
};

} // namespace korvo::admin
