/*
 * Builds a check-box tree of one course's catalogue folders, each carrying a db::TMyRec with five
 * rights for the edited account, and edits those rights in memory until 确定. The five check boxes
 * show the current tree item: when it changes, storeRights writes the boxes into the previous
 * item's record and showRights loads the new one. m_filling is raised around programmatic fills
 * and ticks, so the tree's signals do not run nodeTicked or TreeView1Change mid-update. grants()
 * turns the ticked folders into FolderGrants, which BitBtn1Click saves through FolderRights or
 * leaves in place for Collect mode.
 */
#include "admin/gui/TTiKuQuanxianForm.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "questionbank/gui/CatalogueImages.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace korvo::admin {
namespace {

using Rules = FolderRightRules::Boxes;
using ui::CatalogueTreeView;

// Packs a record's rights into the box order: view, add, remove, modify, full control.
Rules rightsOf(const db::TMyRec& r)
{
    return {r.CanView, r.CanAdd, r.CanDelete, r.CanModify, r.FullControl};
}

void setRights(db::TMyRec& r, const Rules& b)
{
    r.CanView = b.view;
    r.CanAdd = b.add;
    r.CanDelete = b.remove;
    r.CanModify = b.modify;
    r.FullControl = b.fullControl;
}

// Calls f on item first and then on each descendant, depth first, so a parent is always visited
// before its children.
void forSubtree(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& f)
{
    f(item);
    for (int i = 0; i < item->childCount(); ++i)
        forSubtree(item->child(i), f);
}

} // namespace

TTiKuQuanxianForm::TTiKuQuanxianForm(app::SessionState& session, int courseId, int editedAccount, Mode mode,
                                     QWidget* parent)
    : QDialog(parent), m_session(session), m_courseId(courseId), m_editedAccount(editedAccount), m_mode(mode)
{
    setObjectName(QStringLiteral("TTiKuQuanxianForm"));
    setWindowTitle(QStringLiteral("题库权限"));
    resize(620, 480);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TTiKuQuanxianForm::TreeView1Change);
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Only column 0 holds the check box; while m_filling is set, a programmatic tick is not
        // treated as the user's.
        if (column == 0 && !m_filling)
            nodeTicked(item);
    });
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* spread = m_popup->addAction(QStringLiteral("传播当前节点权限到其所有子节点"));
    spread->setObjectName(QStringLiteral("N1"));
    connect(spread, &QAction::triggered, this, &TTiKuQuanxianForm::N1Click);
    // A right-click first makes the item under the cursor current, which stores the previous
    // item's boxes through TreeView1Change; the spread action is greyed out when nothing is
    // current.
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this, spread](const QPoint& at) {
        if (QTreeWidgetItem* item = m_tree->itemAt(at))
            m_tree->setCurrentItem(item);
        spread->setEnabled(m_tree->currentItem() != nullptr);
        m_popup->popup(m_tree->viewport()->mapToGlobal(at));
    });

    auto* rightsBox = new QGroupBox(QStringLiteral("权限设置"), this);
    auto* rightsLayout = new QVBoxLayout(rightsBox);
    const QString names[] = {QStringLiteral("查看"), QStringLiteral("增加"), QStringLiteral("删除"),
                             QStringLiteral("修改"), QStringLiteral("完全控制")};
    for (int i = 0; i < 5; ++i) {
        m_boxes[size_t(i)] = new QCheckBox(names[i], rightsBox);
        m_boxes[size_t(i)]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // The boxes stay disabled until a folder with a record becomes current; see showRights.
        m_boxes[size_t(i)]->setEnabled(false);
        // The index i, 0 to 4, is captured so RightBoxClick knows which box was clicked.
        connect(m_boxes[size_t(i)], &QCheckBox::clicked, this, [this, i] { RightBoxClick(i); });
        rightsLayout->addWidget(m_boxes[size_t(i)]);
    }
    rightsLayout->addStretch();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TTiKuQuanxianForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* treeColumn = new QVBoxLayout;
    treeColumn->addWidget(new QLabel(QStringLiteral("题库目录树"), this));
    treeColumn->addWidget(m_tree, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(treeColumn, 2);
    columns->addWidget(rightsBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    load();
}

void TTiKuQuanxianForm::load()
{
    m_filling = true;
    m_tree->clear();
    db::CatalogueNodes nodes;
    // A database error leaves nodes empty and the tree blank.
    try {
        nodes = FolderRights(app::TDataModule1::instance().connection(), m_courseId)
                    .load(m_session.UserAccount, m_editedAccount);
    } catch (const db::DbError&) {
    }
    CatalogueTreeView::fill(m_tree, nodes);
    CatalogueTreeView::showCheckBoxes(m_tree);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        (*it)->setIcon(0, questionbank::CatalogueImages::icon(questionbank::CatalogueImages::Closed));
        if (const db::TMyRec* rec = CatalogueTreeView::record(*it))
            CatalogueTreeView::setChecked(*it, rightsOf(*rec).any());
    }
    // Loading is not a change; only user edits set m_changed.
    m_changed = false;
    m_filling = false;
}

void TTiKuQuanxianForm::setGrants(const FolderGrants& grants)
{
    // Grants are indexed by folder id; with duplicate ids, QHash::insert keeps the last one.
    QHash<int, FolderGrant> byId;
    for (const FolderGrant& g : grants)
        byId.insert(g.muluId, g);
    m_filling = true;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        db::TMyRec* rec = CatalogueTreeView::record(*it);
        if (!rec)
            continue;
        const auto g = byId.constFind(rec->MuluId);
        const bool granted = g != byId.constEnd();
        // A granted folder always gets the view right, because FolderGrant carries no view flag;
        // an absent folder has every right cleared and is unticked.
        setRights(*rec, granted ? Rules{true, g->add, g->remove, g->modify, g->fullControl} : Rules{});
        CatalogueTreeView::setChecked(*it, granted);
    }
    m_filling = false;
    // The boxes are reloaded because the current folder's record may just have been rewritten.
    showRights(m_tree->currentItem());
}

FolderGrants TTiKuQuanxianForm::grants() const
{
    FolderGrants out;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const db::TMyRec* rec = CatalogueTreeView::record(*it);
        // Only ticked folders are returned; an unticked folder's record may still hold rights, and
        // they are ignored. View is not sent, since the tick implies it.
        if (rec && CatalogueTreeView::isChecked(*it))
            out.push_back({rec->MuluId, rec->CanAdd, rec->CanDelete, rec->CanModify, rec->FullControl});
    }
    return out;
}

void TTiKuQuanxianForm::showRights(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = CatalogueTreeView::record(item);
    // Without a record, all five boxes are cleared and disabled.
    const Rules r = rec ? rightsOf(*rec) : Rules{};
    const bool values[] = {r.view, r.add, r.remove, r.modify, r.fullControl};
    for (int i = 0; i < 5; ++i) {
        m_boxes[size_t(i)]->setChecked(values[i]);
        m_boxes[size_t(i)]->setEnabled(rec != nullptr);
    }
}

void TTiKuQuanxianForm::storeRights(QTreeWidgetItem* item)
{
    // Does nothing for an item without a record.
    if (db::TMyRec* rec = CatalogueTreeView::record(item))
        setRights(*rec, {m_boxes[0]->isChecked(), m_boxes[1]->isChecked(), m_boxes[2]->isChecked(),
                         m_boxes[3]->isChecked(), m_boxes[4]->isChecked()});
}

void TTiKuQuanxianForm::TreeView1Change(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // Current-item changes caused by fills are ignored, so no record is read or written mid-fill.
    if (m_filling)
        return;
    // Order matters: the previous folder's record must take the boxes' values before they are
    // overwritten with the new folder's.
    storeRights(previous);
    showRights(current);
}

void TTiKuQuanxianForm::nodeTicked(QTreeWidgetItem* item)
{
    // The boxes of the selected node hold its latest rights; the propagation may change them.
    storeRights(m_tree->currentItem());
    // Propagation to related folders is left to CatalogueTreeView; the current folder's boxes are
    // reloaded afterwards because it may be one of the folders that changed.
    CatalogueTreeView::setCheckedPropagating(item, CatalogueTreeView::isChecked(item));
    m_changed = true;
    showRights(m_tree->currentItem());
}

void TTiKuQuanxianForm::RightBoxClick(int box)
{
    // The boxes' state after the click goes through FolderRightRules::afterClick, which may tick
    // or clear other boxes; the result is written back to the boxes and then into the current
    // record.
    Rules b{m_boxes[0]->isChecked(), m_boxes[1]->isChecked(), m_boxes[2]->isChecked(),
            m_boxes[3]->isChecked(), m_boxes[4]->isChecked()};
    b = FolderRightRules::afterClick(b, FolderRightRules::Box(box));
    const bool values[] = {b.view, b.add, b.remove, b.modify, b.fullControl};
    for (int i = 0; i < 5; ++i)
        m_boxes[size_t(i)]->setChecked(values[i]);
    storeRights(m_tree->currentItem());
    m_changed = true;
}

void TTiKuQuanxianForm::N1Click()
{
    QTreeWidgetItem* current = m_tree->currentItem();
    if (!current)
        return;
    // The boxes are stored first so the copy uses what the user sees, not the record's older
    // values.
    storeRights(current);
    const bool on = CatalogueTreeView::isChecked(current);
    const db::TMyRec* source = CatalogueTreeView::record(current);
    const Rules rights = source ? rightsOf(*source) : Rules{};
    m_filling = true;
    // m_filling keeps each setChecked from running nodeTicked. When the item is ticked, every
    // folder below it gets the tick and the same five rights. When it is unticked, the subtree is
    // unticked but the records keep their old rights, which grants() then skips.
    forSubtree(current, [&](QTreeWidgetItem* item) {
        CatalogueTreeView::setChecked(item, on);
        if (db::TMyRec* rec = CatalogueTreeView::record(item); rec && on)
            setRights(*rec, rights);
    });
    m_filling = false;
    m_changed = true;
}

void TTiKuQuanxianForm::BitBtn1Click()
{
    storeRights(m_tree->currentItem());
    // Nothing is written when the account cannot be edited, nothing changed, or the rights are
    // only being collected; the dialog just accepts, and grants() still holds the edits.
    if (!FolderRights::isEditable(m_editedAccount) || !m_changed || m_mode == Mode::Collect) {
        accept();
        return;
    }
    AdminOutcome o;
    try {
        o = FolderRights(app::TDataModule1::instance().connection(), m_courseId)
                .save(m_session.UserAccount, m_editedAccount, grants());
    } catch (const db::DbError&) {
        // A database error becomes a Failed outcome with a fixed message.
        o = AdminOutcome::failed(QStringLiteral("修改权限出错！"));
    }
    // A refusal or failure keeps the dialog open with its edits intact, so the user can adjust
    // them or cancel.
    if (o.kind == AdminOutcome::Kind::Refused) {
        ui::remind(o.message);
        return;
    }
    if (o.kind == AdminOutcome::Kind::Failed) {
        ui::error(o.message);
        return;
    }
    accept();
}

} // namespace korvo::admin
