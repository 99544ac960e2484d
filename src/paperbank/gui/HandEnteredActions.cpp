/*
 * Implements the hand-entry entries and puts them into the action table. N20Click creates a new
 * paper in the target folder from a blank document and a name dialog. N24Click checks that exactly
 * one hand-entered paper is selected. The two stored-paper functions open the editor on a paper
 * id. Every path ends in runEditor, which runs the editor modally, brings the window back to the
 * front, lists the folder again and selects the edited paper.
 */
#include "paperbank/gui/HandEnteredActions.h"

#include "app/SessionState.h"
#include "paperbank/EditedPaper.h"
#include "paperbank/HandEnteredPageLayout.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/gui/PaperBankActions.h"
#include "paperbank/gui/PaperBankHost.h"
#include "paperbank/gui/TInitShougongzujuanForm.h"
#include "paperbank/gui/TSjEditForm.h"
#include "ui/DialogService.h"

#include <QApplication>
#include <QWidget>

namespace korvo::paperbank {

void installHandEnteredActions(PaperBankActions& actions)
{
    actions.handEntry = &HandEnteredActions::N20Click;
    actions.editHandEntered = &HandEnteredActions::N24Click;
}

namespace HandEnteredActions {

namespace {

// Runs the editor modally, then lists the folder again with the paper selected.
void runEditor(PaperBankHost& host, std::unique_ptr<TSjEditForm> form)
{
    // A null form, for example when forStoredPaper returns none, leaves the folder list untouched.
    if (!form)
        return;
    form->exec();
    // The id is read before the form is destroyed, since the paper belongs to the form.
    const int paperId = form->paper().paperId();
    form.reset();
    QWidget* window = host.window();
    // Brings the paper-bank window back to the front after the editor closes.
    window->raise();
    window->activateWindow();
    host.reloadFolder();
    // 0 means there is no paper to select.
    if (paperId != 0)
        host.selectPaper(paperId);
}

void openStored(PaperBankHost& host, int paperId, EditedPaper::Kind kind)
{
    runEditor(host, TSjEditForm::forStoredPaper(host.database(), host.session().CurCourseID, paperId, kind,
                                                host.window()));
}

} // namespace

void N20Click(PaperBankHost& host)
{
    const std::optional<int> folder = host.targetFolder();
    if (!folder)
        return;
    TInitShougongzujuanForm dialog(host.database(), host.window());
    dialog.setPaperName(QStringLiteral("默认手工录入试卷名"));
    // A cancelled dialog returns before any paper is created.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The new paper starts from the blank document of the current page-layout settings.
    const QByteArray blank = HandEnteredPageLayout::read(host.layoutSettings()).blankDocument();
    EditedPaper paper = EditedPaper::newHandEntered(*folder, dialog.paperName(), dialog.paperTypeId(), blank);
    runEditor(host, std::make_unique<TSjEditForm>(host.database(), host.session().CurCourseID,
                                                  std::move(paper), host.window()));
}

void N24Click(PaperBankHost& host)
{
    const QList<int> ids = host.selectedPaperIds();
    // None or several selected papers both get the same reminder.
    if (ids.size() != 1) {
        ui::remind(QStringLiteral("没有选定要修改的试卷！"));
        return;
    }
    const std::optional<PaperRecord> paper = host.selectedPaper();
    if (!paper) {
        ui::error(QStringLiteral("查找试卷失败！该试卷可能已经不存在。"));
        return;
    }
    // Composed papers are refused here; only hand-entered ones open in this editor.
    if (paper->composed) {
        ui::warn(QStringLiteral("请选择手工录入的试卷！"));
        return;
    }
    editHandEntered(host, paper->id);
}

void editHandEntered(PaperBankHost& host, int paperId)
{
    openStored(host, paperId, EditedPaper::Kind::HandEntered);
}

void showTypesetResult(PaperBankHost& host, int paperId)
{
    openStored(host, paperId, EditedPaper::Kind::TypesetResult);
}

} // namespace HandEnteredActions

} // namespace korvo::paperbank
