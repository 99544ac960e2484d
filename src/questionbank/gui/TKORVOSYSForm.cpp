#include "questionbank/gui/TKORVOSYSForm.h"

#include "app/DataModule1.h"
#include "app/SessionState.h"
#include "word/gui/DocumentView.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/QuestionCatalogueRights.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/QuestionDocuments.h"
#include "questionbank/QuestionList.h"
#include "questionbank/QuestionTransfer.h"
#include "questionbank/SubtreeStatistics.h"
#include "questionbank/gui/CatalogueImages.h"
#include "questionbank/gui/QuestionCatalogueTree.h"
#include "questionbank/gui/QuestionListWidget.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "questionbank/gui/TPwsForm.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeItem.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace korvo::questionbank {
namespace {

// Rows added to the list between two chances for the window to paint.
constexpr int ListPaintInterval = 200;

// Keeps the window painted during long work without letting the user start anything else.
void keepPainted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// An hourglass for the duration of a scope.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

const QString NoModifyRight = QStringLiteral("没有权限修改该目录！");
const QString HoldsQuestionsText = QStringLiteral("当前目录有题，不能增加子目录！");
const QString HasSubCataloguesText = QStringLiteral("当前目录有子目录，不能增加试题！");
const QString QuestionGoneText = QStringLiteral("读入该试题内容失败！该试题可能已经不存在。");

// Entries that need the course's parameters; disabled while a parameter table is empty.
const QStringList ParameterDependent = {
    QStringLiteral("PartialImportItem"),
    QStringLiteral("WORD2"),
    QStringLiteral("AddQuestionItem"),
    QStringLiteral("ModifyQuestionItem"),
    QStringLiteral("BatchParamItem"),
    QStringLiteral("DeleteQuestionItem"),
    QStringLiteral("DragModeItem"),
    QStringLiteral("N31"),
    QStringLiteral("Word1"),
    QStringLiteral("NewRootItem"),
    QStringLiteral("NewSubItem"),
    QStringLiteral("DeleteCatalogueItem"),
    QStringLiteral("RenameCatalogueItem"),
    QStringLiteral("NewQuestionButton"),
    QStringLiteral("BatchParamButton"),
    QStringLiteral("DeleteQuestionButton"),
    QStringLiteral("MoveButton"),
    QStringLiteral("CopyButton"),
    QStringLiteral("RootButton"),
    QStringLiteral("SubButton"),
    QStringLiteral("DeleteCatalogueButton"),
    QStringLiteral("SearchButton"),
};
const QStringList ParameterSettings = {QStringLiteral("TxSetItem"), QStringLiteral("NanduSetItem"),
                                       QStringLiteral("ZhishiSetItem"), QStringLiteral("ZhongyaoSetItem")};

} // namespace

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
    for (int i = 0; i < int(m_images.size()); ++i)
        m_images[size_t(i)] = CatalogueImages::icon(i);
    m_copied.MuluId = -1;

    buildLayout();
    buildMenus();
    buildToolBar();
    buildPopups();
    loadCatalogues();
    setDragMode(false);
    // Within this window the catalogue rights restrict what the user can do. A new root has no catalogue
    // to take rights from: it needs the course's question modify right the user came in with.
    m_mayCreateRoots = m_session.QuestionModifyRight;
    m_session.QuestionModifyRight = true;
    m_session.QuestionAddRight = true;
    reloadParameterNames();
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
    return QuestionCatalogueStore(database(), m_session.CurCourseID, m_session.UserAccount);
}

// ---------------------------------------------------------------------------------------------------
// Layout, menus, tool bar

void TKORVOSYSForm::buildLayout()
{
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
    m_mainSplitter->setCollapsible(0, false);
    m_mainSplitter->setSizes({260, 840});
    connect(hide, &QToolButton::clicked, this, [this] {
        const int total = m_mainSplitter->width();
        m_cataloguePanel->setMinimumWidth(1);
        m_mainSplitter->setSizes({1, std::max(total - 1, 1)});
    });

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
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
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_mainSplitter, 1);
    layout->addWidget(m_statusBar);

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                updateImage(previous);
                updateImage(current);
                StTreeViewChange(current);
            });
    // Emitted for the left button only.
    connect(m_tree, &QTreeWidget::itemClicked, this, &TKORVOSYSForm::StTreeViewClick);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TKORVOSYSForm::StTreeViewExpanded);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TKORVOSYSForm::updateImage);
    connect(m_tree, &QuestionCatalogueTree::dropped, this, &TKORVOSYSForm::StTreeViewDragDrop);
    connect(m_tree, &QuestionCatalogueTree::renamedInPlace, this, &TKORVOSYSForm::StTreeViewEdited);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TKORVOSYSForm::catalogueContextMenu);
    m_tree->setRenameCheck([this](QTreeWidgetItem* item) { return StTreeViewEditing(item); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TKORVOSYSForm::showQuestionItem);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TKORVOSYSForm::listContextMenu);
}

QAction* TKORVOSYSForm::makeAction(const QString& name, const QString& text, const QString& hint)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    m_entries.insert(name, action);
    return action;
}

void TKORVOSYSForm::plug(QAction* action, const QuestionBankActions::Action QuestionBankActions::*member)
{
    connect(action, &QAction::triggered, this,
            [this, member] { QuestionBankActions::run(m_actions.*member, *this); });
}

void TKORVOSYSForm::buildMenus()
{
    QMenu* catalogue = m_menuBar->addMenu(QStringLiteral("题库管理"));
    catalogue->setObjectName(QStringLiteral("CatalogueMenu"));
    QAction* a = makeAction(QStringLiteral("NewRootItem"), QStringLiteral("新建根目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::RootButtonClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("NewSubItem"), QStringLiteral("新建子目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::SubButtonClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("DeleteCatalogueItem"), QStringLiteral("删除目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::DeleteCatalogueClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("RenameCatalogueItem"), QStringLiteral("重命名目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::RenameCatalogueClick);
    catalogue->addAction(a);
    a = makeAction(QStringLiteral("N35"), QStringLiteral("输出目录"));
    plug(a, &QuestionBankActions::outputCatalogue);
    catalogue->addAction(a);
    catalogue->addSeparator();
    const std::pair<const char*, int> exits[] = {{"ExitChangeUserItem", app::ExitChangeUser},
                                                 {"ExitChangeCourseItem", app::ExitChangeCourse},
                                                 {"ExitProgramItem", app::ExitProgram}};
    const QString exitTexts[] = {QStringLiteral("退出更换用户"), QStringLiteral("退出更换课程"),
                                 QStringLiteral("完全退出")};
    for (int i = 0; i < 3; ++i) {
        a = makeAction(QLatin1String(exits[i].first), exitTexts[i]);
        const int mode = exits[i].second;
        connect(a, &QAction::triggered, this, [this, mode] { leave(mode); });
        catalogue->addAction(a);
    }

    QMenu* question = m_menuBar->addMenu(QStringLiteral("试题管理"));
    question->setObjectName(QStringLiteral("QuestionMenu"));
    a = makeAction(QStringLiteral("AddQuestionItem"), QStringLiteral("增加试题"));
    plug(a, &QuestionBankActions::newQuestion);
    question->addAction(a);
    a = makeAction(QStringLiteral("ModifyQuestionItem"), QStringLiteral("修改试题及参数"));
    plug(a, &QuestionBankActions::modifyQuestion);
    question->addAction(a);
    a = makeAction(QStringLiteral("BatchParamItem"), QStringLiteral("批量修改试题参数"));
    plug(a, &QuestionBankActions::batchChange);
    a->setVisible(false);
    question->addAction(a);
    a = makeAction(QStringLiteral("DeleteQuestionItem"), QStringLiteral("删除试题"));
    plug(a, &QuestionBankActions::deleteQuestions);
    question->addAction(a);
    a = makeAction(QStringLiteral("SelectAllItem"), QStringLiteral("全选试题"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::SelectAllClick);
    question->addAction(a);
    QMenu* mode = question->addMenu(QStringLiteral("复制或移动状态切换"));
    mode->setObjectName(QStringLiteral("DragModeMenu"));
    mode->menuAction()->setObjectName(QStringLiteral("DragModeItem"));
    m_entries.insert(QStringLiteral("DragModeItem"), mode->menuAction());
    a = makeAction(QStringLiteral("MoveModeItem"), QStringLiteral("移动状态"));
    connect(a, &QAction::triggered, this, [this] { setDragMode(false); });
    mode->addAction(a);
    a = makeAction(QStringLiteral("CopyModeItem"), QStringLiteral("复制状态"));
    connect(a, &QAction::triggered, this, [this] { setDragMode(true); });
    mode->addAction(a);
    question->addSeparator();
    a = makeAction(QStringLiteral("N31"), QStringLiteral("带参数从Word文档读入试题到当前目录"));
    plug(a, &QuestionBankActions::wordImport);
    question->addAction(a);
    a = makeAction(QStringLiteral("Word1"), QStringLiteral("带参数读入试题修正"));
    plug(a, &QuestionBankActions::wordImportCorrected);
    question->addAction(a);
    // Import variants that are never offered.
    for (const auto& [name, text] :
         {std::pair{"TorFImportItem", "判断题"}, std::pair{"SingleImportItem", "单选题"},
          std::pair{"MultiImportItem", "多选题"}}) {
        a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        a->setVisible(false);
        question->addAction(a);
    }
    a = makeAction(QStringLiteral("N46"), QStringLiteral("不带参数导入"));
    plug(a, &QuestionBankActions::wordImportPlain);
    question->addAction(a);
    question->addSeparator();
    a = makeAction(QStringLiteral("WORD2"), QStringLiteral("当前目录试题输出"));
    plug(a, &QuestionBankActions::outputQuestions);
    question->addAction(a);
    a = makeAction(QStringLiteral("WORD3"), QStringLiteral("试题带参数输出"));
    plug(a, &QuestionBankActions::outputWithParameters);
    question->addAction(a);
    a = makeAction(QStringLiteral("N37"), QStringLiteral("试题带参数输出修正"));
    plug(a, &QuestionBankActions::outputCorrected);
    question->addAction(a);
    a = makeAction(QStringLiteral("N41"), QStringLiteral("试题带参数输出修正2"));
    plug(a, &QuestionBankActions::outputCorrected2);
    a->setVisible(false);
    question->addAction(a);

    QMenu* settings = m_menuBar->addMenu(QStringLiteral("系统设置"));
    settings->setObjectName(QStringLiteral("SettingsMenu"));
    const std::pair<const char*, const char*> tabs[] = {{"TxSetItem", "题型设置"},
                                                        {"NanduSetItem", "难度设置"},
                                                        {"ZhishiSetItem", "知识类型设置"},
                                                        {"ZhongyaoSetItem", "级别设置"}};
    for (int i = 0; i < 4; ++i) {
        a = makeAction(QLatin1String(tabs[i].first), QString::fromUtf8(tabs[i].second));
        const auto tab = QuestionBankActions::ParameterTab(i);
        connect(a, &QAction::triggered, this, [this, tab] {
            if (m_actions.parameterSettings)
                m_actions.parameterSettings(*this, tab);
            else
                ui::inform(QuestionBankActions::notAvailableText());
        });
        settings->addAction(a);
    }
    a = makeAction(QStringLiteral("PartialImportItem"), QStringLiteral("部分试题导入"));
    a->setVisible(false);
    settings->addAction(a);
    settings->addSeparator();
    a = makeAction(QStringLiteral("N_dc"), QStringLiteral("试题导出"));
    plug(a, &QuestionBankActions::exportBank);
    settings->addAction(a);
    a = makeAction(QStringLiteral("N_dr"), QStringLiteral("试题导入"));
    plug(a, &QuestionBankActions::importBank);
    settings->addAction(a);

    QMenu* help = m_menuBar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    a = makeAction(QStringLiteral("HelpItem"), QStringLiteral("系统帮助"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::HelpClick);
    help->addAction(a);
}

void TKORVOSYSForm::buildToolBar()
{
    auto add = [this](const char* name, const char* text, const char* hint) {
        QAction* a = makeAction(QLatin1String(name), QString::fromUtf8(text), QString::fromUtf8(hint));
        m_toolBar->addAction(a);
        if (QWidget* w = m_toolBar->widgetForAction(a))
            w->setObjectName(QLatin1String(name) + QStringLiteral("Widget"));
        return a;
    };
    connect(add("RootButton", "根目录", "新建题库根目录"), &QAction::triggered, this,
            &TKORVOSYSForm::RootButtonClick);
    connect(add("SubButton", "子目录", "新建题库子目录"), &QAction::triggered, this,
            &TKORVOSYSForm::SubButtonClick);
    connect(add("DeleteCatalogueButton", "删除目录", "删除题库目录及所含试题"), &QAction::triggered, this,
            &TKORVOSYSForm::DeleteCatalogueClick);
    connect(add("SearchButton", "试题搜索", "检索当前目录试题"), &QAction::triggered, this,
            &TKORVOSYSForm::SearchButtonClick);
    m_toolBar->addSeparator();
    plug(add("NewQuestionButton", "新试题", "新建试题"), &QuestionBankActions::newQuestion);
    plug(add("BatchParamButton", "修改参数", "成批修改试题参数"), &QuestionBankActions::batchChange);
    plug(add("DeleteQuestionButton", "删除试题", "删除选中试题"), &QuestionBankActions::deleteQuestions);
    m_toolBar->addSeparator();
    QAction* move = add("MoveButton", "移动", "移动试题状态");
    QAction* copy = add("CopyButton", "复制", "复制试题状态");
    move->setCheckable(true);
    copy->setCheckable(true);
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    group->addAction(move);
    group->addAction(copy);
    connect(move, &QAction::triggered, this, [this] { setDragMode(false); });
    connect(copy, &QAction::triggered, this, [this] { setDragMode(true); });
    m_toolBar->addSeparator();
    connect(add("SelectAllButton", "全选试题", "全选试题"), &QAction::triggered, this,
            &TKORVOSYSForm::SelectAllClick);
    QAction* media = add("MediaButton", "多媒体", "");
    media->setEnabled(false);
    connect(media, &QAction::triggered, this, &TKORVOSYSForm::MediaButtonClick);
}

void TKORVOSYSForm::buildPopups()
{
    m_cataloguePopup = new QMenu(this);
    m_cataloguePopup->setObjectName(QStringLiteral("CataloguePopup"));
    QAction* a = makeAction(QStringLiteral("AddSubPopupItem"), QStringLiteral("增加子目录..."));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::SubButtonClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("DeletePopupItem"), QStringLiteral("删除目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::DeleteCatalogueClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("CopyCatalogueItem"), QStringLiteral("复制目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::CopyCatalogueClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("PasteCatalogueItem"), QStringLiteral("粘贴目录"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::PasteCatalogueClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("PasswordItem"), QStringLiteral("访问口令..."));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::PasswordClick);
    m_cataloguePopup->addAction(a);
    a = makeAction(QStringLiteral("StatisticsItem"), QStringLiteral("试题统计..."));
    plug(a, &QuestionBankActions::statistics);
    m_cataloguePopup->addAction(a);

    m_listPopup = new QMenu(this);
    m_listPopup->setObjectName(QStringLiteral("ListPopup"));
    a = makeAction(QStringLiteral("ListBatchItem"), QStringLiteral("批量修改属性"));
    plug(a, &QuestionBankActions::batchChange);
    m_listPopup->addAction(a);
    a = makeAction(QStringLiteral("ListDeleteItem"), QStringLiteral("删除试题"));
    plug(a, &QuestionBankActions::deleteQuestions);
    m_listPopup->addAction(a);

    m_documentPopup = new QMenu(this);
    m_documentPopup->setObjectName(QStringLiteral("DocumentPopup"));
    a = makeAction(QStringLiteral("ShowQuestionItem"), QStringLiteral("显示题目内容"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::ShowQuestionClick);
    m_documentPopup->addAction(a);
    a = makeAction(QStringLiteral("ShowAnswerItem"), QStringLiteral("显示答案内容"));
    connect(a, &QAction::triggered, this, &TKORVOSYSForm::ShowAnswerClick);
    m_documentPopup->addAction(a);
    m_documentPopup->addSeparator();
    a = makeAction(QStringLiteral("ModifyDocItem"), QStringLiteral("修改试题"));
    plug(a, &QuestionBankActions::modifyQuestion);
    m_documentPopup->addAction(a);
}

QAction* TKORVOSYSForm::entry(const QString& objectName) const
{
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

// ---------------------------------------------------------------------------------------------------
// Catalogue tree

void TKORVOSYSForm::loadCatalogues()
{
    try {
        m_session.CatalogueRights =
            QuestionCatalogueRights::load(database(), m_session.CurCourseID, m_session.UserAccount);
    } catch (const db::DbError&) {
        m_session.CatalogueRights.clear();
        ui::error(QStringLiteral("读题库目录失败！，该课程可能已经被删除。"));
        return;
    }
    ui::CatalogueTreeView::fill(m_tree, QuestionCatalogueRights::tree(m_session.CatalogueRights));
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
        updateImage(*it);
    }
}

QTreeWidgetItem* TKORVOSYSForm::currentCatalogueItem() const
{
    return m_tree->currentItem();
}

db::TMyRec* TKORVOSYSForm::record(QTreeWidgetItem* item) const
{
    return ui::CatalogueTreeView::record(item);
}

QTreeWidgetItem* TKORVOSYSForm::addCatalogueItem(QTreeWidgetItem* parent, const db::TMyRec& rec)
{
    auto* item = new ui::CatalogueTreeItem(rec);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    rememberRights(rec);
    updateImage(item);
    updateImage(parent);
    return item;
}

void TKORVOSYSForm::updateImage(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    int image;
    if (CatalogueLock::isLocked(*rec))
        image = CatalogueImages::Locked;
    else if (CatalogueLock::hasPassword(*rec))
        image = CatalogueImages::Unlocked;
    else if (item->childCount() > 0 || rec->HasChild)
        image = item->isExpanded() ? CatalogueImages::Open : CatalogueImages::Closed;
    else
        image = item == m_tree->currentItem() ? CatalogueImages::Open : CatalogueImages::Closed;
    item->setIcon(0, m_images[size_t(image)]);
}

void TKORVOSYSForm::rememberRights(const db::TMyRec& rec)
{
    for (db::TMyRec& r : m_session.CatalogueRights) {
        if (r.MuluId == rec.MuluId) {
            r = rec;
            return;
        }
    }
    m_session.CatalogueRights.push_back(rec);
}

db::TMyRec TKORVOSYSForm::rightsOf(int muluId) const
{
    if (QTreeWidgetItem* item = ui::CatalogueTreeView::findItem(m_tree, muluId))
        return *record(item);
    for (const db::TMyRec& r : m_session.CatalogueRights)
        if (r.MuluId == muluId)
            return r;
    return {};
}

bool TKORVOSYSForm::unlock(QTreeWidgetItem* item)
{
    db::TMyRec* rec = record(item);
    if (!rec)
        return false;
    if (!CatalogueLock::isLocked(*rec))
        return true;
    const std::optional<QString> given =
        ui::inputBox(QStringLiteral("口令"), QStringLiteral("请输入目录访问口令："), {}, true);
    if (!given)
        return false;
    const QString stored = rec->Pws;
    if (!CatalogueLock::unlock(*rec, *given))
        return false;
    try {
        store().rehashPassword(rec->MuluId, stored, *given);
    } catch (const db::DbError&) {
        // The root is unlocked all the same; the old form is rewritten another time.
    }
    updateImage(item);
    return true;
}

db::TMyRec* TKORVOSYSForm::selectedCatalogue()
{
    return record(currentCatalogueItem());
}

bool TKORVOSYSForm::unlockSelectedCatalogue()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    return item && unlock(item);
}

QTreeWidget* TKORVOSYSForm::questionList()
{
    return m_list;
}

QTreeWidget* TKORVOSYSForm::catalogueTree()
{
    return m_tree;
}

void TKORVOSYSForm::StTreeViewExpanded(QTreeWidgetItem* item)
{
    if (!unlock(item)) {
        const QSignalBlocker block(m_tree);
        item->setExpanded(false);
    }
    updateImage(item);
}

void TKORVOSYSForm::StTreeViewClick(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    if (!rec || !CatalogueLock::isLocked(*rec))
        return;
    if (unlock(item))
        StTreeViewChange(item);
}

bool TKORVOSYSForm::StTreeViewEditing(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = record(item);
    if (!rec || CatalogueLock::isLocked(*rec))
        return false;
    if (!rec->CanModify) {
        ui::remind(NoModifyRight);
        return false;
    }
    return true;
}

void TKORVOSYSForm::StTreeViewEdited(QTreeWidgetItem* item, const QString& oldText)
{
    const QString name = item->text(0);
    const QSignalBlocker block(m_tree);
    item->setText(0, oldText);
    storeName(item, name);
}

bool TKORVOSYSForm::storeName(QTreeWidgetItem* item, const QString& name)
{
    db::TMyRec* rec = record(item);
    bool stored = false;
    try {
        stored = store().rename(rec->MuluId, name);
    } catch (const db::DbError&) {
        stored = false;
    }
    if (!stored) {
        ui::error(QStringLiteral("重命名目录失败！"));
        return false;
    }
    item->setText(0, name);
    rec->Name = name;
    rememberRights(*rec);
    return true;
}

void TKORVOSYSForm::catalogueContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    m_tree->setCurrentItem(item);
    entry(QStringLiteral("AddSubPopupItem"))->setEnabled(isEntryEnabled(QStringLiteral("SubButton")));
    entry(QStringLiteral("DeletePopupItem"))
        ->setEnabled(isEntryEnabled(QStringLiteral("DeleteCatalogueButton")));
    entry(QStringLiteral("PasswordItem"))
        ->setEnabled(CatalogueLock::isRoot(*rec) && !CatalogueLock::isLocked(*rec) &&
                     m_session.QuestionAddRight);
    entry(QStringLiteral("CopyCatalogueItem"))->setEnabled(item->childCount() == 0 && !rec->HasChild);
    entry(QStringLiteral("PasteCatalogueItem"))->setEnabled(m_copied.MuluId != -1);
    m_cataloguePopup->popup(m_tree->viewport()->mapToGlobal(pos) + QPoint(10, 10));
}

void TKORVOSYSForm::RootButtonClick()
{
    if (!m_mayCreateRoots) {
        ui::remind(NoModifyRight);
        return;
    }
    const std::optional<QString> name = ui::inputBox(
        QStringLiteral("请输入根目录名称"), QStringLiteral("根目录名称"), QStringLiteral("默认根目录"));
    if (!name)
        return;
    QuestionCatalogueStore::Created created;
    try {
        created = store().newRoot(*name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("增加题库根目录失败！"));
        return;
    }
    if (created.outcome != QuestionCatalogueStore::Outcome::Done) {
        ui::error(QStringLiteral("读题库目录失败！，该课程可能已经被删除。"));
        return;
    }
    addCatalogueItem(nullptr, created.rec);
}

QTreeWidgetItem* TKORVOSYSForm::catalogueForNewChild()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要增加子目录的题库！"));
        return nullptr;
    }
    if (!unlock(item))
        return nullptr;
    const db::TMyRec* rec = record(item);
    if (!rec->CanModify) {
        ui::remind(NoModifyRight);
        return nullptr;
    }
    try {
        if (store().holdsQuestions(rec->MuluId)) {
            ui::remind(HoldsQuestionsText);
            return nullptr;
        }
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读目录失败！，该课程可能已经不存在。"));
        return nullptr;
    }
    return item;
}

std::optional<db::TMyRec> TKORVOSYSForm::addSubCatalogue(QTreeWidgetItem* item, const QString& name)
{
    db::TMyRec* rec = record(item);
    QuestionCatalogueStore::Created created;
    try {
        created = store().newSubCatalogue(rec->MuluId, name);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("增加子目录失败！"));
        return std::nullopt;
    }
    switch (created.outcome) {
    case QuestionCatalogueStore::Outcome::Done:
        break;
    case QuestionCatalogueStore::Outcome::CourseMissing:
        ui::error(QStringLiteral("读目录失败！，该课程可能已经不存在。"));
        return std::nullopt;
    case QuestionCatalogueStore::Outcome::HoldsQuestions:
        ui::remind(HoldsQuestionsText);
        return std::nullopt;
    default:
        ui::error(QStringLiteral("增加子目录失败！，该目录可能已经不存在。"));
        return std::nullopt;
    }
    rec->HasChild = true;
    rememberRights(*rec);
    addCatalogueItem(item, created.rec);
    item->setExpanded(true);
    return created.rec;
}

void TKORVOSYSForm::SubButtonClick()
{
    QTreeWidgetItem* item = catalogueForNewChild();
    if (!item)
        return;
    const std::optional<QString> name = ui::inputBox(
        QStringLiteral("请输入子目录名称"), QStringLiteral("子目录名称"), QStringLiteral("默认子目录"));
    if (!name)
        return;
    addSubCatalogue(item, *name);
}

void TKORVOSYSForm::DeleteCatalogueClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要删除的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    const db::TMyRec rec = *record(item);
    if (!rec.CanDelete) {
        ui::remind(QStringLiteral("没有权限删除该目录！"));
        return;
    }
    if (ui::DialogService::instance().ask(
            QStringLiteral("警告!"), QStringLiteral("该目录及其子目录和其中的全部试题将被删除!是否继续?"),
            ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;
    QuestionCatalogueStore::Deleted deleted;
    try {
        deleted = store().deleteCatalogue(rec.MuluId, rec.ParentId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("删除目录失败！"));
        return;
    }
    // The tree follows the rows: the node and its descendants go, without further statements.
    QSet<int> gone;
    for (QTreeWidgetItemIterator it(item); *it; ++it) {
        if (*it != item && !ui::CatalogueTreeView::isAncestor(*it, item))
            break;
        gone.insert(record(*it)->MuluId);
    }
    QTreeWidgetItem* parent = item->parent();
    m_list->clear();
    clearDocumentView();
    ui::CatalogueTreeView::deleteNode(item);
    m_session.CatalogueRights.erase(
        std::remove_if(m_session.CatalogueRights.begin(), m_session.CatalogueRights.end(),
                       [&](const db::TMyRec& r) { return gone.contains(r.MuluId); }),
        m_session.CatalogueRights.end());
    if (gone.contains(m_copied.MuluId)) {
        m_copied = {};
        m_copied.MuluId = -1;
    }
    if (db::TMyRec* parentRec = record(parent)) {
        parentRec->HasChild = deleted.parentHasChildren;
        rememberRights(*parentRec);
        updateImage(parent);
    }
}

void TKORVOSYSForm::RenameCatalogueClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要重命名的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    db::TMyRec* rec = record(item);
    if (!rec->CanModify) {
        ui::remind(NoModifyRight);
        return;
    }
    const std::optional<QString> name =
        ui::inputBox(QStringLiteral("请输入新目录名称"), QStringLiteral("新目录名称"), rec->Name);
    if (!name)
        return;
    storeName(item, *name);
}

void TKORVOSYSForm::PasswordClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    const db::TMyRec* rec = record(item);
    if (!rec)
        return;
    if (!(rec->CanModify && rec->CanAdd)) {
        ui::remind(QStringLiteral("没有权限删除该目录！"));
        return;
    }
    TPwsForm form(m_session, rec->MuluId, this);
    form.exec();
}

void TKORVOSYSForm::SearchButtonClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    if (!item) {
        ui::remind(QStringLiteral("没有选定要搜索的目录！"));
        return;
    }
    if (!unlock(item))
        return;
    QuestionBankActions::run(m_actions.search, *this);
}

void TKORVOSYSForm::HelpClick()
{
    const QString path = helpFile();
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString TKORVOSYSForm::helpFile() const
{
    return m_session.ProgramDir + QStringLiteral("使用手册.html");
}

void TKORVOSYSForm::leave(int exitMode)
{
    m_session.ExitMode = exitMode;
    accept();
}

// ---------------------------------------------------------------------------------------------------
// Parameter names

bool TKORVOSYSForm::reloadParameterNames()
{
    try {
        m_names = CourseParameterNames::load(database(), m_session.CurCourseID);
    } catch (const db::DbError&) {
        m_names = CourseParameterNames();
    }
    const QList<CourseParameterNames::Kind> missing = m_names.missing();
    for (CourseParameterNames::Kind kind : missing)
        ui::remind(CourseParameterNames::emptyMessage(kind));
    setEntriesEnabled(ParameterSettings, true);
    setEntriesEnabled(ParameterDependent, missing.isEmpty());
    return missing.isEmpty();
}

// ---------------------------------------------------------------------------------------------------
// Question list and documents

void TKORVOSYSForm::StTreeViewChange(QTreeWidgetItem* item)
{
    if (m_listing)
        return;
    m_list->clear();
    m_list->setSource(m_session.CurCourseID, 0);
    const db::TMyRec* rec = record(item);
    if (!rec || CatalogueLock::isLocked(*rec) || !rec->CanView)
        return;
    const int muluId = rec->MuluId;
    BusyCursor busy;
    for (QLabel* panel : m_panels)
        panel->clear();
    m_panels[0]->setText(QStringLiteral("当前目录号：") + QString::number(muluId));
    entry(QStringLiteral("MediaButton"))->setEnabled(false);
    QVector<QuestionListRow> rows;
    try {
        rows = QuestionList::read(database(), m_session.CurCourseID, muluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读入试题列表失败！"));
        return;
    }
    m_list->setSource(m_session.CurCourseID, muluId);
    if (rows.isEmpty()) {
        clearDocumentView();
        return;
    }
    m_listing = true;
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        items.push_back(new QuestionListItem(QuestionList::texts(rows[i], m_names)));
        if ((i + 1) % ListPaintInterval == 0)
            keepPainted();
    }
    m_list->addTopLevelItems(items);
    m_listing = false;

    SubtreeStatistics stats;
    try {
        stats = SubtreeStatistics::forCatalogues(database(), m_session.CurCourseID, leavesOf(item));
    } catch (const db::DbError&) {
        return;
    }
    m_panels[2]->setText(SubtreeStatistics::typeCountsText(stats, m_names, int(rows.size())));
}

void TKORVOSYSForm::showSelectedCatalogue()
{
    StTreeViewChange(currentCatalogueItem());
}

QVector<int> TKORVOSYSForm::leavesOf(QTreeWidgetItem* item) const
{
    QVector<int> leaves;
    if (!item)
        return leaves;
    if (item->childCount() == 0) {
        leaves.push_back(record(item)->MuluId);
        return leaves;
    }
    for (QTreeWidgetItemIterator it(item); *it; ++it) {
        if (*it != item && !ui::CatalogueTreeView::isAncestor(*it, item))
            break;
        if ((*it)->childCount() == 0)
            leaves.push_back(record(*it)->MuluId);
    }
    return leaves;
}

SubtreeStatistics TKORVOSYSForm::selectedSubtreeStatistics()
{
    return SubtreeStatistics::forCatalogues(database(), m_session.CurCourseID,
                                            leavesOf(currentCatalogueItem()));
}

QList<int> TKORVOSYSForm::selectedQuestionIds() const
{
    return m_list->selectedIds();
}

void TKORVOSYSForm::refreshQuestionRow(int stId)
{
    QTreeWidgetItem* item = m_list->findQuestion(stId);
    if (!item)
        return;
    QuestionListRow row;
    try {
        row = QuestionList::readOne(database(), m_session.CurCourseID, stId);
    } catch (const db::DbError&) {
        return;
    }
    if (row.stId == 0)
        return;
    const QStringList texts = QuestionList::texts(row, m_names);
    for (int c = 0; c < texts.size(); ++c)
        item->setText(c, texts[c]);
}

void TKORVOSYSForm::clearDocumentView()
{
    m_view->clear();
    m_shown = NothingShown;
}

void TKORVOSYSForm::showQuestionItem()
{
    if (m_listing)
        return;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() > 1) {
        if (m_view->state() == word::DocumentView::State::Loaded)
            m_view->clear();
        m_shown = NothingShown;
        entry(QStringLiteral("MediaButton"))->setEnabled(false);
        return;
    }
    if (selected.size() != 1)
        return;
    BusyCursor busy;
    std::optional<QuestionDocuments::Shown> shown;
    try {
        shown = QuestionDocuments(database(), m_session.CurCourseID)
                    .questionWithMedia(QuestionListWidget::questionId(selected.first()));
    } catch (const db::DbError&) {
        shown.reset();
    }
    if (!shown) {
        ui::error(QuestionGoneText);
        return;
    }
    if (!m_view->loadDocx(shown->document))
        m_view->clear();
    m_shown = QuestionShown;
    entry(QStringLiteral("MediaButton"))->setEnabled(shown->media.haveMedia);
}

void TKORVOSYSForm::ShowQuestionClick()
{
    showDocument(QuestionShown);
}

void TKORVOSYSForm::ShowAnswerClick()
{
    showDocument(AnswerShown);
}

void TKORVOSYSForm::showDocument(int which)
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected()) {
        const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (!item)
        return;
    const int stId = QuestionListWidget::questionId(item);
    std::optional<QByteArray> document;
    try {
        QuestionDocuments docs(database(), m_session.CurCourseID);
        document = which == QuestionShown ? docs.question(stId) : docs.answer(stId);
    } catch (const db::DbError&) {
        document.reset();
    }
    if (!document) {
        if (which == QuestionShown)
            ui::error(QuestionGoneText);
        else
            ui::DialogService::instance().message(
                QStringLiteral("错误！"), QStringLiteral("读入该试题答案失败！该试题可能已经不存在。"),
                ui::Icon::Warning);
        return;
    }
    m_view->clear();
    if (!m_view->loadDocx(*document))
        m_view->clear();
    m_shown = which;
}

void TKORVOSYSForm::documentContextMenu(const QPoint& globalPos)
{
    entry(QStringLiteral("ShowQuestionItem"))->setEnabled(m_shown == AnswerShown);
    entry(QStringLiteral("ShowAnswerItem"))->setEnabled(m_shown == QuestionShown);
    entry(QStringLiteral("ModifyDocItem"))
        ->setEnabled(m_shown != NothingShown && isEntryEnabled(QStringLiteral("ModifyQuestionItem")));
    m_documentPopup->popup(globalPos);
}

void TKORVOSYSForm::listContextMenu(const QPoint& pos)
{
    const bool selected = !m_list->selectedItems().isEmpty();
    entry(QStringLiteral("ListDeleteItem"))
        ->setEnabled(selected && isEntryEnabled(QStringLiteral("DeleteQuestionItem")));
    entry(QStringLiteral("ListBatchItem"))
        ->setEnabled(selected && isEntryEnabled(QStringLiteral("BatchParamButton")));
    m_listPopup->popup(m_list->viewport()->mapToGlobal(pos));
}

bool TKORVOSYSForm::eventFilter(QObject* watched, QEvent* event)
{
    // The document view's pop-up: the view's inner widgets are its own business, so the request is
    // caught on its way to any of them.
    if (event->type() == QEvent::ContextMenu && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == m_view || m_view->isAncestorOf(w)) {
            documentContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TKORVOSYSForm::SelectAllClick()
{
    m_list->selectAll();
}

void TKORVOSYSForm::MediaButtonClick()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    std::optional<QuestionDocuments::Media> media;
    try {
        media = QuestionDocuments(database(), m_session.CurCourseID)
                    .media(QuestionListWidget::questionId(selected.first()));
    } catch (const db::DbError&) {
        media.reset();
    }
    if (!media) {
        ui::error(QuestionGoneText);
        return;
    }
    TMEDIAForm form(QuestionDocuments::mediaUrl(m_session.WebServerIP, media->fileName), this);
    form.exec();
}

// ---------------------------------------------------------------------------------------------------
// Moving and copying

void TKORVOSYSForm::setDragMode(bool copy)
{
    m_copyMode = copy;
    entry(QStringLiteral("MoveButton"))->setChecked(!copy);
    entry(QStringLiteral("CopyButton"))->setChecked(copy);
    entry(QStringLiteral("MoveModeItem"))->setIcon(copy ? QIcon() : m_images[CatalogueImages::Active]);
    entry(QStringLiteral("CopyModeItem"))->setIcon(copy ? m_images[CatalogueImages::Active] : QIcon());
}

void TKORVOSYSForm::CopyCatalogueClick()
{
    QTreeWidgetItem* item = currentCatalogueItem();
    const db::TMyRec* rec = record(item);
    if (!rec || item->childCount() > 0 || rec->HasChild)
        return;
    m_copied = *rec;
}

void TKORVOSYSForm::PasteCatalogueClick()
{
    QTreeWidgetItem* item = catalogueForNewChild();
    if (!item)
        return;
    if (m_copied.MuluId == -1) {
        ui::remind(QStringLiteral("源目录为空！"));
        return;
    }
    const std::optional<db::TMyRec> created = addSubCatalogue(item, m_copied.Name);
    if (!created)
        return;

    BusyCursor busy;
    try {
        QuestionTransfer(database(), m_session.CurCourseID)
            .copyCatalogue(m_copied.MuluId, created->MuluId, [this](int done, int total) {
                if (m_progress->maximum() != total)
                    startProgress(total);
                m_progress->setValue(done);
                keepPainted();
            });
    } catch (const db::DbError&) {
        endProgress();
        ui::remind(QStringLiteral("复制试题失败！"));
        return;
    }
    endProgress();
}

void TKORVOSYSForm::startProgress(int maximum)
{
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
    m_progress->reset();
    m_progress->hide();
}

void TKORVOSYSForm::StTreeViewDragDrop(int targetId, const QuestionDragData& data)
{
    if (targetId == 0 || data.courseId != m_session.CurCourseID)
        return;
    QTreeWidgetItem* target = ui::CatalogueTreeView::findItem(m_tree, targetId);
    if (!target)
        return;
    switch (data.origin) {
    case QuestionDragData::Origin::QuestionList:
        dropQuestionsFromList(target, data);
        break;
    case QuestionDragData::Origin::Search:
        dropQuestionsFromSearch(target, data);
        break;
    case QuestionDragData::Origin::Catalogue:
        dropCatalogue(target, data);
        break;
    }
}

void TKORVOSYSForm::dropQuestionsFromList(QTreeWidgetItem* target, const QuestionDragData& data)
{
    QTreeWidgetItem* source = currentCatalogueItem();
    const db::TMyRec* sourceRec = record(source);
    db::TMyRec* targetRec = record(target);
    if (!sourceRec || sourceRec->MuluId != data.sourceCatalogue ||
        m_list->sourceCatalogue() != data.sourceCatalogue)
        return;
    if (target == source || ui::CatalogueTreeView::isAncestor(target, source))
        return;
    if (CatalogueLock::isLocked(*sourceRec) || !unlock(target))
        return;
    if (!sourceRec->CanModify || !targetRec->CanModify) {
        ui::remind(QStringLiteral("没有权限修改源目录或者目标目录！"));
        return;
    }
    const bool copying = m_copyMode;
    const QString failed = copying ? QStringLiteral("复制试题失败！") : QStringLiteral("移动试题失败！");
    try {
        if (store().hasSubCatalogues(targetRec->MuluId)) {
            ui::remind(HasSubCataloguesText);
            return;
        }
    } catch (const db::DbError&) {
        ui::remind(failed);
        return;
    }

    BusyCursor busy;
    startProgress(int(m_list->selectedItems().size()));
    QuestionTransfer transfer(database(), m_session.CurCourseID);
    // Rows leave the selection one by one; no document is read for what remains selected meanwhile.
    const QSignalBlocker quiet(m_list);
    for (;;) {
        const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
        if (selected.isEmpty())
            break;
        // The first selected row in list order.
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < m_list->topLevelItemCount() && !item; ++i)
            if (m_list->topLevelItem(i)->isSelected())
                item = m_list->topLevelItem(i);
        const int stId = QuestionListWidget::questionId(item);
        const QString number = QString::number(stId);
        try {
            if (copying) {
                if (!transfer.copy(stId, targetRec->MuluId)) {
                    ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                    break;
                }
                item->setSelected(false);
            } else {
                if (transfer.move(stId, sourceRec->MuluId, targetRec->MuluId) ==
                    QuestionTransfer::Outcome::NotFound) {
                    ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                    break;
                }
                delete item;
            }
        } catch (const db::DbError&) {
            if (copying)
                ui::remind(failed);
            else
                ui::error(QStringLiteral("移动") + number + QStringLiteral("号试题失败！"));
            break;
        }
        stepProgress();
    }
    endProgress();
    clearDocumentView();
}

void TKORVOSYSForm::dropQuestionsFromSearch(QTreeWidgetItem* target, const QuestionDragData& data)
{
    db::TMyRec* targetRec = record(target);
    if (!unlock(target))
        return;
    try {
        if (store().hasSubCatalogues(targetRec->MuluId)) {
            ui::remind(HasSubCataloguesText);
            return;
        }
    } catch (const db::DbError&) {
        ui::remind(QStringLiteral("移动试题失败！"));
        return;
    }
    const QString noRight = QStringLiteral("没有权限修改源目录或者目标目录！");
    if (!targetRec->CanModify) {
        ui::remind(noRight);
        return;
    }
    BusyCursor busy;
    startProgress(int(data.ids.size()));
    QuestionTransfer transfer(database(), m_session.CurCourseID);
    bool moved = false;
    for (int stId : data.ids) {
        const QString number = QString::number(stId);
        try {
            const std::optional<int> from = transfer.catalogueOf(stId);
            if (!from) {
                ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                break;
            }
            if (*from == targetRec->MuluId) {
                stepProgress();
                continue;
            }
            // The search reaches every catalogue below the start, also those the user may only view.
            const db::TMyRec sourceRights = rightsOf(*from);
            if (!sourceRights.CanModify) {
                ui::remind(noRight);
                break;
            }
            if (transfer.moveKeepingSets(stId, targetRec->MuluId) == QuestionTransfer::Outcome::NotFound) {
                ui::remind(QStringLiteral("找不到") + number + QStringLiteral("号试题！"));
                break;
            }
        } catch (const db::DbError&) {
            ui::error(QStringLiteral("移动") + number + QStringLiteral("号试题失败！"));
            break;
        }
        moved = true;
        if (m_actions.searchQuestionMoved)
            m_actions.searchQuestionMoved(*this, stId);
        stepProgress();
    }
    endProgress();
    if (moved)
        showSelectedCatalogue();
}

void TKORVOSYSForm::dropCatalogue(QTreeWidgetItem* target, const QuestionDragData& data)
{
    if (data.ids.size() != 1)
        return;
    QTreeWidgetItem* source = ui::CatalogueTreeView::findItem(m_tree, data.ids.first());
    db::TMyRec* sourceRec = record(source);
    db::TMyRec* targetRec = record(target);
    if (!sourceRec || target == source || ui::CatalogueTreeView::isAncestor(target, source))
        return;
    if (CatalogueLock::isLocked(*sourceRec) || !unlock(target))
        return;
    if (!sourceRec->CanModify || !targetRec->CanModify) {
        ui::remind(QStringLiteral("没有权限修改源目录或者目标目录！"));
        return;
    }
    QuestionCatalogueStore::Moved moved;
    try {
        moved = store().moveCatalogue(sourceRec->MuluId, targetRec->MuluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("修改目录失败！"));
        return;
    }
    switch (moved.outcome) {
    case QuestionCatalogueStore::Outcome::Done:
        break;
    case QuestionCatalogueStore::Outcome::HoldsQuestions:
        ui::remind(HoldsQuestionsText);
        return;
    case QuestionCatalogueStore::Outcome::Refused:
        return;
    default:
        ui::error(QStringLiteral("修改目录失败！"));
        return;
    }
    QTreeWidgetItem* oldParent = source->parent();
    const bool wasCurrent = m_tree->currentItem() == source;
    {
        const QSignalBlocker block(m_tree);
        if (oldParent)
            oldParent->removeChild(source);
        else
            m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(source));
        target->addChild(source);
        if (wasCurrent)
            m_tree->setCurrentItem(source);
    }
    sourceRec->ParentId = targetRec->MuluId;
    targetRec->HasChild = true;
    rememberRights(*sourceRec);
    rememberRights(*targetRec);
    if (db::TMyRec* oldRec = record(oldParent)) {
        oldRec->HasChild = moved.oldParentHasChildren;
        rememberRights(*oldRec);
        updateImage(oldParent);
    }
    updateImage(source);
    updateImage(target);
}

} // namespace korvo::questionbank
