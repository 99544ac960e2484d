/*
 * Adapts the paper-bank window to the layout functions. Each plugged entry builds a fresh
 * PaperBankLayoutHost around the calling window on every call, and every method forwards to that
 * window. The one exception is editing a hand-entered paper, which runs the set's own entry for
 * it.
 */
#include "layout/gui/PaperBankLayoutActions.h"

#include "layout/gui/LayoutActions.h"
#include "layout/gui/LayoutHost.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/PaperBankHost.h"

namespace korvo::layout {

namespace {

// The paper-bank window as the layout functions see it.
class PaperBankLayoutHost final : public LayoutHost
{
public:
    // Keeps references only, so the window and the actions set must outlive this adapter. Within
    // plugged() it lives just for one call.
    PaperBankLayoutHost(paperbank::PaperBankHost& host, const paperbank::PaperBankActions& actions)
        : m_host(host), m_actions(actions)
    {
    }

    app::SessionState& session() override { return m_host.session(); }
    db::Database& database() override { return m_host.database(); }
    QWidget* window() override { return m_host.window(); }
    QList<int> selectedPaperIds() const override { return m_host.selectedPaperIds(); }
    bool paperChanged() const override { return m_host.paperChanged(); }
    void setPaperChanged(bool changed) override { m_host.setPaperChanged(changed); }
    bool saveSelectedPaper() override { return m_host.saveSelectedPaper(); }
    void editHandEnteredPaper() override
    {
        // Runs the entry that is stored in the actions set at the time of the call, through
        // PaperBankActions::run.
        paperbank::PaperBankActions::run(m_actions.editHandEntered, m_host);
    }
    QString layoutSettingsPath() const override { return m_host.layoutSettings().filePath(); }

private:
    paperbank::PaperBankHost& m_host;
    const paperbank::PaperBankActions& m_actions;
};

// Turns a layout function into a paper-bank Action. The lambda captures actions by reference, so
// the PaperBankActions it was installed into must outlive the entry.
template <void (*Function)(LayoutHost&)>
paperbank::PaperBankActions::Action plugged(const paperbank::PaperBankActions& actions)
{
    return [&actions](paperbank::PaperBankHost& host) {
        PaperBankLayoutHost layoutHost(host, actions);
        Function(layoutHost);
    };
}

} // namespace

// Sets the three layout entries. Each one refers back to this same actions set for hand-entered
// papers.
void installLayoutActions(paperbank::PaperBankActions& actions)
{
    actions.layoutSettings = plugged<&LayoutActions::N25Click>(actions);
    actions.typeOrder = plugged<&LayoutActions::N27Click>(actions);
    actions.typeset = plugged<&LayoutActions::N29Click>(actions);
}

} // namespace korvo::layout
