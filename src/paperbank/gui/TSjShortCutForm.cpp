/*
 * Lists the entries of one shortcut list from ShortcutLists in a read-only grid, one row per
 * entry, and lets the user remove one entry or empty the list. The rows are reloaded from the
 * database each time the dialog is shown and after each removal, so the grid follows the stored
 * list. m_entries holds the entries in the grid's row order, which is how a selected row maps back
 * to its entry.
 */
#include "paperbank/gui/TSjShortCutForm.h"

#include "db/DbError.h"
#include "paperbank/PaperRecord.h"
#include "paperbank/gui/PaperBankWindowSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvo::paperbank {

using bankwindow::plainMessage;

TSjShortCutForm::TSjShortCutForm(db::Database& db, int courseId, ShortcutLists::List list, QWidget* parent)
    : QDialog(parent), m_lists(db, courseId), m_list(list)
{
    setObjectName(QStringLiteral("TSjShortCutForm"));
    setWindowTitle(QStringLiteral("快捷试卷列表"));
    resize(560, 380);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();

    auto* remove = new QPushButton(QStringLiteral("删 除"), this);
    remove->setObjectName(QStringLiteral("Button2"));
    auto* clear = new QPushButton(QStringLiteral("全部清除"), this);
    clear->setObjectName(QStringLiteral("Button3"));
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    connect(remove, &QPushButton::clicked, this, &TSjShortCutForm::Button2Click);
    connect(clear, &QPushButton::clicked, this, &TSjShortCutForm::Button3Click);
    connect(cancel, &QPushButton::clicked, this, &TSjShortCutForm::Button1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

void TSjShortCutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// A database error while loading shows an empty grid instead of a message.
void TSjShortCutForm::FormActivate()
{
    try {
        m_entries = m_lists.entries(m_list);
    } catch (const db::DbError&) {
        m_entries.clear();
    }
    const bool formal = m_list == ShortcutLists::List::Formal;
    // clear() also drops the header labels, so both layouts set theirs again on each reload.
    m_grid->clear();
    m_grid->setRowCount(int(m_entries.size()));
    if (formal) {
        m_grid->setColumnCount(5);
        m_grid->setHorizontalHeaderLabels({QStringLiteral("课程号"), QStringLiteral("试卷号"),
                                           QStringLiteral("试卷名"), QStringLiteral("参考答卷时间"),
                                           QStringLiteral("时间总分")});
    } else {
        // The non-formal list puts the paper number first and adds the grade class column, with
        // fixed widths for its six columns.
        m_grid->setColumnCount(6);
        m_grid->setHorizontalHeaderLabels({QStringLiteral("试卷号"), QStringLiteral("等级分类"),
                                           QStringLiteral("试卷名"), QStringLiteral("参考答卷时间"),
                                           QStringLiteral("总分"), QStringLiteral("课程号")});
        const int widths[] = {50, 65, 135, 50, 50, 50};
        for (int c = 0; c < 6; ++c)
            m_grid->setColumnWidth(c, widths[c]);
    }
    for (int r = 0; r < m_entries.size(); ++r) {
        const ShortcutLists::Entry& e = m_entries[r];
        const QStringList cells =
            formal ? QStringList{QString::number(e.courseId), QString::number(e.paperId), e.name,
                                 QString::number(e.time), PaperTexts::number(e.total)}
                   : QStringList{QString::number(e.paperId),
                                 e.typeName,
                                 e.name,
                                 QString::number(e.time),
                                 PaperTexts::number(e.total),
                                 QString::number(e.courseId)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Selects the first row so that removal has a current row without a click.
    if (!m_entries.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

void TSjShortCutForm::Button2Click()
{
    // With zero or one entries, removing is the same as emptying the list, which also closes the
    // dialog.
    if (m_entries.size() < 2) {
        clearAll();
        return;
    }
    const int row = m_grid->currentRow();
    // Without a valid selection nothing happens.
    if (row < 0 || row >= m_entries.size())
        return;
    try {
        m_lists.remove(m_list, m_entries[row]);
    } catch (const db::DbError&) {
        plainMessage(QStringLiteral("删除操作失败！"));
        return;
    }
    // Rereads the list rather than dropping the row locally, so the grid matches what is stored.
    FormActivate();
}

void TSjShortCutForm::Button3Click()
{
    clearAll();
}

void TSjShortCutForm::clearAll()
{
    try {
        // Closes with Accepted only when emptying succeeded; on failure the message is shown and
        // the dialog stays open.
        m_lists.clear(m_list);
    } catch (const db::DbError&) {
        plainMessage(QStringLiteral("清空快捷试卷列表失败！"));
        return;
    }
    accept();
}

void TSjShortCutForm::Button1Click()
{
    reject();
}

} // namespace korvo::paperbank
