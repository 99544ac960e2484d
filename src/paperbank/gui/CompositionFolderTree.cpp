/*
 * A tree widget built from clones of another tree's top-level items. Each item's icon reflects its
 * lock state. Expanding or clicking a locked folder asks for its password through unlock. A
 * password is copied between this tree and the source tree, in whichever direction it was entered,
 * so the folder is unlocked in both. unlockedFolder and leafFolders turn items into folder ids for
 * the composition window.
 */
#include "paperbank/gui/CompositionFolderTree.h"

#include "questionbank/CatalogueLock.h"
#include "questionbank/gui/CatalogueImages.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

namespace korvo::paperbank {

using questionbank::CatalogueImages;
using questionbank::CatalogueLock;

CompositionFolderTree::CompositionFolderTree(QTreeWidget* source, QWidget* parent)
    : QTreeWidget(parent), m_source(source)
{
    setColumnCount(1);
    header()->hide();
    if (source)
        for (int i = 0; i < source->topLevelItemCount(); ++i)
            addTopLevelItem(source->topLevelItem(i)->clone());
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        updateImage(*it);

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // When the password is refused the folder closes again. Blocking signals keeps that
        // collapse from raising itemCollapsed while inside itemExpanded; the icon is then updated
        // directly.
        if (!unlock(item)) {
            const QSignalBlocker block(this);
            item->setExpanded(false);
        }
        updateImage(item);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, &CompositionFolderTree::updateImage);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
        // Clicking asks for a password only on a locked folder.
        if (rec && CatalogueLock::isLocked(*rec))
            unlock(item);
    });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                // Both items are updated because a leaf's icon depends on whether it is the
                // current item.
                if (previous)
                    updateImage(previous);
                if (current)
                    updateImage(current);
            });
}

void CompositionFolderTree::updateImage(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    if (!rec)
        return;
    int image;
    // Lock state comes first: a locked folder shows Locked and a password folder already open
    // shows Unlocked. Otherwise a parent shows Open when expanded and a leaf shows Open only while
    // it is current.
    if (CatalogueLock::isLocked(*rec))
        image = CatalogueImages::Locked;
    else if (CatalogueLock::hasPassword(*rec))
        image = CatalogueImages::Unlocked;
    else if (item->childCount() > 0)
        image = item->isExpanded() ? CatalogueImages::Open : CatalogueImages::Closed;
    else
        image = item == currentItem() ? CatalogueImages::Open : CatalogueImages::Closed;
    item->setIcon(0, CatalogueImages::icon(image));
}

bool CompositionFolderTree::unlock(QTreeWidgetItem* item)
{
    db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    if (!rec)
        return false;
    // Unlocked in the picking window meanwhile?
    if (CatalogueLock::isLocked(*rec) && m_source) {
        if (const db::TMyRec* other =
                ui::CatalogueTreeView::record(ui::CatalogueTreeView::findItem(m_source, rec->MuluId));
            other && !CatalogueLock::isLocked(*other))
            rec->Pws = other->Pws;
    }
    if (!CatalogueLock::isLocked(*rec))
        return true;
    const std::optional<QString> given =
        ui::inputBox(QStringLiteral("口令"), QStringLiteral("请输入目录访问口令："), {}, true);
    // Cancelling the input box or entering a wrong password both return false.
    if (!given || !CatalogueLock::unlock(*rec, *given))
        return false;
    // The accepted password is written to the source tree's record, so that window does not ask
    // for it again.
    if (m_source)
        if (db::TMyRec* other =
                ui::CatalogueTreeView::record(ui::CatalogueTreeView::findItem(m_source, rec->MuluId)))
            other->Pws = rec->Pws;
    updateImage(item);
    return true;
}

int CompositionFolderTree::unlockedFolder(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    // Gives 0 both for an item without a record and for a password that is refused.
    if (!rec || !unlock(item))
        return 0;
    return rec->MuluId;
}

QList<int> CompositionFolderTree::leafFolders(QTreeWidgetItem* item)
{
    QList<int> leaves;
    if (!item)
        return leaves;
    if (item->childCount() == 0) {
        // A leaf without a record adds nothing.
        if (const db::TMyRec* rec = ui::CatalogueTreeView::record(item))
            leaves << rec->MuluId;
        return leaves;
    }
    for (int i = 0; i < item->childCount(); ++i)
        leaves << leafFolders(item->child(i));
    return leaves;
}

QTreeWidgetItem* CompositionFolderTree::findFolder(int muluId) const
{
    // const_cast is needed because findItem takes a non-const tree.
    return ui::CatalogueTreeView::findItem(const_cast<CompositionFolderTree*>(this), muluId);
}

} // namespace korvo::paperbank
