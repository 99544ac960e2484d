#pragma once

#include "questionbank/gui/QuestionDragData.h"

#include <QTreeWidget>
#include <functional>

namespace korvo::questionbank {

// The catalogue tree of the question-bank window ("StTreeView"). Catalogues are dragged onto each
// other, questions are dropped on catalogues; every drop is handed to the window, which decides. The
// tree asks the window before an in-place rename starts and tells it when one was committed.
class QuestionCatalogueTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QuestionCatalogueTree(QWidget* parent = nullptr);

    void setCourseId(int courseId) { m_courseId = courseId; }
    // Asked before in-place editing of an item starts; false refuses it.
    void setRenameCheck(std::function<bool(QTreeWidgetItem*)> check) { m_renameCheck = std::move(check); }

    // The catalogue item whose icon or text is at pos (viewport coordinates); nullptr beside them.
    QTreeWidgetItem* itemHitAt(const QPoint& pos) const;

Q_SIGNALS:
    // A drop on the catalogue targetId (0 when it missed every item). Sent after the drag has ended,
    // so that messages and progress do not run inside the drag's event loop.
    void dropped(int targetId, const korvo::questionbank::QuestionDragData& data);
    // An in-place rename was typed: the item already shows the new text.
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
    int m_courseId = 0;
    std::function<bool(QTreeWidgetItem*)> m_renameCheck;
    QTreeWidgetItem* m_editing = nullptr;
    QString m_editingText;
};

} // namespace korvo::questionbank
