/*
 * Loads the course's catalogue tree from the user's catalogue rights. It keeps three things in
 * step as catalogues are created, renamed, deleted or pasted: the tree items, the db::TMyRec each
 * item carries (reached through record()), and the session's CatalogueRights list. Each operation
 * changes the store first through store(); only after that succeeds does it update the item, its
 * record and the list through rememberRights. A locked root must pass unlock, which asks for its
 * password, before it is expanded, added to, renamed, deleted, searched or pasted into.
 * updateImage recomputes an item's icon after each such change.
 */
#include "questionbank/gui/TKORVOSYSForm.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/QuestionCatalogueRights.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/gui/CatalogueImages.h"
#include "questionbank/gui/QuestionCatalogueTree.h"
#include "questionbank/gui/QuestionListWidget.h"
#include "questionbank/gui/TKORVOSYSFormSupport.h"
#include "questionbank/gui/TPwsForm.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeItem.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QProgressBar>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <algorithm>

// The catalogue tree of the question-bank window: loading it with the user's rights, locked roots, and the
// operations on catalogues (new, rename, delete, password, copy and paste, search).

namespace korvo::questionbank {

using namespace bankwindow;

void TKORVOSYSForm::loadCatalogues()
{
    try {
        m_session.CatalogueRights =
            QuestionCatalogueRights::load(database(), m_session.CurCourseID, m_session.UserAccount);
    } catch (const db::DbError&) {
        // When reading the rights fails, the list is emptied and fill is never reached, so the
        // tree stays without catalogues.
        m_session.CatalogueRights.clear();
        ui::error(QStringLiteral("读题库目录失败！，该课程可能已经被删除。"));
        return;
    }
    ui::CatalogueTreeView::fill(m_tree, QuestionCatalogueRights::tree(m_session.CatalogueRights));
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
        updateImage(*it);
    }
}

QTreeWidgetItem* TKORVOSYSForm::addCatalogueItem(QTreeWidgetItem* parent, const db::TMyRec& rec)
{
    auto* item = new ui::CatalogueTreeItem(rec);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    // The new record joins the rights list. The parent's icon is redrawn because the parent may
    // just have gained its first child.
    rememberRights(rec);
    updateImage(item);
    updateImage(parent);
    return item;
}

void TKORVOSYSForm::updateImage(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    // The icon is chosen in priority order: locked, then password-protected but unlocked, then a
    // node with children shows Open or Closed by its expansion, and a leaf shows Open only while
    // it is the current item. For example, an unlocked root with a password keeps the Unlocked
    // icon even when it is expanded.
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

void TKORVOSYSForm::rememberRights(const db::TMyRec& rec)
{
    // Replaces the entry with the same MuluId or appends a new one, so the list holds at most one
    // entry per id as long as it started that way.
    for (db::TMyRec& r : m_session.CatalogueRights) {
        if (r.MuluId == rec.MuluId) {
            r = rec;
            return;
        }
    }
    m_session.CatalogueRights.push_back(rec);
}

db::TMyRec TKORVOSYSForm::rightsOf(int muluId) const
{
    // The tree item's record comes before the saved list; an id found in neither gives a
    // default-constructed record.
    if (QTreeWidgetItem* item = ui::CatalogueTreeView::findItem(m_tree, muluId))
        return *record(item);
    for (const db::TMyRec& r : m_session.CatalogueRights)
        if (r.MuluId == muluId)
            return r;
    return {};
}

bool TKORVOSYSForm::unlock(QTreeWidgetItem* item)
{
    db::TMyRec* rec = record(item);
    if (!rec)
        return false;
    // A catalogue that is not locked passes without asking for anything.
    if (!CatalogueLock::isLocked(*rec))
        return true;
    const std::optional<QString> given =
        ui::inputBox(QStringLiteral("口令"), QStringLiteral("请输入目录访问口令："), {}, true);
    if (!given)
        return false;
    // The stored form is copied first because CatalogueLock::unlock receives the record by
    // non-const reference, while rehashPassword needs the value from before the call.
    const QString stored = rec->Pws;
    if (!CatalogueLock::unlock(*rec, *given))
        return false;
    try {
        store().rehashPassword(rec->MuluId, stored, *given);
    } catch (const db::DbError&) {
        // The root is unlocked all the same; the old form is rewritten another time.
    }
    updateImage(item);
    return true;
}

db::TMyRec* TKORVOSYSForm::selectedCatalogue()
{
    return record(currentCatalogueItem());
}

bool TKORVOSYSForm::unlockSelectedCatalogue()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    return item && unlock(item);
}

void TKORVOSYSForm::StTreeViewExpanded(QTreeWidgetItem* item)
{
    if (!unlock(item)) {
        // A cancelled or wrong password collapses the item again. The signal blocker keeps
        // setExpanded(false) from emitting itemCollapsed.
        const QSignalBlocker block(m_tree);
        item->setExpanded(false);
    }
    updateImage(item);
}

void TKORVOSYSForm::StTreeViewClick(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    // Only locked items are handled here; after a successful unlock the item is listed by calling
    // StTreeViewChange directly.
    if (!rec || !CatalogueLock::isLocked(*rec))
        return;
    if (unlock(item))
        StTreeViewChange(item);
}

bool TKORVOSYSForm::StTreeViewEditing(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    // A locked item refuses editing without a message, while a read-only one says why.
    if (!rec || CatalogueLock::isLocked(*rec))
        return false;
    if (!rec->CanModify) {
        ui::remind(NoModifyRight);
        return false;
    }
    return true;
}

void TKORVOSYSForm::StTreeViewEdited(QTreeWidgetItem* item, const QString& oldText)
{
    const QString name = item->text(0);
    const QSignalBlocker block(m_tree);
    // The item is reverted under a signal blocker, and storeName writes the new text back only
    // once the store accepts it, so a failed rename leaves the old name showing.
    item->setText(0, oldText);
    storeName(item, name);
}

bool TKORVOSYSForm::storeName(QTreeWidgetItem* item, const QString& name)
{
    db::TMyRec* rec = record(item);
    bool stored = false;
    try {
        stored = store().rename(rec->MuluId, name);
    } catch (const db::DbError&) {
        // A DbError counts the same as a false result, so both failures show one message.
        stored = false;
    }
    if (!stored) {
        ui::error(QStringLiteral("重命名目录失败！"));
        return false;
    }
    // The item's text, its record and the rights list change together, and only after the store
    // succeeded.
    item->setText(0, name);
    rec->Name = name;
    rememberRights(*rec);
    return true;
}

void TKORVOSYSForm::RootButtonClick()
{
    if (!m_mayCreateRoots) {
        ui::remind(QuestionCatalogueRights::NoRootRightText);
        return;
    }
    const std::optional<QString> name = ui::inputBox(
        QStringLiteral("请输入根目录名称"), QStringLiteral("根目录名称"), QStringLiteral("默认根目录"));
    if (!name)
        return;
    QuestionCatalogueStore::Created created;
    try {
        created = store().newRoot(*name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("增加题库根目录失败！"));
        return;
    }
    // Any outcome other than Done is reported as the course possibly having been deleted.
    if (created.outcome != QuestionCatalogueStore::Outcome::Done) {
        ui::error(QStringLiteral("读题库目录失败！，该课程可能已经被删除。"));
        return;
    }
    addCatalogueItem(nullptr, created.rec);
}

QTreeWidgetItem* TKORVOSYSForm::catalogueForNewChild()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要增加子目录的题库！"));
        return nullptr;
    }
    if (!unlock(item))
        return nullptr;
    // unlock already returned false for an item without a record, so rec is non-null here.
    const db::TMyRec* rec = record(item);
    if (!rec->CanModify) {
        ui::remind(NoModifyRight);
        return nullptr;
    }
    try {
        // A sub-catalogue is refused while the selected catalogue already holds questions.
        if (store().holdsQuestions(rec->MuluId)) {
            ui::remind(HoldsQuestionsText);
            return nullptr;
        }
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读目录失败！，该课程可能已经不存在。"));
        return nullptr;
    }
    return item;
}

std::optional<db::TMyRec> TKORVOSYSForm::addSubCatalogue(QTreeWidgetItem* item, const QString& name)
{
    db::TMyRec* rec = record(item);
    QuestionCatalogueStore::Created created;
    try {
        created = store().newSubCatalogue(rec->MuluId, name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("增加子目录失败！"));
        return std::nullopt;
    }
    return showCreated(item, created);
}

std::optional<db::TMyRec> TKORVOSYSForm::showCreated(QTreeWidgetItem* item,
                                                     const QuestionCatalogueStore::Created& created)
{
    db::TMyRec* rec = record(item);
    switch (created.outcome) {
    case QuestionCatalogueStore::Outcome::Done:
        break;
    case QuestionCatalogueStore::Outcome::CourseMissing:
        ui::error(QStringLiteral("读目录失败！，该课程可能已经不存在。"));
        return std::nullopt;
    case QuestionCatalogueStore::Outcome::HoldsQuestions:
        ui::remind(HoldsQuestionsText);
        return std::nullopt;
    default:
        ui::error(QStringLiteral("增加子目录失败！，该目录可能已经不存在。"));
        return std::nullopt;
    }
    // The parent is flagged as having children before the child item is added, so the updateImage
    // calls inside addCatalogueItem draw the parent as a node; expanding it then shows the new
    // child.
    rec->HasChild = true;
    rememberRights(*rec);
    addCatalogueItem(item, created.rec);
    item->setExpanded(true);
    return created.rec;
}

void TKORVOSYSForm::SubButtonClick()
{
    QTreeWidgetItem* item = catalogueForNewChild();
    if (!item)
        return;
    const std::optional<QString> name = ui::inputBox(
        QStringLiteral("请输入子目录名称"), QStringLiteral("子目录名称"), QStringLiteral("默认子目录"));
    if (!name)
        return;
    addSubCatalogue(item, *name);
}

void TKORVOSYSForm::DeleteCatalogueClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要删除的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    // Taken by value, because deleteNode below destroys the item that owns the record.
    const db::TMyRec rec = *record(item);
    if (!rec.CanDelete) {
        ui::remind(QStringLiteral("没有权限删除该目录！"));
        return;
    }
    if (ui::DialogService::instance().ask(
            QStringLiteral("警告!"), QStringLiteral("该目录及其子目录和其中的全部试题将被删除!是否继续?"),
            ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    QuestionCatalogueStore::Deleted deleted;
    try {
        deleted = store().deleteCatalogue(rec.MuluId, rec.ParentId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("删除目录失败！"));
        return;
    }
    // The tree follows the rows: the node and its descendants go, without further statements.
    QSet<int> gone;
    // The pre-order walk from item runs on past its subtree into later items, so it stops at the
    // first item that is neither item itself nor one of its descendants.
    for (QTreeWidgetItemIterator it(item); *it; ++it) {
        if (*it != item && !ui::CatalogueTreeView::isAncestor(*it, item))
            break;
        gone.insert(record(*it)->MuluId);
    }
    // The parent is taken before deleteNode. The list and the document view are cleared because
    // they may show questions of a deleted catalogue.
    QTreeWidgetItem* parent = item->parent();
    m_list->clear();
    clearDocumentView();
    ui::CatalogueTreeView::deleteNode(item);
    m_session.CatalogueRights.erase(
        std::remove_if(m_session.CatalogueRights.begin(), m_session.CatalogueRights.end(),
                       [&](const db::TMyRec& r) { return gone.contains(r.MuluId); }),
        m_session.CatalogueRights.end());
    // When the copied catalogue is among the deleted ones, the copy mark returns to -1, so a later
    // paste refuses.
    if (gone.contains(m_copied.MuluId)) {
        m_copied = {};
        m_copied.MuluId = -1;
    }
    if (db::TMyRec* parentRec = record(parent)) {
        // The store reports whether the parent still has children, and that decides the parent's
        // icon.
        parentRec->HasChild = deleted.parentHasChildren;
        rememberRights(*parentRec);
        updateImage(parent);
    }
}

void TKORVOSYSForm::RenameCatalogueClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要重命名的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    db::TMyRec* rec = record(item);
    if (!rec->CanModify) {
        ui::remind(NoModifyRight);
        return;
    }
    const std::optional<QString> name =
        ui::inputBox(QStringLiteral("请输入新目录名称"), QStringLiteral("新目录名称"), rec->Name);
    if (!name)
        return;
    storeName(item, *name);
}

void TKORVOSYSForm::PasswordClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    // Setting a password needs both the modify right and the add right.
    if (!(rec->CanModify && rec->CanAdd)) {
        ui::remind(QStringLiteral("没有权限删除该目录！"));
        return;
    }
    TPwsForm form(m_session, rec->MuluId, this);
    form.exec();
}

void TKORVOSYSForm::SearchButtonClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要搜索的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    // The search action receives the window as its host once the selected catalogue is open.
    QuestionBankActions::run(m_actions.search, *this);
}

void TKORVOSYSForm::CopyCatalogueClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    const db::TMyRec* rec = record(item);
    // Only leaves can be copied; an item with loaded children, or whose record is flagged
    // HasChild, is ignored without a message.
    if (!rec || item->childCount() > 0 || rec->HasChild)
        return;
    m_copied = *rec;
}

void TKORVOSYSForm::PasteCatalogueClick()
{
    QTreeWidgetItem* item = catalogueForNewChild();
    if (!item)
        return;
    // This is checked after catalogueForNewChild, so the target's lock, rights and questions are
    // tested even when nothing has been copied.
    if (m_copied.MuluId == -1) {
        ui::remind(QStringLiteral("源目录为空！"));
        return;
    }
    // The new catalogue and the copies of its questions come together or not at all.
    QuestionCatalogueStore::Created created;
    {
        // The block ends before showCreated, so its messages appear with the normal cursor.
        BusyCursor busy;
        try {
            created = store().pasteCatalogue(record(item)->MuluId, m_copied.MuluId, m_copied.Name,
                                             [this](int done, int total) {
                                                 // The bar restarts whenever the total differs from
                                                 // its current maximum, and then takes the count. For
                                                 // example, a total of 40 starts a 0..40 bar on the
                                                 // first call. A total of 0 becomes a maximum of 1
                                                 // and so never matches, which restarts the bar on
                                                 // every call.
                                                 if (m_progress->maximum() != total)
                                                     startProgress(total);
                                                 m_progress->setValue(done);
                                                 keepPainted();
                                             });
        } catch (const db::DbError&) {
            endProgress();
            ui::remind(QStringLiteral("复制试题失败！"));
            return;
        }
        endProgress();
    }
    showCreated(item, created);
}

} // namespace korvo::questionbank
