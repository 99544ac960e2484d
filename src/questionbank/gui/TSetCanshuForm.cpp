/*
 * Edits the course's four parameter tables, one tab per Kind, each tab with its own
 * ParameterTableModel and grid. The navigator buttons act only on the model of the current tab. A
 * pending row is posted before an insert or edit starts, when the tab changes, and on close. A
 * failed post shows PostFailedText. Closing posts every model, then fills the question types'
 * typesetting order, then ends the dialog as Accepted. m_closed lets later close requests through
 * without posting again.
 */
#include "questionbank/gui/TSetCanshuForm.h"

#include "db/DbError.h"
#include "questionbank/ParameterTableModel.h"
#include "questionbank/ParameterTableStore.h"
#include "ui/DialogService.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace korvo::questionbank {

namespace {

// The one message shown for any failed post, whichever way the post was started.
const QString PostFailedText = QStringLiteral("写入参数失败！");

} // namespace

TSetCanshuForm::TSetCanshuForm(db::Database& db, int courseId, Kind firstTab, QWidget* parent)
    : QDialog(parent), m_db(db), m_courseId(courseId)
{
    setObjectName(QStringLiteral("TSetCanshuForm"));
    setWindowTitle(QStringLiteral("参数设置"));
    resize(640, 420);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // The tab order must follow the Kind values, because tab i gets the model of Kind(i) and
    // currentKind() casts the tab index back.
    const QString captions[4] = {QStringLiteral("题型设置"), QStringLiteral("难度设置"),
                                 QStringLiteral("知识类型"), QStringLiteral("级别")};
    for (int i = 0; i < 4; ++i) {
        const Kind kind = Kind(i);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        m_models[i] = new ParameterTableModel(db, courseId, kind, this);
        m_grids[i] = new QTableView(page);
        m_grids[i]->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        m_grids[i]->setModel(m_models[i]);
        m_grids[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grids[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grids[i]->verticalHeader()->setVisible(false);
        const auto& columns = m_models[i]->table().columns;
        for (int c = 0; c < columns.size(); ++c) {
            // A width of zero or less leaves the view's default width for that column.
            if (columns.at(c).width > 0)
                m_grids[i]->setColumnWidth(c, columns.at(c).width);
        }
        auto* note = new QLabel(QStringLiteral("注意序号自动生成，不用填写"), page);
        note->setObjectName(QStringLiteral("NoteLabel%1").arg(i + 1));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(m_grids[i], 1);
        pageLayout->addWidget(note);
        m_tabs->addTab(page, captions[i]);
    }
    setGridFont(11);
    // The starting tab is chosen before currentChanged is connected, so opening the window posts
    // nothing.
    m_tabs->setCurrentIndex(int(firstTab));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) {
        // The pending row of the tab left is written, as leaving a grid does.
        for (int i = 0; i < 4; ++i) {
            // Every tab except the new current one is posted, not only the tab that was left. A
            // tab whose post fails has its pending row cancelled, so the failed row does not block
            // the tab, and the error is shown.
            if (i != m_tabs->currentIndex() && !m_models[i]->post()) {
                m_models[i]->cancel();
                ui::error(PostFailedText);
            }
        }
        setGridFont(10);
    });

    auto* navigator = new QHBoxLayout;
    // Each button is created with its object name, connected to the given member slot and added to
    // the navigator row.
    auto navButton = [this, navigator](const QString& text, const char* name,
                                       void (TSetCanshuForm::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        navigator->addWidget(b);
    };
    navButton(QStringLiteral("插入"), "InsertButton", &TSetCanshuForm::InsertClick);
    navButton(QStringLiteral("修改"), "EditButton", &TSetCanshuForm::EditClick);
    navButton(QStringLiteral("写入"), "PostButton", &TSetCanshuForm::PostClick);
    navButton(QStringLiteral("取消"), "CancelButton", &TSetCanshuForm::CancelClick);
    navButton(QStringLiteral("刷新"), "RefreshButton", &TSetCanshuForm::RefreshClick);
    navigator->addStretch();
    // The exit button sits after the stretch, apart from the navigator buttons.
    auto* leave = new QPushButton(QStringLiteral("退出"), this);
    leave->setObjectName(QStringLiteral("BitBtn1"));
    connect(leave, &QPushButton::clicked, this, &TSetCanshuForm::BitBtn1Click);
    navigator->addWidget(leave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(navigator);
}

TSetCanshuForm::Kind TSetCanshuForm::currentKind() const
{
    return Kind(m_tabs->currentIndex());
}

void TSetCanshuForm::showTab(Kind kind)
{
    m_tabs->setCurrentIndex(int(kind));
}

void TSetCanshuForm::setGridFont(int pointSize)
{
    // One font object is applied to all four grids, whichever tab is shown.
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(pointSize);
    for (QTableView* grid : m_grids)
        grid->setFont(font);
}

void TSetCanshuForm::InsertClick()
{
    ParameterTableModel* m = model(currentKind());
    // If the current tab's pending row cannot be posted, no new row is inserted.
    if (!postPending())
        return;
    const int row = m->insertNew();
    QTableView* g = grid(currentKind());
    // Editing starts in column 1, past the serial number the page note says is generated.
    g->setCurrentIndex(m->index(row, 1));
    g->edit(m->index(row, 1));
}

void TSetCanshuForm::EditClick()
{
    QTableView* g = grid(currentKind());
    const QModelIndex current = g->currentIndex();
    // With no current cell there is nothing to edit.
    if (!current.isValid())
        return;
    // The model may refuse to edit the row. In that case no editor is opened.
    if (!postPending() || !model(currentKind())->edit(current.row()))
        return;
    // A current cell in column 0 opens the editor on column 1 of the same row.
    g->edit(current.column() > 0 ? current : current.siblingAtColumn(1));
}

bool TSetCanshuForm::postPending()
{
    // The error is shown here, so callers only need to stop.
    if (model(currentKind())->post())
        return true;
    ui::error(PostFailedText);
    return false;
}

void TSetCanshuForm::PostClick()
{
    // A cell still open in its editor has been committed when the button took the focus.
    postPending();
}

void TSetCanshuForm::CancelClick()
{
    // Only the current tab's pending changes are dropped.
    model(currentKind())->cancel();
}

void TSetCanshuForm::RefreshClick()
{
    try {
        model(currentKind())->refresh();
    } catch (const db::DbError&) {
        // A read error is reported; the exception goes no further.
        ui::error(QStringLiteral("读入参数失败！"));
    }
}

void TSetCanshuForm::BitBtn1Click()
{
    close();
}

void TSetCanshuForm::reject()
{
    // Escape goes through close() as well, so it posts and fills the order like the exit button
    // does.
    close();
}

void TSetCanshuForm::closeEvent(QCloseEvent* event)
{
    // After one successful close, later close requests are accepted without posting again.
    if (m_closed) {
        event->accept();
        return;
    }
    for (ParameterTableModel* m : m_models) {
        // Models are posted in Kind order. The first failure keeps the window open and leaves the
        // remaining models unposted.
        if (!m->post()) {
            ui::error(PostFailedText);
            event->ignore();
            return;
        }
    }
    try {
        // This runs only after every post succeeded, so newly written types get an order too. A
        // database error here does not stop the close.
        ParameterTableStore::fillTypeOrder(m_db, m_courseId);
    } catch (const db::DbError&) {
        // The order is filled again the next time the window closes.
    }
    m_closed = true;
    event->accept();
    // Ends the dialog as Accepted, so exec() returns Accepted.
    done(QDialog::Accepted);
}

} // namespace korvo::questionbank
