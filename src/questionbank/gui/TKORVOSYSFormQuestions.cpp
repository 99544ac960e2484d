/*
 * Fills the question list for the selected catalogue, puts its figures in the status panels, and
 * shows a question's question or answer document in m_view. StTreeViewChange rebuilds the list and
 * the panels. showQuestionItem and showDocument load a stored document and record in m_shown which
 * one is showing, which documentContextMenu reads. m_listing is set while list rows are built, and
 * the handlers that check it do nothing during that time. MediaButtonClick opens the selected
 * question's media in a modal TMEDIAForm.
 */
#include "questionbank/gui/TKORVOSYSForm.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/QuestionDocuments.h"
#include "questionbank/QuestionList.h"
#include "questionbank/SubtreeStatistics.h"
#include "questionbank/gui/QuestionCatalogueTree.h"
#include "questionbank/gui/QuestionListWidget.h"
#include "questionbank/gui/TKORVOSYSFormSupport.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidgetItemIterator>

// The question list of the selected catalogue with its figures, and the question or answer document
// shown below it.

namespace korvo::questionbank {

using namespace bankwindow;

namespace {

// Rows added to the list between two chances for the window to paint.
constexpr int ListPaintInterval = 200;

const QString QuestionGoneText = QStringLiteral("读入该试题内容失败！该试题可能已经不存在。");
const QString AnswerGoneText = QStringLiteral("读入该试题答案失败！该试题可能已经不存在。");

// A question or answer that is gone, or whose stored document cannot be read, is reported alike: the
// view stays empty and the user is told why.
void sayReadFailed(int which)
{
    // A failed answer read gets a warning box with its own title; a failed question read goes
    // through ui::error.
    if (which == TKORVOSYSForm::AnswerShown)
        ui::DialogService::instance().message(QStringLiteral("错误！"), AnswerGoneText, ui::Icon::Warning);
    else
        ui::error(QuestionGoneText);
}

} // namespace

void TKORVOSYSForm::StTreeViewChange(QTreeWidgetItem* item)
{
    if (m_listing)
        return;
    // The list is emptied and its source reset to 0 before any check. A locked or unviewable
    // catalogue therefore leaves an empty list whose source matches no drag, and
    // dropQuestionsFromList ignores such drops.
    m_list->clear();
    m_list->setSource(m_session.CurCourseID, 0);
    const db::TMyRec* rec = record(item);
    if (!rec || CatalogueLock::isLocked(*rec) || !rec->CanView)
        return;
    const int muluId = rec->MuluId;
    BusyCursor busy;
    for (QLabel* panel : m_panels)
        panel->clear();
    m_panels[0]->setText(QStringLiteral("当前目录号：") + QString::number(muluId));
    entry(QStringLiteral("MediaButton"))->setEnabled(false);
    QVector<QuestionListRow> rows;
    try {
        rows = QuestionList::read(database(), m_session.CurCourseID, muluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读入试题列表失败！"));
        return;
    }
    m_list->setSource(m_session.CurCourseID, muluId);
    if (rows.isEmpty()) {
        clearDocumentView();
        return;
    }
    // The rows are built off-list and added in one call. The m_listing guard keeps this method and
    // showQuestionItem inert until they are all in place.
    m_listing = true;
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        items.push_back(new QuestionListItem(QuestionList::texts(rows[i], m_names)));
        if ((i + 1) % ListPaintInterval == 0)
            keepPainted();
    }
    m_list->addTopLevelItems(items);
    m_listing = false;

    SubtreeStatistics stats;
    try {
        // The figures cover every leaf catalogue below the item. On a database error the panel
        // stays cleared, while the list itself is already filled.
        stats = SubtreeStatistics::forCatalogues(database(), m_session.CurCourseID, leavesOf(item));
    } catch (const db::DbError&) {
        return;
    }
    m_panels[2]->setText(SubtreeStatistics::typeCountsText(stats, m_names, int(rows.size())));
}

void TKORVOSYSForm::showSelectedCatalogue()
{
    StTreeViewChange(currentCatalogueItem());
}

// A leaf yields its own id. Otherwise the pre-order walk continues past the subtree, so the loop
// breaks at the first row that isAncestor does not tie to item, and only the rows without children
// are kept. For example, root A with leaf B and with C holding leaf D yields B and D.
QVector<int> TKORVOSYSForm::leavesOf(QTreeWidgetItem* item) const
{
    QVector<int> leaves;
    if (!item)
        return leaves;
    if (item->childCount() == 0) {
        leaves.push_back(record(item)->MuluId);
        return leaves;
    }
    for (QTreeWidgetItemIterator it(item); *it; ++it) {
        if (*it != item && !ui::CatalogueTreeView::isAncestor(*it, item))
            break;
        if ((*it)->childCount() == 0)
            leaves.push_back(record(*it)->MuluId);
    }
    return leaves;
}

SubtreeStatistics TKORVOSYSForm::selectedSubtreeStatistics()
{
    return SubtreeStatistics::forCatalogues(database(), m_session.CurCourseID,
                                            leavesOf(currentCatalogueItem()));
}

QList<int> TKORVOSYSForm::selectedQuestionIds() const
{
    return m_list->selectedIds();
}

void TKORVOSYSForm::refreshQuestionRow(int stId)
{
    QTreeWidgetItem* item = m_list->findQuestion(stId);
    if (!item)
        return;
    QuestionListRow row;
    try {
        row = QuestionList::readOne(database(), m_session.CurCourseID, stId);
    } catch (const db::DbError&) {
        return;
    }
    // stId 0 is treated as no such question, and the row is left unchanged.
    if (row.stId == 0)
        return;
    const QStringList texts = QuestionList::texts(row, m_names);
    for (int c = 0; c < texts.size(); ++c)
        item->setText(c, texts[c]);
}

void TKORVOSYSForm::clearDocumentView()
{
    m_view->clear();
    m_shown = NothingShown;
}

void TKORVOSYSForm::showQuestionItem()
{
    if (m_listing)
        return;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // With several rows selected, no single document applies: the view is cleared if it holds a
    // document, and media is switched off. With no row selected, the view is left as it is.
    if (selected.size() > 1) {
        if (m_view->state() == word::DocumentView::State::Loaded)
            m_view->clear();
        m_shown = NothingShown;
        entry(QStringLiteral("MediaButton"))->setEnabled(false);
        return;
    }
    if (selected.size() != 1)
        return;
    BusyCursor busy;
    std::optional<QuestionDocuments::Shown> shown;
    try {
        shown = QuestionDocuments(database(), m_session.CurCourseID)
                    .questionWithMedia(QuestionListWidget::questionId(selected.first()));
    } catch (const db::DbError&) {
        shown.reset();
    }
    if (!shown) {
        sayReadFailed(QuestionShown);
        return;
    }
    // Media availability is set before the document loads, so it holds even when the load then
    // fails.
    entry(QStringLiteral("MediaButton"))->setEnabled(shown->media.haveMedia);
    if (!m_view->loadDocx(shown->document)) {
        m_shown = NothingShown;
        sayReadFailed(QuestionShown);
        return;
    }
    m_shown = QuestionShown;
}

void TKORVOSYSForm::ShowQuestionClick()
{
    showDocument(QuestionShown);
}

void TKORVOSYSForm::ShowAnswerClick()
{
    showDocument(AnswerShown);
}

void TKORVOSYSForm::showDocument(int which)
{
    // The current row is used only while it is selected; otherwise the first selected row is used,
    // and with no selection nothing happens.
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected()) {
        const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (!item)
        return;
    const int stId = QuestionListWidget::questionId(item);
    std::optional<QByteArray> document;
    try {
        QuestionDocuments docs(database(), m_session.CurCourseID);
        document = which == QuestionShown ? docs.question(stId) : docs.answer(stId);
    } catch (const db::DbError&) {
        document.reset();
    }
    if (!document) {
        sayReadFailed(which);
        return;
    }
    m_view->clear();
    if (!m_view->loadDocx(*document)) {
        m_shown = NothingShown;
        sayReadFailed(which);
        return;
    }
    m_shown = which;
}

void TKORVOSYSForm::MediaButtonClick()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    std::optional<QuestionDocuments::Media> media;
    try {
        media = QuestionDocuments(database(), m_session.CurCourseID)
                    .media(QuestionListWidget::questionId(selected.first()));
    } catch (const db::DbError&) {
        media.reset();
    }
    if (!media) {
        ui::error(QuestionGoneText);
        return;
    }
    // The media address is built from the session's web server address and the media file name;
    // the form runs modally.
    TMEDIAForm form(QuestionDocuments::mediaUrl(m_session.WebServerIP, media->fileName), this);
    form.exec();
}

} // namespace korvo::questionbank
