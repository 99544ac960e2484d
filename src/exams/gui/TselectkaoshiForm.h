#pragma once

#include "exams/CandidateConnection.h"
#include "exams/CandidateStore.h"
#include "exams/ExamSelection.h"
#include "exams/WaitingRoom.h"

#include <QDialog>
#include <QList>
#include <memory>

class QPushButton;
class QTableWidget;
class QTimer;

namespace korvo::app {
struct SessionState;
class TWaitMessageForm;
} // namespace korvo::app

namespace korvo::exams {

// "考试选择": the candidate logs into an exam that is set up and waits in the waiting room until it
// starts, or continues a running exam he has started; either way the exam window follows.
class TselectkaoshiForm : public QDialog
{
    Q_OBJECT
public:
    TselectkaoshiForm(app::SessionState& session, QWidget* parent = nullptr);
    ~TselectkaoshiForm() override;

    void FormShow();
    void Button2Click(); // "登录新考试"
    void Button3Click(); // "继续参加正在进行的考试"
    void Button5Click(); // "下载用于脱机考试"

    // The waiting room's poll, every PollIntervalMs while waiting.
    void pollTick();
    bool isWaiting() const { return m_room != nullptr; }
    app::TWaitMessageForm* waitWindow() const { return m_wait.get(); }
    QTimer* pollTimer() const { return m_poll; }
    const ExamTicket& ticket() const { return m_selection.ticket(); }

    // For tests: a shorter wait.
    void setWaitLimits(int pollIntervalMs, int maxPolls);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(QTableWidget* grid, const QList<ExamListing>& exams);
    std::optional<ExamListing> chosen(QTableWidget* grid, const QList<ExamListing>& exams) const;
    void endWait();
    void openExamWindow();
    static void say(const QString& text);

    app::SessionState& m_session;
    SharedConnection m_connection;
    CandidateStore m_store;
    ExamSelection m_selection;
    std::unique_ptr<WaitingRoom> m_room;
    std::unique_ptr<app::TWaitMessageForm> m_wait;
    QList<ExamListing> m_open;
    QList<ExamListing> m_runningExams;
    QTableWidget* m_openGrid;
    QTableWidget* m_runningGrid;
    QTimer* m_poll;
    int m_maxPolls = WaitingRoom::MaxPolls;
};

} // namespace korvo::exams
