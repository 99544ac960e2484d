#pragma once

#include "exams/CandidateAnswer.h"
#include "exams/ExamRows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::exams {

class CandidateConnection;

// The candidate who runs the statements.
struct Candidate
{
    int account = 0; // UserAccount
    QString name;    // UserName
    QString localIp; // LocalIP, this workstation's address for exams
};

// Every statement a candidate's client runs: the exam lists of the selection window, logging into an exam,
// the waiting room's poll and heartbeat, the answer rows, the exam window's reads, heartbeat and clock,
// answer saves, and continuing. Each is a named statement with bound values, so that a deployment with
// restricted candidate logins can grant exactly these. Nothing else on the candidate's path writes to
// the database.
//
// The candidate's own rows are always named by exam and account together. A statement that fails because
// the connection is gone reopens it (counted in reconnects()) and runs once more; when the server is still
// away the call reports Offline and the next call tries again. Every write is idempotent, so sending it
// again after an unknown outcome is safe. One store belongs to one thread.
class CandidateStore
{
public:
    enum class Status
    {
        Ok,
        Failed,  // the statement failed on a working connection
        Offline, // the connection is lost and could not be opened again yet
    };

    // How long, in seconds, a heartbeat from another workstation keeps that workstation's claim on the
    // candidate's watch row.
    static constexpr int OtherWorkstationSeconds = 15;

    CandidateStore(CandidateConnection& connection, Candidate candidate);
    ~CandidateStore();
    CandidateStore(const CandidateStore&) = delete;
    CandidateStore& operator=(const CandidateStore&) = delete;

    const Candidate& candidate() const { return m_candidate; }

    // The selection window's lists: exams open for login (set up and not yet over) and running exams.
    std::optional<QList<ExamListing>> examsOpenForLogin();
    std::optional<QList<ExamListing>> runningExams();

    enum class Login
    {
        LoggedIn,         // watch row in state 0 with the heartbeat counter at 30
        OtherWorkstation, // another workstation of the candidate holds the row and is alive
        AlreadyTaken,     // the candidate sits or sat this exam: he may only continue it
        Failed,
    };
    // Logs into an exam ("登录新考试"): makes or resets the candidate's watch row.
    Login login(int examId);

    // The waiting room's poll: the exam's state, empty when there is no such exam.
    struct Poll
    {
        Status status = Status::Failed;
        std::optional<ExamState> state;
    };
    Poll pollExam(int examId);

    enum class Beat
    {
        Alive,
        OtherWorkstation, // the watch row now names another workstation
        Failed,
        Offline,
    };
    // The heartbeat of the waiting room: the counter back at 30, the server's time of it recorded.
    Beat heartbeat(int examId);
    // The waiting room ends: timed out (state 4, counter 0) or the exam was cancelled (state 1).
    Status leaveTimedOut(int examId);
    Status leaveCancelled(int examId);

    // Admission at the start, in one transaction: the watch row goes to state 2 with the candidate's own
    // end (the server's time now plus the exam's duration) and he gets one answer row per question.
    // Admitting again after an unknown outcome finds the first admission and keeps its end.
    struct Admission
    {
        Status status = Status::Failed;
        QDateTime end;
    };
    Admission admit(int examId);

    enum class Continuation
    {
        Continued,        // heartbeat sent; the candidate's end is now the exam's end
        NotTaken,         // no watch row in state 2
        OtherWorkstation, // another workstation of the candidate is in the exam and alive
        Failed,
    };
    // "继续参加正在进行的考试".
    Continuation continueExam(int examId);

    // The exam window's reads; each needs the candidate's watch row in state 2. Questions come grouped by
    // type, without their key or reference answer.
    std::optional<QList<ExamQuestion>> questions(int examId);
    std::optional<QByteArray> questionDocument(int examId, qint64 questionId);
    std::optional<QList<StoredAnswer>> answers(int examId);
    std::optional<QByteArray> answerDocument(int examId, qint64 answerRowId);
    // TX_ID → TX_NAME of the course's question types.
    std::optional<QHash<int, QString>> typeNames(int courseId);

    // The exam window's tick: heartbeat, the server's clock and the candidate's end in one statement.
    struct Clock
    {
        Status status = Status::Failed;
        bool otherWorkstation = false; // no heartbeat sent: the row names another workstation
        QDateTime serverTime;
        QDateTime end; // invalid when the candidate has no running attempt
    };
    Clock clock(int examId);

    enum class Save
    {
        Saved,    // the row holds the answer
        TooLate,  // refused: the server's clock is past the candidate's end (or the script is closed)
        NotYours, // refused: no such answer row of this candidate in this exam
        Failed,
        Offline,
    };
    // Stores an answer in the candidate's own row; an objective answer's IsCorrect is computed by the same
    // statement from the exam's key. A save that changes no row is looked up by the row's own key: when the
    // row already holds the answer (an earlier send whose reply was lost), it counts as saved.
    Save save(int examId, const CandidateAnswer& answer);

    // The exam window closes: the heartbeat counter goes to 0 (the watch row keeps state 2).
    Status leave(int examId);

    // One question of the candidate's script as it is downloaded for taking the exam offline: his answer
    // row's number and the question, never its key or reference answer.
    struct ScriptRow
    {
        qint64 answerRowId = 0; // STUDENT_SJ_ST_ID, the key for handing in
        ExamQuestion question;
    };
    struct Script
    {
        Status status = Status::Failed;
        bool taken = false; // the candidate's watch row is in state 2
        ExamListing exam;
        QList<ScriptRow> rows; // grouped by type
    };
    // The exam and the candidate's answer rows with their questions, read together.
    Script script(int examId);

    enum class HandIn
    {
        HandedIn,
        TooLate,  // the server's clock is past the exam's end: nothing was written
        NotYours, // a row is not the candidate's in this exam (or he is not in it): nothing was written
        Failed,
        Offline,
    };
    // Hands in answers given offline: every row in one transaction, each statement checked against the
    // server's clock and the exam's end, and the end checked once more before the commit. An objective
    // answer's IsCorrect is computed from the exam's key, as for online saves. Handing in the same answers
    // again leaves the same rows.
    HandIn handIn(int examId, const QList<CandidateAnswer>& answers);

    int reconnects() const { return m_reconnects; }
    int errors() const { return m_errors; }
    bool isOffline() const { return m_lost; }
    QString lastError() const { return m_lastError; }

    enum class Statement;

private:
    template <typename Body> Status attempt(Body&& body);
    QSqlQuery& run(Statement statement, const QVariantList& values);
    // The first column of the statement's row; nullopt when there is none or the database failed.
    std::optional<QByteArray> readDocument(Statement statement, const QVariantList& values);
    db::Database& database();
    void dropPrepared();
    bool connectionAlive();
    Save classifyUnchanged(db::Database& db, int examId, const CandidateAnswer& answer);

    CandidateConnection& m_connection;
    Candidate m_candidate;
    std::map<Statement, std::unique_ptr<QSqlQuery>> m_prepared;
    db::Database* m_preparedOn = nullptr;
    bool m_lost = false;
    int m_reconnects = 0;
    int m_errors = 0;
    QString m_lastError;
};

} // namespace korvo::exams
