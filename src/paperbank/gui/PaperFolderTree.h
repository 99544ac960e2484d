#pragma once

#include "paperbank/gui/PaperDragData.h"

#include <QTreeWidget>
#include <functional>

namespace korvo::paperbank {

// The paper folder tree of the paper-bank window ("SjkTreeView"). In moving mode folders are dragged
// onto each other and papers from the paper list are dropped on folders; every drop on a folder's
// label or icon is handed to the window, which decides. The tree asks the window before an in-place
// rename starts and tells it when one was typed.
class PaperFolderTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit PaperFolderTree(QWidget* parent = nullptr);

    void setCourseId(int courseId) { m_courseId = courseId; }
    // Dragging folders, and dropping, only in moving mode ("移动状态").
    void setMoving(bool on);
    bool isMoving() const { return m_moving; }
    void setRenameCheck(std::function<bool(QTreeWidgetItem*)> check) { m_renameCheck = std::move(check); }

    // The folder item whose icon or text is at pos (viewport coordinates); nullptr beside them.
    QTreeWidgetItem* itemHitAt(const QPoint& pos) const;

Q_SIGNALS:
    // A drop on the folder targetId, sent after the drag has ended.
    void dropped(int targetId, const korvo::paperbank::PaperDragData& data);
    void renamedInPlace(QTreeWidgetItem* item, const QString& oldText);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    bool accepts(const QMimeData* mime) const;

    int m_courseId = 0;
    bool m_moving = false;
    std::function<bool(QTreeWidgetItem*)> m_renameCheck;
    QTreeWidgetItem* m_editing = nullptr;
    QString m_editingText;
};

} // namespace korvo::paperbank
