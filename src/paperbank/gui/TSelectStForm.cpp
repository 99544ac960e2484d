/*
 * Shows the question-bank folders the user may read, the questions of the chosen folder and the
 * chosen question's document, and passes selected question numbers to ManualComposition for the
 * paper the host reports as selected. Tree selection runs through StTreeViewChange, which refills
 * the list and the status panels. List selection runs through StListViewChange, which loads one
 * question into the document view and records in m_shown what is displayed. A locked folder must
 * be opened with a password through unlock before it is listed or kept expanded. While shown, the
 * window filters every application event, so it can hide when a foreign top-level window is
 * activated and can put its own menu on the document view.
 */
#include "paperbank/gui/TSelectStForm.h"

#include "app/SessionState.h"
#include "db/DbError.h"
#include "paperbank/FolderTypeCounts.h"
#include "paperbank/ManualComposition.h"
#include "paperbank/PaperStore.h"
#include "paperbank/gui/PaperBankHost.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/CourseParameterNames.h"
#include "questionbank/QuestionCatalogueRights.h"
#include "questionbank/QuestionDocuments.h"
#include "questionbank/QuestionList.h"
#include "questionbank/gui/CatalogueImages.h"
#include "questionbank/gui/QuestionListWidget.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "ui/DialogService.h"
#include "ui/gui/CatalogueTreeView.h"
#include "word/gui/DocumentView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace korvo::paperbank {

using questionbank::CatalogueImages;
using questionbank::CatalogueLock;

namespace {

// Rows added between two event-loop passes while the list fills. With 450 rows the loop runs after
// rows 200 and 400, so the window keeps painting but takes no user input.
constexpr int QuestionRowsPerPaint = 200;

// Column texts of one list row, in header order. The question number comes first because
// selectedIds and BitBtn10Click read and match it in column 0. Scores show one decimal, so 3
// becomes "3.0" and 2.5 stays "2.5".
QStringList pickingTexts(const questionbank::QuestionListRow& row,
                         const questionbank::CourseParameterNames& names)
{
    return {QString::number(row.stId),       names.typeName(row.tx),
            names.difficultyName(row.nandu), QString::number(row.fenzhi, 'f', 1),
            QString::number(row.timeover),   questionbank::QuestionList::mediaMark(row.haveMedia),
            names.knowledgeName(row.zhishi), names.levelName(row.zhongyao),
            QString::number(row.zjtimes)};
}

} // namespace

TSelectStForm::TSelectStForm(PaperBankHost& host, QWidget* parent) : QWidget(parent, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("TSelectStForm"));
    setWindowTitle(QStringLiteral("生成或修改试卷:"));
    resize(1000, 700);
    // The five icons are indexed by the CatalogueImages constants that updateImage picks.
    for (int i = 0; i < int(m_images.size()); ++i)
        m_images[size_t(i)] = CatalogueImages::icon(i);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("StTreeView"));
    m_tree->setColumnCount(1);
    m_tree->header()->hide();

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("StListView"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("题型"), QStringLiteral("难度"),
                             QStringLiteral("分值"), QStringLiteral("答题时间"), QStringLiteral("多媒体"),
                             QStringLiteral("知识类型"), QStringLiteral("级别"), QStringLiteral("使用次数")});
    m_list->header()->setSectionsClickable(true);
    // Every header click sorts ascending by that column, and a second click does not reverse it.
    // Sorting also changes the order in which selectedIds returns the numbers.
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_list->sortItems(column, Qt::AscendingOrder); });

    // Made without a parent because the scroll area takes it over below. Its fixed page size is
    // what the scroll area scrolls.
    m_view = new word::DocumentView;
    m_view->setObjectName(QStringLiteral("OleContainer1"));
    m_view->setFixedSize(800, 600);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_view);

    auto* add = new QPushButton(QStringLiteral("增加试题"), this);
    add->setObjectName(QStringLiteral("BitBtn10"));
    m_media = new QPushButton(QStringLiteral("查看多媒体内容"), this);
    m_media->setObjectName(QStringLiteral("SpeedButton2"));
    m_media->setEnabled(false);
    auto* quit = new QPushButton(QStringLiteral("退 出"), this);
    quit->setObjectName(QStringLiteral("BitBtn1"));
    connect(add, &QPushButton::clicked, this, &TSelectStForm::BitBtn10Click);
    connect(m_media, &QPushButton::clicked, this, &TSelectStForm::SpeedButton2Click);
    connect(quit, &QPushButton::clicked, this, &TSelectStForm::BitBtn1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_media);
    buttons->addStretch();
    buttons->addWidget(quit);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(m_list);
    right->addWidget(scroll);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setSizes({250, 750});

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // Panel 0 (stretch 0) gets the folder number and panel 1 (stretch 1) the per-type counts;
    // StTreeViewChange fills both.
    for (int i = 0; i < 2; ++i) {
        m_panels[size_t(i)] = new QLabel(status);
        m_panels[size_t(i)]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addWidget(m_panels[size_t(i)], i);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // Only the document view gets this menu, through eventFilter. documentMenu enables entries by
    // position, so the order matters: entry 0 shows the question and entry 1 the answer.
    m_documentPopup = new QMenu(this);
    auto* showQuestion = m_documentPopup->addAction(QStringLiteral("显示题目内容"));
    showQuestion->setObjectName(QStringLiteral("MenuItem5"));
    connect(showQuestion, &QAction::triggered, this, [this] { showQuestionDocument(false); });
    auto* showAnswer = m_documentPopup->addAction(QStringLiteral("显示答案内容"));
    showAnswer->setObjectName(QStringLiteral("MenuItem8"));
    connect(showAnswer, &QAction::triggered, this, [this] { showQuestionDocument(true); });

    // Both the old and the new item are redrawn because a leaf's icon depends on whether it is
    // current; then the new folder is listed.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                updateImage(previous);
                updateImage(current);
                StTreeViewChange(current);
            });
    connect(m_tree, &QTreeWidget::itemClicked, this, &TSelectStForm::StTreeViewClick);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TSelectStForm::expanded);
    // Collapsing needs no password, only a new icon. Expanding goes through expanded, which can
    // undo it.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TSelectStForm::updateImage);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TSelectStForm::StListViewChange);

    buildTree();
}

TSelectStForm::~TSelectStForm()
{
    // Removes the application-wide filter in case the window is destroyed while still shown;
    // otherwise hideEvent has already removed it.
    qApp->removeEventFilter(this);
}

void TSelectStForm::buildTree()
{
    app::SessionState& session = m_host.session();
    db::CatalogueRights rights;
    try {
        rights = questionbank::QuestionCatalogueRights::load(m_host.database(), session.CurCourseID,
                                                             session.UserAccount);
    } catch (const db::DbError&) {
        // A failed catalogue read leaves the tree empty after the message.
        ui::error(QStringLiteral("读题库目录失败！，该课程可能已经被删除。"));
        return;
    }
    ui::CatalogueTreeView::fill(m_tree, questionbank::QuestionCatalogueRights::tree(rights));
    // Every item gets its first icon here; later changes redraw single items.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        updateImage(*it);
}

// Picks the icon in priority order. A locked folder shows Locked, and a folder with a password
// that is already unlocked shows Unlocked. A folder with children, loaded or only flagged by
// HasChild, shows Open while expanded. A leaf shows Open only while it is the current item. Items
// without a record keep their icon.
void TSelectStForm::updateImage(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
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

// Returns true when the folder may be used: either it is not locked or the typed password unlocked
// it. Cancelling the prompt or a wrong password returns false and leaves the record locked.
bool TSelectStForm::unlock(QTreeWidgetItem* item)
{
    db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    if (!rec)
        return false;
    if (!CatalogueLock::isLocked(*rec))
        return true;
    const std::optional<QString> given =
        ui::inputBox(QStringLiteral("口令"), QStringLiteral("请输入目录访问口令："), {}, true);
    if (!given || !CatalogueLock::unlock(*rec, *given))
        return false;
    updateImage(item);
    return true;
}

// A folder that stays locked is folded again with signals blocked, so itemCollapsed does not fire.
// The icon is redrawn here in either case.
void TSelectStForm::expanded(QTreeWidgetItem* item)
{
    if (!unlock(item)) {
        const QSignalBlocker block(m_tree);
        item->setExpanded(false);
    }
    updateImage(item);
}

// Clicking a locked folder that is already current raises no currentItemChanged. So the click is
// where the password is asked and, once it is given, where the folder is listed.
void TSelectStForm::StTreeViewClick(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    if (rec && CatalogueLock::isLocked(*rec) && unlock(item))
        StTreeViewChange(item);
}

void TSelectStForm::StTreeViewChange(QTreeWidgetItem* item)
{
    const db::TMyRec* rec = ui::CatalogueTreeView::record(item);
    // Nothing is listed for a missing record, a locked or unviewable folder, or while a listing is
    // still running. m_listing stops the processEvents calls below from starting a second fill.
    if (!rec || CatalogueLock::isLocked(*rec) || !rec->CanView || m_listing)
        return;
    const int courseId = m_host.session().CurCourseID;
    for (QLabel* panel : m_panels)
        panel->clear();
    m_panels[0]->setText(QStringLiteral("当前目录号：") + QString::number(rec->MuluId));
    QVector<questionbank::QuestionListRow> rows;
    QString counts;
    // Both reads finish before the list is touched, so a database error keeps the previous rows;
    // only the panels have already changed.
    try {
        rows = questionbank::QuestionList::read(m_host.database(), courseId, rec->MuluId);
        counts = FolderTypeCounts::text(m_host.database(), courseId, rec->MuluId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读入试题列表失败！"));
        return;
    }
    m_listing = true;
    {
        // Signals are blocked so clearing and refilling does not call StListViewChange for each
        // row.
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (int i = 0; i < rows.size(); ++i) {
            m_list->addTopLevelItem(
                new questionbank::QuestionListItem(pickingTexts(rows[i], m_host.parameterNames())));
            if ((i + 1) % QuestionRowsPerPaint == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    m_listing = false;
    m_panels[1]->setText(counts);
    // An empty folder also empties the document view. Otherwise the last question shown stays
    // visible until another one is chosen.
    if (rows.isEmpty()) {
        m_view->clear();
        m_shown = 0;
    }
}

// Question numbers of the selected rows, read from column 0 in the list's current order.
QList<int> TSelectStForm::selectedIds() const
{
    QList<int> ids;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            ids << m_list->topLevelItem(i)->text(0).toInt();
    return ids;
}

// Acts only on exactly one selected row, so widening a selection keeps the previous document on
// screen. A read error and a missing question are handled alike: the view is cleared, m_shown
// becomes 0 and an error is shown. On success the media button follows the question's media flag.
void TSelectStForm::StListViewChange()
{
    const QList<int> ids = selectedIds();
    if (ids.size() != 1)
        return;
    std::optional<questionbank::QuestionDocuments::Shown> shown;
    try {
        shown = questionbank::QuestionDocuments(m_host.database(), m_host.session().CurCourseID)
                    .questionWithMedia(ids.first());
    } catch (const db::DbError&) {
        shown.reset();
    }
    if (!shown || !m_view->loadDocx(shown->document)) {
        m_view->clear();
        m_shown = 0;
        ui::error(QStringLiteral("读入该试题内容失败！该试题可能已经不存在。"));
        return;
    }
    m_shown = 1;
    m_media->setEnabled(shown->media.haveMedia);
}

// Loads the question or its answer for the single selected row and sets m_shown to 1 or 2, so
// documentMenu then offers the other one.
void TSelectStForm::showQuestionDocument(bool answer)
{
    const QList<int> ids = selectedIds();
    if (ids.size() != 1)
        return;
    std::optional<QByteArray> document;
    try {
        questionbank::QuestionDocuments docs(m_host.database(), m_host.session().CurCourseID);
        document = answer ? docs.answer(ids.first()) : docs.question(ids.first());
    } catch (const db::DbError&) {
        document.reset();
    }
    if (document && m_view->loadDocx(*document)) {
        m_shown = answer ? 2 : 1;
        return;
    }
    m_view->clear();
    m_shown = 0;
    ui::error(answer ? QStringLiteral("读入该试题答案失败！该试题可能已经不存在。")
                     : QStringLiteral("读入该试题内容失败！该试题可能已经不存在。"));
}

// With a question shown only the answer entry is enabled, and with an answer shown only the
// question entry. With nothing shown, both are disabled.
void TSelectStForm::documentMenu(const QPoint& globalPos)
{
    const QList<QAction*> actions = m_documentPopup->actions();
    actions[0]->setEnabled(m_shown == 2);
    actions[1]->setEnabled(m_shown == 1);
    m_documentPopup->popup(globalPos);
}

// Uses the first selected row even when several are selected. The media address is built from the
// session's web server and the stored file name, and it opens in a modal TMEDIAForm.
void TSelectStForm::SpeedButton2Click()
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    std::optional<questionbank::QuestionDocuments::Media> media;
    try {
        media = questionbank::QuestionDocuments(m_host.database(), m_host.session().CurCourseID)
                    .media(ids.first());
    } catch (const db::DbError&) {
        media.reset();
    }
    if (!media) {
        ui::error(QStringLiteral("读入该试题内容失败！该试题可能已经不存在。"));
        return;
    }
    questionbank::TMEDIAForm form(
        questionbank::QuestionDocuments::mediaUrl(m_host.session().WebServerIP, media->fileName), this);
    form.exec();
}

// Adds the selected questions to the host's working list in selectedIds order. It needs exactly
// one paper selected in the paper bank, and that paper must be composed; hand-entered papers are
// refused.
void TSelectStForm::BitBtn10Click()
{
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return;
    if (m_host.selectedPaperIds().size() != 1) {
        ui::remind(QStringLiteral("请到试卷库窗口先选定一试卷！"));
        return;
    }
    const std::optional<PaperRecord> paper = m_host.selectedPaper();
    if (!paper) {
        ui::remind(QStringLiteral("请到试卷库窗口先选定一试卷！"));
        return;
    }
    if (!paper->composed) {
        ui::remind(QStringLiteral("手工录入的试卷不能增加试题！"));
        return;
    }
    PaperStore store(m_host.database(), m_host.session().CurCourseID);
    ManualComposition::Added added;
    // A database error is reported like a missing question, naming the first selected number.
    try {
        added = ManualComposition::add(m_host.workingList(), store, ids);
    } catch (const db::DbError&) {
        added.outcome = ManualComposition::Outcome::Missing;
        added.questionId = ids.value(0);
    }
    {
        // The first added.count ids were taken, so their rows are deselected with signals blocked,
        // and no document is loaded per change. With ids 5, 8, 9 and a count of 2, rows 5 and 8
        // lose their selection and 9 stays selected.
        const QSignalBlocker block(m_list);
        for (int i = 0; i < added.count; ++i)
            if (QTreeWidgetItem* item =
                    m_list->findItems(QString::number(ids[i]), Qt::MatchExactly, 0).value(0))
                item->setSelected(false);
    }
    // What was added stays in the paper, also when a later question stopped the adding.
    if (added.count > 0)
        m_host.workingListChanged();
    const QString number = QString::number(added.questionId);
    // questionId names the question the message is about; any other outcome shows no message.
    if (added.outcome == ManualComposition::Outcome::Duplicate)
        ui::remind(QStringLiteral("编号为") + number + QStringLiteral("的题目和试卷中的已有题目重复！"));
    else if (added.outcome == ManualComposition::Outcome::Missing)
        ui::error(QStringLiteral("编号为") + number + QStringLiteral("试题可能已经不存在。"));
}

void TSelectStForm::BitBtn1Click()
{
    hide();
}

void TSelectStForm::showPicking()
{
    show();
    raise();
    activateWindow();
}

void TSelectStForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Installed on the application, so the filter sees events of every object while the window is
    // visible.
    qApp->installEventFilter(this);
}

void TSelectStForm::hideEvent(QHideEvent* event)
{
    // The filter goes first, then the hidden handler runs. The handler runs on every hide,
    // including those from eventFilter, closeEvent and the quit button.
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
    if (m_onHidden)
        m_onHidden();
}

void TSelectStForm::closeEvent(QCloseEvent* event)
{
    // Closing only hides: the window lives as long as the paper bank.
    event->ignore();
    hide();
}

// True when the window is this form or has it somewhere up its parent chain.
bool TSelectStForm::isOwnWindow(const QWidget* window) const
{
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

bool TSelectStForm::eventFilter(QObject* watched, QEvent* event)
{
    // Activating any other top-level window hides the picker; windows under it in the parent chain
    // do not.
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && !isOwnWindow(window))
            hide();
    }
    // A context menu anywhere inside the document view is replaced by the document menu and
    // consumed, so the view's own menu does not appear.
    if (event->type() == QEvent::ContextMenu && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == m_view || m_view->isAncestorOf(w)) {
            documentMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvo::paperbank
