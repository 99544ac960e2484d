/*
 * Shows a refusal as a reminder and a failure as an error, and shows nothing for any other outcome
 * kind.
 */
#include "admin/gui/OutcomeMessage.h"

#include "ui/DialogService.h"

namespace korvo::admin {

void showOutcome(const AdminOutcome& outcome)
{
    if (outcome.kind == AdminOutcome::Kind::Refused)
        ui::remind(outcome.message);
    else if (outcome.kind == AdminOutcome::Kind::Failed)
        ui::error(outcome.message);
}

} // namespace korvo::admin
