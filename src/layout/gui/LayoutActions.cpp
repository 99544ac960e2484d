/*
 * Runs the paper-bank window's three layout entries through a LayoutHost. Two of them just open a
 * settings dialog. "排版打印" first checks the selection and any unsaved change, then reads the paper
 * record and decides whether to edit, show or typeset it. Typesetting composes a draft, lays it
 * out in a worker thread when sheet numbers are needed and LibreOffice is there, finishes and
 * stores the documents, and then opens the stored result. A wait panel stays up for all of this.
 */
#include "layout/gui/LayoutActions.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "layout/LayoutDocuments.h"
#include "layout/PaperTypesetter.h"
#include "layout/SheetNumbering.h"
#include "layout/TypesetStore.h"
#include "layout/gui/LayoutHost.h"
#include "layout/gui/TPackMessageForm.h"
#include "layout/gui/TSjSetupForm.h"
#include "layout/gui/TTxOrderForm.h"
#include "layout/gui/WorkerRun.h"
#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/gui/TSjEditForm.h"
#include "ui/DialogService.h"
#include "word/OfficeBridge.h"
#include "word/WordError.h"

#include <memory>

namespace korvo::layout {

namespace {

// The message constants are UTF-8 char arrays; this turns them into QStrings for the dialogs.
QString text(const char* t)
{
    return QString::fromUtf8(t);
}

// The paper editor in its typesetting-result mode, on the documents stored with the paper.
void showResult(LayoutHost& host, int paperId)
{
    // Opens the editor on the current course's stored documents, not on a draft held in memory.
    paperbank::TSjEditForm::openResult(host.database(), host.session().CurCourseID, paperId, host.window());
}

} // namespace

// Opens the layout settings dialog on the file the host names. The dialog writes that file itself
// when it finishes.
void LayoutActions::N25Click(LayoutHost& host)
{
    TSjSetupForm form(paperbank::LayoutSettingsFile(host.layoutSettingsPath()), host.window());
    form.exec();
}

void LayoutActions::N27Click(LayoutHost& host)
{
    TTxOrderForm form(host.database(), host.session().CurCourseID, host.window());
    form.exec();
}

// Typesets the one selected paper, then shows what was stored.
void LayoutActions::N29Click(LayoutHost& host)
{
    const QList<int> selected = host.selectedPaperIds();
    // No selection and several selected are both refused with the same reminder.
    if (selected.size() != 1) {
        ui::remind(text(NoPaper));
        return;
    }
    // A pending edit must be settled first. "Yes" saves, and the function stops if the save
    // failed. "No" drops the change mark without saving.
    if (host.paperChanged()) {
        if (ui::DialogService::instance().ask(QStringLiteral("提醒！"), text(SaveChanged), ui::Buttons::YesNo,
                                              ui::Icon::Question) == ui::Answer::Yes) {
            if (!host.saveSelectedPaper())
                return;
        } else {
            host.setPaperChanged(false);
        }
    }
    const int paperId = selected.first();
    db::Database& db = host.database();
    const int course = host.session().CurCourseID;
    const paperbank::LayoutSettings settings =
        paperbank::LayoutSettingsFile(host.layoutSettingsPath()).read();
    PaperTypesetter typesetter(db, course, settings, LayoutDocuments::load(host.session().ProgramDir));

    // A DbError while reading the record is swallowed, so it ends in the same "paper gone" message
    // as a missing record.
    std::optional<PaperSummary> paper;
    try {
        paper = typesetter.source().paper(paperId);
    } catch (const db::DbError&) {
    }
    if (!paper) {
        ui::error(text(PaperGone));
        return;
    }
    // A paper typed in by hand is its own documents: it is edited, never typeset over.
    if (!paper->composed) {
        host.editHandEnteredPaper();
        return;
    }
    // An unchanged paper has already been typeset. Any answer but "Yes" shows the stored result
    // instead of typesetting again.
    if (!paper->changed &&
        ui::DialogService::instance().ask(QStringLiteral("提醒!"), text(TypesetAgain), ui::Buttons::YesNo,
                                          ui::Icon::Question) != ui::Answer::Yes) {
        showResult(host, paperId);
        return;
    }

    PaperDocuments documents;
    QStringList problems;
    {
        // The wait panel lives only in this block, so it is gone before the problems warning and
        // the result editor appear.
        TPackMessageForm wait(host.window());
        wait.setText(TPackMessageForm::TypesetText);
        wait.showAndPaint();
        try {
            PaperTypesetter::Draft draft =
                typesetter.compose(*paper, [&wait](int done, int total) { wait.setProgress(done, total); });
            std::optional<SheetNumbering::Layout> layout;
            // The slow layout runs only when the draft needs sheet numbers and LibreOffice can be
            // started. Otherwise layout stays empty.
            if (draft.needsSheetNumbers() && word::OfficeBridge::isAvailable()) {
                wait.setText(TPackMessageForm::LayoutText);
                const QByteArray marked = SheetNumbering::markedCopy(draft.paper);
                // The marked copy is captured by value, so the worker thread works only on its own
                // bytes and never on the draft.
                layout =
                    runInWorker([marked] { return SheetNumbering::layOut(marked, word::OfficeBridge()); });
            }
            documents = PaperTypesetter::finish(draft, layout);
            problems = draft.problems;
            // False here means the record vanished between reading and storing.
            if (!TypesetStore(db, course).store(paperId, documents)) {
                wait.close();
                ui::error(TypesetStore::StoreFailed);
                return;
            }
        } catch (const db::DbError&) {
            wait.close();
            ui::error(TypesetStore::StoreFailed);
            return;
        } catch (const word::WordError& e) {
            wait.close();
            ui::error(e.message());
            return;
        }
    }
    // Questions whose documents could not be read are listed only after the documents were stored.
    if (!problems.isEmpty())
        ui::warn(QStringLiteral("以下试题的文档无法读取，排版时以占位内容代替：\n") +
                 problems.join(QLatin1Char('\n')));
    showResult(host, paperId);
}

} // namespace korvo::layout
