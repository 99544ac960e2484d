#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace korvo::exams {

// The candidate's answer to one exam question as his client sends it. The answer row is named by its
// number together with the exam and the candidate's account (the store adds those). Whether an objective
// answer is right is never part of it: the database decides that from the exam's own key.
struct CandidateAnswer
{
    qint64 answerRowId = 0; // STUDENT_SJ_ST_ID
    qint64 questionId = 0;  // KaoshiSTList_ID
    int type = 0;           // TX of the question

    std::optional<bool> trueFalse; // FINISH_TORF (true/false questions); empty: not answered
    std::array<bool, 6> chosen{};  // FINISH_A … FINISH_F (choice questions); a letter not chosen is stored
                                   // as Null, "not answered"
    QByteArray document;           // KAOSHEN_DAAN (written answers)

    bool isWritten() const { return type < 1 || type > 3; }
    bool sameValueAs(const CandidateAnswer& other) const
    {
        return questionId == other.questionId && trueFalse == other.trueFalse && chosen == other.chosen &&
               document == other.document;
    }
};

// An answer row as the candidate's client reads it back (never with its IsCorrect).
struct StoredAnswer
{
    qint64 answerRowId = 0;
    qint64 questionId = 0;
    std::optional<bool> trueFalse;
    std::array<std::optional<bool>, 6> letters; // FINISH_A … FINISH_F
    bool hasDocument = false;                   // KAOSHEN_DAAN holds bytes
};

// A question of the exam as the candidate's client reads it: never its key or reference answer.
struct ExamQuestion
{
    qint64 questionId = 0; // KaoshiSTList_ID
    int type = 0;          // TX
    std::optional<int> answerCount;
    double score = 0;
    bool hasMedia = false;
    QString mediaFileName;
};

} // namespace korvo::exams
