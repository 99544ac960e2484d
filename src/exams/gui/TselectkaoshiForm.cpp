/*
 * Lets the candidate pick an exam from two grids: exams open for login and running exams. A login
 * that ExamSelection accepts disables this form, shows a wait window, and polls a WaitingRoom on a
 * timer until it admits or ends. An admission, or a continued running exam, runs TWorkForm modally
 * and then accepts this dialog. A download copies the chosen running exam into the local
 * OfflineStore through OfflineTransfer, with a progress callback. A non-null m_room marks the
 * waiting state, and endWait clears it.
 */
#include "exams/gui/TselectkaoshiForm.h"

#include "app/SessionState.h"
#include "app/gui/TWaitMessageForm.h"
#include "exams/OfflineTransfer.h"
#include "exams/gui/ExamWidgets.h"
#include "exams/gui/TWorkForm.h"
#include "ui/DialogService.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace korvo::exams {

namespace {

QTableWidget* makeExamGrid(QWidget* parent, const char* name)
{
    return makeGrid(parent, name,
                    {QStringLiteral("考试号"), QStringLiteral("开始时间"), QStringLiteral("结束时间"),
                     QStringLiteral("试卷名称"), QStringLiteral("分值")});
}

} // namespace

TselectkaoshiForm::TselectkaoshiForm(app::SessionState& session, QWidget* parent)
    : QDialog(parent), m_session(session),
      m_store(m_connection, Candidate{session.UserAccount, session.UserName, session.LocalIP}),
      m_selection(m_store)
{
    setObjectName(QStringLiteral("TselectkaoshiForm"));
    setWindowTitle(QStringLiteral("考试选择"));
    resize(820, 420);

    m_openGrid = makeExamGrid(this, "DBGrid1");
    m_runningGrid = makeExamGrid(this, "DBGrid2");
    QPushButton* login = makeButton(this, QStringLiteral("登录新考试"), "Button2");
    QPushButton* resume = makeButton(this, QStringLiteral("继续参加正在进行的考试"), "Button3");
    QPushButton* offline = makeButton(this, QStringLiteral("下载用于脱机考试"), "Button5");
    QPushButton* cancel = makeButton(this, QStringLiteral("取消"), "Button1");

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_openGrid, 0, 0);
    layout->addWidget(m_runningGrid, 0, 1, 1, 2);
    layout->addWidget(login, 1, 0);
    layout->addWidget(resume, 1, 1);
    layout->addWidget(offline, 1, 2);
    layout->addWidget(cancel, 2, 2);

    m_poll = new QTimer(this);
    m_poll->setObjectName(QStringLiteral("PollTimer"));
    m_poll->setInterval(WaitingRoom::PollIntervalMs);

    connect(login, &QPushButton::clicked, this, &TselectkaoshiForm::Button2Click);
    connect(resume, &QPushButton::clicked, this, &TselectkaoshiForm::Button3Click);
    connect(offline, &QPushButton::clicked, this, &TselectkaoshiForm::Button5Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_poll, &QTimer::timeout, this, &TselectkaoshiForm::pollTick);
}

TselectkaoshiForm::~TselectkaoshiForm() = default;

// maxPolls only affects WaitingRoom objects created afterwards, since it is passed at login.
void TselectkaoshiForm::setWaitLimits(int pollIntervalMs, int maxPolls)
{
    m_poll->setInterval(pollIntervalMs);
    m_maxPolls = maxPolls;
}

void TselectkaoshiForm::say(const QString& text)
{
    ui::DialogService::instance().message(QString(), text, ui::Icon::None);
}

void TselectkaoshiForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TselectkaoshiForm::FormShow()
{
    // A failed read shows as an empty grid.
    m_open = m_store.examsOpenForLogin().value_or(QList<ExamListing>{});
    m_runningExams = m_store.runningExams().value_or(QList<ExamListing>{});
    fill(m_openGrid, m_open);
    fill(m_runningGrid, m_runningExams);
}

void TselectkaoshiForm::fill(QTableWidget* grid, const QList<ExamListing>& exams)
{
    // No current row is left afterwards, so chosen returns nothing until the user picks a row.
    grid->clearSelection();
    grid->setRowCount(int(exams.size()));
    for (int r = 0; r < exams.size(); ++r) {
        const ExamListing& e = exams[r];
        const QStringList cells{QString::number(e.examId), e.beginTime.toString(ListTimeFormat),
                                e.endTime.toString(ListTimeFormat), e.paperName,
                                QString::number(e.score, 'f', 1)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    grid->setCurrentCell(-1, -1);
}

std::optional<ExamListing> TselectkaoshiForm::chosen(QTableWidget* grid,
                                                     const QList<ExamListing>& exams) const
{
    const int row = grid->currentRow();
    // A row needs both a valid index and a selection. For example, row 1 selected with two
    // listings returns exams[1].
    if (row < 0 || row >= exams.size() || !grid->selectionModel()->hasSelection())
        return std::nullopt;
    return exams[row];
}

void TselectkaoshiForm::Button2Click()
{
    // A second login click while waiting is ignored.
    if (m_room)
        return;
    const ExamSelection::Result r = m_selection.login(chosen(m_openGrid, m_open));
    if (!r.ok) {
        say(r.message);
        return;
    }
    // Hiding a modal window would end its event loop and with it the wait: it stays, disabled, under the
    // wait window.
    setEnabled(false);
    m_wait = std::make_unique<app::TWaitMessageForm>();
    m_wait->setObjectName(QStringLiteral("TWaitMessageForm"));
    m_wait->progressBar()->hide();
    m_wait->setText(WaitingRoom::WaitingText);
    m_wait->show();
    // The room waits on the exam id of the ticket that login just set.
    m_room = std::make_unique<WaitingRoom>(m_store, m_selection.ticket().examId, m_maxPolls);
    m_poll->start();
}

void TselectkaoshiForm::pollTick()
{
    if (!m_room)
        return;
    const WaitingRoom::Phase phase = m_room->tick();
    if (phase == WaitingRoom::Phase::Waiting) {
        m_wait->setText(m_room->connectionTrouble()
                            ? WaitingRoom::WaitingText + QLatin1Char('\n') + WaitingRoom::ConnectionNoticeText
                            : WaitingRoom::WaitingText);
        return;
    }
    // The message is read before endWait destroys the room.
    const QString message = m_room->message();
    endWait();
    if (phase == WaitingRoom::Phase::Admitted) {
        openExamWindow();
        return;
    }
    say(message);
    // A refused or failed wait re-enables the form and reloads both lists.
    setEnabled(true);
    FormShow();
}

void TselectkaoshiForm::endWait()
{
    // The timer stops first so that no tick reaches a reset room.
    m_poll->stop();
    m_room.reset();
    if (m_wait)
        m_wait->close();
    m_wait.reset();
}

void TselectkaoshiForm::Button3Click()
{
    const ExamSelection::Result r = m_selection.continueExam(chosen(m_runningGrid, m_runningExams));
    if (!r.ok) {
        say(r.message);
        return;
    }
    openExamWindow();
}

void TselectkaoshiForm::openExamWindow()
{
    {
        // The exam window is scoped so that it is destroyed before accept(). Its parent is this
        // form's parent.
        TWorkForm work(m_session, m_store, m_selection.ticket(), parentWidget());
        work.exec();
    }
    accept();
}

void TselectkaoshiForm::Button5Click()
{
    // No download starts while a login wait is running.
    if (m_room)
        return;
    OfflineStore local(OfflineStore::folderOf(m_session.ProgramDir));
    if (!local.open()) {
        say(local.error());
        return;
    }
    app::TWaitMessageForm wait;
    wait.setObjectName(QStringLiteral("TWaitMessageForm"));
    setEnabled(false);
    const OfflineTransfer::Result r =
        OfflineTransfer(m_store, local)
            .download(chosen(m_runningGrid, m_runningExams), [&](int done, int total) {
                wait.setText(OfflineTransfer::progressText(done, total));
                wait.progressBar()->setRange(0, total);
                wait.progressBar()->setValue(done);
                // The wait window appears only at the first progress call.
                if (!wait.isVisible())
                    wait.showAndPaint();
                // Processing only non-input events lets the wait window repaint while clicks
                // cannot reach the disabled form.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    wait.close();
    setEnabled(true);
    if (!r.ok) {
        say(r.message);
        return;
    }
    accept();
}

} // namespace korvo::exams
