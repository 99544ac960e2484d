#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::grading {

// An exam as the statistics window lists it; a candidate's history adds his score, name and account.
struct ExamRecord
{
    int examId = 0;
    QString paperName;
    QDateTime beginTime;
    QDateTime endTime;
    QDateTime gradingDeadline;
    qint64 grader = 0;     // YuejuanSAccount
    double paperTotal = 0; // SJ_FENZHI
    int state = 0;
    int courseId = 0;
    // In a candidate's history:
    double total = 0; // SJ_DEFEN
    QString candidateName;
    int account = 0;
};

// A candidate in the score list of one exam.
struct ScoreListRow
{
    QString department; // the department's label
    int account = 0;
    QString name;
    double total = 0;
};

// The statements of the exam statistics window. Database errors throw db::DbError.
class ExamRecords
{
public:
    explicit ExamRecords(db::Database& db) : m_db(db) {}

    // Every exam, by start time.
    QList<ExamRecord> exams();
    // The exams a candidate took part in (every watch row of his), by start time.
    QList<ExamRecord> history(int account);
    // One exam; nothing when there is no such exam.
    std::optional<ExamRecord> exam(int examId);

    // The candidates of an exam (every watch row) by department, with the department's label.
    QList<ScoreListRow> scoreList(int examId);

    // Deletes the exam with its question copies, scripts and answers, in one transaction. False when
    // there was no such exam.
    bool deleteExam(int examId);

    // "考试被取消", "阅卷结束", "考试阅卷中" or empty, by the exam's state and grading deadline against the
    // server's time read when the window opened.
    static QString stateText(const ExamRecord& exam, const QDateTime& now);

    // The time filter: exams that began on or after the day from and ended on or before the day to (an
    // exam that ends during the day to is kept).
    static bool withinDays(const ExamRecord& exam, const QDate& from, const QDate& to);

private:
    db::Database& m_db;
};

} // namespace korvo::grading
