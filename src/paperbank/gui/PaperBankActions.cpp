/*
 * installed() holds one function-local static set of actions, created on first use and shared by
 * every caller. run() calls an action, or shows the window factory's not-available text when the
 * action is empty.
 */
#include "paperbank/gui/PaperBankActions.h"

#include "app/gui/WindowFactory.h"
#include "ui/DialogService.h"

namespace korvo::paperbank {

PaperBankActions& PaperBankActions::installed()
{
    static PaperBankActions actions;
    return actions;
}

void PaperBankActions::run(const Action& action, PaperBankHost& host)
{
    if (action)
        action(host);
    else
        ui::inform(notAvailableText());
}

QString PaperBankActions::notAvailableText()
{
    return app::WindowFactory::notAvailableText();
}

} // namespace korvo::paperbank
