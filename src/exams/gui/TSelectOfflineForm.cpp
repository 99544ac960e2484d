/*
 * Lists the current account's exams from the local offline store and acts on the chosen row: enter
 * it in the local exam window, hand it in to the server, or delete it from the store. FormShow
 * rebuilds the list from the store on every show and after each action, so the grid reflects the
 * store's state. The selection is cleared on each rebuild, and chosen() returns an exam only while
 * a row is selected.
 */
#include "exams/gui/TSelectOfflineForm.h"

#include "app/SessionState.h"
#include "exams/OfflineTransfer.h"
#include "exams/gui/ExamWidgets.h"
#include "exams/gui/TOfflineWorkForm.h"
#include "ui/DialogService.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTableWidget>

namespace korvo::exams {

TSelectOfflineForm::TSelectOfflineForm(app::SessionState& session, QWidget* parent)
    : QDialog(parent), m_session(session),
      m_server(m_connection, Candidate{session.UserAccount, session.UserName, session.LocalIP}),
      m_local(OfflineStore::folderOf(session.ProgramDir))
{
    setObjectName(QStringLiteral("TSelectOfflineForm"));
    setWindowTitle(QStringLiteral("选择本地试卷"));
    resize(640, 360);

    m_grid = makeGrid(this, "DBGrid1",
                      {QStringLiteral("考试号"), QStringLiteral("试卷名"), QStringLiteral("分值"),
                       QStringLiteral("结束时间"), QStringLiteral("开始时间")});

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_grid, 0, 0, 1, 4);
    const struct
    {
        const char* name;
        QString text;
        void (TSelectOfflineForm::*handler)();
    } buttons[] = {{"Button1", QStringLiteral("进入考试"), &TSelectOfflineForm::Button1Click},
                   {"Button2", QStringLiteral("递交服务器"), &TSelectOfflineForm::Button2Click},
                   {"Button3", QStringLiteral("删除"), &TSelectOfflineForm::Button3Click},
                   {"Button4", QStringLiteral("取消"), nullptr}};
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = makeButton(this, buttons[i].text, buttons[i].name);
        layout->addWidget(button, 1, i);
        if (buttons[i].handler)
            connect(button, &QPushButton::clicked, this, buttons[i].handler);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }
}

void TSelectOfflineForm::say(const QString& text)
{
    ui::DialogService::instance().message(QString(), text, ui::Icon::None);
}

void TSelectOfflineForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSelectOfflineForm::FormShow()
{
    m_exams.clear();
    // The store is opened only once. If opening fails, the error is shown and the list stays
    // empty.
    if (!m_local.isOpen() && !m_local.open())
        say(m_local.error());
    else
        m_exams = m_local.exams(m_session.UserAccount).value_or(QList<OfflineExam>{});
    m_grid->clearSelection();
    m_grid->setRowCount(int(m_exams.size()));
    for (int r = 0; r < m_exams.size(); ++r) {
        const OfflineExam& e = m_exams[r];
        // Scores are shown with one decimal place: 85 shows as "85.0".
        const QStringList cells{QString::number(e.examId), e.paperName, QString::number(e.score, 'f', 1),
                                e.endTime.toString(ListTimeFormat), e.beginTime.toString(ListTimeFormat)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // No current row after a rebuild, so the candidate must pick an exam before any action.
    m_grid->setCurrentCell(-1, -1);
}

std::optional<OfflineExam> TSelectOfflineForm::chosen() const
{
    const int row = m_grid->currentRow();
    // The selection is checked as well, because a current row without a selection does not count
    // as a choice.
    if (row < 0 || row >= m_exams.size() || !m_grid->selectionModel()->hasSelection())
        return std::nullopt;
    return m_exams[row];
}

void TSelectOfflineForm::Button1Click()
{
    const auto exam = chosen();
    if (!exam) {
        say(OfflineTransfer::NoPaperChosenText);
        return;
    }
    // Hiding a modal window would end it: it stays, disabled, under the local exam window.
    setEnabled(false);
    {
        // The exam window uses the same store as this list, so its saved answers are visible to
        // later hand-ins.
        TOfflineWorkForm work(m_session, m_local, *exam, this);
        work.exec();
    }
    setEnabled(true);
    // Rebuilt after the exam window closes, to show the store's state afterwards.
    FormShow();
}

void TSelectOfflineForm::Button2Click()
{
    // A missing choice is passed on as it is, and OfflineTransfer decides the message and whether
    // this window closes.
    const OfflineTransfer::Result r = OfflineTransfer(m_server, m_local).handIn(chosen());
    if (!r.message.isEmpty())
        say(r.message);
    if (r.closeWindow)
        reject();
}

void TSelectOfflineForm::Button3Click()
{
    const auto exam = chosen();
    if (!exam) {
        say(OfflineTransfer::NoPaperChosenText);
        return;
    }
    // The exam is removed by exam id and account, and the list is rebuilt whether or not the
    // removal succeeded.
    if (!m_local.remove(exam->examId, exam->account))
        say(m_local.error());
    FormShow();
}

} // namespace korvo::exams
