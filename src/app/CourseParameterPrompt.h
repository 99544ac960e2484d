#pragma once

#include "db/CatalogueParameterCheck.h"

namespace korvo::db {
class Database;
}

namespace korvo::app {

// True when the course has all four kinds of parameters; otherwise tells the user which kind is
// missing (the first in the checked order) and returns false.
bool checkCourseParameters(db::Database& db, int courseId);

} // namespace korvo::app
