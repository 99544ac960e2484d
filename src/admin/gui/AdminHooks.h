#pragma once

#include <QWidget>
#include <functional>

namespace korvo::app {
struct SessionState;
}

namespace korvo::admin {

// Windows of other subsystems that the administration windows open. The client installs them at
// start-up; one that is not installed tells the user the function comes later.
struct AdminHooks
{
    // "考试信息查询": the exam records with their score exports.
    std::function<void(app::SessionState&, QWidget* parent)> examStatistics;

    static AdminHooks& installed();
};

} // namespace korvo::admin
