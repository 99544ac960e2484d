/*
 * Builds the question-bank window's widgets, wires the catalogue tree's and question list's
 * signals to the form's handlers, and drives a status-bar progress bar during long work. The
 * constructor runs in a fixed order: icons, layout, menus, tool bar, pop-ups, catalogue load, drag
 * mode, then rights. The layout has to come before the catalogue load because loadCatalogues fills
 * the tree that buildLayout creates. An application-wide event filter is installed last and
 * removed in the destructor. It routes context-menu requests aimed at the document view, or at any
 * widget inside it, to the document pop-up.
 */
#include "questionbank/gui/TKORVOSYSForm.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "questionbank/QuestionCatalogueRights.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/gui/CatalogueImages.h"
#include "questionbank/gui/QuestionCatalogueTree.h"
#include "questionbank/gui/QuestionListWidget.h"
#include "questionbank/gui/TKORVOSYSFormSupport.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// The window itself: its controls and how they are wired. The menus and their handlers are in
// TKORVOSYSFormMenus.cpp, the catalogue operations in TKORVOSYSFormCatalogue.cpp, the question list and
// the document view in TKORVOSYSFormQuestions.cpp, drops on the tree in TKORVOSYSFormMoving.cpp.

namespace korvo::questionbank {

using namespace bankwindow;

// Delegates with the program's installed action set, so both constructors go through one build
// sequence.
TKORVOSYSForm::TKORVOSYSForm(app::SessionState& session, QWidget* parent)
    : TKORVOSYSForm(session, QuestionBankActions::installed(), parent)
{
}

TKORVOSYSForm::TKORVOSYSForm(app::SessionState& session, const QuestionBankActions& actions, QWidget* parent)
    : QDialog(parent), m_session(session), m_actions(actions)
{
    setObjectName(QStringLiteral("TKORVOSYSForm"));
    setWindowTitle(QStringLiteral("题库管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1100, 760);
    // Fills each of the five icon slots by index; updateImage later indexes this array with the
    // CatalogueImages constants, so those constants must stay below its size.
    for (int i = 0; i < int(m_images.size()); ++i)
        m_images[size_t(i)] = CatalogueImages::icon(i);
    // MuluId -1 means nothing has been copied; PasteCatalogueClick refuses to paste while it
    // holds, and DeleteCatalogueClick restores it when the copied catalogue is deleted.
    m_copied.MuluId = -1;

    // buildLayout must run before loadCatalogues, which fills the m_tree created here.
    buildLayout();
    buildMenus();
    buildToolBar();
    buildPopups();
    loadCatalogues();
    setDragMode(false);
    // Within this window the catalogue rights restrict what the user can do; only a new root, which has
    // no catalogue to take rights from, depends on the course right the user came in with.
    m_mayCreateRoots =
        QuestionCatalogueRights::mayCreateRoot(m_session.UserAccount, m_session.QuestionAddRight);
    m_session.QuestionModifyRight = true;
    m_session.QuestionAddRight = true;
    reloadParameterNames();
    // Installed on the whole application so that context-menu events reaching the document view's
    // inner widgets pass through eventFilter; the destructor removes it again.
    qApp->installEventFilter(this);
}

TKORVOSYSForm::~TKORVOSYSForm()
{
    qApp->removeEventFilter(this);
}

db::Database& TKORVOSYSForm::database()
{
    return app::TDataModule1::instance().connection();
}

QuestionCatalogueStore TKORVOSYSForm::store()
{
    // A new store is built on each call, bound to the session's current course and account at that
    // moment.
    return QuestionCatalogueStore(database(), m_session.CurCourseID, m_session.UserAccount);
}

// ---------------------------------------------------------------------------------------------------
// Layout, menus, tool bar

void TKORVOSYSForm::buildLayout()
{
    // Left side: a header with a hide button above the catalogue tree. Right side: a vertical
    // splitter with the question list above the scrolled document view, sized 2:3.
    m_cataloguePanel = new QWidget(this);
    m_cataloguePanel->setObjectName(QStringLiteral("Panel1"));
    auto* header = new QWidget(m_cataloguePanel);
    header->setObjectName(QStringLiteral("CatalogueHeader"));
    auto* headerLabel = new QLabel(QStringLiteral("  题库目录"), header);
    auto* hide = new QToolButton(header);
    hide->setObjectName(QStringLiteral("HideCatalogueButton"));
    hide->setText(QStringLiteral("×"));
    hide->setToolTip(QStringLiteral("隐藏目录"));
    hide->setAutoRaise(true);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 2, 25, 2);
    headerLayout->addWidget(headerLabel, 1);
    headerLayout->addWidget(hide);

    m_tree = new QuestionCatalogueTree(m_cataloguePanel);
    m_tree->setCourseId(m_session.CurCourseID);
    auto* panelLayout = new QVBoxLayout(m_cataloguePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(header);
    panelLayout->addWidget(m_tree, 1);

    m_list = new QuestionListWidget(this);
    m_view = new word::DocumentView;
    // The document view keeps a fixed 800x600 size; the scroll area supplies scroll bars when the
    // pane is smaller.
    m_view->setFixedSize(800, 600);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setWidget(m_view);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->setObjectName(QStringLiteral("Splitter2"));
    right->addWidget(m_list);
    right->addWidget(m_scroll);
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 3);

    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("Splitter1"));
    m_mainSplitter->addWidget(m_cataloguePanel);
    m_mainSplitter->addWidget(right);
    // Dragging the splitter cannot collapse the catalogue panel; only the hide button below
    // shrinks it to a one-pixel strip.
    m_mainSplitter->setCollapsible(0, false);
    m_mainSplitter->setSizes({260, 840});
    // setMinimumWidth(1) lets the panel drop below its layout minimum, and the right pane takes
    // the rest. For example, a splitter width of 1100 gives sizes {1, 1099}; std::max keeps the
    // right pane at least 1 pixel wide on a splitter narrower than 2 pixels.
    connect(hide, &QToolButton::clicked, this, [this] {
        const int total = m_mainSplitter->width();
        m_cataloguePanel->setMinimumWidth(1);
        m_mainSplitter->setSizes({1, std::max(total - 1, 1)});
    });

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    // The first two panels are fixed at 110 and 150 pixels. The third has a minimum of 50 and
    // stretch 1, so it takes the remaining width.
    const int widths[] = {110, 150, 50};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(m_statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        if (i < 2)
            panel->setFixedWidth(widths[i]);
        m_statusBar->addWidget(panel, i == 2 ? 1 : 0);
        m_panels[size_t(i)] = panel;
    }
    // Not managed by the status bar: it lies over the second panel while long work runs.
    m_progress = new QProgressBar(m_statusBar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // The absolute position, starting at x 112 with width 148, lays the bar roughly over the
    // second panel after the first panel's 110 pixels; changing the widths above means changing
    // these numbers too.
    m_progress->setGeometry(112, 2, 148, 20);
    m_progress->setTextVisible(false);
    m_progress->hide();

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setMenuBar keeps the menu bar above every item the layout holds.
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_mainSplitter, 1);
    layout->addWidget(m_statusBar);

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                // Both icons are refreshed because a leaf's icon depends on whether it is the
                // current item; the newly current catalogue is then listed.
                updateImage(previous);
                updateImage(current);
                StTreeViewChange(current);
            });
    // Emitted for the left button only.
    connect(m_tree, &QTreeWidget::itemClicked, this, &TKORVOSYSForm::StTreeViewClick);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TKORVOSYSForm::StTreeViewExpanded);
    // Collapsing only needs the icon redrawn. Expanding goes through StTreeViewExpanded, which may
    // refuse a locked root.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TKORVOSYSForm::updateImage);
    connect(m_tree, &QuestionCatalogueTree::dropped, this, &TKORVOSYSForm::StTreeViewDragDrop);
    connect(m_tree, &QuestionCatalogueTree::renamedInPlace, this, &TKORVOSYSForm::StTreeViewEdited);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TKORVOSYSForm::catalogueContextMenu);
    // The tree calls this check before starting an in-place rename; a false result keeps the item
    // from being edited.
    m_tree->setRenameCheck([this](QTreeWidgetItem* item) { return StTreeViewEditing(item); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TKORVOSYSForm::showQuestionItem);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TKORVOSYSForm::listContextMenu);
}

QAction* TKORVOSYSForm::entry(const QString& objectName) const
{
    // An unknown object name gives nullptr, which isEntryEnabled treats as disabled and
    // setEntriesEnabled skips.
    return m_entries.value(objectName);
}

bool TKORVOSYSForm::isEntryEnabled(const QString& objectName) const
{
    const QAction* a = entry(objectName);
    return a && a->isEnabled();
}

void TKORVOSYSForm::setEntriesEnabled(const QStringList& names, bool enabled)
{
    for (const QString& name : names)
        if (QAction* a = entry(name))
            a->setEnabled(enabled);
}

QTreeWidgetItem* TKORVOSYSForm::currentCatalogueItem() const
{
    return m_tree->currentItem();
}

db::TMyRec* TKORVOSYSForm::record(QTreeWidgetItem* item) const
{
    return ui::CatalogueTreeView::record(item);
}

QTreeWidget* TKORVOSYSForm::questionList()
{
    return m_list;
}

QTreeWidget* TKORVOSYSForm::catalogueTree()
{
    return m_tree;
}

bool TKORVOSYSForm::eventFilter(QObject* watched, QEvent* event)
{
    // The document view's pop-up: the view's inner widgets are its own business, so the request is
    // caught on its way to any of them.
    if (event->type() == QEvent::ContextMenu && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == m_view || m_view->isAncestorOf(w)) {
            documentContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            // Returning true consumes the event, so the inner widget's own context menu never
            // opens.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TKORVOSYSForm::startProgress(int maximum)
{
    // The maximum is raised to at least 1, so a count of zero or less still gives a usable 0..1
    // range.
    m_progress->setRange(0, std::max(maximum, 1));
    m_progress->setValue(0);
    m_progress->show();
    keepPainted();
}

void TKORVOSYSForm::stepProgress()
{
    m_progress->setValue(m_progress->value() + 1);
    keepPainted();
}

void TKORVOSYSForm::endProgress()
{
    // Called on both the success and the failure path of a paste, so the bar never stays on screen
    // after the work ends.
    m_progress->reset();
    m_progress->hide();
}

} // namespace korvo::questionbank
