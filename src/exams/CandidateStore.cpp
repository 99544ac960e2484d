/*
 * Runs the database work of one candidate's exam session: listing exams, login, heartbeats,
 * admission, reading questions and answers, saving answers and handing the script in. Each public
 * call hands a body to attempt(), which runs it and, only when the failure came from a lost
 * connection, reopens and runs it once more. Statements come from one table by enum, get {NOW} and
 * {CLOCK} replaced by the dialect's expressions, and are prepared on first use and cached per
 * Database object. Access rules such as watch STATE 2 and AttemptEnd live in the SQL itself, so a
 * refusal usually comes back as a row count other than one.
 */
#include "exams/CandidateStore.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "exams/CandidateConnection.h"
#include "exams/ExamRows.h"

#include <QSqlError>

namespace korvo::exams {

// Each value needs its own entry in Statements, where named() looks it up.
enum class CandidateStore::Statement
{
    // Exams with STATE 0 whose EndTime is still ahead of the server's now.
    OpenExams,
    // STATE 1 exams whose BeginTime to EndTime window contains the server's now.
    RunningExams,
    // Yields only the server's now, and a row only when the exam exists.
    LoginExam,
    LoginWatchRow,
    // Copies course, paper and marker fields from KAOSHILIST and starts the row at STATE 0,
    // OnlineKaoshiCount 30, AttemptEnd Null; binds account, name, IP, exam.
    LoginInsert,
    // Refreshes the same fields on an existing row, and only while its STATE is 0, 1 or 4; binds
    // name, IP, exam, account.
    LoginReset,
    PollExam,
    // Matches the IP too, so no row changes when another workstation holds the row or there is
    // none.
    Heartbeat,
    // Only a STATE 0 row moves to 4, with its count zeroed and the IP recorded; binds IP, exam,
    // account.
    LeaveTimedOut,
    // Only a STATE 0 row moves to 1.
    LeaveCancelled,
    // Returns a row only while the exam itself is STATE 1.
    AdmitExam,
    // Only a STATE 0 row moves to 2; binds the candidate's own end, exam, account.
    AdmitWatch,
    AdmittedRow,
    // Adds one STUDENT_SJ_ST row for each exam question the candidate has none for; binds account,
    // exam, account.
    CreateAnswerRows,
    // Only a row already in STATE 2; also returns the exam's EndTime and the server's now.
    ContinueRow,
    // Binds IP, the AttemptEnd to set, exam, account; only a STATE 2 row changes.
    ContinueClaim,
    // Only while the candidate's watch row is STATE 2; ordered by type, then question id, and
    // carries no key columns.
    Questions,
    QuestionDocument,
    // KAOSHEN_DAAN comes back only as a 0/1 flag, so the list never carries documents.
    Answers,
    // Binds row id, exam, account, so the row must belong to this exam and candidate.
    AnswerDocument,
    // The heartbeat UPDATE returning the new HeartbeatTime, AttemptEnd and STATE of the row it
    // changed.
    Clock,
    // LEFT JOIN keeps the exam's row when the candidate has no watch row, and w.SAccount is then
    // Null; binds account, exam.
    ClockWithoutHeartbeat,
    // IsCorrect from the key: type 1 is right when the given value equals the key (no answer is
    // wrong); types 2 and 3 need every letter to match with Null read as false, and type 2 also
    // needs exactly one letter chosen. Example: type 2, key A, answer A and C: C differs, so
    // false. Refused unless watch STATE is 2 and AttemptEnd is not past.
    SaveObjective,
    // Same STATE 2 and AttemptEnd check as SaveObjective; binds document, row id, exam, account.
    SaveWritten,
    // Read back by classifyUnchanged when a save changed no row.
    SavedChoice,
    SavedDocument,
    // Zeroes the count only for the row this IP holds; STATE is left as it is.
    Leave,
    // Returns the exam only when the candidate's watch row is STATE 2.
    ScriptExam,
    // Driven by the candidate's answer rows, so a question without one is absent.
    ScriptRows,
    // Writes document and objective columns together; its time limit is the exam's EndTime against
    // {CLOCK}, not the candidate's AttemptEnd, and it binds document, seven answer values, row id,
    // exam, account.
    HandInRow,
    // 1 while the exam's EndTime has not passed by {CLOCK}, else 0.
    HandInOpen,
};

namespace {

using Statement = CandidateStore::Statement;

struct NamedStatement
{
    Statement statement;
    // Appears only in the text of a DbError from run().
    const char* name;
    // {CLOCK} becomes the dialect's clockExpression(); HandInRow and HandInOpen use it.
    const char* sql; // {NOW} is the server's clock
};

// Whether the objective answer a (columns t, fa … ff) is right by the key of the exam question k.
#define IS_CORRECT                                                                                           \
    "CASE "                                                                                                  \
    "WHEN k.TX = 1 THEN (a.t IS NOT NULL AND a.t = COALESCE(k.TORFANSWER, FALSE)) "                          \
    "WHEN k.TX = 2 OR k.TX = 3 THEN (COALESCE(a.fa, FALSE) = COALESCE(k.A, FALSE) "                          \
    "AND COALESCE(a.fb, FALSE) = COALESCE(k.B, FALSE) AND COALESCE(a.fc, FALSE) = COALESCE(k.C, FALSE) "     \
    "AND COALESCE(a.fd, FALSE) = COALESCE(k.D, FALSE) AND COALESCE(a.fe, FALSE) = COALESCE(k.E, FALSE) "     \
    "AND COALESCE(a.ff, FALSE) = COALESCE(k.F, FALSE) "                                                      \
    "AND (k.TX = 3 OR (CASE WHEN a.fa THEN 1 ELSE 0 END + CASE WHEN a.fb THEN 1 ELSE 0 END "                 \
    "+ CASE WHEN a.fc THEN 1 ELSE 0 END + CASE WHEN a.fd THEN 1 ELSE 0 END "                                 \
    "+ CASE WHEN a.fe THEN 1 ELSE 0 END + CASE WHEN a.ff THEN 1 ELSE 0 END) = 1)) "                          \
    "ELSE FALSE END "
// The answer's values as a one-row table a.
#define ANSWER_VALUES                                                                                        \
    "(SELECT CAST(? AS BOOLEAN) AS t, CAST(? AS BOOLEAN) AS fa, CAST(? AS BOOLEAN) AS fb, "                  \
    "CAST(? AS BOOLEAN) AS fc, CAST(? AS BOOLEAN) AS fd, CAST(? AS BOOLEAN) AS fe, CAST(? AS BOOLEAN) AS "   \
    "ff) a"

// The candidate's statements. An exam question's key never leaves the server: the save computes IsCorrect
// from it in place.
const NamedStatement Statements[] = {
    {Statement::OpenExams, "openExams",
     "SELECT Kaoshi_ID, BeginTime, EndTime, SJ_Name, SJ_FENZHI, COURSE_ID, SJ_ID FROM KAOSHILIST "
     "WHERE STATE = 0 AND EndTime > {NOW} ORDER BY Kaoshi_ID"},
    {Statement::RunningExams, "runningExams",
     "SELECT Kaoshi_ID, BeginTime, EndTime, SJ_Name, SJ_FENZHI, COURSE_ID, SJ_ID FROM KAOSHILIST "
     "WHERE BeginTime <= {NOW} AND EndTime >= {NOW} AND STATE = 1 ORDER BY Kaoshi_ID"},
    {Statement::LoginExam, "loginExam", "SELECT {NOW} FROM KAOSHILIST WHERE Kaoshi_ID = ?"},
    {Statement::LoginWatchRow, "loginWatchRow",
     "SELECT STATE, StudentIP, HeartbeatTime FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ? AND SAccount = ?"},
    {Statement::LoginInsert, "loginInsert",
     "INSERT INTO KaoshiStudentSJWatch (Kaoshi_ID, SAccount, SName, StudentIP, OnlineKaoshiCount, COURSE_ID, "
     "SJ_ID, SJ_Name, SJ_FENZHI, SJ_DEFEN, STATE, YuejuanSAccount, HeartbeatTime, AttemptEnd) "
     "SELECT Kaoshi_ID, ?, ?, ?, 30, COURSE_ID, SJ_ID, SJ_Name, SJ_FENZHI, 0, 0, YuejuanSAccount, {NOW}, "
     "NULL "
     "FROM KAOSHILIST WHERE Kaoshi_ID = ?"},
    {Statement::LoginReset, "loginReset",
     "UPDATE KaoshiStudentSJWatch SET SName = ?, StudentIP = ?, OnlineKaoshiCount = 30, COURSE_ID = "
     "k.COURSE_ID, "
     "SJ_ID = k.SJ_ID, SJ_Name = k.SJ_Name, SJ_FENZHI = k.SJ_FENZHI, SJ_DEFEN = 0, STATE = 0, "
     "YuejuanSAccount = k.YuejuanSAccount, HeartbeatTime = {NOW}, AttemptEnd = NULL FROM KAOSHILIST k "
     "WHERE k.Kaoshi_ID = KaoshiStudentSJWatch.Kaoshi_ID AND KaoshiStudentSJWatch.Kaoshi_ID = ? "
     "AND KaoshiStudentSJWatch.SAccount = ? AND KaoshiStudentSJWatch.STATE IN (0, 1, 4)"},
    {Statement::PollExam, "pollExam", "SELECT STATE FROM KAOSHILIST WHERE Kaoshi_ID = ?"},
    {Statement::Heartbeat, "heartbeat",
     "UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 30, HeartbeatTime = {NOW} "
     "WHERE Kaoshi_ID = ? AND SAccount = ? AND StudentIP = ?"},
    {Statement::LeaveTimedOut, "leaveTimedOut",
     "UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 0, StudentIP = ?, STATE = 4 "
     "WHERE Kaoshi_ID = ? AND SAccount = ? AND STATE = 0"},
    {Statement::LeaveCancelled, "leaveCancelled",
     "UPDATE KaoshiStudentSJWatch SET STATE = 1 WHERE Kaoshi_ID = ? AND SAccount = ? AND STATE = 0"},
    {Statement::AdmitExam, "admitExam",
     "SELECT BeginTime, EndTime, {NOW} FROM KAOSHILIST WHERE Kaoshi_ID = ? AND STATE = 1"},
    {Statement::AdmitWatch, "admitWatch",
     "UPDATE KaoshiStudentSJWatch SET STATE = 2, AttemptEnd = ?, OnlineKaoshiCount = 30, HeartbeatTime = "
     "{NOW} "
     "WHERE Kaoshi_ID = ? AND SAccount = ? AND STATE = 0"},
    {Statement::AdmittedRow, "admittedRow",
     "SELECT STATE, AttemptEnd FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ? AND SAccount = ?"},
    {Statement::CreateAnswerRows, "createAnswerRows",
     "INSERT INTO STUDENT_SJ_ST (Kaoshi_ID, SACCOUNT, KaoshiSTList_ID, DEFEN, IsCorrect) "
     "SELECT k.Kaoshi_ID, ?, k.KaoshiSTList_ID, 0, FALSE FROM KAOSHISTLIST k WHERE k.Kaoshi_ID = ? "
     "AND NOT EXISTS (SELECT 1 FROM STUDENT_SJ_ST s WHERE s.Kaoshi_ID = k.Kaoshi_ID AND s.SACCOUNT = ? "
     "AND s.KaoshiSTList_ID = k.KaoshiSTList_ID)"},
    {Statement::ContinueRow, "continueRow",
     "SELECT w.StudentIP, w.HeartbeatTime, k.EndTime, {NOW} FROM KaoshiStudentSJWatch w "
     "JOIN KAOSHILIST k ON k.Kaoshi_ID = w.Kaoshi_ID WHERE w.Kaoshi_ID = ? AND w.SAccount = ? AND w.STATE = "
     "2"},
    {Statement::ContinueClaim, "continueClaim",
     "UPDATE KaoshiStudentSJWatch SET StudentIP = ?, OnlineKaoshiCount = 30, HeartbeatTime = {NOW}, "
     "AttemptEnd = ? WHERE Kaoshi_ID = ? AND SAccount = ? AND STATE = 2"},
    {Statement::Questions, "questions",
     "SELECT k.KaoshiSTList_ID, k.TX, k.ANSWERCOUNT, k.FENZHI, k.HAVEMEDIA, k.MediaFileName FROM "
     "KAOSHISTLIST k "
     "WHERE k.Kaoshi_ID = ? AND EXISTS (SELECT 1 FROM KaoshiStudentSJWatch w WHERE w.Kaoshi_ID = k.Kaoshi_ID "
     "AND w.SAccount = ? AND w.STATE = 2) ORDER BY k.TX, k.KaoshiSTList_ID"},
    {Statement::QuestionDocument, "questionDocument",
     "SELECT k.ST_NR FROM KAOSHISTLIST k WHERE k.Kaoshi_ID = ? AND k.KaoshiSTList_ID = ? "
     "AND EXISTS (SELECT 1 FROM KaoshiStudentSJWatch w WHERE w.Kaoshi_ID = k.Kaoshi_ID AND w.SAccount = ? "
     "AND w.STATE = 2)"},
    {Statement::Answers, "answers",
     "SELECT STUDENT_SJ_ST_ID, KaoshiSTList_ID, FINISH_TORF, FINISH_A, FINISH_B, FINISH_C, FINISH_D, "
     "FINISH_E, "
     "FINISH_F, CASE WHEN KAOSHEN_DAAN IS NULL THEN 0 ELSE 1 END FROM STUDENT_SJ_ST "
     "WHERE Kaoshi_ID = ? AND SACCOUNT = ? ORDER BY KaoshiSTList_ID"},
    {Statement::AnswerDocument, "answerDocument",
     "SELECT KAOSHEN_DAAN FROM STUDENT_SJ_ST WHERE STUDENT_SJ_ST_ID = ? AND Kaoshi_ID = ? AND SACCOUNT = ?"},
    {Statement::Clock, "clock",
     "UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 30, HeartbeatTime = {NOW} "
     "WHERE Kaoshi_ID = ? AND SAccount = ? AND StudentIP = ? RETURNING HeartbeatTime, AttemptEnd, STATE"},
    {Statement::ClockWithoutHeartbeat, "clockWithoutHeartbeat",
     "SELECT {NOW}, w.AttemptEnd, w.STATE, w.SAccount FROM KAOSHILIST k LEFT JOIN KaoshiStudentSJWatch w "
     "ON w.Kaoshi_ID = k.Kaoshi_ID AND w.SAccount = ? WHERE k.Kaoshi_ID = ?"},
    {Statement::SaveObjective, "saveObjective",
     "UPDATE STUDENT_SJ_ST SET FINISH_TORF = a.t, FINISH_A = a.fa, FINISH_B = a.fb, FINISH_C = a.fc, "
     "FINISH_D = a.fd, FINISH_E = a.fe, FINISH_F = a.ff, IsCorrect = " IS_CORRECT "FROM " ANSWER_VALUES ", "
     "KAOSHISTLIST k, KaoshiStudentSJWatch w "
     "WHERE STUDENT_SJ_ST.STUDENT_SJ_ST_ID = ? AND STUDENT_SJ_ST.Kaoshi_ID = ? AND STUDENT_SJ_ST.SACCOUNT = "
     "? "
     "AND k.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND k.KaoshiSTList_ID = STUDENT_SJ_ST.KaoshiSTList_ID "
     "AND w.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND w.SAccount = STUDENT_SJ_ST.SACCOUNT AND w.STATE = 2 "
     "AND w.AttemptEnd >= {NOW}"},
    {Statement::SaveWritten, "saveWritten",
     "UPDATE STUDENT_SJ_ST SET KAOSHEN_DAAN = ? FROM KaoshiStudentSJWatch w "
     "WHERE STUDENT_SJ_ST.STUDENT_SJ_ST_ID = ? AND STUDENT_SJ_ST.Kaoshi_ID = ? AND STUDENT_SJ_ST.SACCOUNT = "
     "? "
     "AND w.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND w.SAccount = STUDENT_SJ_ST.SACCOUNT AND w.STATE = 2 "
     "AND w.AttemptEnd >= {NOW}"},
    {Statement::SavedChoice, "savedChoice",
     "SELECT FINISH_TORF, FINISH_A, FINISH_B, FINISH_C, FINISH_D, FINISH_E, FINISH_F FROM STUDENT_SJ_ST "
     "WHERE STUDENT_SJ_ST_ID = ? AND Kaoshi_ID = ? AND SACCOUNT = ?"},
    {Statement::SavedDocument, "savedDocument",
     "SELECT KAOSHEN_DAAN FROM STUDENT_SJ_ST WHERE STUDENT_SJ_ST_ID = ? AND Kaoshi_ID = ? AND SACCOUNT = ?"},
    {Statement::Leave, "leave",
     "UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = 0 WHERE Kaoshi_ID = ? AND SAccount = ? "
     "AND StudentIP = ?"},
    {Statement::ScriptExam, "scriptExam",
     "SELECT k.Kaoshi_ID, k.BeginTime, k.EndTime, k.SJ_Name, k.SJ_FENZHI, k.COURSE_ID, k.SJ_ID FROM "
     "KAOSHILIST k "
     "JOIN KaoshiStudentSJWatch w ON w.Kaoshi_ID = k.Kaoshi_ID WHERE k.Kaoshi_ID = ? AND w.SAccount = ? "
     "AND w.STATE = 2"},
    {Statement::ScriptRows, "scriptRows",
     "SELECT s.STUDENT_SJ_ST_ID, s.KaoshiSTList_ID, k.TX, k.ANSWERCOUNT, k.FENZHI, k.HAVEMEDIA, "
     "k.MediaFileName FROM STUDENT_SJ_ST s JOIN KAOSHISTLIST k ON k.KaoshiSTList_ID = s.KaoshiSTList_ID "
     "AND k.Kaoshi_ID = s.Kaoshi_ID WHERE s.Kaoshi_ID = ? AND s.SACCOUNT = ? ORDER BY k.TX, "
     "k.KaoshiSTList_ID"},
    {Statement::HandInRow, "handInRow",
     "UPDATE STUDENT_SJ_ST SET KAOSHEN_DAAN = ?, FINISH_TORF = a.t, FINISH_A = a.fa, FINISH_B = a.fb, "
     "FINISH_C = a.fc, FINISH_D = a.fd, FINISH_E = a.fe, FINISH_F = a.ff, IsCorrect = " IS_CORRECT
     "FROM " ANSWER_VALUES ", KAOSHISTLIST k, KaoshiStudentSJWatch w, KAOSHILIST e "
     "WHERE STUDENT_SJ_ST.STUDENT_SJ_ST_ID = ? AND STUDENT_SJ_ST.Kaoshi_ID = ? AND STUDENT_SJ_ST.SACCOUNT = "
     "? "
     "AND k.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND k.KaoshiSTList_ID = STUDENT_SJ_ST.KaoshiSTList_ID "
     "AND w.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND w.SAccount = STUDENT_SJ_ST.SACCOUNT AND w.STATE = 2 "
     "AND e.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND e.EndTime >= {CLOCK}"},
    {Statement::HandInOpen, "handInOpen",
     "SELECT CASE WHEN EndTime >= {CLOCK} THEN 1 ELSE 0 END FROM KAOSHILIST WHERE Kaoshi_ID = ?"},
};

// Linear search of Statements; a value with no entry ends in Q_UNREACHABLE.
const NamedStatement& named(Statement s)
{
    for (const NamedStatement& n : Statements) {
        if (n.statement == s)
            return n;
    }
    Q_UNREACHABLE();
}

QVariant nullable(const std::optional<bool>& v)
{
    // An empty optional becomes a Null typed as bool, matching the CAST(? AS BOOLEAN) it is bound
    // to.
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<bool>());
}

// The values of the one-row table of an answer (ANSWER_VALUES); a letter not chosen is Null.
QVariantList answerValues(const CandidateAnswer& answer)
{
    // Seven values in ANSWER_VALUES order, t then fa … ff. Example: trueFalse empty, chosen A and
    // C gives Null, true, Null, true, Null, Null, Null.
    QVariantList values{nullable(answer.trueFalse)};
    for (bool chosen : answer.chosen)
        values << (chosen ? QVariant(true) : QVariant(QMetaType::fromType<bool>()));
    return values;
}

// Column order must match the SELECT lists of OpenExams, RunningExams and ScriptExam.
ExamListing listing(const QSqlQuery& q)
{
    ExamListing e;
    e.examId = q.value(0).toInt();
    e.beginTime = toDateTime(q.value(1));
    e.endTime = toDateTime(q.value(2));
    e.paperName = q.value(3).toString();
    e.score = q.value(4).toDouble();
    e.courseId = q.value(5).toInt();
    e.paperId = q.value(6).toInt();
    return e;
}

// Whether a live workstation other than this one holds the row.
bool heldElsewhere(const QString& rowIp, const QVariant& heartbeat, const QDateTime& now, const QString& myIp)
{
    // Surrounding spaces are ignored; the same address is never elsewhere, however fresh the
    // heartbeat.
    if (rowIp.trimmed() == myIp.trimmed())
        return false;
    // A Null or unreadable heartbeat counts as dead; otherwise live while younger than
    // OtherWorkstationSeconds by the server's now.
    const QDateTime last = toDateTime(heartbeat);
    return last.isValid() && last.secsTo(now) < CandidateStore::OtherWorkstationSeconds;
}

} // namespace

// Only a reference to the connection is kept, so it must outlive the store.
CandidateStore::CandidateStore(CandidateConnection& connection, Candidate candidate)
    : m_connection(connection), m_candidate(std::move(candidate))
{
}

CandidateStore::~CandidateStore()
{
    dropPrepared();
}

// A null m_preparedOn makes the next database() call take whichever connection it gets as the new
// owner of the cache.
void CandidateStore::dropPrepared()
{
    m_prepared.clear();
    m_preparedOn = nullptr;
}

// Every statement goes through here, so m_prepared only holds queries of the Database object
// returned now; a different object drops them.
db::Database& CandidateStore::database()
{
    db::Database& db = m_connection.database();
    if (&db != m_preparedOn) {
        // Another connection object than the one the statements were prepared on.
        dropPrepared();
        m_preparedOn = &db;
    }
    return db;
}

// Prepares on first use, binds, executes and returns the cached query, which stays owned by
// m_prepared and is reused by the next run of that statement.
QSqlQuery& CandidateStore::run(Statement statement, const QVariantList& values)
{
    db::Database& db = database();
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end()) {
        auto q = std::make_unique<QSqlQuery>(db.handle());
        // Every caller reads rows once, in order, with next().
        q->setForwardOnly(true);
        // Replaced in the text before prepare, so the server's clock expression is part of the
        // prepared SQL, not a bound value.
        const QString sql = QString::fromLatin1(named(statement).sql)
                                .replace(QStringLiteral("{NOW}"), db.dialect().nowExpression())
                                .replace(QStringLiteral("{CLOCK}"), db.dialect().clockExpression());
        if (!q->prepare(sql))
            throw db::DbError(QStringLiteral("%1: prepare failed").arg(QLatin1String(named(statement).name)),
                              q->lastError());
        it = m_prepared.emplace(statement, std::move(q)).first;
    }
    QSqlQuery& q = *it->second;
    // Bound by position, so values must follow the order of the ?s, which differs by statement
    // (Heartbeat: exam, account, IP; LeaveTimedOut: IP, exam, account).
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        // Copied first, because erasing the entry destroys the query it came from.
        const QSqlError error = q.lastError();
        // A statement that failed half way is prepared again next time.
        m_prepared.erase(it);
        throw db::DbError(QStringLiteral("%1 failed").arg(QLatin1String(named(statement).name)), error);
    }
    return q;
}

// Probes with a fresh query outside the cache; a DbError from database(), a failed exec or an
// empty result all count as dead.
bool CandidateStore::connectionAlive()
{
    try {
        db::Database& db = m_connection.database();
        QSqlQuery probe(db.handle());
        return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
    } catch (const db::DbError&) {
        return false;
    }
}

// At most two rounds. When body throws and the probe still answers, the error is the statement's
// own and Failed returns at once. When the probe fails, the connection is marked lost, reopened at
// the start of the next round and body runs again, so every body resets its outputs first.
// Example: link drops and returns: round one throws, probe fails, round two reopens, counts a
// reconnect, body succeeds, Ok.
template <typename Body> CandidateStore::Status CandidateStore::attempt(Body&& body)
{
    for (int round = 0; round < 2; ++round) {
        // m_lost can be left set by an earlier call, so even the first round may begin by
        // reopening.
        if (m_lost) {
            try {
                // The cached queries must be gone before reopen(), as CandidateConnection
                // requires.
                dropPrepared();
                m_connection.reopen();
                m_lost = false;
                ++m_reconnects;
            } catch (const db::DbError& e) {
                m_lastError = QString::fromStdString(e.what());
                ++m_errors;
                return Status::Offline;
            }
        }
        try {
            // Through database() so the cache is checked against the connection object in use.
            body(database());
            return Status::Ok;
        } catch (const db::DbError& e) {
            m_lastError = QString::fromStdString(e.what());
            ++m_errors;
            if (connectionAlive())
                return Status::Failed;
            m_lost = true; // reopened at once for a second round, and again at the next call if that fails
        }
    }
    return Status::Offline;
}

// nullopt on any status but Ok, so an empty list means the query ran and found nothing.
std::optional<QList<ExamListing>> CandidateStore::examsOpenForLogin()
{
    QList<ExamListing> list;
    const Status s = attempt([&](db::Database&) {
        // Cleared because a second round runs the body again.
        list.clear();
        QSqlQuery& q = run(Statement::OpenExams, {});
        while (q.next())
            list << listing(q);
        q.finish();
    });
    if (s != Status::Ok)
        return std::nullopt;
    return list;
}

std::optional<QList<ExamListing>> CandidateStore::runningExams()
{
    QList<ExamListing> list;
    const Status s = attempt([&](db::Database&) {
        list.clear();
        QSqlQuery& q = run(Statement::RunningExams, {});
        while (q.next())
            list << listing(q);
        q.finish();
    });
    if (s != Status::Ok)
        return std::nullopt;
    return list;
}

// In one transaction: reads the server's now, then resets the candidate's watch row or inserts
// one. A row in Taking or Graded gives AlreadyTaken before the workstation is even looked at; a
// row still beating from another IP gives OtherWorkstation. A refusal returns from the body
// without commit, so attempt still reports Ok and result carries the outcome.
CandidateStore::Login CandidateStore::login(int examId)
{
    Login result = Login::Failed;
    const int account = m_candidate.account;
    const Status s = attempt([&](db::Database& db) {
        result = Login::Failed;
        db::Transaction tx(db);
        QSqlQuery& exam = run(Statement::LoginExam, {examId});
        if (!exam.next())
            return; // no such exam
        // The server's time, so heartbeat ages are measured on its clock rather than this
        // workstation's.
        const QDateTime now = toDateTime(exam.value(0));
        exam.finish();

        QSqlQuery& row = run(Statement::LoginWatchRow, {examId, account});
        if (row.next()) {
            const int state = row.value(0).toInt();
            const bool elsewhere =
                heldElsewhere(row.value(1).toString(), row.value(2), now, m_candidate.localIp);
            row.finish();
            if (state == int(WatchState::Taking) || state == int(WatchState::Graded)) {
                result = Login::AlreadyTaken;
                return;
            }
            if (elsewhere) {
                result = Login::OtherWorkstation;
                return;
            }
            // LoginReset matches only STATE 0, 1 or 4, so any other state changes no row and the
            // login stays Failed.
            if (run(Statement::LoginReset, {m_candidate.name, m_candidate.localIp, examId, account})
                    .numRowsAffected() != 1)
                return;
        } else {
            row.finish();
            if (run(Statement::LoginInsert, {account, m_candidate.name, m_candidate.localIp, examId})
                    .numRowsAffected() != 1)
                return;
        }
        tx.commit();
        result = Login::LoggedIn;
    });
    return s == Status::Ok ? result : Login::Failed;
}

// state stays empty when no exam has the id; the Status of attempt is passed through unchanged.
CandidateStore::Poll CandidateStore::pollExam(int examId)
{
    Poll poll;
    poll.status = attempt([&](db::Database&) {
        poll.state.reset();
        QSqlQuery& q = run(Statement::PollExam, {examId});
        if (q.next())
            poll.state = ExamState(q.value(0).toInt());
        q.finish();
    });
    return poll;
}

CandidateStore::Beat CandidateStore::heartbeat(int examId)
{
    int changed = 0;
    const Status s = attempt([&](db::Database& db) {
        db::Transaction tx(db);
        changed =
            run(Statement::Heartbeat, {examId, m_candidate.account, m_candidate.localIp}).numRowsAffected();
        tx.commit();
    });
    if (s == Status::Offline)
        return Beat::Offline;
    if (s == Status::Failed)
        return Beat::Failed;
    // No row changed means the row names another IP, or there is none; both are reported as
    // OtherWorkstation.
    return changed > 0 ? Beat::Alive : Beat::OtherWorkstation;
}

// Only a row in STATE 0 moves to 4; otherwise no row changes and the result is still Ok.
CandidateStore::Status CandidateStore::leaveTimedOut(int examId)
{
    return attempt([&](db::Database& db) {
        db::Transaction tx(db);
        run(Statement::LeaveTimedOut, {m_candidate.localIp, examId, m_candidate.account});
        tx.commit();
    });
}

CandidateStore::Status CandidateStore::leaveCancelled(int examId)
{
    return attempt([&](db::Database& db) {
        db::Transaction tx(db);
        run(Statement::LeaveCancelled, {examId, m_candidate.account});
        tx.commit();
    });
}

// Admits only while the exam is STATE 1 and the watch row moves from 0 to 2, or is already 2 from
// an earlier admission whose reply was lost. Answer rows are then created for questions lacking
// one. A refusal inside the body turns an Ok status into Failed.
CandidateStore::Admission CandidateStore::admit(int examId)
{
    Admission admission;
    bool admitted = false;
    const int account = m_candidate.account;
    admission.status = attempt([&](db::Database& db) {
        admitted = false;
        db::Transaction tx(db);
        QSqlQuery& exam = run(Statement::AdmitExam, {examId});
        if (!exam.next())
            return; // not started (or gone)
        const QDateTime begin = toDateTime(exam.value(0));
        const QDateTime end = toDateTime(exam.value(1));
        const QDateTime now = toDateTime(exam.value(2));
        exam.finish();
        // The candidate gets the exam's whole time from now on.
        const QDateTime ownEnd = now.addMSecs(begin.msecsTo(end));
        if (run(Statement::AdmitWatch, {ownEnd, examId, account}).numRowsAffected() == 1) {
            admission.end = ownEnd;
        } else {
            // Admitted already when an earlier reply was lost: keep that end.
            QSqlQuery& row = run(Statement::AdmittedRow, {examId, account});
            // Any state but Taking, or no row, leaves the body without commit.
            if (!row.next() || row.value(0).toInt() != int(WatchState::Taking))
                return;
            admission.end = toDateTime(row.value(1));
            row.finish();
        }
        // Adds only missing rows, so a repeated admission creates no second row for a question.
        run(Statement::CreateAnswerRows, {account, examId, account});
        tx.commit();
        admitted = true;
    });
    if (admission.status == Status::Ok && !admitted)
        admission.status = Status::Failed;
    return admission;
}

// For a row already in STATE 2: NotTaken when there is none, OtherWorkstation when another live IP
// holds it, otherwise the row is claimed for this IP.
CandidateStore::Continuation CandidateStore::continueExam(int examId)
{
    Continuation result = Continuation::Failed;
    const int account = m_candidate.account;
    const Status s = attempt([&](db::Database& db) {
        result = Continuation::Failed;
        db::Transaction tx(db);
        QSqlQuery& row = run(Statement::ContinueRow, {examId, account});
        if (!row.next()) {
            result = Continuation::NotTaken;
            return;
        }
        const QString ip = row.value(0).toString();
        const QVariant heartbeat = row.value(1);
        const QDateTime examEnd = toDateTime(row.value(2));
        const QDateTime now = toDateTime(row.value(3));
        row.finish();
        if (heldElsewhere(ip, heartbeat, now, m_candidate.localIp)) {
            result = Continuation::OtherWorkstation;
            return;
        }
        // The AttemptEnd bound here is the exam's EndTime read by ContinueRow.
        if (run(Statement::ContinueClaim, {m_candidate.localIp, examEnd, examId, account})
                .numRowsAffected() != 1)
            return;
        tx.commit();
        result = Continuation::Continued;
    });
    return s == Status::Ok ? result : Continuation::Failed;
}

// The SQL filters on the candidate's STATE 2 row, so without one the list comes back empty with
// status Ok.
std::optional<QList<ExamQuestion>> CandidateStore::questions(int examId)
{
    QList<ExamQuestion> list;
    const Status s = attempt([&](db::Database&) {
        list.clear();
        QSqlQuery& q = run(Statement::Questions, {examId, m_candidate.account});
        while (q.next()) {
            ExamQuestion e;
            e.questionId = q.value(0).toLongLong();
            e.type = q.value(1).toInt();
            // A Null ANSWERCOUNT leaves answerCount empty.
            if (!q.value(2).isNull())
                e.answerCount = q.value(2).toInt();
            e.score = q.value(3).toDouble();
            e.hasMedia = q.value(4).toBool();
            e.mediaFileName = q.value(5).toString();
            list << e;
        }
        q.finish();
    });
    if (s != Status::Ok)
        return std::nullopt;
    return list;
}

// nullopt both when the statement failed and when no row matched; a matching row with a Null
// column gives an empty QByteArray.
std::optional<QByteArray> CandidateStore::readDocument(Statement statement, const QVariantList& values)
{
    std::optional<QByteArray> document;
    const Status s = attempt([&](db::Database&) {
        document.reset();
        QSqlQuery& q = run(statement, values);
        if (q.next())
            document = q.value(0).toByteArray();
        q.finish();
    });
    if (s != Status::Ok)
        return std::nullopt;
    return document;
}

std::optional<QByteArray> CandidateStore::questionDocument(int examId, qint64 questionId)
{
    // Binds exam, question, account, the order of QuestionDocument's ?s.
    return readDocument(Statement::QuestionDocument, {examId, questionId, m_candidate.account});
}

std::optional<QList<StoredAnswer>> CandidateStore::answers(int examId)
{
    QList<StoredAnswer> list;
    const Status s = attempt([&](db::Database&) {
        list.clear();
        QSqlQuery& q = run(Statement::Answers, {examId, m_candidate.account});
        while (q.next()) {
            StoredAnswer a;
            a.answerRowId = q.value(0).toLongLong();
            a.questionId = q.value(1).toLongLong();
            a.trueFalse = optionalBool(q.value(2));
            for (int letter = 0; letter < 6; ++letter)
                a.letters[letter] = optionalBool(q.value(3 + letter));
            // Column 9 is the 0/1 flag from the CASE, not the document.
            a.hasDocument = q.value(9).toInt() != 0;
            list << a;
        }
        q.finish();
    });
    if (s != Status::Ok)
        return std::nullopt;
    return list;
}

std::optional<QByteArray> CandidateStore::answerDocument(int examId, qint64 answerRowId)
{
    // Binds row id first, the order of AnswerDocument's ?s.
    return readDocument(Statement::AnswerDocument, {answerRowId, examId, m_candidate.account});
}

std::optional<QHash<int, QString>> CandidateStore::typeNames(int courseId)
{
    // The one statement whose table depends on the course; prepared when it runs.
    QHash<int, QString> names;
    const Status s = attempt([&](db::Database& db) {
        names.clear();
        // A temporary query outside m_prepared, so nothing of it outlives the call.
        QSqlQuery q = db.exec(QStringLiteral("SELECT TX_ID, TX_NAME FROM ") +
                              db::courseTable(db::CourseTable::Tx, courseId));
        while (q.next())
            names.insert(q.value(0).toInt(), q.value(1).toString());
    });
    if (s != Status::Ok)
        return std::nullopt;
    return names;
}

// First sends a heartbeat that returns the row; a returned row means this IP holds it. Otherwise
// reads the server's now and the watch row without touching it. In both paths end is set only
// while the row is Taking.
CandidateStore::Clock CandidateStore::clock(int examId)
{
    Clock clock;
    clock.status = attempt([&](db::Database& db) {
        // Reset so a second round starts from an empty Clock.
        clock = Clock{};
        db::Transaction tx(db);
        QSqlQuery& beat = run(Statement::Clock, {examId, m_candidate.account, m_candidate.localIp});
        if (beat.next()) {
            clock.serverTime = toDateTime(beat.value(0));
            if (beat.value(2).toInt() == int(WatchState::Taking))
                clock.end = toDateTime(beat.value(1));
            beat.finish();
            tx.commit();
            return;
        }
        beat.finish();
        // Committed before the read, so the empty heartbeat transaction is closed.
        tx.commit();
        // No heartbeat sent: the row names another workstation, or there is no row.
        QSqlQuery& q = run(Statement::ClockWithoutHeartbeat, {m_candidate.account, examId});
        if (q.next()) {
            clock.serverTime = toDateTime(q.value(0));
            // SAccount is Null only when the LEFT JOIN found no watch row, so a value here means a
            // row that the heartbeat did not match for this IP.
            clock.otherWorkstation = !q.value(3).isNull();
            if (q.value(2).toInt() == int(WatchState::Taking))
                clock.end = toDateTime(q.value(1));
        }
        q.finish();
    });
    return clock;
}

// A written answer stores an empty document as Null; an objective one binds seven values, then row
// id, exam, account. One changed row is Saved; otherwise classifyUnchanged reads the row back. It
// runs after commit inside the same body, so a failure while classifying repeats the whole save.
CandidateStore::Save CandidateStore::save(int examId, const CandidateAnswer& answer)
{
    Save result = Save::Failed;
    const int account = m_candidate.account;
    const Status s = attempt([&](db::Database& db) {
        db::Transaction tx(db);
        int changed = 0;
        if (answer.isWritten()) {
            const QVariant document = answer.document.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                                                : QVariant(answer.document);
            changed = run(Statement::SaveWritten, {document, answer.answerRowId, examId, account})
                          .numRowsAffected();
        } else {
            QVariantList values = answerValues(answer);
            values << answer.answerRowId << examId << account;
            changed = run(Statement::SaveObjective, values).numRowsAffected();
        }
        tx.commit();
        result = changed == 1 ? Save::Saved : classifyUnchanged(db, examId, answer);
    });
    if (s == Status::Offline)
        return Save::Offline;
    if (s == Status::Failed)
        return Save::Failed;
    return result;
}

// No row for this id, exam and account is NotYours. A row whose stored value already equals the
// answer is Saved; a differing one is TooLate, as the row exists but the state or time check
// refused the write.
CandidateStore::Save CandidateStore::classifyUnchanged(db::Database&, int examId,
                                                       const CandidateAnswer& answer)
{
    const QVariantList key{answer.answerRowId, examId, m_candidate.account};
    if (answer.isWritten()) {
        QSqlQuery& q = run(Statement::SavedDocument, key);
        if (!q.next())
            return Save::NotYours;
        const QByteArray stored = q.value(0).toByteArray();
        q.finish();
        // A Null document reads back as empty, so an empty written answer compares equal to it.
        return stored == answer.document ? Save::Saved : Save::TooLate;
    }
    QSqlQuery& q = run(Statement::SavedChoice, key);
    if (!q.next())
        return Save::NotYours;
    bool same = optionalBool(q.value(0)) == answer.trueFalse;
    for (int letter = 0; letter < 6; ++letter) {
        // A letter not chosen is expected as Null, as answerValues binds it. Example: only A
        // chosen expects true, Null, Null, Null, Null, Null.
        const std::optional<bool> expected = answer.chosen[letter] ? std::optional<bool>(true) : std::nullopt;
        same = same && optionalBool(q.value(1 + letter)) == expected;
    }
    q.finish();
    return same ? Save::Saved : Save::TooLate;
}

CandidateStore::Status CandidateStore::leave(int examId)
{
    return attempt([&](db::Database& db) {
        db::Transaction tx(db);
        run(Statement::Leave, {examId, m_candidate.account, m_candidate.localIp});
        tx.commit();
    });
}

// Runs in a reading transaction. taken stays false when the watch row is not STATE 2; the rows
// then list the candidate's answer rows joined to their questions.
CandidateStore::Script CandidateStore::script(int examId)
{
    Script script;
    const int account = m_candidate.account;
    script.status = attempt([&](db::Database& db) {
        // Reset so a second round starts from nothing.
        script.taken = false;
        script.rows.clear();
        db::Transaction tx(db, db::Transaction::Mode::Reading);
        QSqlQuery& exam = run(Statement::ScriptExam, {examId, account});
        if (!exam.next())
            return;
        script.exam = listing(exam);
        script.taken = true;
        exam.finish();
        QSqlQuery& q = run(Statement::ScriptRows, {examId, account});
        while (q.next()) {
            ScriptRow row;
            row.answerRowId = q.value(0).toLongLong();
            row.question.questionId = q.value(1).toLongLong();
            row.question.type = q.value(2).toInt();
            if (!q.value(3).isNull())
                row.question.answerCount = q.value(3).toInt();
            row.question.score = q.value(4).toDouble();
            row.question.hasMedia = q.value(5).toBool();
            row.question.mediaFileName = q.value(6).toString();
            script.rows << row;
        }
        q.finish();
        tx.commit();
    });
    return script;
}

// All answers go in one transaction, and each row update must change exactly one row, else the
// whole hand-in is dropped: NotYours while the exam is still open, TooLate once it has ended.
// After every row is written the end is checked once more.
CandidateStore::HandIn CandidateStore::handIn(int examId, const QList<CandidateAnswer>& answers)
{
    HandIn result = HandIn::Failed;
    const int account = m_candidate.account;
    const Status s = attempt([&](db::Database& db) {
        result = HandIn::Failed;
        db::Transaction tx(db);
        const auto stillOpen = [&] {
            QSqlQuery& q = run(Statement::HandInOpen, {examId});
            const bool open = q.next() && q.value(0).toInt() == 1;
            q.finish();
            return open;
        };
        for (const CandidateAnswer& answer : answers) {
            // Only a written answer with bytes stores a document; every other answer stores Null
            // there, and the objective columns are written from each answer's own fields, written
            // ones included.
            const bool written = answer.isWritten() && !answer.document.isEmpty();
            QVariantList values{written ? QVariant(answer.document)
                                        : QVariant(QMetaType::fromType<QByteArray>())};
            values << answerValues(answer) << answer.answerRowId << examId << account;
            if (run(Statement::HandInRow, values).numRowsAffected() != 1) {
                // Left without commit: nothing of this hand-in stays.
                result = stillOpen() ? HandIn::NotYours : HandIn::TooLate;
                return;
            }
        }
        // A hand-in that reached the end while it ran is refused whole.
        if (!stillOpen()) {
            result = HandIn::TooLate;
            return;
        }
        tx.commit();
        result = HandIn::HandedIn;
    });
    if (s == Status::Offline)
        return HandIn::Offline;
    if (s == Status::Failed)
        return HandIn::Failed;
    return result;
}

} // namespace korvo::exams
