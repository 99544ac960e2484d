/*
 * Runs an exam rehearsal: it creates hidden rehearsal accounts, sets up an exam of a paper from
 * the shortcut list, and starts one thread per candidate, each running a RehearsalCandidate. The
 * calling thread then plays the invigilator. Candidate threads report logins, sent saves and
 * acknowledged saves to one SharedJournal. The invigilator waits for the logins, starts the exam,
 * publishes the stop time through an atomic and refreshes the candidate list. After every thread
 * is joined, run() folds the per-candidate stats into a RehearsalReport, checks the ledger against
 * the database, and removes the accounts unless they are kept.
 */
#include "exams/ExamRehearsal.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "exams/InvigilatorStore.h"

#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace korvo::exams {

namespace {

using Clock = RehearsalCandidate::Clock;

// The candidates' journal: the ledger, the log file and the count of logins, shared by their threads.
class SharedJournal final : public RehearsalCandidate::Journal
{
public:
    explicit SharedJournal(const QString& logFile)
    {
        if (!logFile.isEmpty()) {
            m_log.setFileName(logFile);
            // Truncate gives each run a fresh log; a file that cannot be opened throws before any
            // exam or account exists.
            if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
                throw std::runtime_error("cannot write the log file " + logFile.toStdString());
        }
    }
    // An atomic counter with no mutex, because the invigilator polls loggedInCount() while
    // candidate threads increment it.
    void loggedIn(int) override { ++m_loggedIn; }
    void sent(int, int account, qint64 sequence, const CandidateAnswer& answer) override
    {
        // The digest is computed before taking the lock, so the critical section holds only the
        // ledger update.
        const AnswerDigest digest = AnswerDigest::of(answer);
        QMutexLocker lock(&m_mutex);
        m_ledger.sent(account, answer.questionId, sequence, digest);
    }
    void acknowledged(int examId, int account, qint64 sequence, const CandidateAnswer& answer) override
    {
        const AnswerDigest digest = AnswerDigest::of(answer);
        QMutexLocker lock(&m_mutex);
        m_ledger.acknowledged(account, answer.questionId, sequence, digest);
        // Writing under the same mutex keeps lines from different threads whole; each column of
        // the digest gets its own line.
        if (m_log.isOpen()) {
            for (const QString& column : digest.logColumns())
                m_log.write(QStringLiteral("%1 %2 %3 %4\n")
                                .arg(examId)
                                .arg(account)
                                .arg(answer.questionId)
                                .arg(column)
                                .toUtf8());
        }
    }
    int loggedInCount() const { return m_loggedIn; }
    // Read only after run() has joined every candidate thread, so no writer is active then.
    const RehearsalLedger& ledger() const { return m_ledger; }
    void closeLog() { m_log.close(); }

private:
    QMutex m_mutex;
    RehearsalLedger m_ledger;
    QFile m_log;
    std::atomic<int> m_loggedIn{0};
};

QString milliseconds(double ms)
{
    return QString::number(ms, 'f', 1);
}

} // namespace

Percentiles Percentiles::of(QList<double> samples)
{
    Percentiles p;
    p.count = samples.size();
    if (samples.isEmpty())
        return p;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        // Nearest rank: the index is ceil(q·n)−1, clamped into range. With n = 10, p50 takes index
        // ceil(5)−1 = 4 (the fifth smallest) and p99 takes ceil(9.9)−1 = 9 (the largest). With n =
        // 1 both take index 0.
        const qsizetype i = std::clamp<qsizetype>(qsizetype(std::ceil(q * double(samples.size()))) - 1, 0,
                                                  samples.size() - 1);
        return samples.at(i);
    };
    p.p50 = at(0.50);
    p.p99 = at(0.99);
    return p;
}

QString RehearsalReport::summaryLine() const
{
    return QStringLiteral(
               "candidates %1, saves acknowledged %2, errors %3, reconnects %4, save p50 %5 ms p99 %6 ms, "
               "heartbeat p50 %7 ms p99 %8 ms")
        .arg(candidates)
        .arg(savesAcknowledged)
        .arg(errors)
        .arg(reconnects)
        .arg(milliseconds(save.p50), milliseconds(save.p99), milliseconds(heartbeat.p50),
             milliseconds(heartbeat.p99));
}

QList<int> ExamRehearsal::createAccounts(db::Database& db, int count)
{
    db::Transaction tx(db);
    // Numbers continue after the highest existing SAccount, or start at 1 on an empty table; this
    // is read inside the same transaction as the inserts.
    const int first =
        db.scalar(QStringLiteral("SELECT COALESCE(max(SAccount), 0) FROM STUDENTLIST")).toInt() + 1;
    QList<int> accounts;
    for (int i = 0; i < count; ++i) {
        const int account = first + i;
        // Hidden (REMARK 1), so that no one logs in with them; the password is random and never shown.
        const QString password = QString::number(QRandomGenerator::system()->generate64(), 16) +
                                 QString::number(QRandomGenerator::system()->generate64(), 16);
        db.exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SName, SPws, SDep, REMARK) "
                               "VALUES (?, ?, ?, ?, 1, 1)"),
                {account, QStringLiteral("rehearsal%1").arg(account), QStringLiteral("演练考生%1").arg(i + 1),
                 password});
        accounts << account;
    }
    tx.commit();
    return accounts;
}

void ExamRehearsal::removeAccounts(db::Database& db, const QList<int>& accounts)
{
    db::Transaction tx(db);
    for (int account : accounts)
        db.exec(
            QStringLiteral("DELETE FROM STUDENTLIST WHERE SAccount = ? AND ACCOUNTNAME = ? AND REMARK = 1"),
            {account, QStringLiteral("rehearsal%1").arg(account)});
    tx.commit();
}

int ExamRehearsal::setUpExam(db::Database& db, int courseId, int paperId, int minutes,
                             const QString& teacherIp)
{
    InvigilatorStore store(db);
    std::optional<ShortcutPaper> paper;
    // If the list holds the same course and paper more than once, the last entry is the one kept.
    for (const ShortcutPaper& p : store.shortcutPapers())
        if (p.courseId == courseId && p.paperId == paperId)
            paper = p;
    if (!paper)
        throw std::runtime_error(QStringLiteral("paper %1 of course %2 is not on the formal shortcut list")
                                     .arg(paperId)
                                     .arg(courseId)
                                     .toStdString());
    const QList<Grader> graders = store.graders();
    // The first grader's account is used, or 0 when the store returns no graders.
    const qint64 grader = graders.isEmpty() ? 0 : graders.first().account;
    const InvigilatorStore::Creation c = store.createExam(*paper, minutes, 60, grader, teacherIp);
    if (c.failure != InvigilatorStore::Creation::Failure::None)
        throw std::runtime_error("the exam could not be set up");
    // Checked after createExam succeeded, so a paper without questions still throws.
    if (c.questions == 0)
        throw std::runtime_error(QStringLiteral("paper %1 has no questions").arg(paperId).toStdString());
    return c.examId;
}

RehearsalReport ExamRehearsal::run()
{
    const RehearsalOptions& o = m_options;
    auto say = [&](const QString& line) {
        if (o.progress)
            o.progress(line);
    };
    RehearsalReport report;
    report.candidates = o.candidates;
    if (o.candidates < 1 || o.seconds < 1)
        throw std::runtime_error("a rehearsal needs at least one candidate and one second");
    if (o.offline < 0 || o.offline > o.candidates || (o.offline > 0 && o.offlineDir.isEmpty()))
        throw std::runtime_error("offline candidates need --offline-dir and are at most the candidates");
    SharedJournal journal(o.logFile);
    db::Database admin(o.url, QStringLiteral("rehearsal-invigilator"));

    // The exam lasts the rehearsal's seconds and two minutes more, for closing.
    const int minutes = int(std::ceil(o.seconds / 60.0)) + 2;
    report.examId = setUpExam(admin, o.courseId, o.paperId, minutes, o.localIp);
    const QList<int> accounts = createAccounts(admin, o.candidates);
    say(QStringLiteral("exam %1 set up; rehearsal accounts %2 to %3")
            .arg(report.examId)
            .arg(accounts.first())
            .arg(accounts.last()));
    // abort tells the candidate threads to give up when the exam cannot be started; stopAtNs stays
    // 0 until the start, so stopAt() returns nullopt until then.
    std::atomic<bool> abort{false};
    std::atomic<qint64> stopAtNs{0}; // 0: not started yet
    auto stopAt = [&]() -> std::optional<Clock::time_point> {
        const qint64 ns = stopAtNs.load();
        if (ns == 0)
            return std::nullopt;
        return Clock::time_point(std::chrono::nanoseconds(ns));
    };

    // Limits how many candidates open their connection at the same time; a setting of 0 or below
    // still allows one.
    QSemaphore connectGate(std::max(1, o.connectingAtOnce));
    QList<RehearsalCandidate::Stats> stats(accounts.size());
    QList<QThread*> threads;
    for (int i = 0; i < accounts.size(); ++i) {
        const Candidate candidate{accounts[i], QStringLiteral("演练考生%1").arg(i + 1), o.localIp};
        // The lambda captures o, report, journal, connectGate, stats and abort by reference; these
        // all outlive the threads, which are joined below. Each thread writes only its own
        // stats[i], and the first o.offline candidates go offline.
        QThread* t = QThread::create([&, i, candidate] {
            RehearsalCandidate c(o.url, report.examId, o.courseId, candidate, o.pace, journal,
                                 QRandomGenerator::global()->generate());
            c.setConnectGate(&connectGate);
            if (i < o.offline)
                c.setOffline(o.offlineDir, o.handInTwice ? 2 : 1);
            stats[i] = c.run(stopAt, abort);
        });
        t->setStackSize(2 * 1024 * 1024);
        t->start();
        threads << t;
    }

    // The invigilator: start when everybody waits (or the wait is over), then refresh the list every 20 s.
    InvigilatorStore invigilator(admin);
    QList<double> refreshMs;
    auto refreshOnce = [&] {
        const auto start = Clock::now();
        try {
            invigilator.refreshCandidates(report.examId);
            refreshMs << std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        } catch (const db::DbError&) {
            ++report.errors;
        }
    };
    const auto setUpAt = Clock::now();
    // The default timeout is a minute plus 50 ms per candidate: 200 candidates get 60000 + 10000 =
    // 70000 ms.
    const int startTimeout = o.startTimeoutMs > 0 ? o.startTimeoutMs : 60000 + 50 * o.candidates;
    const auto waitEnd = Clock::now() + std::chrono::milliseconds(startTimeout);
    // Polls every 100 ms until every candidate has logged in or the timeout passes;
    // waitBeforeStartMs is then added on top.
    while (journal.loggedInCount() < o.candidates && Clock::now() < waitEnd)
        QThread::msleep(100);
    QThread::msleep(o.waitBeforeStartMs);
    say(QStringLiteral("%1 of %2 candidates wait; starting").arg(journal.loggedInCount()).arg(o.candidates));
    refreshOnce();
    bool started = false;
    try {
        // No start is attempted when nobody has logged in, and a DbError from startExam counts as
        // not started.
        started = journal.loggedInCount() > 0 && invigilator.startExam(report.examId, minutes, 60);
    } catch (const db::DbError&) {
        started = false;
    }
    const auto startedAt = Clock::now();
    report.waitSeconds = std::chrono::duration<double>(startedAt - setUpAt).count();
    if (started) {
        // The stop time is stored as nanoseconds since the clock's epoch; this line is the only
        // place it becomes nonzero.
        stopAtNs = (startedAt + std::chrono::seconds(o.seconds)).time_since_epoch().count();
        auto nextRefresh = startedAt;
        while (Clock::now() < startedAt + std::chrono::seconds(o.seconds)) {
            QThread::msleep(200);
            // Because nextRefresh begins at startedAt, the first refresh comes right after the
            // start; later refreshes follow every 20 s, checked between 200 ms sleeps.
            if (Clock::now() >= nextRefresh) {
                refreshOnce();
                nextRefresh += std::chrono::milliseconds(20000);
            }
        }
        say(QStringLiteral("%1 s over; candidates close").arg(o.seconds));
    } else {
        say(QStringLiteral("the exam could not be started"));
        abort = true;
    }
    // Each thread ends once its RehearsalCandidate::run returns, after the stop time or the abort.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    // examSeconds runs until the last thread has been joined, so it includes the candidates'
    // closing.
    report.examSeconds = std::chrono::duration<double>(Clock::now() - startedAt).count();
    journal.closeLog();

    QList<double> saveMs, heartbeatMs;
    for (int i = 0; i < stats.size(); ++i) {
        const RehearsalCandidate::Stats& s = stats[i];
        report.admitted += s.admitted ? 1 : 0;
        report.closedClean += s.closedClean ? 1 : 0;
        report.offline += s.offline ? 1 : 0;
        report.handIns += s.handIns;
        report.polls += s.polls;
        report.heartbeats += s.heartbeats;
        report.savesSent += s.savesSent;
        report.savesAcknowledged += s.savesAcknowledged;
        report.examSavesAcknowledged += s.examSavesAcknowledged;
        report.errors += s.errors;
        report.reconnects += s.reconnects;
        saveMs << s.saveMs;
        heartbeatMs << s.heartbeatMs;
        // Only the first ten failures are listed, with the account each belongs to.
        if (!s.failure.isEmpty() && report.failures.size() < 10)
            report.failures << QStringLiteral("account %1: %2").arg(accounts[i]).arg(s.failure);
    }
    report.save = Percentiles::of(saveMs);
    report.heartbeat = Percentiles::of(heartbeatMs);
    report.refresh = Percentiles::of(refreshMs);
    // Compares every save the journal recorded as acknowledged with what the database holds for
    // this exam.
    report.verdict = journal.ledger().verify(admin, report.examId);
    if (!o.keep)
        removeAccounts(admin, accounts);
    return report;
}

} // namespace korvo::exams
