#pragma once

// Header-only so that korvo_db itself does not depend on the dialog service: whoever includes this
// links korvo_ui_core (every window library does).

#include "db/CatalogueParameterCheck.h"
#include "ui/DialogService.h"

namespace korvo::db {

// True when the course has all four kinds of parameters; otherwise tells the user which kind is
// missing (the first in the checked order) and returns false.
inline bool checkCourseParameters(Database& db, int courseId)
{
    const MissingParameter missing = CatalogueParameterCheck(db).firstMissing(courseId);
    if (missing == MissingParameter::None)
        return true;
    ui::remind(CatalogueParameterCheck::message(missing));
    return false;
}

} // namespace korvo::db
