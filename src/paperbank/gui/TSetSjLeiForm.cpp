/*
 * Edits the paper-type table through PaperTypeStore in a grid with three states. In Browse no cell
 * is editable, in Insert a blank row is appended, and in Edit one name cell is open. Write and
 * cancel are enabled only outside Browse. Every way out of an edit (write, cancel, refresh,
 * showing the dialog) goes through FormShow, which reads the table again and returns to Browse.
 */
#include "paperbank/gui/TSetSjLeiForm.h"

#include "db/DbError.h"
#include "ui/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvo::paperbank {

TSetSjLeiForm::TSetSjLeiForm(db::Database& db, QWidget* parent) : QDialog(parent), m_types(db)
{
    setObjectName(QStringLiteral("TSetSjLeiForm"));
    setWindowTitle(QStringLiteral("试卷类型设置"));
    resize(420, 360);
    auto* caption = new QLabel(QStringLiteral("设置试卷类型："), this);
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("类型名称")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* navigator = new QHBoxLayout;
    // Makes a navigator button, connects it to the given member and adds it to the row. The
    // returned pointer is kept only for the two buttons setState enables.
    auto button = [&](const char* name, const char* text, void (TSetSjLeiForm::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, handler);
        navigator->addWidget(b);
        return b;
    };
    button("NavInsert", "插入", &TSetSjLeiForm::insertClick);
    button("NavEdit", "修改", &TSetSjLeiForm::editClick);
    m_post = button("NavPost", "写入", &TSetSjLeiForm::postClick);
    m_cancel = button("NavCancel", "取消", &TSetSjLeiForm::cancelClick);
    button("NavRefresh", "刷新", &TSetSjLeiForm::refreshClick);
    navigator->addStretch();
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("BitBtn1"));
    quit->setToolTip(QStringLiteral("退出"));
    connect(quit, &QPushButton::clicked, this, &TSetSjLeiForm::BitBtn1Click);
    navigator->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_grid, 1);
    layout->addWidget(new QLabel(QStringLiteral("注意序号自动生成，不用填写"), this));
    layout->addLayout(navigator);
    // Write and cancel start disabled; the rows are read by FormShow each time the dialog is
    // shown.
    setState(State::Browse);
}

void TSetSjLeiForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSetSjLeiForm::setState(State state)
{
    m_state = state;
    m_post->setEnabled(state != State::Browse);
    m_cancel->setEnabled(state != State::Browse);
}

// A read error shows an empty grid without a message. Rebuilding the items also drops any unsaved
// inserted row or open edit.
void TSetSjLeiForm::FormShow()
{
    try {
        m_rows = m_types.types();
    } catch (const db::DbError&) {
        m_rows.clear();
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        auto* number = new QTableWidgetItem(QString::number(m_rows[r].id));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r, 0, number);
        auto* name = new QTableWidgetItem(m_rows[r].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r, 1, name);
    }
    m_editRow = -1;
    setState(State::Browse);
}

void TSetSjLeiForm::insertClick()
{
    // A pending insert or edit is dropped first, so at most one unsaved row exists.
    if (m_state != State::Browse)
        cancelClick();
    // The new row goes after the rows of m_rows, so m_editRow equals m_rows.size() and the row has
    // no stored id. Its number cell stays empty until a reload shows the number the database gave.
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto* number = new QTableWidgetItem;
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    m_grid->setItem(row, 0, number);
    auto* name = new QTableWidgetItem;
    name->setFlags(name->flags() | Qt::ItemIsEditable);
    m_grid->setItem(row, 1, name);
    m_editRow = row;
    setState(State::Insert);
    m_grid->setCurrentCell(row, 1);
    m_grid->editItem(name);
}

void TSetSjLeiForm::editClick()
{
    const int row = m_grid->currentRow();
    // Only a stored row can be edited, and only from Browse. The appended insert row lies past
    // m_rows and is refused.
    if (m_state != State::Browse || row < 0 || row >= m_rows.size())
        return;
    QTableWidgetItem* name = m_grid->item(row, 1);
    name->setFlags(name->flags() | Qt::ItemIsEditable);
    m_editRow = row;
    setState(State::Edit);
    m_grid->editItem(name);
}

void TSetSjLeiForm::postClick()
{
    if (m_state == State::Browse || m_editRow < 0)
        return;
    // An editor still open holds the typed text.
    if (QWidget* editor = m_grid->indexWidget(m_grid->model()->index(m_editRow, 1)))
        QMetaObject::invokeMethod(m_grid, "commitData", Q_ARG(QWidget*, editor));
    const QString name = m_grid->item(m_editRow, 1)->text();
    try {
        if (m_state == State::Insert)
            m_types.add(name);
        else
            m_types.rename(m_rows[m_editRow].id, name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("写入试卷类型失败！"));
        return;
    }
    FormShow();
}

void TSetSjLeiForm::cancelClick()
{
    FormShow();
}

void TSetSjLeiForm::refreshClick()
{
    FormShow();
}

void TSetSjLeiForm::BitBtn1Click()
{
    accept();
}

} // namespace korvo::paperbank
