#pragma once

#include "exams/CandidateStore.h"

#include <QDateTime>
#include <QString>

namespace korvo::exams {

// The candidate's wait for the start after logging into an exam. The window calls tick() every
// PollIntervalMs (a timer, never a sleep) while phase() is Waiting, and acts on the phase it ends in.
// Each tick polls the exam, sends the heartbeat and, once the exam has started, admits the candidate.
// A tick that cannot reach the server counts as a poll and the wait goes on; connectionTrouble() tells
// the window to show its short notice.
class WaitingRoom
{
public:
    static constexpr int PollIntervalMs = 1000;
    static constexpr int MaxPolls = 500;

    enum class Phase
    {
        Waiting,
        Admitted,         // open the exam window for a new attempt
        Cancelled,        // the exam was cancelled: watch row in state 1
        TimedOut,         // MaxPolls polls without a start: watch row in state 4
        AdmissionFailed,  // the answer rows could not be made
        OtherWorkstation, // another workstation of the candidate took the watch row over
    };

    WaitingRoom(CandidateStore& store, int examId, int maxPolls = MaxPolls);

    Phase tick();
    Phase phase() const { return m_phase; }
    int polls() const { return m_polls; }
    bool connectionTrouble() const { return m_trouble; }
    // The candidate's own end, fixed on the server at admission.
    QDateTime attemptEnd() const { return m_end; }
    // What the window says when the wait ends in phase(); empty while waiting and when admitted.
    QString message() const;

    static inline const QString WaitingText = QStringLiteral("已经登录，正在等待考试开始...");
    static inline const QString TimedOutText = QStringLiteral("等待开始考试连接超时，已经自动退出本次考试！");
    static inline const QString CancelledText = QStringLiteral("考试被取消！");
    static inline const QString AdmissionFailedText = QStringLiteral("提取试题时发生错误！");
    static inline const QString OtherWorkstationText =
        QStringLiteral("你已经在另一台计算机上登录了本次考试，这里的登录已经退出！");
    static inline const QString ConnectionNoticeText = QStringLiteral("与服务器的连接中断，正在重新连接...");

private:
    CandidateStore& m_store;
    int m_examId;
    int m_maxPolls;
    int m_polls = 0;
    bool m_trouble = false;
    Phase m_phase = Phase::Waiting;
    QDateTime m_end;
};

} // namespace korvo::exams
