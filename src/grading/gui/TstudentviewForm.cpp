/*
 * A query window that shows one account's scored scripts and, for the selected script, its
 * questions and four documents. On first show, FormShow reads the server time, runs the completion
 * pass, loads the score rows and enters the first script. enterScript loads the type names and
 * questions and enters the first question. enterQuestion fetches the four documents, writes each
 * to a scratch file and loads it into its pane. Code that moves a grid's current cell sets
 * m_moving, so the grids' change handlers do not enter a row twice. done() clears the panes and
 * then deletes the scratch files.
 */
#include "grading/gui/TstudentviewForm.h"

#include "app/SessionState.h"
#include "app/gui/TWaitMessageForm.h"
#include "db/Database.h"
#include "grading/CompletionPass.h"
#include "grading/ScriptRules.h"
#include "grading/TypeNames.h"
#include "grading/gui/GridSupport.h"
#include "grading/gui/ScriptPanes.h"
#include "grading/gui/TPizhuForm.h"
#include "ui/DialogService.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"
#include "word/gui/DocumentView.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::grading {

using Kind = ScratchDocuments::Kind;

namespace {

// Column indices of the script grid; their order must match the header list given to makeGrid.
enum ScriptColumn
{
    Position,
    ExamId,
    PaperName,
    State,
    Grader,
    PaperTotal,
    Total,
    Begin,
    End,
};

// A document holding one line of text: what the person chose in an objective question.
QByteArray textDocument(const QString& text)
{
    // The text goes into a fresh empty package, and the whole package is returned as bytes to be
    // written like any stored document.
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(doc);
    builder.typeText(text);
    return doc.toBytes();
}

} // namespace

TstudentviewForm::TstudentviewForm(app::SessionState& session, db::Database& db, int account, QWidget* parent)
    : QDialog(parent), m_session(session), m_db(db), m_store(db, account)
{
    setObjectName(QStringLiteral("TstudentviewForm"));
    setWindowTitle(QStringLiteral("查询"));
    resize(800, 548);

    m_scriptGrid = makeGrid(QStringLiteral("DBGrid1"),
                            {QStringLiteral("序号"), QStringLiteral("考试号"), QStringLiteral("试卷名称"),
                             QStringLiteral("状态"), QStringLiteral("阅卷人"), QStringLiteral("总分"),
                             QStringLiteral("得分"), QStringLiteral("开始时间"), QStringLiteral("结束时间")},
                            this);
    m_questionGrid = makeGrid(
        QStringLiteral("DBGrid2"),
        {QStringLiteral("序号"), QStringLiteral("题型"), QStringLiteral("分值"), QStringLiteral("得分")},
        this);
    m_panes = new ScriptPanes(QStringLiteral("考生答案"), this);
    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("BitBtn1"));
    connect(exit, &QPushButton::clicked, this, &QDialog::close);

    auto* top = new QHBoxLayout;
    top->addWidget(verticalTitle(QStringLiteral("试卷列表"), this));
    top->addWidget(m_scriptGrid, 3);
    top->addWidget(verticalTitle(QStringLiteral("试题列表"), this));
    top->addWidget(m_questionGrid, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_panes, 4);
    layout->addLayout(bottom);

    m_annotationMenu = new QMenu(this);
    m_annotationMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_N1 = m_annotationMenu->addAction(QStringLiteral("查看批注"));
    m_N1->setObjectName(QStringLiteral("N1"));
    connect(m_N1, &QAction::triggered, this, &TstudentviewForm::N1Click);
    m_answerMenu = new QMenu(this);
    m_answerMenu->setObjectName(QStringLiteral("PopupMenu2"));
    m_N2 = m_answerMenu->addAction(QStringLiteral("另开窗口查看"));
    m_N2->setObjectName(QStringLiteral("N2"));
    connect(m_N2, &QAction::triggered, this, &TstudentviewForm::N2Click);
    // Each of the two document panes gets its own popup menu; the question and reference panes get
    // none.
    for (auto [kind, menu, item] : {std::tuple{Kind::Annotation, m_annotationMenu, m_N1},
                                    std::tuple{Kind::Answer, m_answerMenu, m_N2}}) {
        word::DocumentView* view = m_panes->view(kind);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, menu = menu, item = item, view](const QPoint& pos) {
                    // The item's enabled state is recomputed at each popup, so it is enabled only
                    // while its pane holds a document. This overrides what setControlsEnabled last
                    // set.
                    item->setEnabled(!view->isEmpty());
                    menu->popup(view->mapToGlobal(pos));
                });
    }

    connect(m_scriptGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Choosing the row already entered does nothing. m_script starts at -1, so the first real
        // row always counts as a change.
        if (!m_moving && row >= 0 && row != m_script)
            enterScript(row);
    });
    connect(m_questionGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_moving && row >= 0 && row != m_question)
            enterQuestion(row);
    });

    // An empty TempDir falls back to the system temporary folder; every scratch file gets the
    // "CK_" prefix.
    const QString dir = session.TempDir.isEmpty() ? QDir::tempPath() : session.TempDir;
    m_files = std::make_unique<ScratchDocuments>(QStringLiteral("CK_"), dir);
}

TstudentviewForm::~TstudentviewForm() = default;

void TstudentviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TstudentviewForm::done(int result)
{
    // The panes are cleared before the scratch files they were loaded from are removed.
    m_panes->clearAll();
    m_files->remove();
    QDialog::done(result);
}

void TstudentviewForm::setControlsEnabled(bool enabled)
{
    m_scriptGrid->setEnabled(enabled);
    m_questionGrid->setEnabled(enabled);
    m_N1->setEnabled(enabled);
    m_N2->setEnabled(enabled);
}

void TstudentviewForm::FormShow()
{
    m_shown = true;
    // The grader column is visible only to the root department or to accounts that may grade.
    m_scriptGrid->setColumnHidden(Grader, !(m_session.IsRootDep || m_session.CanGrade));
    setWindowState(windowState() | Qt::WindowMaximized);
    try {
        // States are computed against server time, not the local clock. If the time cannot be
        // read, the window stays empty after the error.
        m_now = m_db.serverTime();
    } catch (const db::DbError&) {
        ui::error(CompletionPass::ViewFailedText);
        return;
    }
    // The completion pass must succeed before scripts are listed, otherwise expired scripts would
    // show unfinished states.
    if (CompletionPass::run(m_db).failed) {
        ui::error(CompletionPass::ViewFailedText);
        return;
    }
    try {
        // A failed read is treated as no scripts, which leads to the nothing-graded reminder
        // below.
        m_scripts = m_store.scores();
    } catch (const db::DbError&) {
        m_scripts.clear();
    }
    // Resizing and filling the grid can move its current cell; the flag keeps the handler from
    // entering scripts meanwhile.
    m_moving = true;
    m_scriptGrid->setRowCount(int(m_scripts.size()));
    for (int i = 0; i < m_scripts.size(); ++i) {
        const ScoreRow& s = m_scripts[i];
        setCell(m_scriptGrid, i, Position, QString::number(i + 1));
        setCell(m_scriptGrid, i, ExamId, QString::number(s.examId));
        setCell(m_scriptGrid, i, PaperName, s.paperName);
        setCell(m_scriptGrid, i, State, ScoreViewStore::stateText(s, m_now));
        setCell(m_scriptGrid, i, Grader, s.graderName);
        setCell(m_scriptGrid, i, PaperTotal, ScriptRules::totalText(s.paperTotal));
        setCell(m_scriptGrid, i, Total, ScriptRules::totalText(s.total));
        setCell(m_scriptGrid, i, Begin, timeText(s.beginTime));
        setCell(m_scriptGrid, i, End, timeText(s.endTime));
    }
    m_moving = false;
    if (m_scripts.isEmpty()) {
        ui::remind(NothingGradedText);
        return;
    }
    // The selection is moved under the flag, and enterScript(0) is then called directly, so it
    // runs exactly once.
    m_moving = true;
    m_scriptGrid->setCurrentCell(0, 0);
    m_moving = false;
    enterScript(0);
}

void TstudentviewForm::enterScript(int row)
{
    // On a database error below, only the script grid is enabled again. The question grid and both
    // menu items stay disabled until another script loads.
    setControlsEnabled(false);
    m_script = row;
    // Resetting m_question ensures the new script's row 0 is entered even when row 0 was the
    // previous script's current question.
    m_question = -1;
    m_panes->clearAll();
    m_moving = true;
    m_questionGrid->setRowCount(0);
    m_moving = false;
    const ScoreRow& script = m_scripts[row];
    try {
        m_typeNames = questionTypeNames(m_db, script.courseId);
        m_questions = m_store.questions(script.examId);
    } catch (const db::DbError&) {
        m_questions.clear();
        ui::error(MissingBankText);
        // The exam list stays usable, so that another exam can be chosen.
        m_scriptGrid->setEnabled(true);
        return;
    }
    m_moving = true;
    m_questionGrid->setRowCount(int(m_questions.size()));
    for (int i = 0; i < m_questions.size(); ++i) {
        const ScriptQuestion& q = m_questions[i];
        setCell(m_questionGrid, i, 0, QString::number(i + 1));
        // A type number missing from the table shows as an empty cell.
        setCell(m_questionGrid, i, 1, m_typeNames.value(q.tx));
        setCell(m_questionGrid, i, 2, ScriptRules::totalText(q.scoreValue));
        setCell(m_questionGrid, i, 3, ScriptRules::totalText(q.points()));
    }
    m_moving = false;
    setControlsEnabled(true);
    // A script with no questions leaves the panes empty but the controls usable.
    if (m_questions.isEmpty())
        return;
    m_moving = true;
    m_questionGrid->setCurrentCell(0, 0);
    m_moving = false;
    enterQuestion(0);
}

void TstudentviewForm::enterQuestion(int row)
{
    setControlsEnabled(false);
    m_question = row;
    const ScriptQuestion& question = m_questions[row];
    // showAndPaint draws the message before the blocking database read. The local form also goes
    // away when the function returns.
    app::TWaitMessageForm wait(this);
    wait.setText(QStringLiteral("正读试题,参考答案,考生答案,批注..."));
    wait.showAndPaint();
    std::optional<ScoreViewStore::Documents> docs;
    try {
        // A database error is swallowed here and leaves docs empty, which is reported below.
        docs = m_store.documents(m_scripts[m_script].examId, question.copyId);
    } catch (const db::DbError&) {
    }
    // The panes are cleared even when the read failed, so the previous question's documents never
    // remain beside the new selection.
    m_panes->clearAll();
    if (!docs) {
        wait.close();
        setControlsEnabled(true);
        ui::error(QStringLiteral("读取试题出错！"));
        return;
    }
    // For objective questions the pane shows the person's choice as generated text instead of the
    // stored answer document.
    const QByteArray answer =
        ScriptRules::isObjective(question.tx)
            ? textDocument(ScriptRules::objectiveAnswerText(question.tx, question.choice))
            : docs->answer;
    // The array is indexed by Kind(k), so the order of its entries must follow the order of the
    // Kind values.
    const QByteArray* parts[ScratchDocuments::KindCount] = {&docs->question, &docs->reference, &answer,
                                                            &docs->annotation};
    QStringList problems;
    for (int k = 0; k < ScratchDocuments::KindCount; ++k) {
        QString error;
        // Every kind is tried even after an earlier one fails. Failures are collected and shown in
        // one message; a write failure without a load error gets the generic text.
        if (!m_files->write(Kind(k), *parts[k]) || !m_panes->load(Kind(k), m_files->path(Kind(k)), &error))
            problems << (error.isEmpty() ? QStringLiteral("无法写入临时文档。") : error);
    }
    setControlsEnabled(true);
    wait.close();
    if (!problems.isEmpty())
        ui::error(problems.join(QLatin1Char('\n')));
}

void TstudentviewForm::N1Click()
{
    // The viewer opens the scratch copy in a mode that does not save, so edits made there are
    // discarded on closing.
    TPizhuForm form(TPizhuForm::Mode::ViewAnnotation, m_files->path(Kind::Annotation), this);
    form.exec();
}

void TstudentviewForm::N2Click()
{
    TPizhuForm form(TPizhuForm::Mode::ViewAnswer, m_files->path(Kind::Answer), this);
    form.exec();
}

} // namespace korvo::grading
