/*
 * Handles drops on the catalogue tree. StTreeViewDragDrop ignores drops aimed at id 0 or coming
 * from another course, then dispatches on where the drag started. Questions dragged from the list
 * are copied or moved one by one according to m_copyMode, and questions dragged from the search
 * window are moved, with rights checked for each question. A dragged catalogue is moved in the
 * database first, and only on success is its tree row re-parented and the in-memory records and
 * images brought into line. Before anything is written, each path checks locks, unlocking of the
 * target and modify rights, and the question paths also refuse a target that has sub-catalogues.
 */
#include "questionbank/gui/TKORVOSYSForm.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/QuestionTransfer.h"
#include "questionbank/gui/QuestionCatalogueTree.h"
#include "questionbank/gui/QuestionListWidget.h"
#include "questionbank/gui/TKORVOSYSFormSupport.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QProgressBar>

// Drops on the catalogue tree: questions from the list or the search window, moved or copied by the
// drag mode, and catalogues moved below another.

namespace korvo::questionbank {

using namespace bankwindow;

namespace {

// Shown by both question drops: a catalogue with sub-catalogues cannot receive questions.
const QString HasSubCataloguesText = QStringLiteral("当前目录有子目录，不能增加试题！");

} // namespace

void TKORVOSYSForm::StTreeViewDragDrop(int targetId, const QuestionDragData& data)
{
    if (targetId == 0 || data.courseId != m_session.CurCourseID)
        return;
    QTreeWidgetItem* target = ui::CatalogueTreeView::findItem(m_tree, targetId);
    if (!target)
        return;
    switch (data.origin) {
    case QuestionDragData::Origin::QuestionList:
        dropQuestionsFromList(target, data);
        break;
    case QuestionDragData::Origin::Search:
        dropQuestionsFromSearch(target, data);
        break;
    case QuestionDragData::Origin::Catalogue:
        dropCatalogue(target, data);
        break;
    }
}

// The drop is acted on only when three ids agree: the current tree catalogue, the id the drag
// carries, and the id the list was filled from. For example, if the list was loaded for catalogue
// 12 and the drag carries 12, the drop proceeds; if the list has since been reset to source 0 by
// StTreeViewChange, it is ignored.
void TKORVOSYSForm::dropQuestionsFromList(QTreeWidgetItem* target, const QuestionDragData& data)
{
    QTreeWidgetItem* source = currentCatalogueItem();
    const db::TMyRec* sourceRec = record(source);
    db::TMyRec* targetRec = record(target);
    if (!sourceRec || sourceRec->MuluId != data.sourceCatalogue ||
        m_list->sourceCatalogue() != data.sourceCatalogue)
        return;
    if (target == source || ui::CatalogueTreeView::isAncestor(target, source))
        return;
    // A locked source is refused silently. The target must pass unlock before anything else is
    // checked.
    if (CatalogueLock::isLocked(*sourceRec) || !unlock(target))
        return;
    if (!sourceRec->CanModify || !targetRec->CanModify) {
        ui::remind(QStringLiteral("没有权限修改源目录或者目标目录！"));
        return;
    }
    // The mode is read once, so the whole drop uses one mode and one failure message.
    const bool copying = m_copyMode;
    const QString failed = copying ? QStringLiteral("复制试题失败！") : QStringLiteral("移动试题失败！");
    try {
        if (store().hasSubCatalogues(targetRec->MuluId)) {
            ui::remind(HasSubCataloguesText);
            return;
        }
    } catch (const db::DbError&) {
        ui::remind(failed);
        return;
    }

    // The progress range is the number of selected rows; each row handled successfully steps it
    // once.
    BusyCursor busy;
    startProgress(int(m_list->selectedItems().size()));
    QuestionTransfer transfer(database(), m_session.CurCourseID);
    // Rows leave the selection one by one; no document is read for what remains selected meanwhile.
    const QSignalBlocker quiet(m_list);
    // The selection is read again on every pass, because each success takes a row out of it: a
    // copy deselects the row and a move deletes it. Every failure breaks out, so the loop always
    // ends. With rows 4, 7 and 9 selected, they are handled in list order 4, 7, 9, and rows
    // already handled stay handled when a later one fails.
    for (;;) {
        const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
        if (selected.isEmpty())
            break;
        // The first selected row in list order.
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < m_list->topLevelItemCount() && !item; ++i)
            if (m_list->topLevelItem(i)->isSelected())
                item = m_list->topLevelItem(i);
        const int stId = QuestionListWidget::questionId(item);
        const QString number = QString::number(stId);
        try {
            if (copying) {
                if (!transfer.copy(stId, targetRec->MuluId)) {
                    ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                    break;
                }
                item->setSelected(false);
            } else {
                if (transfer.move(stId, sourceRec->MuluId, targetRec->MuluId) ==
                    QuestionTransfer::Outcome::NotFound) {
                    ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                    break;
                }
                // After a move the question no longer belongs to the listed catalogue, so its row
                // is deleted.
                delete item;
            }
        } catch (const db::DbError&) {
            if (copying)
                ui::remind(failed);
            else
                ui::error(QStringLiteral("移动") + number + QStringLiteral("号试题失败！"));
            break;
        }
        stepProgress();
    }
    endProgress();
    // The document view may be showing a question that has just left this catalogue, so it is
    // cleared whatever the outcome.
    clearDocumentView();
}

// Nothing ties this drop to the listed catalogue. Each dragged id is looked up for its current
// catalogue, and modify rights are checked there. The loop stops at the first missing question,
// missing right or database error; questions moved before that stay moved.
void TKORVOSYSForm::dropQuestionsFromSearch(QTreeWidgetItem* target, const QuestionDragData& data)
{
    db::TMyRec* targetRec = record(target);
    if (!unlock(target))
        return;
    try {
        if (store().hasSubCatalogues(targetRec->MuluId)) {
            ui::remind(HasSubCataloguesText);
            return;
        }
    } catch (const db::DbError&) {
        ui::remind(QStringLiteral("移动试题失败！"));
        return;
    }
    const QString noRight = QStringLiteral("没有权限修改源目录或者目标目录！");
    if (!targetRec->CanModify) {
        ui::remind(noRight);
        return;
    }
    BusyCursor busy;
    startProgress(int(data.ids.size()));
    QuestionTransfer transfer(database(), m_session.CurCourseID);
    bool moved = false;
    for (int stId : data.ids) {
        const QString number = QString::number(stId);
        try {
            const std::optional<int> from = transfer.catalogueOf(stId);
            if (!from) {
                ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                break;
            }
            // A question that already lies in the target counts as done, without writing anything.
            if (*from == targetRec->MuluId) {
                stepProgress();
                continue;
            }
            // The search reaches every catalogue below the start, also those the user may only view.
            const db::TMyRec sourceRights = rightsOf(*from);
            if (!sourceRights.CanModify) {
                ui::remind(noRight);
                break;
            }
            if (transfer.moveKeepingSets(stId, targetRec->MuluId) == QuestionTransfer::Outcome::NotFound) {
                ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                break;
            }
        } catch (const db::DbError&) {
            ui::error(QStringLiteral("移动") + number + QStringLiteral("号试题失败！"));
            break;
        }
        // The list is reloaded once at the end, and only when at least one question actually
        // moved. searchQuestionMoved, when set, is told about each moved id.
        moved = true;
        if (m_actions.searchQuestionMoved)
            m_actions.searchQuestionMoved(*this, stId);
        stepProgress();
    }
    endProgress();
    if (moved)
        showSelectedCatalogue();
}

// The drag carries exactly one id, the catalogue being dragged.
void TKORVOSYSForm::dropCatalogue(QTreeWidgetItem* target, const QuestionDragData& data)
{
    if (data.ids.size() != 1)
        return;
    QTreeWidgetItem* source = ui::CatalogueTreeView::findItem(m_tree, data.ids.first());
    db::TMyRec* sourceRec = record(source);
    db::TMyRec* targetRec = record(target);
    if (!sourceRec || target == source || ui::CatalogueTreeView::isAncestor(target, source))
        return;
    if (CatalogueLock::isLocked(*sourceRec) || !unlock(target))
        return;
    if (!sourceRec->CanModify || !targetRec->CanModify) {
        ui::remind(QStringLiteral("没有权限修改源目录或者目标目录！"));
        return;
    }
    QuestionCatalogueStore::Moved moved;
    try {
        moved = store().moveCatalogue(sourceRec->MuluId, targetRec->MuluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("修改目录失败！"));
        return;
    }
    // Only Done goes on to change the tree. HoldsQuestions gets its own message, Refused closes
    // silently, and any other outcome is reported as a failure.
    switch (moved.outcome) {
    case QuestionCatalogueStore::Outcome::Done:
        break;
    case QuestionCatalogueStore::Outcome::HoldsQuestions:
        ui::remind(HoldsQuestionsText);
        return;
    case QuestionCatalogueStore::Outcome::Refused:
        return;
    default:
        ui::error(QStringLiteral("修改目录失败！"));
        return;
    }
    QTreeWidgetItem* oldParent = source->parent();
    const bool wasCurrent = m_tree->currentItem() == source;
    {
        const QSignalBlocker block(m_tree);
        if (oldParent)
            oldParent->removeChild(source);
        else
            m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(source));
        target->addChild(source);
        if (wasCurrent)
            m_tree->setCurrentItem(source);
    }
    // The in-memory records are brought into line with the database: the source's new parent, the
    // target's children, and the old parent's HasChild from the store's result. record(oldParent)
    // is null for a row that was top-level, so in that case there is no old parent to update.
    sourceRec->ParentId = targetRec->MuluId;
    targetRec->HasChild = true;
    rememberRights(*sourceRec);
    rememberRights(*targetRec);
    if (db::TMyRec* oldRec = record(oldParent)) {
        oldRec->HasChild = moved.oldParentHasChildren;
        rememberRights(*oldRec);
        updateImage(oldParent);
    }
    updateImage(source);
    updateImage(target);
}

} // namespace korvo::questionbank
