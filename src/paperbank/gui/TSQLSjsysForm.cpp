/*
 * Builds the paper-bank window and wires it up, then, only when a course is selected, loads the
 * folder tree and parameter names and creates the picking window. The constructor's order matters:
 * buildLayout creates the tree, the lists, the menu bar and the tool bar, and the build steps
 * after it fill these. setMoving needs the move entries and both lists to exist. Every widget
 * signal is routed to a handler of this class. An application-wide event filter takes over
 * context-menu requests for the preview. done uses m_closing and m_paperChanged so that a pending
 * change is offered for saving once before the window closes.
 */
#include "paperbank/gui/TSQLSjsysForm.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "paperbank/PaperCatalogueStore.h"
#include "paperbank/PaperStore.h"
#include "paperbank/gui/PaperBankWindowSupport.h"
#include "paperbank/gui/PaperFolderTree.h"
#include "paperbank/gui/PaperListWidget.h"
#include "paperbank/gui/TSelectStForm.h"
#include "questionbank/gui/CatalogueImages.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/gui/DocumentView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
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
// TSQLSjsysFormMenus.cpp, the folder tree in TSQLSjsysFormFolders.cpp, the paper list in
// TSQLSjsysFormPapers.cpp, the question list, the preview and manual composition in
// TSQLSjsysFormQuestions.cpp.

namespace korvo::paperbank {

using namespace bankwindow;

// Shows the text with an empty title and no icon.
void bankwindow::plainMessage(const QString& text)
{
    ui::DialogService::instance().message(QString(), text, ui::Icon::None);
}

// Delegates with the installed actions and a default-constructed LayoutSettingsFile.
TSQLSjsysForm::TSQLSjsysForm(app::SessionState& session, QWidget* parent)
    : TSQLSjsysForm(session, PaperBankActions::installed(), LayoutSettingsFile(), parent)
{
}

TSQLSjsysForm::TSQLSjsysForm(app::SessionState& session, const PaperBankActions& actions,
                             const LayoutSettingsFile& layout, QWidget* parent)
    : QDialog(parent), m_session(session), m_actions(actions), m_layout(layout)
{
    setObjectName(QStringLiteral("TSQLSjsysForm"));
    setWindowTitle(QStringLiteral("卷库管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1150, 780);
    // Image index i gets CatalogueImages::icon(i) for i from 0 to 4, so each image constant used
    // later (Locked, Unlocked, Open, Closed, Active) must fall in that range.
    for (int i = 0; i < int(m_images.size()); ++i)
        m_images[size_t(i)] = questionbank::CatalogueImages::icon(i);

    // buildLayout must run first, because the menu, tool bar and pop-up builders add to the
    // controls it creates. setMoving(false) then sets the icons of the move entries that
    // buildMenus registered.
    buildLayout();
    buildMenus();
    buildToolBar();
    buildPopups();
    setMoving(false);
    // The filter is installed on the whole application so that context-menu events sent to any
    // inner widget of the preview reach eventFilter. The destructor removes it.
    qApp->installEventFilter(this);
    // With no course the window opens empty: no folders and no parameter names are loaded, and
    // m_picking stays null, so questionCatalogueTree returns nullptr.
    if (m_session.CurCourseID == 0)
        return;
    loadFolders();
    loadParameterNames();
    // The picking window is a child of this dialog and reports its hiding through
    // pickingWindowHidden.
    m_picking = new TSelectStForm(*this, this);
    m_picking->setHiddenHandler([this] { pickingWindowHidden(); });
}

TSQLSjsysForm::~TSQLSjsysForm()
{
    // The filter is removed before QDialog's destructor deletes the children, so eventFilter is
    // not called on a half-destroyed window. Setting m_closing stops any later done from offering
    // a save.
    qApp->removeEventFilter(this);
    m_closing = true;
}

db::Database& TSQLSjsysForm::database()
{
    // Every store below is built on this one shared connection.
    return app::TDataModule1::instance().connection();
}

PaperCatalogueStore TSQLSjsysForm::folderStore()
{
    // A new store is built on each call with the current course id, so each call follows the
    // session's CurCourseID at that moment.
    return PaperCatalogueStore(database(), m_session.CurCourseID);
}

PaperStore TSQLSjsysForm::paperStore()
{
    return PaperStore(database(), m_session.CurCourseID);
}

void TSQLSjsysForm::buildLayout()
{
    // The left panel is a header row (title plus the "×" hide button) above the folder tree.
    m_folderPanel = new QWidget(this);
    m_folderPanel->setObjectName(QStringLiteral("Panel1"));
    auto* header = new QWidget(m_folderPanel);
    auto* headerLabel = new QLabel(QStringLiteral("  卷库目录"), header);
    auto* hide = new QToolButton(header);
    hide->setObjectName(QStringLiteral("SpeedButton2"));
    hide->setText(QStringLiteral("×"));
    hide->setToolTip(QStringLiteral("隐藏目录"));
    hide->setAutoRaise(true);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 2, 25, 2);
    headerLayout->addWidget(headerLabel, 1);
    headerLayout->addWidget(hide);

    // The tree and the paper list are given the course id when they are built, so a change of
    // course later in the session is not passed on to them.
    m_tree = new PaperFolderTree(m_folderPanel);
    m_tree->setCourseId(m_session.CurCourseID);
    auto* panelLayout = new QVBoxLayout(m_folderPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(header);
    panelLayout->addWidget(m_tree, 1);

    m_papers = new PaperListWidget(this);
    m_papers->setCourseId(m_session.CurCourseID);

    m_questions = new QTreeWidget(this);
    m_questions->setObjectName(QStringLiteral("SjStListView"));
    m_questions->setRootIsDecorated(false);
    m_questions->setUniformRowHeights(true);
    m_questions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_questions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_questions->setHeaderLabels(PaperQuestionRow::headers());
    m_questions->setColumnWidth(PaperQuestionRow::Path, 220);
    m_questions->header()->setSectionsClickable(true);

    // The view is created without a parent, and setWidget makes the scroll area its owner. Its
    // fixed 800×600 size makes the scroll area scroll instead of shrinking the document.
    m_view = new word::DocumentView;
    m_view->setObjectName(QStringLiteral("OleContainer1"));
    m_view->setFixedSize(800, 600);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setWidget(m_view);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->setObjectName(QStringLiteral("Splitter2"));
    right->addWidget(m_papers);
    right->addWidget(m_questions);
    right->addWidget(m_scroll);
    // Extra height is shared 2:2:3 among papers, questions and preview. For example, 70 extra
    // pixels become 20, 20 and 30.
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 2);
    right->setStretchFactor(2, 3);

    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("Splitter1"));
    m_mainSplitter->addWidget(m_folderPanel);
    m_mainSplitter->addWidget(right);
    // The folder panel cannot be collapsed by dragging the handle; SpeedButton2Click shrinks it to
    // 1 px instead.
    m_mainSplitter->setCollapsible(0, false);
    m_mainSplitter->setSizes({250, 900});
    connect(hide, &QToolButton::clicked, this, &TSQLSjsysForm::SpeedButton2Click);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    // The progress bar sits in the status bar and stays hidden until startProgress.
    m_progress = new QProgressBar(m_statusBar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(200);
    m_statusBar->addWidget(m_progress);
    m_progress->hide();

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setMenuBar places the menu bar above all the other rows of the layout.
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_mainSplitter, 1);
    layout->addWidget(m_statusBar);

    // Both the previous and the current item are repainted, because a childless folder shows the
    // Open icon only while it is current.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                updateImage(previous);
                updateImage(current);
                SjkTreeViewChange(current);
            });
    connect(m_tree, &QTreeWidget::itemClicked, this, &TSQLSjsysForm::SjkTreeViewClick);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TSQLSjsysForm::SjkTreeViewExpanded);
    // Collapsing only changes the icon and does not ask for a password.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TSQLSjsysForm::updateImage);
    connect(m_tree, &PaperFolderTree::dropped, this, &TSQLSjsysForm::SjkTreeViewDragDrop);
    connect(m_tree, &PaperFolderTree::renamedInPlace, this, &TSQLSjsysForm::SjkTreeViewEdited);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TSQLSjsysForm::folderContextMenu);
    // In-place renaming starts only if unlock agrees, so a locked folder asks for its password
    // first.
    m_tree->setRenameCheck([this](QTreeWidgetItem* item) { return SjkTreeViewEditing(item); });
    connect(m_papers, &QTreeWidget::itemSelectionChanged, this, &TSQLSjsysForm::SjListViewChange);
    connect(m_papers, &QWidget::customContextMenuRequested, this, &TSQLSjsysForm::paperContextMenu);
    connect(m_questions, &QTreeWidget::itemSelectionChanged, this, &TSQLSjsysForm::SjStListViewChange);
    connect(m_questions->header(), &QHeaderView::sectionClicked, this, &TSQLSjsysForm::sortQuestions);
}

QAction* TSQLSjsysForm::entry(const QString& objectName) const
{
    // QHash::value returns nullptr for a name that was never registered through makeAction.
    return m_entries.value(objectName);
}

void TSQLSjsysForm::setEntriesEnabled(const QStringList& names, bool enabled)
{
    // Unknown names are skipped silently.
    for (const QString& name : names)
        if (QAction* a = entry(name))
            a->setEnabled(enabled);
}

QTreeWidgetItem* TSQLSjsysForm::currentFolderItem() const
{
    return m_tree->currentItem();
}

db::TMyRec* TSQLSjsysForm::record(QTreeWidgetItem* item) const
{
    return ui::CatalogueTreeView::record(item);
}

int TSQLSjsysForm::selectedFolderId() const
{
    const db::TMyRec* rec = record(currentFolderItem());
    // Gives 0 when there is no current folder or the item carries no record.
    return rec ? rec->MuluId : 0;
}

QTreeWidget* TSQLSjsysForm::questionCatalogueTree()
{
    // Null until the picking window exists, which happens only when a course was selected at
    // construction.
    return m_picking ? m_picking->catalogueTree() : nullptr;
}

void TSQLSjsysForm::SpeedButton2Click()
{
    // The minimum width is lowered so the panel can go down to 1 px. For a splitter 1150 wide the
    // sizes become {1, 1149}; std::max keeps the right side at least 1 when the width is 0 or 1.
    const int total = m_mainSplitter->width();
    m_folderPanel->setMinimumWidth(1);
    m_mainSplitter->setSizes({1, std::max(total - 1, 1)});
}

void TSQLSjsysForm::done(int result)
{
    // The save is offered only on the first close and only when the paper changed. m_closing is
    // then set, so a second done, for example from leave after accept, does not ask again.
    if (!m_closing && m_paperChanged)
        offerSave();
    m_closing = true;
    // The picking window is hidden so it does not outlive the closed dialog on screen.
    if (m_picking)
        m_picking->hide();
    QDialog::done(result);
}

bool TSQLSjsysForm::eventFilter(QObject* watched, QEvent* event)
{
    // The preview's pop-up: the view's inner widgets are its own business, so the request is caught on
    // its way to any of them.
    if (event->type() == QEvent::ContextMenu && watched->isWidgetType()) {
        // Matching any descendant of m_view catches requests aimed at the document's inner
        // widgets.
        auto* w = static_cast<QWidget*>(watched);
        if (w == m_view || m_view->isAncestorOf(w)) {
            documentContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            // Returning true consumes the event, so the view's own menu does not appear.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSQLSjsysForm::startProgress(int maximum)
{
    // The maximum is raised to at least 1, so a maximum of 0 still gives a valid range (0 to 1)
    // instead of a busy indicator.
    m_progress->setRange(0, std::max(maximum, 1));
    m_progress->setValue(0);
    m_progress->show();
    keepPainted();
}

void TSQLSjsysForm::stepProgress()
{
    // Values are not clamped here; QProgressBar ignores a value outside its range, so extra steps
    // leave the bar at its maximum.
    m_progress->setValue(m_progress->value() + 1);
    keepPainted();
}

void TSQLSjsysForm::endProgress()
{
    // reset clears the shown value before the bar is hidden, so the next startProgress begins
    // empty.
    m_progress->reset();
    m_progress->hide();
}

} // namespace korvo::paperbank
