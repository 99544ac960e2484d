/*
 * Builds the exam statistics dialog and handles its query, time filter, score list, delete and
 * candidate detail buttons. Exams come from ExamRecords into m_exams; m_shown holds either all of
 * them or the time-filtered subset, and fillExamGrid draws m_shown, so a grid row indexes m_shown.
 * Button4Click loads the selected exam's scores into m_scores and keeps a copy of that exam in
 * m_scoreExam, which the delete path and the exports check. The first show loads the list with the
 * server's time and then runs the completion pass.
 */
#include "grading/gui/TKaoshiTongjiForm.h"

#include "app/SessionState.h"
#include "db/Database.h"
#include "grading/CompletionPass.h"
#include "grading/ScriptRules.h"
#include "grading/gui/GridSupport.h"
#include "grading/gui/TstudentviewForm.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvo::grading {

namespace {

// Gives each button an object name as well as its caption.
QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TKaoshiTongjiForm::TKaoshiTongjiForm(app::SessionState& session, db::Database& db, QWidget* parent)
    : QDialog(parent), m_session(session), m_db(db), m_records(db)
{
    setObjectName(QStringLiteral("TKaoshiTongjiForm"));
    setWindowTitle(QStringLiteral("考试信息统计"));
    resize(900, 640);

    auto* query = new QGroupBox(QStringLiteral("条件查询考试列表"), this);
    query->setObjectName(QStringLiteral("GroupBox1"));
    m_byAccount = new QCheckBox(QStringLiteral("按考生工号查询"), query);
    m_byAccount->setObjectName(QStringLiteral("CheckBox1"));
    m_account = new QLineEdit(query);
    m_account->setObjectName(QStringLiteral("Edit1"));
    auto* queryButton = button("Button2", QStringLiteral("查询↓"), query);
    auto* historyButton = button("Button3", QStringLiteral("输出>>>"), query);
    auto* queryLayout = new QHBoxLayout(query);
    queryLayout->addWidget(m_byAccount);
    queryLayout->addWidget(m_account);
    queryLayout->addWidget(queryButton);
    queryLayout->addWidget(historyButton);

    auto* filter = new QGroupBox(QStringLiteral("时间过滤"), this);
    filter->setObjectName(QStringLiteral("GroupBox2"));
    // The filter range starts at one month ago and ends today.
    m_from = new QDateEdit(QDate::currentDate().addMonths(-1), filter);
    m_from->setObjectName(QStringLiteral("DateTimePicker1"));
    m_from->setCalendarPopup(true);
    m_to = new QDateEdit(QDate::currentDate(), filter);
    m_to->setObjectName(QStringLiteral("DateTimePicker2"));
    m_to->setCalendarPopup(true);
    auto* filterButton = button("Button5", QStringLiteral("时间过滤"), filter);
    auto* filterLayout = new QHBoxLayout(filter);
    filterLayout->addWidget(new QLabel(QStringLiteral("从"), filter));
    filterLayout->addWidget(m_from);
    filterLayout->addWidget(new QLabel(QStringLiteral("到"), filter));
    filterLayout->addWidget(m_to);
    filterLayout->addWidget(filterButton);

    m_examGrid = makeGrid(QStringLiteral("DBGrid1"),
                          {QStringLiteral("考试号"), QStringLiteral("试卷名称"), QStringLiteral("开始时间"),
                           QStringLiteral("阅卷人"), QStringLiteral("试卷总分"), QStringLiteral("状态"),
                           QStringLiteral("结束考试时间"), QStringLiteral("结束阅卷时间")},
                          this);
    auto* resultsButton = button("Button4", QStringLiteral("↑查询该次考试结果↓"), this);
    auto* deleteButton = button("Button1", QStringLiteral("↑删除该次考试所有人成绩"), this);
    auto* printButton = button("Button6", QStringLiteral("打印"), this);

    m_scoreGrid = makeGrid(
        QStringLiteral("DBGrid2"),
        {QStringLiteral("部门"), QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("得分")},
        this);
    auto* detailButton = button("Button7", QStringLiteral("查询该考生考试明细>>>"), this);
    auto* wordButton = button("Button9", QStringLiteral("输出该考生该次考试明细>>>"), this);

    // The pass mark starts as "60" and is only handed, trimmed, to the score list export.
    m_passMark = new QLineEdit(QStringLiteral("60"), this);
    m_passMark->setObjectName(QStringLiteral("Edit2"));
    m_passMark->setMaximumWidth(80);
    auto* exportButton = button("BitBtn1", QStringLiteral("输出成绩列表"), this);
    auto* exitButton = button("BitBtn2", QStringLiteral("退 出"), this);

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(query, 3);
    conditions->addWidget(filter, 2);
    auto* examButtons = new QHBoxLayout;
    examButtons->addWidget(resultsButton);
    examButtons->addWidget(deleteButton);
    examButtons->addStretch(1);
    examButtons->addWidget(printButton);
    auto* scoreButtons = new QVBoxLayout;
    scoreButtons->addWidget(detailButton);
    scoreButtons->addWidget(wordButton);
    scoreButtons->addStretch(1);
    auto* scores = new QHBoxLayout;
    scores->addWidget(m_scoreGrid, 1);
    scores->addLayout(scoreButtons);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("合格分数:"), this));
    bottom->addWidget(m_passMark);
    bottom->addWidget(exportButton);
    bottom->addStretch(1);
    bottom->addWidget(exitButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(new QLabel(QStringLiteral("历次考试列表："), this));
    layout->addWidget(m_examGrid, 3);
    layout->addLayout(examButtons);
    layout->addWidget(new QLabel(QStringLiteral("考生考试成绩列表："), this));
    layout->addLayout(scores, 2);
    layout->addLayout(bottom);

    // The lambda discards the bool that Button2Click returns for Button3Click.
    connect(queryButton, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(historyButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::Button3Click);
    connect(filterButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::Button5Click);
    connect(resultsButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::Button4Click);
    connect(deleteButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::Button1Click);
    connect(printButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::Button6Click);
    connect(detailButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::Button7Click);
    connect(wordButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::Button9Click);
    connect(exportButton, &QPushButton::clicked, this, &TKaoshiTongjiForm::BitBtn1Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::close);
}

// Loads data on the first show only; m_opened keeps any later show event from loading again.
void TKaoshiTongjiForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_opened)
        FormShow();
}

void TKaoshiTongjiForm::FormShow()
{
    // Set before the queries, so a failed load is not retried by a later show.
    m_opened = true;
    try {
        // Each exam's state text is worked out against this server time, not the local clock.
        m_now = m_db.serverTime();
        showExams(m_records.exams());
    } catch (const db::DbError&) {
        ui::error(CompletionPass::ViewFailedText);
        return;
    }
    // The completion pass runs only when the list loaded; it runs after the grid was filled, and
    // its failure reports an error but leaves the list on screen.
    if (CompletionPass::run(m_db).failed)
        ui::error(CompletionPass::ViewFailedText);
}

// A new list drops any time filter: m_shown becomes the whole list again.
void TKaoshiTongjiForm::showExams(QList<ExamRecord> rows)
{
    m_exams = std::move(rows);
    m_filtered = false;
    m_shown = m_exams;
    fillExamGrid();
}

void TKaoshiTongjiForm::fillExamGrid()
{
    // The row count follows m_shown and every cell is rewritten, so no rows from an earlier,
    // longer list remain.
    m_examGrid->setRowCount(int(m_shown.size()));
    for (int i = 0; i < m_shown.size(); ++i) {
        const ExamRecord& e = m_shown[i];
        setCell(m_examGrid, i, 0, QString::number(e.examId));
        setCell(m_examGrid, i, 1, e.paperName);
        setCell(m_examGrid, i, 2, timeText(e.beginTime));
        // A grader of 0 shows as an empty cell.
        setCell(m_examGrid, i, 3, e.grader ? QString::number(e.grader) : QString());
        setCell(m_examGrid, i, 4, ScriptRules::totalText(e.paperTotal));
        setCell(m_examGrid, i, 5, ExamRecords::stateText(e, m_now));
        setCell(m_examGrid, i, 6, timeText(e.endTime));
        setCell(m_examGrid, i, 7, timeText(e.gradingDeadline));
    }
    // Selecting the first row gives the results and delete buttons an exam without a click.
    if (!m_shown.isEmpty())
        m_examGrid->setCurrentCell(0, 0);
}

// Returns a pointer into m_shown, which stays valid only until m_shown changes; Button1Click
// therefore copies the id before it erases rows.
const ExamRecord* TKaoshiTongjiForm::selectedExam() const
{
    const int row = m_examGrid->currentRow();
    return row >= 0 && row < m_shown.size() ? &m_shown[row] : nullptr;
}

const ScoreListRow* TKaoshiTongjiForm::selectedCandidate() const
{
    const int row = m_scoreGrid->currentRow();
    return row >= 0 && row < m_scores.size() ? &m_scores[row] : nullptr;
}

// The account is parsed even when the checkbox is off, so an invalid account also blocks a plain
// reload. For example, " 1024 " reads as 1024, while "abc" or an empty box stops with
// BadAccountText. Returns true only when the list was replaced, which Button3Click needs before it
// exports.
bool TKaoshiTongjiForm::Button2Click()
{
    bool ok = false;
    const int account = m_account->text().trimmed().toInt(&ok);
    if (!ok) {
        ui::remind(BadAccountText);
        return false;
    }
    try {
        showExams(m_byAccount->isChecked() ? m_records.history(account) : m_records.exams());
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("查询考试列表出错！"));
        return false;
    }
    return true;
}

// Filters m_exams rather than m_shown, so widening the range again brings rows back; withinDays
// decides the bounds.
void TKaoshiTongjiForm::Button5Click()
{
    QList<ExamRecord> kept;
    for (const ExamRecord& e : m_exams)
        if (ExamRecords::withinDays(e, m_from->date(), m_to->date()))
            kept.append(e);
    m_shown = kept;
    m_filtered = true;
    fillExamGrid();
}

void TKaoshiTongjiForm::Button4Click()
{
    const ExamRecord* exam = selectedExam();
    if (!exam)
        return;
    // On failure the previous scores are cleared and m_scoreExam is reset, so no export works on
    // another exam's list; the grid is still redrawn, empty.
    try {
        m_scores = m_records.scoreList(exam->examId);
        // Copied, because the pointer into m_shown would dangle after a later query or delete.
        m_scoreExam = *exam;
    } catch (const db::DbError&) {
        m_scores.clear();
        m_scoreExam.reset();
        ui::error(QStringLiteral("查询考试结果出错！"));
    }
    m_scoreGrid->setRowCount(int(m_scores.size()));
    for (int i = 0; i < m_scores.size(); ++i) {
        const ScoreListRow& r = m_scores[i];
        setCell(m_scoreGrid, i, 0, r.department);
        setCell(m_scoreGrid, i, 1, QString::number(r.account));
        setCell(m_scoreGrid, i, 2, r.name);
        setCell(m_scoreGrid, i, 3, ScriptRules::totalText(r.total));
    }
    if (!m_scores.isEmpty())
        m_scoreGrid->setCurrentCell(0, 0);
}

void TKaoshiTongjiForm::Button1Click()
{
    const ExamRecord* exam = selectedExam();
    if (!exam)
        return;
    // Everyone's answers and scores of the exam go with it: the manager confirms first.
    if (ui::DialogService::instance().ask(QStringLiteral("警告!"), DeleteQuestion, ui::Buttons::YesNo,
                                          ui::Icon::Warning) != ui::Answer::Yes)
        return;
    // The id is copied because the erase below invalidates the exam pointer.
    const int examId = exam->examId;
    try {
        m_records.deleteExam(examId);
    } catch (const db::DbError&) {
        ui::error(QStringLiteral("删除考试记录出错！"));
        return;
    }
    // If the deleted exam's score list is open, it is dropped too, so the score exports no longer
    // see it.
    if (m_scoreExam && m_scoreExam->examId == examId) {
        m_scoreExam.reset();
        m_scores.clear();
        m_scoreGrid->setRowCount(0);
    }
    // The exam is removed from both lists locally instead of querying again, which keeps the
    // current time filter.
    m_exams.erase(std::remove_if(m_exams.begin(), m_exams.end(),
                                 [examId](const ExamRecord& e) { return e.examId == examId; }),
                  m_exams.end());
    m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                 [examId](const ExamRecord& e) { return e.examId == examId; }),
                  m_shown.end());
    // Redrawing selects the first remaining exam, if any.
    fillExamGrid();
}

void TKaoshiTongjiForm::Button7Click()
{
    // Nothing opens without a selected score row; the view gets only the candidate's account.
    const ScoreListRow* candidate = selectedCandidate();
    if (!candidate)
        return;
    // Opened over this window rather than in its place: hiding a window that runs modally would end it.
    TstudentviewForm view(m_session, m_db, candidate->account, this);
    view.exec();
}

} // namespace korvo::grading
