/*
 * Drives the paper list of the paper-bank window. A folder change fills the list from the store, a
 * single selected paper loads its questions into the working list m_working, and edits to that
 * list set m_paperChanged until savePaper writes them back. Paths that drop the working paper
 * (another folder, another selection, copying) call offerSave first while m_paperChanged is set,
 * so unsaved edits are asked about once. m_listing is raised while showPapers fills the list so
 * the selection handlers ignore it, and list changes run under QSignalBlocker so they don't
 * re-enter SjListViewChange. Rename, copy, find, move and statistics act on the current selection
 * of paper ids.
 */
#include "paperbank/gui/TSQLSjsysForm.h"

#include "app/SessionState.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "paperbank/PaperCatalogueStore.h"
#include "paperbank/PaperStatistics.h"
#include "paperbank/PaperStore.h"
#include "paperbank/gui/PaperBankWindowSupport.h"
#include "paperbank/gui/PaperFolderTree.h"
#include "paperbank/gui/PaperListWidget.h"
#include "paperbank/gui/TSjTongjiForm.h"
#include "questionbank/CatalogueLock.h"
#include "ui/DialogService.h"

#include <QAction>
#include <QProgressBar>
#include <QSignalBlocker>

// The paper list: listing a folder's papers, selecting a paper (its questions become the working
// list), saving, deleting, renaming, copying, finding and moving papers, and the paper statistics.

namespace korvo::paperbank {

using namespace bankwindow;

namespace {

// Rows added to a list between two chances for the window to paint.
constexpr int ListPaintInterval = 200;

} // namespace

void TSQLSjsysForm::SjkTreeViewChange(QTreeWidgetItem* item)
{
    // A folder change that arrives while showPapers is still filling the list is ignored, so the
    // list isn't cleared under that loop.
    if (m_listing)
        return;
    if (m_paperChanged)
        offerSave();
    {
        // Blocked so that clearing the list doesn't fire SjListViewChange; the working list is
        // reset by hand just below.
        const QSignalBlocker block(m_papers);
        m_papers->clear();
    }
    // The working list is emptied even when the new folder is missing or locked, so no question of
    // the old folder's paper stays on screen.
    m_workingPaperId = 0;
    m_working.clear();
    showWorkingList();
    clearDocumentView();
    const db::TMyRec* rec = record(item);
    // A locked folder, or an item with no record, leaves the paper list empty.
    if (!rec || questionbank::CatalogueLock::isLocked(*rec))
        return;
    m_papers->setSourceFolder(rec->MuluId);
    QVector<PaperRecord> papers;
    try {
        papers = paperStore().listFolder(rec->MuluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读目录失败！，该课程试卷库可能已经不存在。"));
        return;
    }
    showPapers(papers, false);
}

// When append is false the list is replaced (a folder change); when it is true the papers are
// added below the current rows (find results).
void TSQLSjsysForm::showPapers(const QVector<PaperRecord>& papers, bool append)
{
    BusyCursor busy;
    m_listing = true;
    {
        const QSignalBlocker block(m_papers);
        if (!append)
            m_papers->clear();
        for (int i = 0; i < papers.size(); ++i) {
            m_papers->addPaper(papers[i]);
            if ((i + 1) % ListPaintInterval == 0)
                keepPainted();
        }
    }
    m_listing = false;
}

// Goes through the full folder change, including the save offer for a changed working paper.
void TSQLSjsysForm::reloadFolder()
{
    SjkTreeViewChange(currentFolderItem());
}

QList<int> TSQLSjsysForm::selectedPaperIds() const
{
    return m_papers->selectedIds();
}

// Returns nothing unless exactly one paper is selected and its record can still be read.
std::optional<PaperRecord> TSQLSjsysForm::selectedPaper()
{
    const QList<int> ids = selectedPaperIds();
    if (ids.size() != 1)
        return std::nullopt;
    try {
        return paperStore().read(ids.first());
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// Returns false when the id isn't in the current list. The selection is changed with signals
// blocked and SjListViewChange is then called once, so the paper is loaded one time however many
// signals the three calls would raise.
bool TSQLSjsysForm::selectPaper(int paperId)
{
    QTreeWidgetItem* item = m_papers->findPaper(paperId);
    if (!item)
        return false;
    {
        const QSignalBlocker block(m_papers);
        m_papers->clearSelection();
        m_papers->setCurrentItem(item);
        item->setSelected(true);
    }
    m_papers->scrollToItem(item);
    SjListViewChange();
    return true;
}

void TSQLSjsysForm::SjListViewChange()
{
    if (m_listing)
        return;
    const QList<int> ids = selectedPaperIds();
    // 0 means no paper or several; with two papers selected, the working list is emptied and
    // nothing is loaded.
    const int selected = ids.size() == 1 ? ids.first() : 0;
    // Reselecting the working paper keeps its unsaved edits and skips the reload.
    if (selected != 0 && selected == m_workingPaperId)
        return;
    if (m_paperChanged)
        offerSave();
    m_workingPaperId = 0;
    m_working.clear();
    showWorkingList();
    clearDocumentView();
    if (selected != 0)
        loadWorkingList(selected);
}

// m_workingPaperId is set only after the paper is read, so on failure it stays 0 and the working
// list stays empty; a paper that isn't composed loads with no question rows.
void TSQLSjsysForm::loadWorkingList(int paperId)
{
    BusyCursor busy;
    std::optional<PaperRecord> paper;
    QList<PaperQuestionRow> rows;
    try {
        paper = paperStore().read(paperId);
        if (paper && paper->composed)
            rows = paperStore().questions(paperId);
    } catch (const db::DbError&) {
        paper.reset();
    }
    if (!paper) {
        ui::error(QStringLiteral("该试卷可能已经被删除！"));
        return;
    }
    m_workingPaperId = paperId;
    m_working.setRows(rows);
    showWorkingList();
}

// Clears m_paperChanged whatever the answer and whatever savePaper returns, so a declined or
// failed save drops the edits from the next offer.
void TSQLSjsysForm::offerSave()
{
    if (ui::DialogService::instance().ask(QStringLiteral("提醒！"), PaperChangedQuestion, ui::Buttons::YesNo,
                                          ui::Icon::Question) == ui::Answer::Yes)
        savePaper(m_workingPaperId);
    m_paperChanged = false;
}

// Returns false when there is no working paper; otherwise returns the result of savePaper.
bool TSQLSjsysForm::saveSelectedPaper()
{
    if (m_workingPaperId == 0)
        return false;
    return savePaper(m_workingPaperId);
}

void TSQLSjsysForm::N16Click()
{
    if (m_workingPaperId == 0) {
        ui::remind(QStringLiteral("请选择试卷！"));
        return;
    }
    savePaper(m_workingPaperId);
}

// Writes m_working's questions under paperId. Only Done updates the list row from the returned
// record and returns true. HandEntered clears the changed flag but returns false, and the other
// failures keep m_paperChanged set, so the next paper switch asks again.
bool TSQLSjsysForm::savePaper(int paperId)
{
    if (paperId == 0)
        return false;
    BusyCursor busy;
    PaperStore::Result saved;
    try {
        saved = paperStore().saveQuestions(paperId, m_working.questions(), ReuseMarks::countEverySave());
    } catch (const db::DbError&) {
        ui::error(QStringLiteral(
            "写入试卷参数失败！您可能添加了太多的试题（超出了正常的试卷需求）或该试卷可能已经不存在。"));
        return false;
    }
    switch (saved.outcome) {
    case PaperStore::Outcome::Done:
        break;
    case PaperStore::Outcome::HandEntered:
        // A hand-entered paper has no question list to write; its typed-in values stay.
        m_paperChanged = false;
        return false;
    case PaperStore::Outcome::PaperMissing:
        ui::error(QStringLiteral("写入试卷参数失败！该试卷可能已经不存在。"));
        return false;
    case PaperStore::Outcome::QuestionMissing:
        ui::error(QStringLiteral("修改试题使用次数失败！试题可能已经不存在。"));
        return false;
    default:
        ui::error(QStringLiteral(
            "写入试卷参数失败！您可能添加了太多的试题（超出了正常的试卷需求）或该试卷可能已经不存在。"));
        return false;
    }
    if (QTreeWidgetItem* item = m_papers->findPaper(paperId))
        PaperListWidget::setTexts(item, saved.paper);
    m_paperChanged = false;
    return true;
}

// Every edit of m_working ends here: the list is redrawn, the paper's row is updated from the new
// totals, and the paper is marked as unsaved.
void TSQLSjsysForm::workingListChanged()
{
    showWorkingList();
    refreshPaperRow();
    m_paperChanged = true;
}

// Shows the unsaved totals in the paper's row before any save. If the server time can't be read,
// now stays a default-constructed QDateTime.
void TSQLSjsysForm::refreshPaperRow()
{
    QTreeWidgetItem* item = m_papers->findPaper(m_workingPaperId);
    if (!item)
        return;
    const PaperTotals totals = m_working.totals();
    QDateTime now;
    try {
        now = database().serverTime();
    } catch (const db::DbError&) {
    }
    // The Mark column is built with markOf(true, …) from the working list's standard total.
    item->setText(PaperListWidget::Mark, PaperRecord::markOf(true, totals.standard));
    item->setText(PaperListWidget::Total, PaperTexts::number(totals.total));
    item->setText(PaperListWidget::Count, QString::number(totals.count));
    item->setText(PaperListWidget::Time, QString::number(totals.time));
    item->setText(PaperListWidget::Modified, PaperTexts::dateTime(now));
}

// Deletes the selected papers one by one. A store error or a paper used for online exams stops the
// loop; papers deleted before that stay deleted and are off the list.
void TSQLSjsysForm::N15Click()
{
    const QList<int> ids = selectedPaperIds();
    if (ids.isEmpty()) {
        ui::DialogService::instance().message(QStringLiteral("提醒!"), QStringLiteral("没有选中要删除的试卷"),
                                              ui::Icon::Warning);
        return;
    }
    if (ui::DialogService::instance().ask(QStringLiteral("警告!"),
                                          QStringLiteral("选中的试卷将被删除且无法恢复，继续删除吗？"),
                                          ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    {
        const QSignalBlocker block(m_papers);
        for (int id : ids) {
            PaperStore::Outcome outcome;
            try {
                outcome = paperStore().deletePaper(id);
            } catch (const db::DbError&) {
                ui::error(QString::number(id) + QStringLiteral("号试卷无法删除！"));
                break;
            }
            if (outcome == PaperStore::Outcome::Published) {
                plainMessage(QStringLiteral(
                    "该试卷已被用于联机考试，请先到快捷试卷列表中将该试卷删除才能删除该试卷。"));
                break;
            }
            // A deleted working paper must not be offered for saving afterwards.
            if (id == m_workingPaperId)
                m_paperChanged = false;
            delete m_papers->findPaper(id);
        }
    }
    // Runs after signals are unblocked, so a remaining working paper with edits is offered for
    // saving before the working list is emptied below.
    SjListViewChange();
    m_workingPaperId = 0;
    m_working.clear();
    showWorkingList();
    clearDocumentView();
}

// Renames the first selected paper even when several are selected; the row's Name text changes
// only after the store reports success.
void TSQLSjsysForm::N17Click()
{
    const QList<int> ids = selectedPaperIds();
    if (ids.isEmpty()) {
        ui::remind(QStringLiteral("没有选中要改名的试卷"));
        return;
    }
    std::optional<PaperRecord> paper;
    try {
        paper = paperStore().read(ids.first());
    } catch (const db::DbError&) {
    }
    if (!paper) {
        ui::error(PaperGoneText);
        return;
    }
    const std::optional<QString> name =
        ui::inputBox(QStringLiteral("请输入新的试卷名称"), QStringLiteral("修改试卷名称"), paper->name);
    if (!name)
        return;
    bool renamed = false;
    try {
        renamed = paperStore().rename(paper->id, *name);
    } catch (const db::DbError&) {
    }
    if (!renamed) {
        ui::error(PaperGoneText);
        return;
    }
    if (QTreeWidgetItem* item = m_papers->findPaper(paper->id))
        item->setText(PaperListWidget::Name, *name);
}

// Copies the one selected paper under a new name. The name is asked for first, so cancelling
// leaves the edits untouched; the save offer comes before the copy because copy reads the stored
// paper.
void TSQLSjsysForm::N18Click()
{
    const QList<int> ids = selectedPaperIds();
    if (ids.size() != 1) {
        ui::remind(QStringLiteral("没有选中要换名保存的试卷"));
        return;
    }
    const std::optional<QString> name =
        ui::inputBox(QStringLiteral("请输入试卷名称"), QStringLiteral("试卷名称"));
    if (!name)
        return;
    if (m_paperChanged)
        offerSave();
    PaperStore::Result copy;
    try {
        copy = paperStore().copy(ids.first(), *name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("复制试卷失败！"));
        return;
    }
    if (copy.outcome != PaperStore::Outcome::Done) {
        ui::error(PaperGoneText);
        return;
    }
    const QSignalBlocker block(m_papers);
    m_papers->addPaper(copy.paper, true);
}

// Cancel or an empty keyword does nothing; matches are appended to the rows already listed, so
// repeated searches accumulate.
void TSQLSjsysForm::N32Click()
{
    const std::optional<QString> keyword =
        ui::inputBox(QStringLiteral("请试卷名称关键词"), QStringLiteral("试卷查找"), QString());
    if (!keyword || keyword->isEmpty())
        return;
    QVector<PaperRecord> found;
    try {
        found = paperStore().findByName(*keyword);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读目录失败！，该课程试卷库可能已经不存在。"));
        return;
    }
    showPapers(found, true);
}

// Moves dragged papers into the target folder with one id per call, so the progress bar steps once
// per paper. A failure stops the loop, with the earlier papers already moved and removed from the
// list, and a target that has sub-folders is refused.
void TSQLSjsysForm::dropPapers(QTreeWidgetItem* target, const PaperDragData& data)
{
    const int targetId = record(target)->MuluId;
    startProgress(int(data.ids.size()));
    {
        const QSignalBlocker block(m_papers);
        for (int id : data.ids) {
            PaperStore::Moved moved;
            try {
                moved = paperStore().movePapers({id}, targetId);
            } catch (const db::DbError&) {
                ui::error(QStringLiteral("移动试卷失败！"));
                break;
            }
            if (moved.outcome == PaperStore::Outcome::HasSubFolders) {
                ui::remind(HasSubFoldersText);
                break;
            }
            if (moved.outcome == PaperStore::Outcome::PaperMissing) {
                ui::remind(paperNotFoundText(id));
                break;
            }
            if (moved.outcome != PaperStore::Outcome::Done) {
                ui::error(QStringLiteral("移动试卷失败！"));
                break;
            }
            delete m_papers->findPaper(id);
            stepProgress();
        }
    }
    endProgress();
    // The moved papers may include the working one; this brings the working list back in line with
    // what is still selected.
    SjListViewChange();
    clearDocumentView();
}

// Requires a selected paper, but the statistics form is given the working list's rows, not the
// selected ids.
void TSQLSjsysForm::ToolButton12Click()
{
    if (selectedPaperIds().isEmpty()) {
        ui::DialogService::instance().message(QStringLiteral("提醒!"), QStringLiteral("没有选中要统计的试卷"),
                                              ui::Icon::Warning);
        return;
    }
    TSjTongjiForm form(database(), m_session.CurCourseID, m_working.rows(), m_names, this);
    form.exec();
}

} // namespace korvo::paperbank
