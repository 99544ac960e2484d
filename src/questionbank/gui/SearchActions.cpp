/*
 * Fills the search and searchQuestionMoved entries and keeps one search window per bank window,
 * found as a direct TSearchForm child of that window. search creates the window on first use,
 * wiring its callbacks back into the host, and then points it at the selected catalogue.
 * questionMoved acts only when that window already exists.
 */
#include "questionbank/gui/SearchActions.h"

#include "db/TMyRec.h"
#include "questionbank/gui/EditorActions.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "questionbank/gui/TSearchForm.h"

#include <QWidget>

namespace korvo::questionbank {

void installSearchActions(QuestionBankActions& actions)
{
    actions.search = &SearchActions::search;
    actions.searchQuestionMoved = &SearchActions::questionMoved;
}

namespace SearchActions {

TSearchForm* searchWindow(QuestionBankHost& host)
{
    QWidget* bank = host.window();
    // Only direct children count; a host without a window has no search window.
    return bank ? bank->findChild<TSearchForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void search(QuestionBankHost& host)
{
    const db::TMyRec* catalogue = host.selectedCatalogue();
    // With no catalogue selected, the search returns without a message.
    if (!catalogue)
        return;
    TSearchForm* form = searchWindow(host);
    if (!form) {
        // The bank window owns the search window, so both references below outlive it.
        TSearchForm::Links links;
        links.session = &host.session();
        links.database = &host.database();
        links.bankEntryEnabled = [&host](const QString& name) { return host.isEntryEnabled(name); };
        links.setBankEditMode = [&host](int mode) { host.setEditMode(mode); };
        // Edits started from the search window run through the same modal editor as the bank's own
        // entries.
        links.runEditor = &EditorActions::runEditor;
        links.questionEdited = [&host](int stId) { host.refreshQuestionRow(stId); };
        links.questionsDeleted = [&host] { host.showSelectedCatalogue(); };
        form = new TSearchForm(std::move(links), host.window());
    }
    // This runs for a new window and an existing one alike, switching it to the current catalogue.
    form->activateFor(catalogue->MuluId, catalogue->Name);
}

void questionMoved(QuestionBankHost& host, int stId)
{
    if (TSearchForm* form = searchWindow(host))
        form->removeResult(stId);
}

} // namespace SearchActions
} // namespace korvo::questionbank
