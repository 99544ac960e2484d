#pragma once

#include "exams/InvigilatorStore.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvo::exams {

// The logic of the invigilation window: setting up, starting and cancelling an exam, watching one that
// runs, and the candidate list the window refreshes every RefreshIntervalMs from a timer while
// isRefreshing(). The window shows the returned messages through the dialog service and enables its
// buttons by canSetUp(), canStart() and canWatchRunning().
class Invigilation
{
public:
    static constexpr int RefreshIntervalMs = 20000;

    enum class Phase
    {
        Idle,
        SetUp,     // an exam of ours in state 0: candidates log in, "开始考试" is enabled
        Started,   // started by us
        Watching,  // a running exam chosen from the list
        Cancelled, // ours, cancelled
    };

    Invigilation(InvigilatorStore& store, QString teacherIp);

    struct Result
    {
        bool ok = false;
        QString message; // to say when not empty
    };

    // "设置新考试并允许登录" with the two boxes as typed, the chosen grader and the chosen shortcut paper.
    Result setUp(const QString& examMinutes, const QString& gradingMinutes, std::optional<qint64> grader,
                 const std::optional<ShortcutPaper>& paper);

    enum class Start
    {
        Started,
        AskKeepWaiting, // nobody listed: ask KeepWaitingQuestion, then call keepWaiting()
        Refused,        // started or cancelled elsewhere meanwhile: say startMessage()
        Failed,         // say startMessage()
    };
    // "开始考试", with the number of candidates in the list.
    Start start(int listedCandidates);
    QString startMessage() const { return m_startMessage; }
    // The answer to KeepWaitingQuestion: "No" cancels the exam. Returns true when the window closes.
    bool keepWaiting(bool yes);

    // "监考正在进行的考试" with the chosen running exam.
    Result watch(std::optional<int> examId);

    // Closing: an exam set up and not started needs CancelQuestion answered; "Yes" calls cancelOnClose()
    // (the window closes whatever it says), "No" keeps the window open.
    bool mustAskBeforeClosing() const { return m_phase == Phase::SetUp; }
    Result cancelOnClose();

    // One refresh of the candidate list; empty while a refresh is still running or when it failed.
    std::optional<QList<WatchedCandidate>> refresh();
    bool isRefreshing() const
    {
        return m_phase == Phase::SetUp || m_phase == Phase::Started || m_phase == Phase::Watching;
    }
    int listedCandidates() const { return m_listed; }

    // The pop-up menu's item "监考": enabled only for exactly one selected candidate who is alive; his
    // address is then remembered.
    bool menuOpens(const QList<WatchedCandidate>& selected);
    QString chosenIp() const { return m_chosenIp; }

    bool canSetUp() const { return m_phase == Phase::Idle; }
    bool canStart() const { return m_phase == Phase::SetUp; }
    bool canWatchRunning() const { return m_phase == Phase::Idle; }
    Phase phase() const { return m_phase; }
    int examId() const { return m_examId; }

    // Minutes as typed: a whole number from 1 to MaxMinutes.
    static std::optional<int> minutes(const QString& text);
    static constexpr int MaxMinutes = 1000000;

    static inline const QString WrongMinutesText = QStringLiteral("考试时间或阅卷时限设置错误！");
    static inline const QString NoGraderText = QStringLiteral("请设置阅卷人！");
    static inline const QString NoPaperText = QStringLiteral("请选择试卷！");
    static inline const QString ExamRowFailedText = QStringLiteral("设置考试信息时出错!");
    static inline const QString QuestionsFailedText = QStringLiteral("设置考试试题信息时出错!");
    static inline const QString StartFailedText = QStringLiteral("设置“考试开始”信息时出错!");
    static inline const QString StartRefusedText = QStringLiteral("该考试已经开始或已被取消，不能再次开始！");
    static inline const QString KeepWaitingQuestion = QStringLiteral(
        "当前没有参加考试的考生，是否继续等待考生登录？选择“否”将取消改次考试！"); // title "询问！"
    static inline const QString CancelQuestion = QStringLiteral("取消考试吗?");
    static inline const QString CancelFailedText = QStringLiteral("设置“取消考试”信息时出错!");

private:
    InvigilatorStore& m_store;
    QString m_teacherIp;
    Phase m_phase = Phase::Idle;
    int m_examId = 0;
    int m_examMinutes = 0;
    int m_gradingMinutes = 0;
    int m_listed = 0;
    bool m_refreshing = false;
    QString m_startMessage;
    QString m_chosenIp;
};

} // namespace korvo::exams
