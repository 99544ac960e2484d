/*
 * Searches the question bank below a start catalogue. activateFor resets the window for a start
 * and shows it. StartButtonClick checks the ticked conditions and starts a TSearchThread, whose
 * entering, found, failed and done reports fill the TSearchFormResults model and the status
 * labels. Picking one result shows its question document; context menus show the question or
 * answer, open the caller's editor, or delete the selected questions, each gated by the session's
 * catalogue rights and the bank window's menu state. m_thread is the running search; retired
 * searches are stopped and waited for on destruction. While shown, an application-wide filter
 * hides the window when another top-level window activates.
 */
#include "questionbank/gui/TSearchForm.h"

#include "app/SessionState.h"
#include "app/gui/WindowFactory.h"
#include "db/Database.h"
#include "db/TMyRec.h"
#include "questionbank/QuestionCatalogueRights.h"
#include "questionbank/QuestionDeletion.h"
#include "questionbank/QuestionDocuments.h"
#include "questionbank/QuestionEditorContext.h"
#include "questionbank/QuestionEditorLoader.h"
#include "questionbank/SearchStore.h"
#include "questionbank/SearchThread.h"
#include "questionbank/gui/TKORVOSYSFormSupport.h"
#include "questionbank/gui/TSearchFormResults.h"
#include "ui/DialogService.h"
#include "word/gui/DocumentView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace korvo::questionbank {
namespace {

// Shown when a document read throws or returns nothing.
const QString QuestionReadFailedText = QStringLiteral("读入该试题内容失败！该试题可能已经不存在。");
const QString AnswerReadFailedText = QStringLiteral("读入该试题答案失败！该试题可能已经不存在。");

QCheckBox* checkBox(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Sets the object name and returns the same pointer, so a widget can be made and named in one
// expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Context menus of the document view's inner widgets go to the view, which shows the window's menu.
void routeContextMenus(QWidget* view)
{
    // The view emits customContextMenuRequested itself. Its children get NoContextMenu so Qt hands
    // their right-clicks to the view. Only children that exist at this call are covered.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* child : view->findChildren<QWidget*>())
        child->setContextMenuPolicy(Qt::NoContextMenu);
}

} // namespace

TSearchForm::TSearchForm(Links links, QWidget* parent)
    : QWidget(parent, Qt::Window), m_links(std::move(links))
{
    setObjectName(QStringLiteral("TSearchForm"));
    setWindowTitle(QStringLiteral("搜索"));
    resize(960, 720);

    // Conditions: each value with its tick box; only ticked ones apply.
    m_questionCheck = checkBox(this, "QuestionTextCheck", "试题内容包含文字：");
    m_questionEdit = named(new QLineEdit(this), "QuestionTextEdit");
    m_answerCheck = checkBox(this, "AnswerTextCheck", "并且试题答案包含文字：");
    m_answerEdit = named(new QLineEdit(this), "AnswerTextEdit");
    m_typeCheck = checkBox(this, "TypeCheck", "题型：");
    m_typeList = named(new QComboBox(this), "TypeList");
    m_difficultyCheck = checkBox(this, "DifficultyCheck", "难度：");
    m_difficultyList = named(new QComboBox(this), "DifficultyList");
    m_knowledgeCheck = checkBox(this, "KnowledgeCheck", "知识类型：");
    m_knowledgeList = named(new QComboBox(this), "KnowledgeList");
    m_levelCheck = checkBox(this, "LevelCheck", "级别：");
    m_levelList = named(new QComboBox(this), "LevelList");
    m_scoreCheck = checkBox(this, "ScoreCheck", "分值：");
    m_scoreEdit = named(new QLineEdit(this), "ScoreEdit");
    m_timeCheck = checkBox(this, "TimeCheck", "答题时间：");
    m_timeEdit = named(new QLineEdit(this), "TimeEdit");
    // setSearching disables all of these together, so the conditions cannot change while a search
    // runs.
    m_conditionControls = {m_questionCheck,  m_questionEdit,  m_answerCheck,     m_answerEdit,
                           m_typeCheck,      m_typeList,      m_difficultyCheck, m_difficultyList,
                           m_knowledgeCheck, m_knowledgeList, m_levelCheck,      m_levelList,
                           m_scoreCheck,     m_scoreEdit,     m_timeCheck,       m_timeEdit};

    auto* conditions = new QGridLayout;
    conditions->addWidget(m_questionCheck, 0, 0);
    conditions->addWidget(m_questionEdit, 0, 1, 1, 3);
    conditions->addWidget(m_answerCheck, 1, 0);
    conditions->addWidget(m_answerEdit, 1, 1, 1, 3);
    conditions->addWidget(m_typeCheck, 2, 0);
    conditions->addWidget(m_typeList, 2, 1);
    conditions->addWidget(m_difficultyCheck, 2, 2);
    conditions->addWidget(m_difficultyList, 2, 3);
    conditions->addWidget(m_knowledgeCheck, 3, 0);
    conditions->addWidget(m_knowledgeList, 3, 1);
    conditions->addWidget(m_levelCheck, 3, 2);
    conditions->addWidget(m_levelList, 3, 3);
    conditions->addWidget(m_scoreCheck, 4, 0);
    conditions->addWidget(m_scoreEdit, 4, 1);
    conditions->addWidget(m_timeCheck, 4, 2);
    conditions->addWidget(m_timeEdit, 4, 3);
    conditions->setColumnStretch(1, 1);
    conditions->setColumnStretch(3, 1);

    m_startButton = named(new QPushButton(QStringLiteral("开始搜索"), this), "StartButton");
    m_stopButton = named(new QPushButton(QStringLiteral("停止搜索"), this), "StopButton");
    m_stopButton->setEnabled(false);
    // Runs while a search does (a busy bar stands for the animation).
    m_animation = named(new QProgressBar(this), "SearchAnimation");
    // A range of 0 to 0 makes the bar show a busy indicator instead of a percentage.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setVisible(false);
    connect(m_startButton, &QPushButton::clicked, this, &TSearchForm::StartButtonClick);
    connect(m_stopButton, &QPushButton::clicked, this, &TSearchForm::StopButtonClick);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_animation);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(conditions, 1);
    top->addLayout(buttons);

    m_catalogueLabel = named(new QLabel(this), "CatalogueLabel");
    m_startIdLabel = named(new QLabel(QStringLiteral("起始节点值："), this), "StartIdLabel");
    // Hidden, but activateFor keeps its text up to date with the start id.
    m_startIdLabel->setVisible(false);
    m_searchingLabel = named(new QLabel(this), "SearchingLabel");
    m_countLabel = named(new QLabel(QStringLiteral("0"), this), "CountLabel");
    auto* status = new QHBoxLayout;
    status->addWidget(named(new QLabel(QStringLiteral("搜索目录："), this), "CatalogueCaption"));
    status->addWidget(m_catalogueLabel);
    status->addWidget(m_startIdLabel);
    status->addSpacing(16);
    status->addWidget(named(new QLabel(QStringLiteral("正在搜索目录："), this), "SearchingCaption"));
    status->addWidget(m_searchingLabel, 1);
    status->addWidget(named(new QLabel(QStringLiteral("搜索到的试题数："), this), "CountCaption"));
    status->addWidget(m_countLabel);

    m_results = new TSearchFormResults(this);
    m_list = named(new QTreeView(this), "ResultList");
    m_list->setModel(m_results);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    // Several rows can be selected for deletion. Rows can be dragged out, but nothing can be
    // dropped on the list.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->header()->setStretchLastSection(false);
    // Column widths come from the model, one per column.
    const QVector<int> widths = TSearchFormResults::widths();
    for (int i = 0; i < widths.size(); ++i)
        m_list->setColumnWidth(i, widths.at(i));
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TSearchForm::resultSelectionChanged);

    m_resultPopup = named(new QMenu(this), "ResultPopup");
    m_deleteItem = named(m_resultPopup->addAction(QStringLiteral("删除试题")), "DeleteResultItem");
    connect(m_deleteItem, &QAction::triggered, this, &TSearchForm::DeleteResultItemClick);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The delete item is refreshed just before the menu opens, because the selection may have
        // changed since.
        updateResultMenu();
        m_resultPopup->popup(m_list->viewport()->mapToGlobal(pos));
    });

    m_view = new word::DocumentView(this);
    m_documentPopup = named(new QMenu(this), "DocumentPopup");
    m_showQuestionItem =
        named(m_documentPopup->addAction(QStringLiteral("显示题目内容")), "ShowQuestionItem");
    m_showAnswerItem = named(m_documentPopup->addAction(QStringLiteral("显示答案内容")), "ShowAnswerItem");
    m_documentPopup->addSeparator();
    m_modifyItem = named(m_documentPopup->addAction(QStringLiteral("修改试题")), "ModifyQuestionItem");
    connect(m_showQuestionItem, &QAction::triggered, this, &TSearchForm::ShowQuestionItemClick);
    connect(m_showAnswerItem, &QAction::triggered, this, &TSearchForm::ShowAnswerItemClick);
    connect(m_modifyItem, &QAction::triggered, this, &TSearchForm::ModifyQuestionItemClick);
    routeContextMenus(m_view);
    // The view itself emits the request, so pos is mapped from the view, not from a viewport.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        updateDocumentMenu();
        m_documentPopup->popup(m_view->mapToGlobal(pos));
    });

    auto* splitter = named(new QSplitter(Qt::Vertical, this), "ResultSplitter");
    splitter->addWidget(m_list);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(status);
    layout->addWidget(splitter, 1);

    // Sets the menu items' enabled state before any selection or document exists.
    updateDocumentMenu();
    updateResultMenu();
}

TSearchForm::~TSearchForm()
{
    // The running search joins the retired ones. Each retired thread that still exists is asked to
    // stop and then waited for, which blocks until it ends; those already deleted have null
    // pointers and are skipped.
    retireThread();
    for (const QPointer<TSearchThread>& t : std::as_const(m_retired)) {
        if (t) {
            t->requestStop();
            t->wait();
        }
    }
}

int TSearchForm::courseId() const
{
    // Without a session the course id is 0.
    return m_links.session ? m_links.session->CurCourseID : 0;
}

void TSearchForm::activateFor(int startId, const QString& startName)
{
    // Retiring first detaches the old search's reports before the list and labels are reset for
    // the new start. setSearching(false) re-enables the conditions that the old search had locked.
    retireThread();
    setSearching(false);
    m_startId = startId;
    m_catalogueLabel->setText(startName);
    m_startIdLabel->setText(QStringLiteral("起始节点值：") + QString::number(startId));
    m_searchingLabel->clear();
    m_results->clear();
    m_results->setCourse(courseId());
    clearDocument();
    m_countLabel->setText(QStringLiteral("0"));
    // The lists are reloaded on every activation, since the course comes from the session each
    // time.
    loadParameterLists();
    updateResultMenu();
    show();
    raise();
    activateWindow();
}

void TSearchForm::loadParameterLists()
{
    using Kind = CourseParameterNames::Kind;
    const std::pair<Kind, QComboBox*> lists[] = {{Kind::QuestionType, m_typeList},
                                                 {Kind::Difficulty, m_difficultyList},
                                                 {Kind::KnowledgeType, m_knowledgeList},
                                                 {Kind::Level, m_levelList}};
    // Cleared first, so a missing database or a failed read leaves the lists empty rather than
    // showing another course's choices. A DbError part way through keeps the lists filled so far.
    for (const auto& [kind, list] : lists)
        list->clear();
    if (!m_links.database)
        return;
    try {
        SearchStore store(*m_links.database, courseId());
        for (const auto& [kind, list] : lists) {
            for (const SearchStore::Choice& c : store.choices(kind))
                list->addItem(c.name, c.id);
            // Each non-empty list starts on its first choice.
            if (list->count() > 0)
                list->setCurrentIndex(0);
        }
        m_results->setNames(CourseParameterNames::load(*m_links.database, courseId()));
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读入试题参数失败！"));
    }
}

SearchInput TSearchForm::input() const
{
    const auto chosen = [](const QComboBox* list) {
        // An empty list gives -1.
        return list->currentIndex() < 0 ? -1 : list->currentData().toInt();
    };
    SearchInput in;
    in.questionTicked = m_questionCheck->isChecked();
    in.questionText = m_questionEdit->text();
    in.answerTicked = m_answerCheck->isChecked();
    in.answerText = m_answerEdit->text();
    in.typeTicked = m_typeCheck->isChecked();
    in.typeId = chosen(m_typeList);
    in.difficultyTicked = m_difficultyCheck->isChecked();
    in.difficultyId = chosen(m_difficultyList);
    in.knowledgeTicked = m_knowledgeCheck->isChecked();
    in.knowledgeId = chosen(m_knowledgeList);
    in.levelTicked = m_levelCheck->isChecked();
    in.levelId = chosen(m_levelList);
    in.scoreTicked = m_scoreCheck->isChecked();
    in.scoreText = m_scoreEdit->text();
    in.timeTicked = m_timeCheck->isChecked();
    in.timeText = m_timeEdit->text();
    return in;
}

void TSearchForm::StartButtonClick()
{
    // Start does nothing while a search runs or when there is no database.
    if (m_thread || !m_links.database)
        return;
    // conditions() gives either a Refusal or the SearchConditions to search with. On a refusal the
    // window is left unchanged.
    const auto checked = input().conditions();
    if (const auto* refusal = std::get_if<SearchInput::Refusal>(&checked)) {
        ui::DialogService::instance().message(refusal->title, refusal->text, ui::Icon::Information);
        return;
    }

    m_results->clear();
    clearDocument();
    m_searchingLabel->clear();
    m_countLabel->setText(QStringLiteral("0"));
    setSearching(true);

    TSearchThread::Request request;
    // The thread gets the database URL, not the Database object.
    request.url = m_links.database->url();
    request.courseId = courseId();
    request.startId = m_startId;
    // Without a session the user account is 0.
    request.userAccount = m_links.session ? m_links.session->UserAccount : 0;
    request.conditions = std::get<SearchConditions>(checked);
    m_thread = new TSearchThread(request);
    m_thread->setPace(m_pace);
    // Reports of a search that was retired (the window was activated for another start meanwhile) may
    // still be queued; only the running search's reach the window.
    TSearchThread* const running = m_thread;
    connect(m_thread, &TSearchThread::entering, this, [this, running](const QString& path, int) {
        if (running != m_thread)
            return;
        m_searchingLabel->setText(path);
        // The count is refreshed here as well, so it keeps up even when a catalogue adds no
        // results.
        m_countLabel->setText(QString::number(m_results->count()));
    });
    connect(m_thread, &TSearchThread::found, this, [this, running](const SearchResults& batch) {
        if (running != m_thread)
            return;
        m_results->append(batch);
        m_countLabel->setText(QString::number(m_results->count()));
    });
    connect(m_thread, &TSearchThread::failed, this, [this, running](const QString& text) {
        if (running != m_thread)
            return;
        ui::DialogService::instance().message(QStringLiteral("错误！"), text, ui::Icon::Error);
    });
    connect(m_thread, &TSearchThread::done, this, [this, running] {
        if (running != m_thread)
            return;
        // m_thread is cleared before setSearching(false). Start then works again, and removeResult
        // and deletion update the count themselves.
        m_thread = nullptr;
        m_countLabel->setText(QString::number(m_results->count()));
        setSearching(false);
        // Emits the final number of results.
        Q_EMIT searchFinished(m_results->count());
    });
    // The thread deletes itself after it finishes. Its QPointer in m_retired then becomes null.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

void TSearchForm::StopButtonClick()
{
    // This only asks the thread to stop. The buttons keep their searching state until done
    // arrives; only the busy bar is hidden at once.
    if (m_thread)
        m_thread->requestStop();
    m_animation->setVisible(false);
}

void TSearchForm::setSearching(bool searching)
{
    m_animation->setVisible(searching);
    m_startButton->setEnabled(!searching);
    m_stopButton->setEnabled(searching);
    for (QWidget* w : std::as_const(m_conditionControls))
        w->setEnabled(!searching);
}

// A search of an earlier start: its results no longer belong in the list. It stops at its next run of
// catalogues and deletes itself; the window waits for it only when it is destroyed first.
void TSearchForm::retireThread()
{
    if (!m_thread)
        return;
    // This drops only the links whose receiver is this window. The finished-to-deleteLater link
    // targets the thread itself and stays.
    disconnect(m_thread, nullptr, this, nullptr);
    m_thread->requestStop();
    m_retired << QPointer<TSearchThread>(m_thread);
    m_thread = nullptr;
}

QList<int> TSearchForm::selectedQuestionIds() const
{
    // Maps the selected rows to question ids through the model.
    return m_results->questionIds(m_list->selectionModel()->selectedRows());
}

void TSearchForm::removeResult(int stId)
{
    m_results->removeQuestion(stId);
    // During a search the entering, found and done handlers keep the count, so it is set here only
    // when no search runs.
    if (!m_thread)
        m_countLabel->setText(QString::number(m_results->count()));
}

void TSearchForm::resultSelectionChanged()
{
    updateResultMenu();
    const QList<int> ids = selectedQuestionIds();
    // One selected result shows its question, and several clear the document. An empty selection
    // leaves the current document shown.
    if (ids.size() == 1)
        showQuestion(ids.first());
    else if (ids.size() > 1)
        clearDocument();
}

void TSearchForm::clearDocument()
{
    m_view->clear();
    m_shown = 0;
}

// m_shown records what the view shows: 0 nothing, 1 question, 2 answer. It drives the document
// menu.
void TSearchForm::showQuestion(int stId)
{
    std::optional<QByteArray> doc;
    try {
        doc = QuestionDocuments(*m_links.database, courseId()).question(stId);
    } catch (const db::DbError&) {
    }
    // A DbError is treated like a missing document. The view and m_shown then stay as they were.
    if (!doc) {
        ui::error(QuestionReadFailedText);
        return;
    }
    QString problem;
    // A document that cannot be displayed leaves m_shown at 0, so the menu offers neither switch
    // nor modify.
    if (!m_view->loadDocx(*doc, &problem)) {
        m_shown = 0;
        ui::error(problem);
        return;
    }
    m_shown = 1;
}

void TSearchForm::showAnswer(int stId)
{
    std::optional<QByteArray> doc;
    try {
        doc = QuestionDocuments(*m_links.database, courseId()).answer(stId);
    } catch (const db::DbError&) {
    }
    // A missing answer is reported as a warning, not an error.
    if (!doc) {
        ui::DialogService::instance().message(QStringLiteral("错误！"), AnswerReadFailedText,
                                              ui::Icon::Warning);
        return;
    }
    QString problem;
    if (!m_view->loadDocx(*doc, &problem)) {
        m_shown = 0;
        ui::error(problem);
        return;
    }
    m_shown = 2;
}

void TSearchForm::ShowQuestionItemClick()
{
    const QList<int> ids = selectedQuestionIds();
    if (ids.size() == 1)
        showQuestion(ids.first());
}

void TSearchForm::ShowAnswerItemClick()
{
    const QList<int> ids = selectedQuestionIds();
    if (ids.size() == 1)
        showAnswer(ids.first());
}

void TSearchForm::updateDocumentMenu()
{
    // Each show item is enabled only while the other document is shown. For example, with the
    // question shown (1), only "显示答案内容" is enabled.
    m_showQuestionItem->setEnabled(m_shown == 2);
    m_showAnswerItem->setEnabled(m_shown == 1);
    // Modify also needs a shown document and the bank window's own item to be enabled. Without the
    // callback it stays disabled.
    m_modifyItem->setEnabled(m_shown != 0 && m_links.bankEntryEnabled &&
                             m_links.bankEntryEnabled(QStringLiteral("ModifyQuestionItem")));
}

void TSearchForm::updateResultMenu()
{
    m_deleteItem->setEnabled(!selectedQuestionIds().isEmpty() && m_links.bankEntryEnabled &&
                             m_links.bankEntryEnabled(QStringLiteral("DeleteQuestionItem")));
}

db::TMyRec TSearchForm::rightsOf(int muluId) const
{
    // Without a session the rights are a default TMyRec.
    db::TMyRec none;
    if (!m_links.session)
        return none;
    // Account 0 gets every right, so its CanModify and CanDelete checks always pass.
    if (m_links.session->UserAccount == 0) {
        QuestionCatalogueRights::grantAll(none);
        return none;
    }
    // Otherwise the session's record for this catalogue is used, or a default one when the session
    // has none for it.
    for (const db::TMyRec& rec : m_links.session->CatalogueRights) {
        if (rec.MuluId == muluId)
            return rec;
    }
    return none;
}

void TSearchForm::ModifyQuestionItemClick()
{
    const QList<int> ids = selectedQuestionIds();
    if (ids.size() != 1) {
        ui::remind(QStringLiteral("没有选定要修改的试题！"));
        return;
    }
    const int stId = ids.first();
    std::optional<QuestionEditorLoader::Loaded> loaded;
    try {
        // A DbError is treated like a question that is not found.
        loaded = QuestionEditorLoader::load(*m_links.database, courseId(), stId);
    } catch (const db::DbError&) {
    }
    if (!loaded) {
        ui::error(QuestionEditorLoader::NotFoundText);
        return;
    }
    // The result may lie in any catalogue below the start; the edit needs the right on that one.
    if (!rightsOf(loaded->muluId).CanModify) {
        ui::remind(bankwindow::NoModifyRight);
        return;
    }
    if (!m_links.runEditor) {
        ui::inform(app::WindowFactory::notAvailableText());
        return;
    }

    // m_current is a member because the editor works on it through context.current during
    // runEditor.
    m_current = loaded->record;
    QuestionEditorContext context;
    context.session = m_links.session;
    context.database = m_links.database;
    context.mode = EditMode::Change;
    context.muluId = loaded->muluId;
    context.questionId = stId;
    context.current = &m_current;
    context.opener = AnswerKeyRules::Opener::Search;
    context.questionDocx = loaded->questionDocx;
    context.answerDocx = loaded->answerDocx;
    // The bank window is told that a change is in progress, and told None afterwards whether or
    // not the editor saved.
    if (m_links.setBankEditMode)
        m_links.setBankEditMode(int(EditMode::Change));
    const bool saved = m_links.runEditor(context, this);
    if (m_links.setBankEditMode)
        m_links.setBankEditMode(int(EditMode::None));
    if (!saved)
        return;

    // Show the question as saved: its list row, and its document when one is shown.
    std::optional<SearchResult> now;
    try {
        now = SearchStore(*m_links.database, courseId()).result(stId);
    } catch (const db::DbError&) {
    }
    // A question that can no longer be read as a result leaves the list.
    if (now)
        m_results->replace(*now);
    else
        m_results->removeQuestion(stId);
    // Reloads the same kind of document that was shown before the edit.
    if (m_shown == 2)
        showAnswer(stId);
    else if (m_shown == 1)
        showQuestion(stId);
    if (m_links.questionEdited)
        m_links.questionEdited(stId);
}

void TSearchForm::DeleteResultItemClick()
{
    const QList<int> ids = selectedQuestionIds();
    if (ids.isEmpty()) {
        ui::remind(QuestionDeletion::NothingSelectedText);
        return;
    }
    // Deleting needs the modify and the delete right on each question's own catalogue.
    for (int id : ids) {
        const db::TMyRec rights = rightsOf(m_results->at(m_results->rowOf(id)).muluId);
        if (!rights.CanModify || !rights.CanDelete) {
            ui::remind(bankwindow::NoModifyRight);
            return;
        }
    }
    if (ui::DialogService::instance().ask(QStringLiteral("警告!"), QuestionDeletion::ConfirmText,
                                          ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes)
        return;

    QuestionDeletion deletion(*m_links.database, courseId());
    for (int id : ids) {
        const int row = m_results->rowOf(id);
        // An id whose row is already gone, such as a repeated id, is skipped.
        if (row < 0)
            continue;
        const int muluId = m_results->at(row).muluId;
        // The row is removed before the delete is tried, so a failed delete still drops it from
        // the list after reporting the error.
        m_results->removeQuestion(id);
        if (!deletion.deleteQuestion(muluId, id))
            ui::DialogService::instance().message(QStringLiteral("错误!"), QStringLiteral("删除试题失败！"),
                                                  ui::Icon::Error);
    }
    // The shown document may belong to a deleted question, so it is cleared.
    clearDocument();
    if (!m_thread)
        m_countLabel->setText(QString::number(m_results->count()));
    if (m_links.questionsDeleted)
        m_links.questionsDeleted();
}

void TSearchForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The application-wide filter is active only while the window is visible; hideEvent removes
    // it.
    qApp->installEventFilter(this);
}

void TSearchForm::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool TSearchForm::isOwnWindow(const QWidget* window) const
{
    // Walks up the parent chain, so a dialog or menu parented to this window counts as its own.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

bool TSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // At once: a click that activates the bank window may show this window again right after.
        if (window->isWindow() && !isOwnWindow(window))
            hide();
    }
    // The base result is returned, so the activation event is never swallowed.
    return QWidget::eventFilter(watched, event);
}

} // namespace korvo::questionbank
