/*
 * Lets the user build a new order of a course's question types by moving them from the loaded list
 * on the left into the list on the right, then saves that order through QuestionTypeOrder. fill
 * runs once from the constructor and puts each type's id in its item's user-role data. It also
 * records how many types were loaded. OkClick reads the ids back from the right list in row order.
 */
#include "layout/gui/TTxOrderForm.h"

#include "db/DbError.h"
#include "layout/QuestionTypeOrder.h"
#include "ui/DialogService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::layout {

TTxOrderForm::TTxOrderForm(db::Database& db, int courseId, QWidget* parent)
    : QDialog(parent), m_db(db), m_courseId(courseId)
{
    setObjectName(QStringLiteral("TxOrderForm"));
    setWindowTitle(QStringLiteral("题型排版顺序设置"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("原题型排序："), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("现题型排序："), this), 0, 2);
    m_old = new QListWidget(this);
    m_old->setObjectName(QStringLiteral("ListBox1"));
    // Several entries may be selected at once, but each arrow click moves only one of them: the
    // lowest selected row.
    m_old->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_new = new QListWidget(this);
    m_new->setObjectName(QStringLiteral("ListBox2"));
    m_new->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_old, 1, 0);
    grid->addWidget(m_new, 1, 2);

    auto* right = new QPushButton(QStringLiteral(">"), this);
    right->setObjectName(QStringLiteral("SpeedButton1"));
    auto* left = new QPushButton(QStringLiteral("<"), this);
    left->setObjectName(QStringLiteral("SpeedButton2"));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(right);
    arrows->addWidget(left);
    arrows->addStretch();
    grid->addLayout(arrows, 1, 1);

    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    // Items only ever move between the two lists, so together the lists always hold every loaded
    // type.
    connect(right, &QPushButton::clicked, this, [this] { moveLastSelected(m_old, m_new); });
    connect(left, &QPushButton::clicked, this, [this] { moveLastSelected(m_new, m_old); });
    connect(ok, &QPushButton::clicked, this, &TTxOrderForm::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

void TTxOrderForm::fill()
{
    try {
        const QList<QuestionTypeOrder::Type> types = QuestionTypeOrder(m_db, m_courseId).types();
        // Kept for OkClick: the right list is complete once its count equals this number.
        m_typeCount = int(types.size());
        for (const QuestionTypeOrder::Type& t : types) {
            auto* item = new QListWidgetItem(t.name, m_old);
            // The type id travels with the item, so its position in the right list can be saved
            // without looking the name up again.
            item->setData(Qt::UserRole, t.id);
        }
    } catch (const db::DbError&) {
        ui::error(QuestionTypeOrder::SaveFailed);
    }
}

void TTxOrderForm::moveLastSelected(QListWidget* from, QListWidget* to)
{
    // Scanning backwards from the last row finds the bottom-most selected item. Taking it out does
    // not shift the rows still to be scanned, and the return stops after one move.
    for (int row = from->count() - 1; row >= 0; --row) {
        if (from->item(row)->isSelected()) {
            QListWidgetItem* item = from->takeItem(row);
            // Cleared so the item does not arrive selected and get sent straight back by the
            // opposite arrow.
            item->setSelected(false);
            to->addItem(item);
            return;
        }
    }
}

void TTxOrderForm::OkClick()
{
    // Example: with five types loaded and three moved, the count is 3, not 5, so the user is
    // reminded and nothing is saved.
    if (m_new->count() != m_typeCount) {
        ui::remind(QuestionTypeOrder::Incomplete);
        return;
    }
    QList<int> ids;
    // The row order of the right list is the saved order, top row first.
    for (int row = 0; row < m_new->count(); ++row)
        ids << m_new->item(row)->data(Qt::UserRole).toInt();
    bool saved = false;
    try {
        // A database error is treated the same as save returning false, so both paths show the
        // same message.
        saved = QuestionTypeOrder(m_db, m_courseId).save(ids);
    } catch (const db::DbError&) {
    }
    if (!saved)
        ui::error(QuestionTypeOrder::SaveFailed);
    accept();
}

} // namespace korvo::layout
