#pragma once

#include "exams/CandidateAnswer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::exams {

// An exam downloaded for taking offline, as the local selection window lists it (a row of SJWatch).
struct OfflineExam
{
    int examId = 0;
    int account = 0;
    QString candidateName;
    QString paperName;
    double score = 0;
    QDateTime beginTime;
    QDateTime endTime;
};

// A question of a downloaded exam with the candidate's local answer (a row of the local STUDENT_SJ_ST).
struct OfflineQuestion
{
    ExamQuestion question;
    QString typeName;
    QByteArray document; // ST_NR
    StoredAnswer answer; // answerRowId is the server's STUDENT_SJ_ST_ID
};

// The offline store: the two local tables, SJWatch and STUDENT_SJ_ST, each in its own SQLite file in the
// OFFLINE folder. The files are opened in WAL mode with synchronous=FULL and kept readable by their owner
// only; every write is one transaction, so a save that returned survives a crash of the program or the
// machine. The local copy never holds the answer key or the reference answers. A file that is missing
// or damaged is reported by error() and left as it is, for the candidate to delete.
class OfflineStore
{
public:
    // folder: the OFFLINE folder (made at start-up).
    explicit OfflineStore(QString folder);
    ~OfflineStore();
    OfflineStore(const OfflineStore&) = delete;
    OfflineStore& operator=(const OfflineStore&) = delete;

    // The OFFLINE folder of a data folder.
    static QString folderOf(const QString& programDir);

    // Opens both files (again); false with error() set when one is missing or damaged.
    bool open();
    bool isOpen() const { return m_watch && m_answers; }
    // What to tell the candidate about the last failure.
    QString error() const { return m_error; }

    // The candidate's downloaded exams.
    std::optional<QList<OfflineExam>> exams(int account);
    // Replaces the candidate's local copy of an exam (download): the answer rows first, then the row that
    // lists it.
    bool replace(const OfflineExam& exam, const QList<OfflineQuestion>& questions);
    // Deletes the candidate's local copy of an exam.
    bool remove(int examId, int account);

    // The questions with their answers, grouped by type; documents are not read.
    std::optional<QList<OfflineQuestion>> questions(int examId, int account);
    std::optional<QByteArray> questionDocument(int examId, int account, qint64 answerRowId);
    std::optional<QByteArray> answerDocument(int examId, int account, qint64 answerRowId);
    // One answer, in one durable transaction.
    bool save(int examId, int account, const CandidateAnswer& answer);
    // Every local answer of the exam in the form a hand-in sends.
    std::optional<QList<CandidateAnswer>> answers(int examId, int account);

    static inline const QString MissingText = QStringLiteral("本地试卷库文件“%1”不存在，无法进行脱机考试。");
    static inline const QString DamagedText =
        QStringLiteral("本地试卷库文件“%1”已损坏，无法读写。请删除该文件后重新下载试卷。");

private:
    std::unique_ptr<db::Database> openFile(const QString& fileName, const QString& table);
    template <typename Body> bool guarded(db::Database* db, Body&& body);
    // One of the row's two documents; `column` is ST_NR or KAOSHEN_DAAN, never outside text.
    std::optional<QByteArray> storedDocument(const char* column, int examId, int account, qint64 answerRowId);

    QString m_folder;
    std::unique_ptr<db::Database> m_watch;
    std::unique_ptr<db::Database> m_answers;
    QString m_error;
};

} // namespace korvo::exams
