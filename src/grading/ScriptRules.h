#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace korvo::grading {

// KAOSHILIST.STATE
enum class ExamState
{
    SetUp = 0,
    Started = 1,
    Cancelled = 2,
};

// KaoshiStudentSJWatch.STATE of a script.
enum class ScriptState
{
    Waiting = 0,
    CancelledWhileWaiting = 1,
    AwaitingGrading = 2, // taking the exam, and after its end awaiting grading
    Graded = 3,
    TimedOut = 4,
};

// The rules of scores that every view of a script shares.
namespace ScriptRules {

// True/false, single and multiple choice are judged when answered; every other type is graded by hand.
inline constexpr int LastObjectiveType = 3;
inline bool isObjective(int tx)
{
    return tx <= LastObjectiveType;
}

// The points a question earns in a script: its score value for an objective answer judged correct, 0 for
// a wrong or missing one, the grader's score for a written answer.
inline double points(int tx, double scoreValue, bool correct, double gradedScore)
{
    if (isObjective(tx))
        return correct ? scoreValue : 0.0;
    return gradedScore;
}

// A score as the grader types it: a decimal number from 0 up to the question's score value, kept to one
// decimal place (the column's scale). Nothing when the text is not such a number.
std::optional<double> parseScore(const QString& typed, double scoreValue);

// A score as the score box and the lists show it: fixed-point with one decimal.
QString scoreText(double score);
// A total as the exports write it: "85", "85.5".
QString totalText(double total);

// What the candidate chose in an objective question, as the score views write it: "√" or "×" for
// true/false, the chosen letters in order for a choice ("AC"), "没有选择答案！" when nothing is chosen.
struct ObjectiveChoice
{
    QVariant trueFalse;  // FINISH_TORF: true, false or null
    QVariant letters[6]; // FINISH_A to FINISH_F
};
QString objectiveAnswerText(int tx, const ObjectiveChoice& choice);
inline const QString NoChoiceText = QStringLiteral("没有选择答案！");

// A date-time column as both engines hand it back (SQLite keeps text).
QDateTime toDateTime(const QVariant& v);

// A boolean column as both engines hand it back (SQLite keeps 0 and 1).
inline bool toBool(const QVariant& v)
{
    return !v.isNull() && v.toBool();
}

} // namespace ScriptRules

} // namespace korvo::grading
