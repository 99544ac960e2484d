/*
 * Turns the first missing catalogue parameter of a course into a reminder for the user and reports
 * whether the course is complete.
 */
#include "app/CourseParameterPrompt.h"

#include "ui/DialogService.h"

namespace korvo::app {

bool checkCourseParameters(db::Database& db, int courseId)
{
    const db::MissingParameter missing = db::CatalogueParameterCheck(db).firstMissing(courseId);
    if (missing == db::MissingParameter::None)
        return true;
    ui::remind(db::CatalogueParameterCheck::message(missing));
    return false;
}

} // namespace korvo::app
