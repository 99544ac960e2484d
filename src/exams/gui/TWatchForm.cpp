/*
 * Builds the invigilator's window: a grid of running exams on the left, a grid of shortcut papers
 * with the new exam's settings on the right, and a wrapping list of candidates below. Each button
 * reads the chosen grid row or the inputs and hands them to the Invigilation object, which decides
 * whether the step may run and returns a message when it refuses. The form only shows that
 * message, and it sets each button's enabled state from Invigilation's can-queries. After a
 * successful set-up or watch, the timer calls refresh, and the returned list replaces both
 * m_candidates and the list widget, whose items keep indexes into m_candidates. Every way of
 * closing goes through mayClose.
 */
#include "exams/gui/TWatchForm.h"
#include "exams/gui/ExamWidgets.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "db/DbError.h"
#include "ui/DialogService.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvo::exams {

namespace {

// Writes one grid row left to right, one new item per cell, and the grid owns each item. Callers
// set the row count first so that every row index they pass exists.
void setRow(QTableWidget* grid, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// Formats with one decimal place, so 100 becomes "100.0" and 12.34 becomes "12.3".
QString number(double value)
{
    return QString::number(value, 'f', 1);
}

// The two pictures of the candidate list: a client alive and one lost.
QIcon stateIcon(bool alive)
{
    // The 32×32 size matches the icon size set on the candidate list. The transparent fill leaves
    // only the circle visible.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(alive ? QColor(0x2e, 0xa0, 0x43) : QColor(0x9e, 0x9e, 0x9e));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 24, 24);
    // A lost client also gets a white cross, drawn corner to corner inside the 24-pixel circle.
    if (!alive) {
        painter.setPen(QPen(Qt::white, 3));
        painter.drawLine(11, 11, 21, 21);
        painter.drawLine(21, 11, 11, 21);
    }
    return QIcon(picture);
}

// Roles from Qt::UserRole upward are free for application data. IndexRole stores the item's
// position in m_candidates so that PopupMenu1Popup can map selected items back to candidates.
constexpr int AliveRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;

} // namespace

// m_store is declared before m_invigilation, so it is already built when it is passed to
// m_invigilation. Swapping their declarations would hand over an unconstructed store.
TWatchForm::TWatchForm(app::SessionState& session, QWidget* parent)
    : QDialog(parent), m_store(app::TDataModule1::instance().connection()),
      m_invigilation(m_store, session.LocalIP)
{
    setObjectName(QStringLiteral("TWatchForm"));
    setWindowTitle(QStringLiteral("监考"));
    setFixedSize(FixedWidth, FixedHeight);

    // Left: running exams.
    m_leftPanel = new QWidget(this);
    m_leftPanel->setObjectName(QStringLiteral("Panel1"));
    m_runningGrid =
        makeGrid(m_leftPanel, "DBGrid2",
                 {QStringLiteral("考试号"), QStringLiteral("开始时间"), QStringLiteral("结束时间"),
                  QStringLiteral("试卷名称"), QStringLiteral("分值")});
    m_watchRunning = new QPushButton(QStringLiteral("监考正在进行的考试"), m_leftPanel);
    m_watchRunning->setObjectName(QStringLiteral("Button2"));
    auto* left = new QVBoxLayout(m_leftPanel);
    left->addWidget(m_runningGrid, 1);
    left->addWidget(m_watchRunning);

    // Right: setting up a new exam.
    m_rightPanel = new QWidget(this);
    m_rightPanel->setObjectName(QStringLiteral("Panel2"));
    m_paperGrid = makeGrid(m_rightPanel, "DBGrid1",
                           {QStringLiteral("课程号"), QStringLiteral("试卷号"), QStringLiteral("试卷名称"),
                            QStringLiteral("分值"), QStringLiteral("参考答题时间")});
    // Column 0 holds the course number; it is hidden from view but stays in m_papers.
    m_paperGrid->setColumnHidden(0, true);
    m_examMinutes = new QLineEdit(m_rightPanel);
    m_examMinutes->setObjectName(QStringLiteral("Edit1"));
    m_gradingMinutes = new QLineEdit(m_rightPanel);
    m_gradingMinutes->setObjectName(QStringLiteral("Edit2"));
    m_grader = new QComboBox(m_rightPanel);
    m_grader->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_setUp = new QPushButton(QStringLiteral("设置新考试并允许登录"), m_rightPanel);
    m_setUp->setObjectName(QStringLiteral("Button3"));
    m_start = new QPushButton(QStringLiteral("开始考试"), m_rightPanel);
    m_start->setObjectName(QStringLiteral("Button1"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("考试时间（分钟）"), m_examMinutes);
    form->addRow(QStringLiteral("阅卷时限（分钟）"), m_gradingMinutes);
    form->addRow(QStringLiteral("阅卷人"), m_grader);
    auto* setUpButtons = new QHBoxLayout;
    setUpButtons->addWidget(m_setUp);
    setUpButtons->addWidget(m_start);
    auto* right = new QVBoxLayout(m_rightPanel);
    right->addWidget(m_paperGrid, 1);
    right->addLayout(form);
    right->addLayout(setUpButtons);

    // Bottom: the candidates.
    m_candidateList = new QListWidget(this);
    m_candidateList->setObjectName(QStringLiteral("ListView1"));
    // List mode with left-to-right flow and wrapping lays the candidates out in rows that wrap at
    // the list's width.
    m_candidateList->setViewMode(QListView::ListMode);
    m_candidateList->setFlow(QListView::LeftToRight);
    m_candidateList->setWrapping(true);
    m_candidateList->setIconSize(QSize(32, 32));
    // Extended selection lets several candidates be chosen at once for the menu.
    m_candidateList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With a custom policy, a right-click emits customContextMenuRequested, which is connected to
    // openMenu below.
    m_candidateList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    // This is the menu's only action, and PopupMenu1Popup enables or disables it through
    // actions().first().
    QAction* watchItem = m_menu->addAction(QStringLiteral("监考"));
    watchItem->setObjectName(QStringLiteral("N1"));

    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("Button4"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_leftPanel, 1);
    top->addWidget(m_rightPanel, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    // Stretch factors 3 and 2 give the grids three fifths of the spare height and the candidate
    // list two fifths.
    layout->addLayout(top, 3);
    layout->addWidget(m_candidateList, 2);
    layout->addLayout(bottom);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer2"));
    // The timer is only configured here. It starts after a successful set-up or watch, so no
    // refresh runs before then.
    m_timer->setInterval(Invigilation::RefreshIntervalMs);

    connect(m_setUp, &QPushButton::clicked, this, &TWatchForm::Button3Click);
    connect(m_start, &QPushButton::clicked, this, &TWatchForm::Button1Click);
    connect(m_watchRunning, &QPushButton::clicked, this, &TWatchForm::Button2Click);
    // Exit goes through close(), so closeEvent and mayClose decide whether the window really
    // closes.
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    connect(m_timer, &QTimer::timeout, this, &TWatchForm::Timer2Timer);
    connect(m_candidateList, &QWidget::customContextMenuRequested, this, &TWatchForm::openMenu);
    // The buttons start in whatever state Invigilation reports before any action.
    updateButtons();
}

TWatchForm::~TWatchForm() = default;

void TWatchForm::say(const QString& text)
{
    ui::DialogService::instance().message(QString(), text, ui::Icon::None);
}

void TWatchForm::showEvent(QShowEvent* event)
{
    // The base handler runs first, and FormShow then reloads all lists each time the window is
    // shown.
    QDialog::showEvent(event);
    FormShow();
}

void TWatchForm::FormShow()
{
    // The widget and m_candidates are cleared together so that no IndexRole value points into
    // stale data.
    m_candidateList->clear();
    m_candidates.clear();
    loadShortcutPapers();
    loadGraders();
    loadRunningExams();
    updateButtons();
}

void TWatchForm::loadShortcutPapers()
{
    // A database error leaves the grid empty instead of propagating out of the show handler.
    try {
        m_papers = m_store.shortcutPapers();
    } catch (const db::DbError&) {
        m_papers.clear();
    }
    m_paperGrid->setRowCount(int(m_papers.size()));
    for (int r = 0; r < m_papers.size(); ++r) {
        const ShortcutPaper& p = m_papers[r];
        setRow(m_paperGrid, r,
               {QString::number(p.courseId), QString::number(p.paperId), p.name, number(p.score),
                QString::number(p.minutes)});
    }
    // Leaving no current or selected row means Button3Click sees no paper until the user picks
    // one.
    m_paperGrid->clearSelection();
    m_paperGrid->setCurrentCell(-1, -1);
}

void TWatchForm::loadGraders()
{
    try {
        m_graders = m_store.graders();
    } catch (const db::DbError&) {
        m_graders.clear();
    }
    m_grader->clear();
    for (const Grader& g : m_graders)
        m_grader->addItem(g.name, g.account);
    // Index -1 means no grader is chosen, and Button3Click then passes an empty optional.
    m_grader->setCurrentIndex(-1);
}

void TWatchForm::loadRunningExams()
{
    try {
        m_running = m_store.runningExams();
    } catch (const db::DbError&) {
        m_running.clear();
    }
    // The same pattern as the paper grid: a database error yields zero rows, and the selection is
    // cleared afterwards.
    m_runningGrid->setRowCount(int(m_running.size()));
    for (int r = 0; r < m_running.size(); ++r) {
        const ExamListing& e = m_running[r];
        setRow(m_runningGrid, r,
               {QString::number(e.examId), e.beginTime.toString(ListTimeFormat),
                e.endTime.toString(ListTimeFormat), e.paperName, number(e.score)});
    }
    m_runningGrid->clearSelection();
    m_runningGrid->setCurrentCell(-1, -1);
}

void TWatchForm::updateButtons()
{
    // Enabling comes entirely from Invigilation's state, which setUp, start and watch change.
    m_setUp->setEnabled(m_invigilation.canSetUp());
    m_start->setEnabled(m_invigilation.canStart());
    m_watchRunning->setEnabled(m_invigilation.canWatchRunning());
}

void TWatchForm::colourPanel(QWidget* panel)
{
    // Without autoFillBackground, a plain QWidget does not paint its Window colour. The colour
    // marks the panel whose action is in progress.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0xa6, 0xca, 0xf0)); // sky blue
    panel->setPalette(palette);
}

void TWatchForm::Button3Click()
{
    // Both grader and paper stay empty when nothing is chosen, and Invigilation::setUp judges the
    // minute texts and these options.
    std::optional<qint64> grader;
    if (m_grader->currentIndex() >= 0)
        grader = m_grader->currentData().toLongLong();
    std::optional<ShortcutPaper> paper;
    const int row = m_paperGrid->currentRow();
    // A row counts only if it is in range and something is selected. For example, current row 2
    // with three papers and a selection yields m_papers[2], while row -1 after a reload yields
    // nothing.
    if (row >= 0 && row < m_papers.size() && m_paperGrid->selectionModel()->hasSelection())
        paper = m_papers[row];
    const Invigilation::Result r =
        m_invigilation.setUp(m_examMinutes->text(), m_gradingMinutes->text(), grader, paper);
    if (!r.ok) {
        // A refusal with an empty message shows nothing.
        if (!r.message.isEmpty())
            say(r.message);
        return;
    }
    updateButtons();
    colourPanel(m_rightPanel);
    // Candidates of any earlier exam are dropped before the first refresh.
    m_candidateList->clear();
    m_candidates.clear();
    // QTimer::start does not fire at once, so the first refresh comes one interval later.
    m_timer->start();
}

void TWatchForm::Button1Click()
{
    // The count is the number of candidates shown at the last refresh, not a fresh query.
    switch (m_invigilation.start(int(m_candidateList->count()))) {
    case Invigilation::Start::Started:
        break;
    case Invigilation::Start::AskKeepWaiting: {
        const ui::Answer a =
            ui::DialogService::instance().ask(QStringLiteral("询问！"), Invigilation::KeepWaitingQuestion,
                                              ui::Buttons::YesNo, ui::Icon::Warning);
        // A true return from keepWaiting closes the window. The early return skips updateButtons.
        if (m_invigilation.keepWaiting(a == ui::Answer::Yes))
            close();
        return;
    }
    case Invigilation::Start::Refused:
    case Invigilation::Start::Failed:
        if (!m_invigilation.startMessage().isEmpty())
            say(m_invigilation.startMessage());
        break;
    }
    updateButtons();
}

// Mirrors Button3Click for the running-exams grid: the selected exam id, or an empty optional,
// goes to watch; on success the left panel is coloured and refreshing starts.
void TWatchForm::Button2Click()
{
    std::optional<int> exam;
    const int row = m_runningGrid->currentRow();
    if (row >= 0 && row < m_running.size() && m_runningGrid->selectionModel()->hasSelection())
        exam = m_running[row].examId;
    const Invigilation::Result r = m_invigilation.watch(exam);
    if (!r.ok) {
        if (!r.message.isEmpty())
            say(r.message);
        return;
    }
    updateButtons();
    colourPanel(m_leftPanel);
    m_timer->start();
}

void TWatchForm::Timer2Timer()
{
    const auto list = m_invigilation.refresh();
    // An empty result leaves the list as it was.
    if (list)
        showCandidates(*list);
}

void TWatchForm::showCandidates(const QList<WatchedCandidate>& candidates)
{
    m_candidates = candidates;
    m_candidateList->clear();
    // The static icons are painted once, on the first call, and then reused for every item.
    static const QIcon alive = stateIcon(true);
    static const QIcon lost = stateIcon(false);
    for (int i = 0; i < candidates.size(); ++i) {
        const WatchedCandidate& c = candidates[i];
        auto* item = new QListWidgetItem(c.alive ? alive : lost, c.name + QStringLiteral("  ") + c.ip);
        item->setData(AliveRole, c.alive);
        // i is this candidate's index in the m_candidates just assigned above.
        item->setData(IndexRole, i);
        item->setToolTip(c.ip);
        m_candidateList->addItem(item);
    }
}

// Collects the selected candidates through IndexRole and skips any index outside m_candidates.
// Invigilation::menuOpens then decides whether the single action is enabled.
bool TWatchForm::PopupMenu1Popup()
{
    QList<WatchedCandidate> selected;
    for (const QListWidgetItem* item : m_candidateList->selectedItems()) {
        const int i = item->data(IndexRole).toInt();
        if (i >= 0 && i < m_candidates.size())
            selected << m_candidates[i];
    }
    const bool enabled = m_invigilation.menuOpens(selected);
    m_menu->actions().first()->setEnabled(enabled);
    return enabled;
}

void TWatchForm::openMenu(const QPoint& at)
{
    // No menu opens when nothing is selected.
    if (m_candidateList->selectedItems().isEmpty())
        return;
    PopupMenu1Popup();
    // The position of a scroll area's context-menu request is in viewport coordinates, so the
    // viewport maps it to the screen.
    m_menu->popup(m_candidateList->viewport()->mapToGlobal(at));
}

bool TWatchForm::mayClose()
{
    // QDialog::closeEvent calls reject(), which calls mayClose a second time. m_closing lets that
    // call pass without asking again.
    if (m_closing)
        return true;
    if (m_invigilation.mustAskBeforeClosing()) {
        const ui::Answer a = ui::DialogService::instance().ask(QString(), Invigilation::CancelQuestion,
                                                               ui::Buttons::YesNo, ui::Icon::Question);
        // Answering No keeps the window open and the exam as it is.
        if (a != ui::Answer::Yes)
            return false;
        const Invigilation::Result r = m_invigilation.cancelOnClose();
        // A failed cancel only shows its message; the window still closes.
        if (!r.ok && !r.message.isEmpty())
            say(r.message);
    }
    m_closing = true;
    // Stopping the timer prevents a refresh from running during or after closing.
    m_timer->stop();
    return true;
}

void TWatchForm::closeEvent(QCloseEvent* event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TWatchForm::reject()
{
    // Escape reaches reject() without closeEvent, so this path is guarded too.
    if (mayClose())
        QDialog::reject();
}

} // namespace korvo::exams
