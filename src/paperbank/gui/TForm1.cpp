/*
 * Shows the strategy editor's chapter rows in a two-column grid and writes each weight edit
 * through to the editor at once; 确定 closes the dialog only when the editor's confirmChapters
 * returns no refusal.
 */
#include "paperbank/gui/TForm1.h"

#include "db/DbError.h"
#include "paperbank/StrategyEditor.h"
#include "ui/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvo::paperbank {

TForm1::TForm1(StrategyEditor& editor, QWidget* parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(420, 360);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("章节名称"), QStringLiteral("权重(%)")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    const QVector<ChapterRow> rows = editor.chapterRows();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* name = new QTableWidgetItem(rows[r].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        // Both cells carry the chapter id, so weightEdited finds the chapter from the edited cell
        // alone.
        name->setData(Qt::UserRole, rows[r].id);
        m_grid->setItem(r, 0, name);
        auto* weight = new QTableWidgetItem;
        // Stored as data rather than text, so the default delegate edits it with the editor for
        // the value's type.
        weight->setData(Qt::EditRole, rows[r].weight);
        weight->setData(Qt::UserRole, rows[r].id);
        m_grid->setItem(r, 1, weight);
    }
    // Connected after the grid is filled, so building the rows does not write every weight back.
    connect(m_grid, &QTableWidget::itemChanged, this, &TForm1::weightEdited);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

void TForm1::weightEdited(QTableWidgetItem* item)
{
    if (item->column() != 1)
        return;
    try {
        // A failed write is reported, but the cell keeps what was typed.
        m_editor.setChapterWeight(item->data(Qt::UserRole).toInt(), item->data(Qt::EditRole).toInt());
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("保存章权重失败！"));
    }
}

void TForm1::BitBtn1Click()
{
    // An empty string means the chapters are accepted; any other text is shown and the dialog
    // stays open.
    const QString refusal = m_editor.confirmChapters();
    if (!refusal.isEmpty()) {
        ui::DialogService::instance().message(QStringLiteral("错误提示"), refusal, ui::Icon::Error);
        return;
    }
    accept();
}

void TForm1::BitBtn2Click()
{
    reject();
}

} // namespace korvo::paperbank
