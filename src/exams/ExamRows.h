#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace korvo::exams {

// KAOSHILIST.STATE
enum class ExamState
{
    SetUp = 0,
    Started = 1,
    Cancelled = 2,
};

// KaoshiStudentSJWatch.STATE
enum class WatchState
{
    Waiting = 0,
    CancelledWhileWaiting = 1,
    Taking = 2, // and, after the exam's end, awaiting grading
    Graded = 3,
    TimedOut = 4,
};

// The heartbeat counter a live candidate client keeps in his watch row; each refresh of an invigilator
// takes DecayStep off, and a counter below DecayStep shows the candidate as lost.
inline constexpr int AliveCount = 30;
inline constexpr int DecayStep = 5;

// Question types (TX): the objective ones are scored by the database; every other type is written.
inline constexpr int TrueFalseType = 1;
inline constexpr int SingleChoiceType = 2;
inline constexpr int MultipleChoiceType = 3;
inline bool isObjectiveType(int tx)
{
    return tx >= TrueFalseType && tx <= MultipleChoiceType;
}

// An exam as the selection lists and the running-exam list show it.
struct ExamListing
{
    int examId = 0; // "考试号"
    QDateTime beginTime;
    QDateTime endTime;
    QString paperName;
    double score = 0; // SJ_FENZHI
    int courseId = 0;
    int paperId = 0;
};

// A date-time column as both engines hand it back (SQLite keeps text).
inline QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    QDateTime t = v.toDateTime();
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t;
}

// A nullable flag column: no value while the candidate has not answered.
inline std::optional<bool> optionalBool(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toBool();
}

} // namespace korvo::exams
