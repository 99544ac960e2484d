/*
 * Keeps the question list widget in step with m_working, the in-memory questions of the selected
 * paper, and previews the selected question, its answer or its media through m_view. The widget's
 * rows and m_working share indices because showWorkingList rebuilds the widget from m_working in
 * order, so selectedQuestionRows can index m_working directly. Manual composition creates a paper
 * in a folder checked by targetFolder, selects it and opens the picking window; the add and remove
 * entries stay disabled until pickingWindowHidden turns them back on. Removing questions changes
 * only m_working and marks the paper unsaved through workingListChanged.
 */
#include "paperbank/gui/TSQLSjsysForm.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "paperbank/PaperCatalogueStore.h"
#include "paperbank/PaperStore.h"
#include "paperbank/PaperTypeStore.h"
#include "paperbank/gui/PaperBankWindowSupport.h"
#include "paperbank/gui/PaperFolderTree.h"
#include "paperbank/gui/PaperListWidget.h"
#include "paperbank/gui/TInitShougongzujuanForm.h"
#include "paperbank/gui/TSelectStForm.h"
#include "questionbank/QuestionDocuments.h"
#include "questionbank/QuestionList.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "ui/DialogService.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QSignalBlocker>
#include <algorithm>

// The working question list of the selected paper and the preview of its questions; manual
// composition ("人工组卷", "增题", "删题") and the target-folder check every composition path makes.

namespace korvo::paperbank {

using namespace bankwindow;

namespace {

// Shown when adding questions to, or removing them from, a paper that online exams use.
const QString PublishedChangeText =
    QStringLiteral("该试卷已被用于联机考试，请先到快捷试卷列表中将该试卷删除才能修改该试卷。");

} // namespace

// Rebuilds every row from m_working and adds them in one batch. Any earlier selection is lost, so
// the media button is disabled until a single question is picked again.
void TSQLSjsysForm::showWorkingList()
{
    const QSignalBlocker block(m_questions);
    m_questions->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_working.size());
    for (const PaperQuestionRow& row : m_working.rows())
        items.push_back(new QTreeWidgetItem(row.texts(m_names)));
    m_questions->addTopLevelItems(items);
    entry(QStringLiteral("ToolButton2"))->setEnabled(false);
}

// Indices in widget order, which are equal to indices into m_working.
QList<int> TSQLSjsysForm::selectedQuestionRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_questions->topLevelItemCount(); ++i)
        if (m_questions->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void TSQLSjsysForm::sortQuestions(int column)
{
    // The list is the paper's order: sorting it reorders the working list, which a save writes.
    QList<PaperQuestionRow> rows = m_working.rows();
    // stable_sort keeps equal rows in their current order, so sorting by one column and then by
    // another keeps the first order within ties. Row texts are built anew for each comparison.
    // This does not call workingListChanged, so m_paperChanged keeps its value.
    std::stable_sort(rows.begin(), rows.end(), [&](const PaperQuestionRow& a, const PaperQuestionRow& b) {
        return questionbank::QuestionList::lessThan(a.texts(m_names).value(column),
                                                    b.texts(m_names).value(column));
    });
    m_working.setRows(rows);
    showWorkingList();
}

void TSQLSjsysForm::clearDocumentView()
{
    // m_shown tracks which document m_view holds; after clearing it is NothingShown.
    m_view->clear();
    m_shown = NothingShown;
}

void TSQLSjsysForm::SjStListViewChange()
{
    // Only a single selected question is previewed; zero or several selected rows clear the view.
    const QList<int> rows = selectedQuestionRows();
    entry(QStringLiteral("ToolButton2"))->setEnabled(false);
    if (rows.size() != 1) {
        clearDocumentView();
        return;
    }
    BusyCursor busy;
    std::optional<questionbank::QuestionDocuments::Shown> shown;
    try {
        shown = questionbank::QuestionDocuments(database(), m_session.CurCourseID)
                    .questionWithMedia(m_working.at(rows.first()).question.stId);
    } catch (const db::DbError&) {
        shown.reset();
    }
    // A read error and a document that m_view can't load are both reported as a missing question.
    if (!shown || !m_view->loadDocx(shown->document)) {
        clearDocumentView();
        ui::error(QuestionGoneText);
        return;
    }
    m_shown = QuestionShown;
    // The media button is enabled only when the loaded question reports media.
    entry(QStringLiteral("ToolButton2"))->setEnabled(shown->media.haveMedia);
}

// which is QuestionShown or AnswerShown, and m_shown takes that value on success. On failure the
// view is cleared; a missing question is shown as an error, while a missing answer is a warning.
void TSQLSjsysForm::showDocument(int which)
{
    const QList<int> rows = selectedQuestionRows();
    if (rows.size() != 1)
        return;
    const int stId = m_working.at(rows.first()).question.stId;
    std::optional<QByteArray> document;
    try {
        questionbank::QuestionDocuments docs(database(), m_session.CurCourseID);
        document = which == QuestionShown ? docs.question(stId) : docs.answer(stId);
    } catch (const db::DbError&) {
        document.reset();
    }
    if (document && m_view->loadDocx(*document)) {
        m_shown = which;
        return;
    }
    clearDocumentView();
    if (which == QuestionShown)
        ui::error(QuestionGoneText);
    else
        ui::DialogService::instance().message(QStringLiteral("错误！"), AnswerGoneText, ui::Icon::Warning);
}

void TSQLSjsysForm::MenuItem5Click()
{
    showDocument(QuestionShown);
}

void TSQLSjsysForm::MenuItem8Click()
{
    showDocument(AnswerShown);
}

void TSQLSjsysForm::ToolButton2Click()
{
    // Uses the first selected row; the media address is built from the session's web server and
    // the media file name.
    const QList<int> rows = selectedQuestionRows();
    if (rows.isEmpty())
        return;
    std::optional<questionbank::QuestionDocuments::Media> media;
    try {
        media = questionbank::QuestionDocuments(database(), m_session.CurCourseID)
                    .media(m_working.at(rows.first()).question.stId);
    } catch (const db::DbError&) {
        media.reset();
    }
    if (!media) {
        ui::error(QuestionGoneText);
        return;
    }
    questionbank::TMEDIAForm form(
        questionbank::QuestionDocuments::mediaUrl(m_session.WebServerIP, media->fileName), this);
    form.exec();
}

// ---------------------------------------------------------------------------------------------------
// Manual composition

std::optional<int> TSQLSjsysForm::targetFolder()
{
    // Each composition path starts here. A folder must be selected, unlocked and free of
    // sub-folders, and a changed working paper is offered for saving before the folder id is
    // returned; on any failure the user has already been told and nothing is returned.
    QTreeWidgetItem* item = currentFolderItem();
    const db::TMyRec* rec = record(item);
    if (!rec) {
        ui::remind(QStringLiteral("没有选定要增加试卷的试卷库！"));
        return std::nullopt;
    }
    if (!unlock(item))
        return std::nullopt;
    try {
        if (folderStore().hasSubFolders(rec->MuluId)) {
            ui::remind(TargetHasSubFoldersText);
            return std::nullopt;
        }
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读目录失败！，该课程试卷库可能已经不存在。"));
        return std::nullopt;
    }
    if (m_paperChanged)
        offerSave();
    return rec->MuluId;
}

// Creates an empty hand-composed paper from the dialog's name and type, lists and selects it, then
// opens the picking window with the add and remove entries disabled.
void TSQLSjsysForm::N13Click()
{
    const std::optional<int> folder = targetFolder();
    if (!folder)
        return;
    TInitShougongzujuanForm dialog(database(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PaperStore::NewPaper paper;
    paper.folderId = *folder;
    paper.name = dialog.paperName();
    paper.typeId = dialog.paperTypeId();
    PaperStore::Result made;
    try {
        made = paperStore().createPaper(paper);
    } catch (const db::DbError&) {
        // A store error is handled like any other failed create and gets the generic message.
        made.outcome = PaperStore::Outcome::FolderMissing;
    }
    if (made.outcome == PaperStore::Outcome::HasSubFolders) {
        ui::remind(TargetHasSubFoldersText);
        return;
    }
    if (made.outcome != PaperStore::Outcome::Done) {
        ui::error(QStringLiteral("生成新试卷失败！"));
        return;
    }
    {
        const QSignalBlocker block(m_papers);
        m_papers->clearSelection();
        m_papers->addPaper(made.paper, true);
    }
    // selectPaper loads the new paper as the working paper through SjListViewChange.
    selectPaper(made.paper.id);
    m_picking->setWindowTitle(QStringLiteral("生成或修改试卷:") + made.paper.name);
    m_picking->showPicking();
    setEntriesEnabled({QStringLiteral("N21"), QStringLiteral("ToolButton6"), QStringLiteral("N22"),
                       QStringLiteral("ToolButton7")},
                      false);
}

// Returns the single selected paper id, or 0 after telling the user why: not exactly one paper
// selected, the paper can't be read, or it is used for online exams.
int TSQLSjsysForm::singlePaperNotPublished(const QString& noneText, const QString& publishedText)
{
    const QList<int> ids = selectedPaperIds();
    if (ids.size() != 1) {
        ui::remind(noneText);
        return 0;
    }
    bool published = false;
    try {
        published = paperStore().isPublished(ids.first());
    } catch (const db::DbError&) {
        ui::error(PaperGoneText);
        return 0;
    }
    if (published) {
        plainMessage(publishedText);
        return 0;
    }
    return ids.first();
}

void TSQLSjsysForm::N21Click()
{
    if (singlePaperNotPublished(QStringLiteral("试题库窗口用于向试卷增加题目，请先选择一份试卷！"),
                                PublishedChangeText) == 0)
        return;
    m_picking->showPicking();
    setEntriesEnabled({QStringLiteral("N21"), QStringLiteral("ToolButton6"), QStringLiteral("N22"),
                       QStringLiteral("ToolButton7")},
                      false);
}

void TSQLSjsysForm::N22Click()
{
    // This check gives its own message; singlePaperNotPublished repeats the selection test
    // together with the published check.
    if (selectedPaperIds().size() != 1) {
        ui::remind(QStringLiteral("请选择试卷！"));
        return;
    }
    const QList<int> rows = selectedQuestionRows();
    if (rows.isEmpty()) {
        ui::remind(QStringLiteral("请选择试题！"));
        return;
    }
    if (singlePaperNotPublished(QStringLiteral("请选择试卷！"), PublishedChangeText) == 0)
        return;
    if (ui::DialogService::instance().ask(QStringLiteral("警告!"),
                                          QStringLiteral("选中的试题将从试卷中删除，继续删除吗？"),
                                          ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    // The removal is in memory only; workingListChanged marks the paper unsaved until a save
    // writes it.
    m_working.removeAt(rows);
    clearDocumentView();
    workingListChanged();
}

// Turns back on the entries that N13Click and N21Click disabled, once the picking window is
// hidden.
void TSQLSjsysForm::pickingWindowHidden()
{
    setEntriesEnabled({QStringLiteral("N21"), QStringLiteral("ToolButton6"), QStringLiteral("N22"),
                       QStringLiteral("ToolButton7")},
                      true);
}

} // namespace korvo::paperbank
