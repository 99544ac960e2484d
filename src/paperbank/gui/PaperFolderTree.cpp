/*
 * Gives the folder tree its drag-and-drop rules and its rename hooks. setMoving switches dragging
 * and dropping together, and drags carry PaperDragData. A drop is checked for format, a hit folder
 * label and the course, then handed on through the queued dropped signal. edit and commitData
 * bracket a rename: the first asks the rename check and records item and text, the second reports
 * a change.
 */
#include "paperbank/gui/PaperFolderTree.h"

#include "ui/gui/CatalogueTreeView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace korvo::paperbank {

PaperFolderTree::PaperFolderTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("SjkTreeView"));
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming starts with the edit key or a click on the already selected folder; both go through
    // edit() and the rename check.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDefaultDropAction(Qt::CopyAction);
    setMoving(false);
}

void PaperFolderTree::setMoving(bool on)
{
    m_moving = on;
    setDragEnabled(on);
    setAcceptDrops(on);
    // Drop events arrive at the viewport, so it has to accept drops too.
    viewport()->setAcceptDrops(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

QTreeWidgetItem* PaperFolderTree::itemHitAt(const QPoint& pos) const
{
    QTreeWidgetItem* item = itemAt(pos);
    if (!item)
        return nullptr;
    const QRect rect = visualItemRect(item);
    const int iconWidth = item->icon(0).isNull() ? 0 : iconSize().width() + 4;
    // Hit area example: rect.left is 20, a 16-pixel icon adds 20, text 60 wide and 8 of slack give
    // right = 108, so a point at x 110 is beside the label and misses.
    const int right = rect.left() + iconWidth + fontMetrics().horizontalAdvance(item->text(0)) + 8;
    return pos.x() <= right ? item : nullptr;
}

QStringList PaperFolderTree::mimeTypes() const
{
    return {PaperDragData::mimeType()};
}

QMimeData* PaperFolderTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    // The tree selects one folder at a time, so only the first item is used; the folder is both
    // the source and the single id.
    const db::TMyRec* rec = ui::CatalogueTreeView::record(items.first());
    if (!rec)
        return nullptr;
    PaperDragData data;
    data.origin = PaperDragData::Origin::Folder;
    data.courseId = m_courseId;
    data.sourceFolder = rec->MuluId;
    data.ids = {rec->MuluId};
    return data.toMimeData();
}

Qt::DropActions PaperFolderTree::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool PaperFolderTree::accepts(const QMimeData* mime) const
{
    return m_moving && mime && mime->hasFormat(PaperDragData::mimeType());
}

void PaperFolderTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PaperFolderTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    // Only a folder's label or icon takes a drop.
    if (!itemHitAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PaperFolderTree::dropEvent(QDropEvent* event)
{
    const std::optional<PaperDragData> data =
        accepts(event->mimeData()) ? PaperDragData::fromMimeData(event->mimeData()) : std::nullopt;
    const db::TMyRec* target = ui::CatalogueTreeView::record(itemHitAt(event->position().toPoint()));
    if (!data || !target || data->courseId != m_courseId) {
        event->ignore();
        return;
    }
    // The drop is done here; the source must not remove anything itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Queued, so dropped is emitted after this handler and the drag have returned; the lambda
    // keeps its own copy of the data and only the target id.
    QMetaObject::invokeMethod(
        this, [this, targetId = target->MuluId, d = *data] { Q_EMIT dropped(targetId, d); },
        Qt::QueuedConnection);
}

bool PaperFolderTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger != QAbstractItemView::AllEditTriggers && !(editTriggers() & trigger))
        return QTreeWidget::edit(index, trigger, event);
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || (m_renameCheck && !m_renameCheck(item)))
        return false;
    m_editing = item;
    m_editingText = item->text(0);
    return QTreeWidget::edit(index, trigger, event);
}

void PaperFolderTree::commitData(QWidget* editor)
{
    // Item and old text are taken before the base class writes the editor's text into the item;
    // renamedInPlace fires only when the text really changed.
    QTreeWidgetItem* item = m_editing;
    const QString oldText = m_editingText;
    QTreeWidget::commitData(editor);
    m_editing = nullptr;
    if (item && item->text(0) != oldText)
        Q_EMIT renamedInPlace(item, oldText);
}

} // namespace korvo::paperbank
