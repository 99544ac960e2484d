#pragma once

#include "admin/AdminOutcome.h"

namespace korvo::admin {

// Tells the user why a change was not made: a refusal as a reminder, a database failure as an error.
void showOutcome(const AdminOutcome& outcome);

} // namespace korvo::admin
