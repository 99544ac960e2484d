#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// A script in the grader's queue. Grading is anonymous in the data: a script is known by a handle (the
// first id of its answer rows), and no statement of this class reads a candidate's account or name.
struct QueuedScript
{
    qint64 handle = 0; // 0 for a script without answer rows (nothing to grade)
    int examId = 0;
    QString paperName;
    QDateTime beginTime;
    QDateTime endTime;
    QDateTime gradingDeadline;
    int courseId = 0;
};

// A written-answer question of a script.
struct GradedQuestion
{
    qint64 answerId = 0; // STUDENT_SJ_ST_ID
    qint64 copyId = 0;   // KaoshiSTList_ID
    int tx = 0;
    double scoreValue = 0; // FENZHI
    double score = 0;      // DEFEN
};

// The four documents of a written-answer question; empty where the row holds none.
struct QuestionDocuments
{
    QByteArray question;   // ST_NR
    QByteArray reference;  // ST_DA
    QByteArray answer;     // KAOSHEN_DAAN
    QByteArray annotation; // YUEJUAN_PIZHU
};

// The statements of the grading window for one grader. Every statement reaches only the scripts of
// exams whose grading he is named for (the script's YuejuanSAccount), that have ended and are not closed
// yet (state 2). Database errors throw db::DbError.
class GradingStore
{
public:
    GradingStore(db::Database& db, qint64 grader) : m_db(db), m_grader(grader) {}

    // The grader's queue, by exam, paper name and start time.
    QList<QueuedScript> queue();
    // The written-answer questions of a script, by type.
    QList<GradedQuestion> writtenQuestions(qint64 handle);
    // The documents of one written answer; nothing when the grader may not read it.
    std::optional<QuestionDocuments> documents(qint64 answerId);

    enum class SaveResult
    {
        Saved,
        OutOfRange, // the score is below 0 or above the question's score value
        Refused,    // not a written answer of a script this grader may grade now
    };
    // Writes a written answer's score and annotation in one transaction. The range is checked by the
    // statement against the question's own score value as well.
    SaveResult saveScore(qint64 answerId, double score, const QByteArray& annotation);
    // Writes the script's total so far into its watch row (the script stays in state 2). False when the
    // script is not this grader's to grade any more.
    bool writeTotal(qint64 handle);

    // The SELECT statements above with their parameter counts, for a check that none of them fetches a
    // candidate's account or name.
    struct Query
    {
        QString sql;
        int parameters;
    };
    QList<Query> queries() const;

private:
    QString gradable(const QString& answerAlias) const;

    db::Database& m_db;
    qint64 m_grader;
};

} // namespace korvo::grading
