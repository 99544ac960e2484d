/*
 * Implements the question bank window's editing commands and installs them into
 * QuestionBankActions. Each command checks the host's selected catalogue and the user's rights on
 * it, showing a reminder when it refuses. It then runs a modal dialog or a store class on the
 * host's database and refreshes the host's views afterwards. The host's edit-mode and batch-change
 * flags are set before the dialog and cleared after it.
 */
#include "questionbank/gui/EditorActions.h"

#include "app/SessionState.h"
#include "app/gui/TWaitMessageForm.h"
#include "db/DbError.h"
#include "db/TMyRec.h"
#include "questionbank/BatchChange.h"
#include "questionbank/QuestionDeletion.h"
#include "questionbank/QuestionEditorLoader.h"
#include "questionbank/SubtreeStatistics.h"
#include "questionbank/gui/QuestionBankActions.h"
#include "questionbank/gui/QuestionBankHost.h"
#include "questionbank/gui/TGeneralTongjiForm.h"
#include "questionbank/gui/TKORVOSYSFormSupport.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "questionbank/gui/TNewStCanshuForm.h"
#include "questionbank/gui/TSetCanshuForm.h"
#include "questionbank/gui/TStEditForm.h"
#include "ui/DialogService.h"

#include <QApplication>
#include <QProgressBar>
#include <QTreeWidget>

namespace korvo::questionbank {

namespace {

// The list row of a question, or nullptr.
QTreeWidgetItem* listRow(QuestionBankHost& host, int stId)
{
    // Scans only the top-level rows and compares column 0 parsed as an int; text that is not a
    // number parses as 0.
    QTreeWidget* list = host.questionList();
    if (!list)
        return nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0).toInt() == stId)
            return item;
    }
    return nullptr;
}

// The override cursor is restored on every exit from the enclosing scope, exceptions included.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void installEditorActions(QuestionBankActions& actions)
{
    actions.newQuestion = &EditorActions::newQuestion;
    actions.modifyQuestion = &EditorActions::modifyQuestion;
    actions.batchChange = &EditorActions::batchChange;
    actions.deleteQuestions = &EditorActions::deleteQuestions;
    actions.statistics = &EditorActions::statistics;
    // The tab enum is passed on as an int, which parameterSettings casts to TSetCanshuForm::Kind.
    actions.parameterSettings = [](QuestionBankHost& host, QuestionBankActions::ParameterTab tab) {
        EditorActions::parameterSettings(host, int(tab));
    };
}

namespace EditorActions {

bool runEditor(QuestionEditorContext& context, QWidget* parent)
{
    // A player supplied by the caller is kept; otherwise media plays in a modal TMEDIAForm under
    // the same parent.
    if (!context.playMedia) {
        context.playMedia = [parent](const QUrl& address) {
            TMEDIAForm player(address, parent);
            player.exec();
        };
    }
    TStEditForm editor(context, parent);
    return editor.exec() == QDialog::Accepted;
}

void newQuestion(QuestionBankHost& host)
{
    db::TMyRec* catalogue = host.selectedCatalogue();
    if (!catalogue) {
        ui::remind(QStringLiteral("没有选定要增加试题的题库！"));
        return;
    }
    // Unlocking is tried before the rights and child checks; a false result ends the command
    // without a message here.
    if (!host.unlockSelectedCatalogue())
        return;
    if (!catalogue->CanAdd) {
        ui::remind(bankwindow::NoModifyRight);
        return;
    }
    // Questions can only be added to a catalogue without sub-catalogues.
    if (catalogue->HasChild) {
        ui::remind(QStringLiteral("当前选定题库有子目录库。请选择没有子库的题库加入试题！"));
        return;
    }
    if (!host.reloadParameterNames())
        return;

    // current lives in this frame, and context.current points at it only for the duration of
    // runEditor.
    QuestionEditorRecord current;
    QuestionEditorContext context;
    context.session = &host.session();
    context.database = &host.database();
    context.mode = EditMode::New;
    context.muluId = catalogue->MuluId;
    context.current = &current;
    // The edit mode is set only while the modal editor runs and goes back to None afterwards,
    // whether or not the editor was accepted.
    host.setEditMode(int(EditMode::New));
    host.setBatchChange(false);
    runEditor(context, host.window());
    host.setEditMode(int(EditMode::None));
    host.clearDocumentView();
    // After a new question the whole catalogue is shown again, because the list may have gained a
    // row.
    host.showSelectedCatalogue();
}

void modifyQuestion(QuestionBankHost& host)
{
    const QList<int> ids = host.selectedQuestionIds();
    db::TMyRec* catalogue = host.selectedCatalogue();
    if (ids.size() != 1 || !catalogue) {
        ui::remind(QStringLiteral("没有选定要修改的试题！"));
        return;
    }
    if (!catalogue->CanModify) {
        ui::remind(bankwindow::NoModifyRight);
        return;
    }
    // A database error and a missing question both leave loaded empty and end with the same
    // not-found error.
    std::optional<QuestionEditorLoader::Loaded> loaded;
    try {
        loaded = QuestionEditorLoader::load(host.database(), host.session().CurCourseID, ids.first());
    } catch (const db::DbError&) {
    }
    if (!loaded) {
        ui::error(QuestionEditorLoader::NotFoundText);
        return;
    }
    QuestionEditorRecord current = loaded->record;
    QuestionEditorContext context;
    context.session = &host.session();
    context.database = &host.database();
    context.mode = EditMode::Change;
    context.muluId = loaded->muluId;
    context.questionId = ids.first();
    context.current = &current;
    context.questionDocx = loaded->questionDocx;
    context.answerDocx = loaded->answerDocx;
    host.setEditMode(int(EditMode::Change));
    host.setBatchChange(false);
    runEditor(context, host.window());
    host.setEditMode(int(EditMode::None));
    // Only the edited question's row is refreshed, not the whole list.
    host.refreshQuestionRow(ids.first());
}

void batchChange(QuestionBankHost& host)
{
    if (!host.reloadParameterNames())
        return;
    const QList<int> ids = host.selectedQuestionIds();
    db::TMyRec* catalogue = host.selectedCatalogue();
    if (ids.isEmpty() || !catalogue) {
        ui::remind(BatchChange::NothingSelectedText);
        return;
    }
    if (!catalogue->CanModify) {
        ui::remind(bankwindow::NoModifyRight);
        return;
    }
    QuestionEditorRecord values;
    ParameterTicks ticks;
    // The batch flag is cleared on each way out of the dialog: after exec returns, and in the
    // catch.
    host.setBatchChange(true);
    try {
        TNewStCanshuForm dialog(host.database(), host.session().CurCourseID, values, true, host.window());
        // The change goes ahead only if the dialog was accepted and also reports confirmed().
        const bool confirmed = dialog.exec() == QDialog::Accepted && dialog.confirmed();
        ticks = dialog.ticks();
        host.setBatchChange(false);
        if (!confirmed)
            return;
    } catch (const db::DbError&) {
        host.setBatchChange(false);
        ui::error(BatchChange::FailedText);
        return;
    }

    BatchChange change(host.database(), host.session().CurCourseID);
    {
        WaitCursor wait;
        // Each step deselects the handled question's row and shows an error for a missing or
        // failed question. The wait cursor stays on for the whole apply.
        change.apply(catalogue->MuluId, ids, values, ticks, [&host](const BatchChange::Step& step) {
            if (QTreeWidgetItem* row = listRow(host, step.questionId))
                row->setSelected(false);
            if (step.status == BatchChange::Status::NotFound)
                ui::error(BatchChange::notFoundText(step.questionId));
            else if (step.status == BatchChange::Status::Failed)
                ui::error(BatchChange::FailedText);
        });
    }
    host.clearDocumentView();
    host.showSelectedCatalogue();
}

void deleteQuestions(QuestionBankHost& host)
{
    const QList<int> ids = host.selectedQuestionIds();
    db::TMyRec* catalogue = host.selectedCatalogue();
    if (ids.isEmpty() || !catalogue) {
        ui::remind(QuestionDeletion::NothingSelectedText);
        return;
    }
    // Deleting needs both the modify and the delete right on the catalogue.
    if (!catalogue->CanModify || !catalogue->CanDelete) {
        ui::remind(bankwindow::NoModifyRight);
        return;
    }
    if (ui::DialogService::instance().ask(QStringLiteral("警告!"), QuestionDeletion::ConfirmText,
                                          ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;

    QProgressBar* progress = host.progressBar();
    if (progress) {
        progress->setRange(0, int(ids.size()));
        progress->setValue(0);
        progress->setVisible(true);
    }
    QuestionDeletion deletion(host.database(), host.session().CurCourseID);
    int done = 0;
    // Each step removes the question's list row whether or not the deletion succeeded, shows an
    // error for a failure, and advances the bar. processEvents excludes user input, so the list
    // and bar repaint while clicks and keys wait.
    deletion.deleteQuestions(catalogue->MuluId, ids, [&](const QuestionDeletion::Step& step) {
        delete listRow(host, step.questionId);
        if (!step.deleted)
            ui::DialogService::instance().message(
                QStringLiteral("错误!"), QuestionDeletion::failedText(step.questionId), ui::Icon::Error);
        if (progress)
            progress->setValue(++done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (progress) {
        progress->reset();
        progress->setVisible(false);
    }
    host.clearDocumentView();
    host.showSelectedCatalogue();
}

void statistics(QuestionBankHost& host)
{
    if (!host.selectedCatalogue())
        return;
    // The wait form and cursor live in the inner block, so both are gone before the error or the
    // statistics form shows. A DbError leaves stats empty.
    std::optional<SubtreeStatistics> stats;
    {
        WaitCursor wait;
        app::TWaitMessageForm waitForm(host.window());
        waitForm.setText(QStringLiteral("正在统计试题，请稍等..."));
        waitForm.showAndPaint();
        try {
            stats = host.selectedSubtreeStatistics();
        } catch (const db::DbError&) {
        }
    }
    if (!stats) {
        ui::error(QStringLiteral("统计试题失败！"));
        return;
    }
    TGeneralTongjiForm form(*stats, host.parameterNames(), host.window());
    form.exec();
}

void parameterSettings(QuestionBankHost& host, int tab)
{
    // The reminder is shown every time, before the settings form opens.
    ui::DialogService::instance().message(
        QStringLiteral("提醒！"), QStringLiteral("参数最好在加入试题前统筹设置。增加参数后将不允许被删除！"),
        ui::Icon::Information);
    try {
        TSetCanshuForm form(host.database(), host.session().CurCourseID, TSetCanshuForm::Kind(tab),
                            host.window());
        form.exec();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读入参数失败！"));
    }
    // Names are reloaded and the selected catalogue redrawn after the form closes, and also when
    // it failed to load.
    host.reloadParameterNames();
    if (host.selectedCatalogue()) {
        host.clearDocumentView();
        host.showSelectedCatalogue();
    }
}

} // namespace EditorActions

} // namespace korvo::questionbank
