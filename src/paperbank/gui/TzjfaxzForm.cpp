/*
 * Lists the composition strategies of one paper folder for the current course and composes a paper
 * from the selected one. Selecting a strategy reads it from StrategyStore to show its name and
 * default paper name. "新增" and "修改" run a StrategyEditor through the Tsetupform settings dialog
 * and save the result, and "删除" removes the strategy. "开始组卷" and "精确组卷" share compose, which
 * checks the inputs, prepares the request against the shared StrategyWorkspace and solves it
 * behind a cancellable progress window. It then completes the paper, reports the outcome and
 * closes the dialog. The list and the paper types are reloaded each time the dialog is shown.
 */
#include "paperbank/gui/TzjfaxzForm.h"

#include "app/SessionState.h"
#include "app/gui/TinputmcForm.h"
#include "db/DbError.h"
#include "paperbank/PaperTypeStore.h"
#include "paperbank/StrategyEditor.h"
#include "paperbank/StrategyStore.h"
#include "paperbank/StrategyWorkspace.h"
#include "paperbank/gui/CompositionProgress.h"
#include "paperbank/gui/PaperBankHost.h"
#include "paperbank/gui/Tsetupform.h"
#include "ui/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvo::paperbank {

namespace {

const QString Information = QStringLiteral("信息提示");

// Messages of this dialog use this helper, titled Information with an information icon unless a
// caller passes others.
void tell(const QString& text, ui::Icon icon = ui::Icon::Information, const QString& title = Information)
{
    ui::DialogService::instance().message(title, text, icon);
}

} // namespace

TzjfaxzForm::TzjfaxzForm(PaperBankHost& host, int paperFolderId, QWidget* parent)
    : QDialog(parent), m_host(host), m_paperFolderId(paperFolderId)
{
    setObjectName(QStringLiteral("TzjfaxzForm"));
    setWindowTitle(QStringLiteral("智能组卷"));
    resize(560, 460);

    // Column 0 shows the id and also keeps it in UserRole, which selectedStrategy reads.
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("方案名称")});
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TzjfaxzForm::ListView1Change);

    auto* add = new QPushButton(QStringLiteral("新增"), this);
    add->setObjectName(QStringLiteral("addBtn"));
    auto* edit = new QPushButton(QStringLiteral("修改"), this);
    edit->setObjectName(QStringLiteral("editBtn"));
    auto* del = new QPushButton(QStringLiteral("删除"), this);
    del->setObjectName(QStringLiteral("delBitBtn"));
    connect(add, &QPushButton::clicked, this, &TzjfaxzForm::addBtnClick);
    connect(edit, &QPushButton::clicked, this, &TzjfaxzForm::editBtnClick);
    connect(del, &QPushButton::clicked, this, &TzjfaxzForm::delBitBtnClick);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(edit);
    listButtons->addWidget(del);
    listButtons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(listButtons);

    m_strategyName = new QLineEdit(this);
    m_strategyName->setObjectName(QStringLiteral("Edit1"));
    m_strategyName->setReadOnly(true);
    m_paperName = new QLineEdit(this);
    m_paperName->setObjectName(QStringLiteral("Edit2"));
    m_paperName->setMaxLength(100);
    m_total = new QComboBox(this);
    m_total->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so that any total can be typed besides the three offered; compose checks the text.
    m_total->setEditable(true);
    m_total->addItems({QStringLiteral("100"), QStringLiteral("120"), QStringLiteral("150")});
    m_total->setCurrentIndex(0);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("DBLookupComboBox1"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("组卷方案"), m_strategyName);
    form->addRow(QStringLiteral("试卷名称"), m_paperName);
    form->addRow(QStringLiteral("试卷总分:"), m_total);
    form->addRow(QStringLiteral("试卷类型:"), m_types);

    auto* start = new QPushButton(QStringLiteral("开始组卷"), this);
    start->setObjectName(QStringLiteral("BitBtn1"));
    auto* exact = new QPushButton(QStringLiteral("精确组卷"), this);
    exact->setObjectName(QStringLiteral("BitBtn3"));
    exact->setToolTip(
        QStringLiteral("按组卷方案求最优试卷：总分、各章各题型题数都符合，各项比例的偏差之和最小"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(start, &QPushButton::clicked, this, &TzjfaxzForm::BitBtn1Click);
    connect(exact, &QPushButton::clicked, this, &TzjfaxzForm::BitBtn3Click);
    connect(cancel, &QPushButton::clicked, this, &TzjfaxzForm::BitBtn2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(exact);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("组卷方案选择："), this));
    layout->addLayout(top, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // One workspace lives as long as the dialog. It is passed to each StrategyEditor made in
    // runSettings and to prepare in compose.
    m_workspace = std::make_unique<StrategyWorkspace>(host.database());
}

TzjfaxzForm::~TzjfaxzForm() = default;

// Reloading on every show, before the base handler runs, means a reopened dialog lists strategies
// and types afresh and starts with empty fields.
void TzjfaxzForm::showEvent(QShowEvent* event)
{
    activate();
    QDialog::showEvent(event);
}

void TzjfaxzForm::activate()
{
    m_list->clear();
    // A single error message covers both reads. If listing strategies fails, the paper types are
    // not reloaded.
    try {
        for (const StrategyRecord& s :
             StrategyStore(m_host.database(), m_host.session().CurCourseID).list(m_paperFolderId))
            addToList(s.id, s.name);
        m_types->clear();
        for (const PaperType& t : PaperTypeStore(m_host.database()).types())
            m_types->addItem(t.name, t.id);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读组卷方案失败！"));
    }
    // With no types the combo box has no current item, and the request gets type id 0.
    m_types->setCurrentIndex(m_types->count() > 0 ? 0 : -1);
    clearEdits();
}

void TzjfaxzForm::clearEdits()
{
    m_strategyName->clear();
    m_paperName->clear();
}

void TzjfaxzForm::addToList(int id, const QString& name)
{
    auto* item = new QTreeWidgetItem(m_list, {QString::number(id), name});
    item->setData(0, Qt::UserRole, id);
}

// Returns 0 unless exactly one item is selected; throughout this dialog, 0 means no strategy.
int TzjfaxzForm::selectedStrategy() const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    return items.size() == 1 ? items.first()->data(0, Qt::UserRole).toInt() : 0;
}

void TzjfaxzForm::ListView1Change()
{
    const int id = selectedStrategy();
    // Losing the selection leaves the fields as they were.
    if (id == 0)
        return;
    std::optional<StrategyRecord> s;
    try {
        s = StrategyStore(m_host.database(), m_host.session().CurCourseID).read(id);
    } catch (const db::DbError&) {
    }
    // A read error is handled like a missing strategy: the message is shown and the fields are
    // cleared.
    if (!s) {
        tell(StrategyComposer::StrategyMissingText);
        clearEdits();
        return;
    }
    m_strategyName->setText(s->name);
    m_paperName->setText(s->defaultPaperName);
}

// Builds a fresh editor for each run, starting it as new in this folder or from the stored
// strategy, and saves only if Tsetupform is accepted. Returns true only after a save that yields a
// nonzero id. A new strategy is then appended to the list, while an edited one keeps its row and
// listed name.
bool TzjfaxzForm::runSettings(int strategyId, const QString& name, bool isNew)
{
    StrategyEditor editor(m_host.database(), m_host.session().CurCourseID, *m_workspace,
                          m_host.parameterNames());
    if (isNew) {
        editor.startNew(m_paperFolderId, name);
    } else if (!editor.startEdit(strategyId, name)) {
        tell(StrategyEditor::NotFoundText);
        return false;
    }
    Tsetupform settings(editor, m_host.questionCatalogueTree(), this);
    if (settings.exec() != QDialog::Accepted)
        return false;
    int id = 0;
    try {
        id = editor.save();
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("保存组卷方案失败！"));
        return false;
    }
    if (id == 0) {
        tell(StrategyEditor::NotFoundText);
        return false;
    }
    if (isNew)
        addToList(id, name);
    return true;
}

void TzjfaxzForm::addBtnClick()
{
    QString name;
    // Asks again until the name is free in this folder, or until the user gives an empty name,
    // which abandons the addition. A database error during the check counts as free.
    for (;;) {
        name = app::TinputmcForm::askName({}, this);
        if (name.isEmpty())
            return;
        bool taken = false;
        try {
            taken = StrategyStore(m_host.database(), m_host.session().CurCourseID)
                        .nameTaken(m_paperFolderId, name);
        } catch (const db::DbError&) {
        }
        if (!taken)
            break;
        tell(QStringLiteral("已有该组卷方案"), ui::Icon::Warning, QStringLiteral("重新输入"));
    }
    runSettings(0, name, true);
}

void TzjfaxzForm::editBtnClick()
{
    const int id = selectedStrategy();
    if (id == 0)
        return;
    // The name listed in column 1 goes to the editor along with the id.
    runSettings(id, m_list->selectedItems().first()->text(1), false);
}

void TzjfaxzForm::delBitBtnClick()
{
    const int id = selectedStrategy();
    if (id == 0) {
        tell(QStringLiteral("请选择组卷方案"));
        return;
    }
    // Only an explicit Yes goes on.
    if (ui::DialogService::instance().ask(QStringLiteral("询问！"), QStringLiteral("真的删除吗？"),
                                          ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
        return;
    delete m_list->selectedItems().first();
    try {
        StrategyStore(m_host.database(), m_host.session().CurCourseID).remove(id);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("删除组卷方案失败！"));
    }
    // Cleared because the fields may show the strategy just deleted.
    clearEdits();
}

void TzjfaxzForm::BitBtn1Click()
{
    compose(StrategyComposer::Method::Search);
}

void TzjfaxzForm::BitBtn3Click()
{
    compose(StrategyComposer::Method::Exact);
}

void TzjfaxzForm::BitBtn2Click()
{
    reject();
}

void TzjfaxzForm::compose(StrategyComposer::Method method)
{
    const int id = selectedStrategy();
    // The strategy fields must also be filled, which ListView1Change does only after reading the
    // strategy successfully.
    if (id == 0 || m_strategyName->text().isEmpty()) {
        tell(QStringLiteral("请选择组卷方案"));
        return;
    }
    if (m_paperName->text().isEmpty()) {
        tell(QStringLiteral("请输入试卷名称"));
        return;
    }
    // The total must be one to six digits, optionally surrounded by spaces, and above zero. For
    // example, " 150 " gives 150, while "0", "12.5" and "1234567" are refused.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\d{1,6}\\s*$"));
    const QString totalText = m_total->currentText();
    const int total = totalText.trimmed().toInt();
    if (!whole.match(totalText).hasMatch() || total <= 0) {
        tell(QStringLiteral("请输入正确试卷总分"));
        return;
    }

    StrategyComposer::Request request;
    request.strategyId = id;
    request.paperFolderId = m_paperFolderId;
    request.paperName = m_paperName->text();
    request.paperTypeId = m_types->currentData().toInt();
    request.total = total;
    request.method = method;
    request.seed = m_seed;
    request.timeLimitSeconds = m_timeLimit;

    const int courseId = m_host.session().CurCourseID;
    StrategyComposer composer(m_host.database(), courseId, m_host.parameterNames());
    StrategyComposer::Prepared prepared;
    try {
        prepared = composer.prepare(request, *m_workspace);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("读组卷方案失败！"));
        return;
    }
    // A missing strategy is the only preparation outcome that keeps the dialog open.
    if (prepared.report.outcome == StrategyComposer::Report::Outcome::StrategyMissing) {
        tell(prepared.report.message);
        clearEdits();
        return;
    }
    // From here on the window closes when the run ends, whatever it ends with.
    if (!prepared.report.details.isEmpty())
        tell(prepared.report.details.join(QLatin1Char('\n')));
    StrategyComposer::Report report;
    // An unready preparation skips solving; its own report decides the message below, and the
    // dialog still closes.
    if (!prepared.ready) {
        report = prepared.report;
    } else {
        StrategyComposer::Solution solution;
        // The callback returns false once the progress window's cancel flag is set.
        runWithProgress(this,
                        method == StrategyComposer::Method::Exact ? QStringLiteral("正在精确组卷……")
                                                                  : QStringLiteral("正在组卷……"),
                        [&](std::atomic<bool>& cancel) {
                            solution = StrategyComposer::solve(request, prepared,
                                                               [&cancel](int) { return !cancel.load(); });
                        });
        try {
            // The callback shows SearchResult::LiftQuestionText as a Yes/No question and returns
            // true only for Yes; complete decides whether to call it.
            report = composer.complete(request, prepared, solution, [] {
                return ui::DialogService::instance().ask(Information, SearchResult::LiftQuestionText,
                                                         ui::Buttons::YesNo,
                                                         ui::Icon::Question) == ui::Answer::Yes;
            });
        } catch (const db::DbError&) {
            // A database error in complete is reported as a failed save with its own message.
            report.outcome = StrategyComposer::Report::Outcome::SaveFailed;
            report.message = QStringLiteral("修改试题自动组卷标志失败！");
        }
    }
    m_lastReport = report;
    switch (report.outcome) {
    case StrategyComposer::Report::Outcome::Saved: {
        // Only a saved outcome sets m_composedPaper. An exact run adds its summary and any unmet
        // share notes to the message.
        m_composedPaper = report.paper.id;
        QString text = report.message;
        if (report.exact)
            text += QLatin1Char('\n') + StrategyComposer::exactSummary(*report.exact);
        const QStringList notes = report.exact ? report.exact->unmetShares : QStringList{};
        if (!notes.isEmpty())
            text += QLatin1Char('\n') + notes.join(QLatin1Char('\n'));
        tell(text);
        break;
    }
    case StrategyComposer::Report::Outcome::SaveFailed:
        tell(report.message, ui::Icon::Error, QStringLiteral("错误！"));
        break;
    // A stopped run closes without a message.
    case StrategyComposer::Report::Outcome::Stopped:
        break;
    default:
        tell(report.message);
        break;
    }
    accept();
}

} // namespace korvo::paperbank
