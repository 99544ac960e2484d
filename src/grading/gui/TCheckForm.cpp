/*
 * The grading window. It lists the scripts queued for this grader and, for the selected script,
 * its written questions. Entering a question writes its four stored documents to scratch files and
 * shows them in the panes. Leaving a question saves the typed score with the annotation file, and
 * leaving a script also writes its total; when either fails, the grid selection is put back.
 * m_moving marks selection changes made by the code, so the row handlers ignore them. Closing
 * saves the open question, writes the total, runs the completion pass and removes the scratch
 * files.
 */
#include "grading/gui/TCheckForm.h"

#include "app/SessionState.h"
#include "app/gui/TWaitMessageForm.h"
#include "db/DbError.h"
#include "grading/CompletionPass.h"
#include "grading/ScriptRules.h"
#include "grading/TypeNames.h"
#include "grading/gui/GridSupport.h"
#include "grading/gui/ScriptPanes.h"
#include "grading/gui/TPizhuForm.h"
#include "ui/DialogService.h"
#include "word/gui/DocumentView.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::grading {

using Kind = ScratchDocuments::Kind;

TCheckForm::TCheckForm(app::SessionState& session, db::Database& db, QWidget* parent)
    : QDialog(parent), m_session(session), m_db(db), m_store(db, session.UserAccount)
{
    setObjectName(QStringLiteral("TCheckForm"));
    setWindowTitle(QStringLiteral("阅卷"));
    resize(800, 548);

    m_queueGrid = makeGrid(QStringLiteral("DBGrid1"),
                           {QStringLiteral("序号"), QStringLiteral("考试号"), QStringLiteral("试卷名称"),
                            QStringLiteral("开始时间"), QStringLiteral("结束时间")},
                           this);
    m_questionGrid = makeGrid(QStringLiteral("DBGrid2"),
                              {QStringLiteral("序号"), QStringLiteral("题型"), QStringLiteral("分值")}, this);
    m_panes = new ScriptPanes(QStringLiteral("学生答案"), this);
    auto* scoreLabel = new QLabel(QStringLiteral("试题得分:"), this);
    scoreLabel->setObjectName(QStringLiteral("Label1"));
    m_score = new QLineEdit(this);
    m_score->setObjectName(QStringLiteral("Edit1"));
    m_score->setMaximumWidth(120);
    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("BitBtn1"));
    connect(exit, &QPushButton::clicked, this, &QDialog::close);

    auto* top = new QHBoxLayout;
    top->addWidget(verticalTitle(QStringLiteral("试卷列表"), this));
    top->addWidget(m_queueGrid, 3);
    top->addWidget(verticalTitle(QStringLiteral("试题列表"), this));
    top->addWidget(m_questionGrid, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(scoreLabel);
    bottom->addWidget(m_score);
    bottom->addStretch(1);
    bottom->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_panes, 4);
    layout->addLayout(bottom);

    m_annotationMenu = new QMenu(this);
    m_annotationMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_N1 = m_annotationMenu->addAction(QStringLiteral("撰写批注"));
    m_N1->setObjectName(QStringLiteral("N1"));
    connect(m_N1, &QAction::triggered, this, &TCheckForm::N1Click);
    m_answerMenu = new QMenu(this);
    m_answerMenu->setObjectName(QStringLiteral("PopupMenu2"));
    m_N2 = m_answerMenu->addAction(QStringLiteral("另开窗口查看"));
    m_N2->setObjectName(QStringLiteral("N2"));
    connect(m_N2, &QAction::triggered, this, &TCheckForm::N2Click);
    // Only the annotation and answer panes get a pop-up menu; paneMenu enables the item only when
    // the pane shows a document.
    for (auto [kind, menu, item] : {std::tuple{Kind::Annotation, m_annotationMenu, m_N1},
                                    std::tuple{Kind::Answer, m_answerMenu, m_N2}}) {
        word::DocumentView* view = m_panes->view(kind);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, menu = menu, item = item, kind = kind](const QPoint& pos) {
                    paneMenu(menu, item, kind, pos);
                });
    }

    connect(m_queueGrid, &QTableWidget::currentCellChanged, this, [this](int row) { queueRowChanged(row); });
    connect(m_questionGrid, &QTableWidget::currentCellChanged, this,
            [this](int row) { questionRowChanged(row); });

    // An empty session temporary folder falls back to the system one; the scratch files start with
    // "CK_".
    const QString dir = session.TempDir.isEmpty() ? QDir::tempPath() : session.TempDir;
    m_files = std::make_unique<ScratchDocuments>(QStringLiteral("CK_"), dir);
}

TCheckForm::~TCheckForm() = default;

void TCheckForm::paneMenu(QMenu* menu, QAction* item, int kind, const QPoint& pos)
{
    item->setEnabled(!m_panes->view(Kind(kind))->isEmpty());
    menu->popup(m_panes->view(Kind(kind))->mapToGlobal(pos));
}

void TCheckForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, while m_shown makes the loading run only the first time.
    if (!m_shown)
        FormShow();
}

void TCheckForm::FormShow()
{
    m_shown = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    try {
        // A failing queue query is treated as an empty queue.
        m_queue = m_store.queue();
    } catch (const db::DbError&) {
        m_queue.clear();
    }
    // Set while rows are filled, so the selection changes this causes do not start a save.
    m_moving = true;
    m_queueGrid->setRowCount(int(m_queue.size()));
    for (int i = 0; i < m_queue.size(); ++i) {
        const QueuedScript& s = m_queue[i];
        setCell(m_queueGrid, i, 0, QString::number(i + 1));
        setCell(m_queueGrid, i, 1, QString::number(s.examId));
        setCell(m_queueGrid, i, 2, s.paperName);
        setCell(m_queueGrid, i, 3, timeText(s.beginTime));
        setCell(m_queueGrid, i, 4, timeText(s.endTime));
    }
    m_moving = false;
    // With an empty queue only the queue grid stays enabled, and the score box shows "0".
    if (m_queue.isEmpty()) {
        setControlsEnabled(false);
        m_queueGrid->setEnabled(true);
        ui::remind(EmptyQueueText);
        m_score->setText(QStringLiteral("0"));
        return;
    }
    m_moving = true;
    // The first row is selected as a code move and then entered directly, so no leaveScript runs
    // for a script never entered.
    m_queueGrid->setCurrentCell(0, 0);
    m_moving = false;
    enterScript(0);
}

void TCheckForm::setControlsEnabled(bool enabled)
{
    m_queueGrid->setEnabled(enabled);
    m_questionGrid->setEnabled(enabled);
    m_N1->setEnabled(enabled);
    m_score->setEnabled(enabled);
}

void TCheckForm::queueRowChanged(int row)
{
    // row == m_script ignores moves between columns of the same row.
    if (m_moving || row < 0 || row == m_script)
        return;
    if (!leaveScript()) {
        m_moving = true;
        // Leaving failed (bad score or failed write), so the selection goes back to the current
        // script; m_moving stops this from calling the handler again.
        m_queueGrid->setCurrentCell(m_script, 0);
        m_moving = false;
        return;
    }
    enterScript(row);
}

void TCheckForm::questionRowChanged(int row)
{
    if (m_moving || row < 0 || row == m_question)
        return;
    if (!leaveQuestion()) {
        m_moving = true;
        m_questionGrid->setCurrentCell(m_question, 0);
        m_moving = false;
        return;
    }
    enterQuestion(row);
}

void TCheckForm::enterScript(int row)
{
    setControlsEnabled(false);
    m_script = row;
    // -1 means no question is entered, so saveQuestion has nothing to save until enterQuestion
    // runs.
    m_question = -1;
    const QueuedScript& script = m_queue[row];
    try {
        // Without the type names the type column is left blank rather than the script being
        // skipped.
        m_typeNames = questionTypeNames(m_db, script.courseId);
    } catch (const db::DbError&) {
        m_typeNames.clear();
    }
    try {
        m_questions = m_store.writtenQuestions(script.handle);
    } catch (const db::DbError&) {
        m_questions.clear();
    }
    m_moving = true;
    m_questionGrid->setRowCount(int(m_questions.size()));
    for (int i = 0; i < m_questions.size(); ++i) {
        const GradedQuestion& q = m_questions[i];
        setCell(m_questionGrid, i, 0, QString::number(i + 1));
        setCell(m_questionGrid, i, 1, m_typeNames.value(q.tx));
        setCell(m_questionGrid, i, 2, ScriptRules::scoreText(q.scoreValue));
    }
    m_moving = false;
    // A script with no written questions is not saved or totalled when left or closed, and its
    // score box and annotation menu stay disabled.
    m_noWritten = m_questions.isEmpty();
    if (m_noWritten) {
        ui::remind(NoWrittenText);
        m_panes->clearAll();
        m_score->clear();
        setControlsEnabled(true);
        m_score->setEnabled(false);
        m_N1->setEnabled(false);
        return;
    }
    setControlsEnabled(true);
    m_moving = true;
    m_questionGrid->setCurrentCell(0, 0);
    m_moving = false;
    enterQuestion(0);
}

void TCheckForm::enterQuestion(int row)
{
    setControlsEnabled(false);
    m_question = row;
    const GradedQuestion& question = m_questions[row];
    app::TWaitMessageForm wait(this);
    wait.setText(ReadingText);
    wait.showAndPaint();
    m_score->setText(ScriptRules::scoreText(question.score));

    std::optional<QuestionDocuments> docs;
    try {
        // A DbError leaves docs empty and is reported just like a missing question.
        docs = m_store.documents(question.answerId);
    } catch (const db::DbError&) {
    }
    // Cleared before loading, so a failed read shows nothing of the previous question.
    m_panes->clearAll();
    if (!docs) {
        wait.close();
        setControlsEnabled(true);
        ui::error(QStringLiteral("读取试题出错！"));
        return;
    }
    const QByteArray* parts[ScratchDocuments::KindCount] = {&docs->question, &docs->reference, &docs->answer,
                                                            &docs->annotation};
    QStringList problems;
    for (int k = 0; k < ScratchDocuments::KindCount; ++k) {
        QString error;
        // Each kind is written to its scratch file and then loaded. A write failure has no message
        // of its own and gets the generic text; all problems are shown together once the wait form
        // is closed.
        if (!m_files->write(Kind(k), *parts[k]) || !m_panes->load(Kind(k), m_files->path(Kind(k)), &error))
            problems << (error.isEmpty() ? QStringLiteral("无法写入临时文档。") : error);
    }
    setControlsEnabled(true);
    wait.close();
    if (!problems.isEmpty())
        ui::error(problems.join(QLatin1Char('\n')));
}

TCheckForm::Save TCheckForm::saveQuestion()
{
    // No question entered counts as saved, so leaving is never blocked.
    if (m_question < 0 || m_question >= m_questions.size())
        return Save::Saved;
    GradedQuestion& question = m_questions[m_question];
    // Example: "4.26" for a question worth 5 gives 4.3; "6" or "abc" gives BadScore without
    // touching the database.
    const std::optional<double> score = ScriptRules::parseScore(m_score->text(), question.scoreValue);
    if (!score)
        return Save::BadScore;
    // While set, leaveQuestion lets moves pass and done ignores closing, so neither starts a
    // second save.
    m_saving = true;
    GradingStore::SaveResult result = GradingStore::SaveResult::Refused;
    try {
        // The annotation is read back from its scratch file, where the annotation editor writes
        // it. A DbError leaves Refused, which ends as Failed.
        result = m_store.saveScore(question.answerId, *score, m_files->read(Kind::Annotation));
    } catch (const db::DbError&) {
    }
    m_saving = false;
    switch (result) {
    case GradingStore::SaveResult::Saved:
        // The kept score changes only when stored, so entering the question again shows what was
        // saved.
        question.score = *score;
        return Save::Saved;
    case GradingStore::SaveResult::OutOfRange:
        return Save::BadScore;
    default:
        return Save::Failed;
    }
}

bool TCheckForm::leaveQuestion()
{
    // Before the first show there is nothing entered to save.
    if (!m_shown || m_saving)
        return true;
    switch (saveQuestion()) {
    case Save::Saved:
        return true;
    case Save::BadScore:
        ui::remind(BadScoreText);
        return false;
    default:
        ui::error(WriteFailedText);
        return false;
    }
}

bool TCheckForm::leaveScript()
{
    if (m_script < 0 || m_noWritten)
        return true;
    if (!leaveQuestion())
        return false;
    bool written = false;
    try {
        // A false result and a DbError are treated alike: the message is shown and the move is
        // refused.
        written = m_store.writeTotal(m_queue[m_script].handle);
    } catch (const db::DbError&) {
    }
    if (!written) {
        ui::error(CompletionPass::FailedText);
        return false;
    }
    return true;
}

void TCheckForm::N1Click()
{
    // The pane is emptied while TPizhuForm edits the same scratch file, then loaded again from it,
    // so it shows what the editor wrote.
    m_panes->view(Kind::Annotation)->clear();
    {
        TPizhuForm form(TPizhuForm::Mode::GradingAnnotation, m_files->path(Kind::Annotation), this);
        form.exec();
    }
    m_panes->load(Kind::Annotation, m_files->path(Kind::Annotation));
}

void TCheckForm::N2Click()
{
    // Shows the answer's scratch file in a separate window; nothing is saved or reloaded
    // afterwards.
    TPizhuForm form(TPizhuForm::Mode::GradingAnswer, m_files->path(Kind::Answer), this);
    form.exec();
}

void TCheckForm::done(int result)
{
    // An empty queue or a close already done closes at once.
    if (m_closed || m_queue.isEmpty()) {
        m_closed = true;
        QDialog::done(result);
        return;
    }
    // Closing during a save is ignored.
    if (m_saving)
        return;
    if (m_noWritten) {
        m_closed = true;
        QDialog::done(result);
        return;
    }
    bool stay = false;
    switch (saveQuestion()) {
    case Save::Saved:
        try {
            // On close a failed total write is not reported here.
            m_store.writeTotal(m_queue[m_script].handle);
        } catch (const db::DbError&) {
        }
        break;
    case Save::BadScore:
        ui::remind(BadScoreText);
        stay = true;
        break;
    case Save::Failed:
        ui::error(WriteFailedText);
        stay = true;
        break;
    }
    // The completion pass runs even when the window stays open, and its failure is reported.
    if (CompletionPass::run(m_db).failed)
        ui::error(CompletionPass::FailedText);
    // After a bad score or a failed write the window stays open so the grader can correct it.
    if (stay)
        return;
    m_closed = true;
    m_panes->clearAll();
    // The scratch files are removed only when the window really closes.
    m_files->remove();
    QDialog::done(result);
}

} // namespace korvo::grading
