/*
 * Manages the paper folder tree: loads it from the catalogue store, keeps each item's icon in step
 * with its lock, password, child and expand state, and runs the folder commands. Any command that
 * touches a locked folder first goes through unlock, which asks for the password. Each store call
 * catches db::DbError and shows a message. The tree and the items' records change only after the
 * store reports Done, and structural edits are made with the tree's signals blocked so no handler
 * reacts halfway. Drops are routed either to dropFolder here or to dropPapers.
 */
#include "paperbank/gui/TSQLSjsysForm.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "paperbank/PaperCatalogueStore.h"
#include "paperbank/PaperStore.h"
#include "paperbank/gui/PaperBankWindowSupport.h"
#include "paperbank/gui/PaperFolderTree.h"
#include "paperbank/gui/PaperListWidget.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/gui/CatalogueImages.h"
#include "questionbank/gui/TPwsForm.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeItem.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

// The paper folder tree: loading it, locked roots, the operations on folders (new, rename, delete,
// password) and folders dropped on folders.

namespace korvo::paperbank {

using namespace bankwindow;
using questionbank::CatalogueImages;
using questionbank::CatalogueLock;

void TSQLSjsysForm::loadFolders()
{
    db::CatalogueNodes nodes;
    try {
        // On a database error the tree stays empty and only the message is shown.
        nodes = folderStore().tree();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读目录失败！，该课程试卷库可能已经不存在。"));
        return;
    }
    ui::CatalogueTreeView::fill(m_tree, nodes);
    // Every item is made editable so in-place renaming can start; SjkTreeViewEditing still decides
    // whether it proceeds.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
        updateImage(*it);
    }
}

QTreeWidgetItem* TSQLSjsysForm::addFolderItem(QTreeWidgetItem* parent, const db::TMyRec& rec)
{
    // New items are editable like the loaded ones. The parent's icon is refreshed because it may
    // just have gained its first child; for a root, updateImage(nullptr) returns at once.
    auto* item = new ui::CatalogueTreeItem(rec);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    updateImage(item);
    updateImage(parent);
    return item;
}

void TSQLSjsysForm::updateImage(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    // Lock state wins over everything else, then a password, then children. For example, an
    // unlocked root with a password shows Unlocked even when it is expanded. A folder without
    // children shows Open only while it is the current item.
    int image;
    if (CatalogueLock::isLocked(*rec))
        image = CatalogueImages::Locked;
    else if (CatalogueLock::hasPassword(*rec))
        image = CatalogueImages::Unlocked;
    else if (item->childCount() > 0 || rec->HasChild)
        image = item->isExpanded() ? CatalogueImages::Open : CatalogueImages::Closed;
    else
        image = item == m_tree->currentItem() ? CatalogueImages::Open : CatalogueImages::Closed;
    item->setIcon(0, m_images[size_t(image)]);
}

bool TSQLSjsysForm::unlock(QTreeWidgetItem* item)
{
    db::TMyRec* rec = record(item);
    if (!rec)
        return false;
    // A folder that is not locked, including one without a password, passes without a prompt.
    if (!CatalogueLock::isLocked(*rec))
        return true;
    const std::optional<QString> given =
        ui::inputBox(QStringLiteral("口令"), QStringLiteral("请输入目录访问口令："), {}, true);
    // Cancelling the prompt counts as a refusal.
    if (!given)
        return false;
    // The stored form is copied before CatalogueLock::unlock, which takes the record by non-const
    // reference, so the store receives the form as it was before the call.
    const QString stored = rec->Pws;
    if (!CatalogueLock::unlock(*rec, *given))
        return false;
    try {
        folderStore().rehashPassword(rec->MuluId, stored, *given);
    } catch (const db::DbError&) {
        // Unlocked all the same; the old form is rewritten another time.
    }
    // The icon switches from Locked to Unlocked.
    updateImage(item);
    return true;
}

void TSQLSjsysForm::SjkTreeViewExpanded(QTreeWidgetItem* item)
{
    // On refusal the item is closed again with signals blocked, so no itemCollapsed handler fires.
    // The icon is refreshed in either case.
    if (!unlock(item)) {
        const QSignalBlocker block(m_tree);
        item->setExpanded(false);
    }
    updateImage(item);
}

void TSQLSjsysForm::SjkTreeViewClick(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    // Unlocked folders are already listed by the selection change; only a locked one needs
    // handling here.
    if (!rec || !CatalogueLock::isLocked(*rec))
        return;
    // After a successful unlock the folder is listed the same way a selection change lists it.
    if (unlock(item))
        SjkTreeViewChange(item);
}

bool TSQLSjsysForm::SjkTreeViewEditing(QTreeWidgetItem* item)
{
    return unlock(item);
}

void TSQLSjsysForm::SjkTreeViewEdited(QTreeWidgetItem* item, const QString& oldText)
{
    // The old text is put back first, with signals blocked, and storeName shows the new name only
    // after the store accepts it. A failed rename therefore leaves the old name visible.
    const QString name = item->text(0);
    const QSignalBlocker block(m_tree);
    item->setText(0, oldText);
    storeName(item, name);
}

bool TSQLSjsysForm::storeName(QTreeWidgetItem* item, const QString& name)
{
    db::TMyRec* rec = record(item);
    bool stored = false;
    // A database error is treated the same as a refused rename.
    try {
        stored = folderStore().rename(rec->MuluId, name);
    } catch (const db::DbError&) {
        stored = false;
    }
    if (!stored) {
        ui::error(QStringLiteral("重命名目录失败！"));
        return false;
    }
    // The item text and the cached record change together, so later prompts and icons use the new
    // name.
    item->setText(0, name);
    rec->Name = name;
    return true;
}

void TSQLSjsysForm::NewRootsNodeClick()
{
    const std::optional<QString> name = ui::inputBox(
        QStringLiteral("请输入根目录名称"), QStringLiteral("根目录名称"), QStringLiteral("默认根目录"));
    // A cancelled prompt creates nothing.
    if (!name)
        return;
    PaperCatalogueStore::Created created;
    try {
        created = folderStore().newRoot(*name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("增加卷库根目录失败！"));
        return;
    }
    // Any outcome other than Done is reported as a missing course.
    if (created.outcome != PaperCatalogueStore::Outcome::Done) {
        ui::error(QStringLiteral("读目录失败！，该课程试卷库可能已经不存在。"));
        return;
    }
    addFolderItem(nullptr, created.rec);
}

void TSQLSjsysForm::NewChildrenNodeClick()
{
    QTreeWidgetItem* item = currentFolderItem();
    db::TMyRec* rec = record(item);
    if (!rec) {
        ui::remind(QStringLiteral("没有选定要增加子目录的卷库！"));
        return;
    }
    if (!unlock(item))
        return;
    try {
        // A folder that already holds papers cannot get subfolders. This is checked before the
        // name is asked, and again through the HoldsPapers outcome of newSubFolder.
        if (folderStore().holdsPapers(rec->MuluId)) {
            ui::remind(HoldsPapersText);
            return;
        }
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读目录失败！，该课程可能已经不存在。"));
        return;
    }
    const std::optional<QString> name =
        ui::inputBox(QStringLiteral("请输入卷库子目录名称"), QStringLiteral("子目录名称"),
                     QStringLiteral("默认卷库子目录"));
    if (!name)
        return;
    PaperCatalogueStore::Created created;
    try {
        created = folderStore().newSubFolder(rec->MuluId, *name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("增加根目录失败！"));
        return;
    }
    switch (created.outcome) {
    case PaperCatalogueStore::Outcome::Done:
        break;
    case PaperCatalogueStore::Outcome::CourseMissing:
        ui::error(QStringLiteral("读目录失败！，该课程可能已经不存在。"));
        return;
    case PaperCatalogueStore::Outcome::HoldsPapers:
        ui::remind(HoldsPapersText);
        return;
    default:
        ui::error(QStringLiteral("增加子目录失败！，该目录可能已经不存在。"));
        return;
    }
    // HasChild is set before addFolderItem so the parent's icon uses it. Expanding then fires
    // SjkTreeViewExpanded; the folder is already unlocked, so it only repaints the icon.
    rec->HasChild = true;
    addFolderItem(item, created.rec);
    item->setExpanded(true);
}

void TSQLSjsysForm::N30Click()
{
    QTreeWidgetItem* item = currentFolderItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要重命名的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    const std::optional<QString> name =
        ui::inputBox(QStringLiteral("请输入新目录名称"), QStringLiteral("新目录名称"), record(item)->Name);
    if (name)
        storeName(item, *name);
}

void TSQLSjsysForm::N8Click()
{
    QTreeWidgetItem* item = currentFolderItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要删除的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    if (ui::DialogService::instance().ask(
            QStringLiteral("警告!"), QStringLiteral("该目录及其子目录和其中的全部试卷将被删除!是否继续?"),
            ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    PaperCatalogueStore::Deleted deleted;
    try {
        deleted = folderStore().deleteSubtree(record(item)->MuluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("删除目录失败！"));
        return;
    }
    // The whole deletion stops when a paper in the subtree is published; the message gives that
    // paper's number.
    if (deleted.outcome == PaperCatalogueStore::Outcome::Published) {
        plainMessage(
            QStringLiteral("该试卷已被用于联机考试，请先到快捷试卷列表中将该试卷删除才能删除该试卷。") +
            QStringLiteral("（") + QString::number(deleted.publishedPaper) + QStringLiteral("号试卷）"));
        return;
    }
    if (deleted.outcome != PaperCatalogueStore::Outcome::Done) {
        ui::error(QStringLiteral("删除目录失败！"));
        return;
    }
    // A pending change of a paper that went with the folder is dropped.
    try {
        // If the working paper can no longer be read, its pending change is dropped, so closing
        // the window does not offer to save a paper that is gone. A read error is treated the same
        // way.
        if (m_workingPaperId != 0 && !paperStore().read(m_workingPaperId))
            m_paperChanged = false;
    } catch (const db::DbError&) {
        m_paperChanged = false;
    }
    QTreeWidgetItem* parent = item->parent();
    {
        // The rows are gone already: the nodes follow without further statements.
        const QSignalBlocker block(m_tree);
        ui::CatalogueTreeView::deleteNode(item);
    }
    // The parent's HasChild comes from the store, which knows whether other children remain, and
    // not from the tree.
    if (db::TMyRec* parentRec = record(parent)) {
        parentRec->HasChild = deleted.parentHasChildren;
        updateImage(parent);
    }
    // The list shows whatever item is current after the deletion, which may be none.
    SjkTreeViewChange(currentFolderItem());
}

void TSQLSjsysForm::MenuItem1Click()
{
    const db::TMyRec* rec = record(currentFolderItem());
    // Only a root that is not locked can have its password set.
    if (!rec || !CatalogueLock::isRoot(*rec) || CatalogueLock::isLocked(*rec))
        return;
    // The password dialog of the question bank sets paper folders while the paper bank is open.
    const int openBank = m_session.OpenBank;
    // OpenBank is restored after the modal dialog returns, so the change lasts only while the
    // dialog is open.
    m_session.OpenBank = 2;
    questionbank::TPwsForm form(m_session, rec->MuluId, this);
    form.exec();
    m_session.OpenBank = openBank;
}

void TSQLSjsysForm::SjkTreeViewDragDrop(int targetId, const PaperDragData& data)
{
    // findItem looks the target up by its folder id; an id that is not in the tree yields null and
    // the drop is ignored.
    QTreeWidgetItem* target = ui::CatalogueTreeView::findItem(m_tree, targetId);
    QTreeWidgetItem* selected = currentFolderItem();
    const db::TMyRec* selectedRec = record(selected);
    // Not on the selected folder itself, nor while it is a locked root.
    if (!target || target == selected || (selectedRec && CatalogueLock::isLocked(*selectedRec)))
        return;
    // Folder drags move folders; every other origin is handled as a paper drop.
    if (data.origin == PaperDragData::Origin::Folder)
        dropFolder(target, data);
    else
        dropPapers(target, data);
}

void TSQLSjsysForm::dropFolder(QTreeWidgetItem* target, const PaperDragData& data)
{
    // Only the first dragged id is moved.
    QTreeWidgetItem* source = ui::CatalogueTreeView::findItem(m_tree, data.ids.first());
    // Onto a folder of its own subtree: nothing happens.
    if (!source || source == target || ui::CatalogueTreeView::isAncestor(target, source))
        return;
    PaperCatalogueStore::Moved moved;
    try {
        moved = folderStore().moveFolder(record(source)->MuluId, record(target)->MuluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("移动目录失败！"));
        return;
    }
    if (moved.outcome == PaperCatalogueStore::Outcome::HoldsPapers) {
        ui::remind(HoldsPapersText);
        return;
    }
    // Any other outcome that is not Done changes nothing and shows nothing.
    if (moved.outcome != PaperCatalogueStore::Outcome::Done)
        return;
    QTreeWidgetItem* oldParent = source->parent();
    {
        // The item is moved within the tree with signals blocked, so no current-item or expand
        // handlers run while it is detached.
        const QSignalBlocker block(m_tree);
        if (oldParent)
            oldParent->removeChild(source);
        else
            m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(source));
        target->addChild(source);
    }
    // The cached records follow the move. The target now has a child, and the old parent's
    // HasChild comes from the store. Then all three icons are repainted.
    record(source)->ParentId = record(target)->MuluId;
    record(target)->HasChild = true;
    if (db::TMyRec* old = record(oldParent))
        old->HasChild = moved.oldParentHasChildren;
    updateImage(target);
    updateImage(oldParent);
    updateImage(source);
}

} // namespace korvo::paperbank
