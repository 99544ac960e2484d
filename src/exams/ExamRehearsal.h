#pragma once

#include "db/DbUrl.h"
#include "exams/RehearsalCandidate.h"
#include "exams/RehearsalLedger.h"

#include <QList>
#include <QString>
#include <functional>

namespace korvo::db {
class Database;
}

namespace korvo::exams {

struct RehearsalOptions
{
    db::DbUrl url;
    int courseId = 0;
    int paperId = 0;
    int candidates = 1;
    int seconds = 60;  // how long the candidates sit the exam after its start
    QString logFile;   // one line per acknowledged save; none when empty
    bool keep = false; // keep the rehearsal accounts
    RehearsalPace pace;
    QString localIp = QStringLiteral("127.0.0.1");
    int startTimeoutMs = 0;    // how long to wait for every candidate's login; 0: a minute plus 50 ms each
    int waitBeforeStartMs = 0; // how long everybody waits in the waiting room before the start
    int connectingAtOnce = 8;  // candidates opening their connection at the same time
    int offline = 0;           // candidates who download the exam and answer it offline
    QString offlineDir;        // their local stores, one folder each
    bool handInTwice = false;  // they hand in twice
    std::function<void(const QString&)> progress;
};

// Latency figures in milliseconds.
struct Percentiles
{
    qint64 count = 0;
    double p50 = 0;
    double p99 = 0;
    static Percentiles of(QList<double> samples);
};

struct RehearsalReport
{
    int examId = 0;
    int candidates = 0;
    int admitted = 0;
    int closedClean = 0;
    int offline = 0;    // candidates who answered offline
    qint64 handIns = 0; // their hand-ins the server took
    qint64 polls = 0;
    qint64 heartbeats = 0;
    qint64 savesSent = 0;
    qint64 savesAcknowledged = 0;
    qint64 examSavesAcknowledged = 0; // before the candidates' last answers at the end
    qint64 errors = 0;
    qint64 reconnects = 0;
    double waitSeconds = 0; // from the set-up to the start: the waiting room's time
    double examSeconds = 0; // from the start to the last candidate's close
    Percentiles save;
    Percentiles heartbeat;
    Percentiles refresh; // the invigilator's candidate list
    RehearsalLedger::Verdict verdict;
    QStringList failures; // candidates who did not get through, the first few

    // True when every acknowledged save reads back as acknowledged (and anyone sat the exam).
    bool ok() const { return admitted > 0 && verdict.ok(); }
    // candidates, saves acknowledged, errors, reconnects, p50/p99 save and heartbeat latency.
    QString summaryLine() const;
};

// A rehearsal of an exam before a large one: rehearsal accounts, an exam of a published paper set up
// and started with the invigilator's statements, each candidate on his own thread and connection through
// the candidate's store, and the check that every acknowledged save is in the database.
class ExamRehearsal
{
public:
    explicit ExamRehearsal(RehearsalOptions options) : m_options(std::move(options)) {}

    // Throws DbError (or std::runtime_error) when the rehearsal cannot be set up.
    RehearsalReport run();

    // Accounts that cannot log in (hidden), numbered after the highest account; one transaction.
    static QList<int> createAccounts(db::Database& db, int count);
    static void removeAccounts(db::Database& db, const QList<int>& accounts);
    // An exam of the published paper, set up by the invigilator's statements; returns its number.
    static int setUpExam(db::Database& db, int courseId, int paperId, int minutes, const QString& teacherIp);

private:
    RehearsalOptions m_options;
};

} // namespace korvo::exams
