/*
 * Lets the user prune the knowledge-point folders that the strategy editor holds. The constructor
 * reads the editor's knowledge tree into m_nodes once, and fill() redraws the widget from m_nodes.
 * "删除" changes only this local copy. Nothing reaches the editor until "确定" passes the remaining
 * nodes to confirmKnowledgePoints, so "取消" discards every removal made in the dialog.
 */
#include "paperbank/gui/TzsdForm.h"

#include "db/DbError.h"
#include "paperbank/StrategyEditor.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvo::paperbank {

TzsdForm::TzsdForm(StrategyEditor& editor, QWidget* parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("TzsdForm"));
    setWindowTitle(QStringLiteral("知识点选择"));
    resize(360, 480);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->header()->hide();
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("BitBtn3"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(remove, &QPushButton::clicked, this, &TzsdForm::BitBtn3Click);
    connect(ok, &QPushButton::clicked, this, &TzsdForm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TzsdForm::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);

    // A failed read is reported, but the dialog still opens and shows whatever m_nodes holds,
    // which is its default value.
    try {
        m_nodes = editor.knowledgeTree();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读知识点失败！"));
    }
    fill();
}

void TzsdForm::fill()
{
    m_tree->clear();
    ui::CatalogueTreeView::fill(m_tree, m_nodes);
    m_tree->expandAll();
}

void TzsdForm::BitBtn3Click()
{
    // Selected items without a catalogue record are skipped; when none of them has one, the click
    // does nothing.
    QList<int> selected;
    for (QTreeWidgetItem* item : m_tree->selectedItems())
        if (const db::TMyRec* rec = ui::CatalogueTreeView::record(item))
            selected << rec->MuluId;
    if (selected.isEmpty())
        return;
    // The whole selection is checked before anything is removed, so a refused selection leaves the
    // tree exactly as it was.
    const QString refusal = StrategyEditor::removalRefusal(m_nodes, selected);
    if (!refusal.isEmpty()) {
        ui::remind(refusal);
        return;
    }
    StrategyEditor::remove(m_nodes, selected);
    // The widget is rebuilt from m_nodes rather than edited item by item, so the view always shows
    // the node list as it now is.
    fill();
}

void TzsdForm::BitBtn1Click()
{
    // When saving fails, the dialog stays open with its removals kept, so the user can try again
    // or cancel.
    try {
        m_editor.confirmKnowledgePoints(m_nodes);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("保存知识点失败！"));
        return;
    }
    accept();
}

void TzsdForm::BitBtn2Click()
{
    reject();
}

} // namespace korvo::paperbank
