/*
 * Keeps one shared set of bank functions and runs an entry's function, or shows the not-available
 * message when that entry was never filled.
 */
#include "questionbank/gui/QuestionBankActions.h"

#include "app/gui/WindowFactory.h"
#include "ui/DialogService.h"

namespace korvo::questionbank {

QuestionBankActions& QuestionBankActions::installed()
{
    // A function-local static is built on the first call, and every later call gets the same
    // object.
    static QuestionBankActions actions;
    return actions;
}

void QuestionBankActions::run(const Action& action, QuestionBankHost& host)
{
    if (action)
        action(host);
    else
        ui::inform(notAvailableText());
}

QString QuestionBankActions::notAvailableText()
{
    return app::WindowFactory::notAvailableText();
}

} // namespace korvo::questionbank
