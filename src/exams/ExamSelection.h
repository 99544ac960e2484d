#pragma once

#include "exams/CandidateStore.h"

#include <QString>
#include <optional>

namespace korvo::exams {

// The exam the selection window hands to the waiting room and the exam window.
struct ExamTicket
{
    int examId = 0;
    int courseId = 0;
    int paperId = 0;
    QDateTime examEnd;
    qint64 durationMs = 0; // EndTime − BeginTime as read when the exam was chosen
    bool isNew = true;     // false: a continuation
};

// The two ways into an exam from the candidate's selection window: logging into a new exam (then the
// waiting room) and continuing a running one (then straight to the exam window).
class ExamSelection
{
public:
    explicit ExamSelection(CandidateStore& store) : m_store(store) {}

    struct Result
    {
        bool ok = false;
        QString message; // to say when not ok
    };
    // "登录新考试" with the selected row of the left list.
    Result login(const std::optional<ExamListing>& exam);
    // "继续参加正在进行的考试" with the selected row of the right list.
    Result continueExam(const std::optional<ExamListing>& exam);
    // The exam of the last successful call.
    const ExamTicket& ticket() const { return m_ticket; }

    static inline const QString NoExamChosenText = QStringLiteral("请选择要参加的考试！");
    static inline const QString LoginFailedText = QStringLiteral("登录失败！");
    static inline const QString NotTakenText = QStringLiteral("你以前没有参加该考试,所有不能进行该考试!");
    static inline const QString OtherWorkstationText =
        QStringLiteral("你已经在另一台计算机上登录了本次考试，不能在这台计算机上同时参加！");
    static inline const QString AlreadyTakenText =
        QStringLiteral("你已经参加了该考试，不能再次登录！请选择“继续参加正在进行的考试”。");
    static inline const QString ContinueFailedText = QStringLiteral("继续考试失败，请稍后再试！");

private:
    void remember(const ExamListing& exam, bool isNew);

    CandidateStore& m_store;
    ExamTicket m_ticket;
};

} // namespace korvo::exams
