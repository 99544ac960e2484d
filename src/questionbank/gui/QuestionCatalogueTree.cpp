/*
 * Sets up the catalogue tree as a one-column, single-selection view that both starts and accepts
 * drags in the QuestionDragData format. A drag started here carries only the first selected
 * catalogue. Every accepted drop is answered as a copy, so the source never deletes anything. The
 * tree only works out which catalogue was hit and re-emits the data through dropped on a later
 * event-loop pass. In-place renames pass through edit, which consults the rename check and
 * remembers the old text, and then through commitData, which compares the texts and reports a
 * change.
 */
#include "questionbank/gui/QuestionCatalogueTree.h"

#include "ui/gui/CatalogueTreeView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace korvo::questionbank {

QuestionCatalogueTree::QuestionCatalogueTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("StTreeView"));
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// A hit counts only up to the end of the item's text. The limit is the row rectangle's left edge,
// plus the icon width and 4 px when there is an icon, plus the text advance, plus 8 px. For
// example, left 20, a 16 px icon and 60 px of text give 20+20+60+8 = 108, so a point at x 150 on
// that row returns nullptr.
QTreeWidgetItem* QuestionCatalogueTree::itemHitAt(const QPoint& pos) const
{
    QTreeWidgetItem* item = itemAt(pos);
    if (!item)
        return nullptr;
    const QRect rect = visualItemRect(item);
    const int iconWidth = item->icon(0).isNull() ? 0 : iconSize().width() + 4;
    const int right = rect.left() + iconWidth + fontMetrics().horizontalAdvance(item->text(0)) + 8;
    return pos.x() <= right ? item : nullptr;
}

QStringList QuestionCatalogueTree::mimeTypes() const
{
    return {QuestionDragData::mimeType()};
}

// Only the first item is used, so a drag carries one catalogue; an item without a record starts no
// drag.
QMimeData* QuestionCatalogueTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    const db::TMyRec* rec = ui::CatalogueTreeView::record(items.first());
    if (!rec)
        return nullptr;
    QuestionDragData data;
    data.origin = QuestionDragData::Origin::Catalogue;
    data.courseId = m_courseId;
    data.sourceCatalogue = rec->MuluId;
    // ids holds the dragged catalogue itself, so ids and sourceCatalogue carry the same id here.
    data.ids = {rec->MuluId};
    return data.toMimeData();
}

Qt::DropActions QuestionCatalogueTree::supportedDropActions() const
{
    // Move is offered as well, but enter, move and drop all force the action to Copy.
    return Qt::CopyAction | Qt::MoveAction;
}

void QuestionCatalogueTree::dragEnterEvent(QDragEnterEvent* event)
{
    // Forcing Copy here and in dragMoveEvent keeps every drop a copy from the source's point of
    // view.
    if (event->mimeData() && event->mimeData()->hasFormat(QuestionDragData::mimeType())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QuestionCatalogueTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(QuestionDragData::mimeType())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QuestionCatalogueTree::dropEvent(QDropEvent* event)
{
    const std::optional<QuestionDragData> data = QuestionDragData::fromMimeData(event->mimeData());
    if (!data) {
        event->ignore();
        return;
    }
    // The drop is done here; the source must not remove anything itself (a "move" answer would make
    // a list view delete its selected rows).
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A point to the right of the text counts as a miss, which gives target id 0.
    const db::TMyRec* target = ui::CatalogueTreeView::record(itemHitAt(event->position().toPoint()));
    const int targetId = target ? target->MuluId : 0;
    // The queued call makes dropped fire only after dropEvent has returned. The lambda captures
    // the target id and a copy of the parsed data, so the slot needs nothing from the event.
    QMetaObject::invokeMethod(
        this, [this, targetId, d = *data] { Q_EMIT dropped(targetId, d); }, Qt::QueuedConnection);
}

bool QuestionCatalogueTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Triggers not enabled on this tree, other than the programmatic AllEditTriggers, go to the
    // base class without the rename check and without being recorded.
    if (trigger != QAbstractItemView::AllEditTriggers && !(editTriggers() & trigger))
        return QTreeWidget::edit(index, trigger, event);
    QTreeWidgetItem* item = itemFromIndex(index);
    // A refused check returns false before the base is called, so no editor opens.
    if (!item || (m_renameCheck && !m_renameCheck(item)))
        return false;
    // The item and its text are remembered so that commitData can tell whether the text changed.
    m_editing = item;
    m_editingText = item->text(0);
    return QTreeWidget::edit(index, trigger, event);
}

void QuestionCatalogueTree::commitData(QWidget* editor)
{
    QTreeWidgetItem* item = m_editing;
    const QString oldText = m_editingText;
    // The base writes the editor's text into the item first; only after that can the old and new
    // texts be compared.
    QTreeWidget::commitData(editor);
    m_editing = nullptr;
    // No signal is sent when the text is unchanged, or when no edit was recorded for this editor.
    if (item && item->text(0) != oldText)
        Q_EMIT renamedInPlace(item, oldText);
}

} // namespace korvo::questionbank
