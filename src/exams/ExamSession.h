#pragma once

#include "exams/CandidateStore.h"
#include "exams/ExamScript.h"
#include "exams/PendingAnswers.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace korvo::exams {

// The logic of the candidate's exam window for one attempt (new or continued). The window calls open()
// once, give() whenever an answer leaves the screen (leaving a question, closing, and at each tick for
// the written answer being typed), tick() every TickIntervalMs from a timer, and close() when it closes.
// Answers the database does not hold yet stay pending and are sent again at each tick; the end of time
// is the candidate's own end kept on the server and is judged by the server's clock.
class ExamSession : public ExamScript
{
public:
    static constexpr int TickIntervalMs = 3000;

    ExamSession(CandidateStore& store, int examId, int courseId);

    enum class Open
    {
        Ready,
        NotAdmitted, // no running attempt of this candidate in this exam
        Failed,
    };
    // Heartbeat and the candidate's end, the question list (grouped by type), the answer rows and the
    // course's type names.
    Open open();

    const QList<ExamQuestion>& questions() const override { return m_questions; }
    // The candidate's answer to a question as the window shows it: the answer held for sending when there
    // is one, else the row's. Empty when he has no answer row for it: "不能定位远地答案库。".
    std::optional<StoredAnswer> answerFor(qint64 questionId) const override;
    QString typeName(int type) const override { return m_typeNames.value(type); }
    std::optional<QByteArray> questionDocument(qint64 questionId) override;
    // The written answer: the one held for sending, else the stored one (empty bytes when none was written).
    std::optional<QByteArray> answerDocument(qint64 questionId) override;

    // An answer as it stands on screen. Nothing is sent when the database already holds it; otherwise it is
    // held and sent now. Returns how that went (Saved also when nothing needed sending).
    CandidateStore::Save give(const CandidateAnswer& answer) override;
    // Sends what is held again.
    PendingAnswers::Flush flush();
    // Told the outcome of every save of this session as it happens, also of answers sent again by a tick
    // and of answers that needed no sending (Saved).
    using SaveObserver = std::function<void(const CandidateAnswer&, CandidateStore::Save)>;
    void setSaveObserver(SaveObserver observer) { m_observer = std::move(observer); }
    int unsaved() const { return m_pending.size(); }

    struct Tick
    {
        bool ran = false;     // false: a tick was still running
        bool reached = false; // the server answered
        bool otherWorkstation = false;
        bool timeUp = false; // leave the exam: "考试时间超时，即将退出考试。"
        QDateTime serverTime;
        QDateTime end;
        int unsaved = 0;
        QString endText; // status bar, panel 1
        QString nowText; // status bar, panel 2
    };
    // Sends held answers, then the heartbeat; reads the server's clock and judges the end.
    Tick tick();
    // True once the server's clock passed the candidate's end or a save was refused as late.
    bool timeIsUp() const { return m_timeUp; }
    QDateTime end() const { return m_end; }

    // Closing: sends what is held once more, then sets the heartbeat counter to 0. Returns the number of
    // answers still not saved (the window asks before closing while there are any).
    int close();

    static QString endText(const QDateTime& end);
    static QString nowText(const QDateTime& now);

    static inline const QString InitialEndText = QStringLiteral("考试结束时间：");
    static inline const QString InitialNowText = QStringLiteral("当前时间:");
    static inline const QString TimeUpText = QStringLiteral("考试时间超时，即将退出考试。");
    static inline const QString NoAnswerRowText = QStringLiteral("不能定位远地答案库。");
    static inline const QString SaveFailedText = QStringLiteral("写入远端答案时出错!");
    static inline const QString ClearWrittenQuestion =
        QStringLiteral("你如果已经撰写答案,该答案将被清空,是否继续?"); // title "确认！"
    static inline const QString ConnectionNoticeText =
        QStringLiteral("与服务器的连接中断，正在重新连接，答案将在连接恢复后自动保存。");
    static inline const QString OtherWorkstationNoticeText =
        QStringLiteral("你已经在另一台计算机上打开了本次考试。");
    static QString unsavedNotice(int count);
    static QString closeWithUnsavedQuestion(int count);

private:
    void remember(const CandidateAnswer& answer);
    void noteResult(const CandidateAnswer& sent, CandidateStore::Save result);
    bool alreadyHeld(const CandidateAnswer& answer) const;

    CandidateStore& m_store;
    int m_examId;
    int m_courseId;
    QList<ExamQuestion> m_questions;
    QHash<qint64, StoredAnswer> m_answers; // by question
    QHash<int, QString> m_typeNames;
    // What the database is known to hold, by question; written answers only once they were sent.
    QHash<qint64, CandidateAnswer> m_saved;
    PendingAnswers m_pending;
    SaveObserver m_observer;
    QDateTime m_end;
    bool m_timeUp = false;
    bool m_ticking = false;
};

} // namespace korvo::exams
