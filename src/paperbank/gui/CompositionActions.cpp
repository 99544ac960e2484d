/*
 * Implements the two composition entries and puts them into the action table. Each entry first
 * asks the host for the target folder and stops when there is none. It then runs its dialog
 * modally, lists the folder again and selects the paper the dialog reports.
 */
#include "paperbank/gui/CompositionActions.h"

#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/PaperBankHost.h"
#include "paperbank/gui/Tzidongzujuan2Form.h"
#include "paperbank/gui/TzjfaxzForm.h"

namespace korvo::paperbank {

void runAutomaticComposition(PaperBankHost& host)
{
    const std::optional<int> folder = host.targetFolder();
    if (!folder)
        return;
    int paper = 0;
    {
        // The form lives only inside this block, so it is gone before the folder is listed again.
        Tzidongzujuan2Form form(host, *folder, host.window());
        form.exec();
        paper = form.resultPaper();
    }
    // The folder is listed again however the window closed. The strategy entry below does this
    // only after an accepted dialog.
    host.reloadFolder();
    // A paper id of 0 means there is nothing to select.
    if (paper != 0)
        host.selectPaper(paper);
}

void runStrategyComposition(PaperBankHost& host)
{
    const std::optional<int> folder = host.targetFolder();
    if (!folder)
        return;
    int paper = 0;
    bool ran = false;
    {
        TzjfaxzForm form(host, *folder, host.window());
        ran = form.exec() == QDialog::Accepted;
        paper = form.composedPaper();
    }
    if (!ran)
        return;
    host.reloadFolder();
    if (paper != 0)
        host.selectPaper(paper);
}

void installCompositionActions(PaperBankActions& actions)
{
    actions.automaticComposition = runAutomaticComposition;
    actions.strategyComposition = runStrategyComposition;
}

} // namespace korvo::paperbank
