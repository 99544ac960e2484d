#pragma once

#include "db/DbUrl.h"
#include "exams/CandidateAnswer.h"
#include "exams/CandidateStore.h"

#include <QList>
#include <QSemaphore>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <random>

namespace korvo::exams {

// How often a rehearsal candidate does what.
struct RehearsalPace
{
    int pollMs = 1000;      // waiting-room polls
    int heartbeatMs = 3000; // exam clock ticks
    int saveMinMs = 2000;   // an answer save every saveMinMs … saveMaxMs
    int saveMaxMs = 6000;
    int closeGraceMs = 60000; // how long held answers are sent again after the end before giving up
};

// One simulated candidate on a connection of his own, through the same store, waiting room and exam
// session as the exam window: he continues his attempt when he has one, else logs in and waits for the
// start; then he sends heartbeats and saves random answers (objective choices and small written-answer
// documents) until told to stop, answers every question once more, and closes. Runs on the calling
// thread; sleeps between steps (it has no window to keep alive).
class RehearsalCandidate
{
public:
    using Clock = std::chrono::steady_clock;

    // Told what happens to the candidate's answers, on his thread.
    class Journal
    {
    public:
        virtual ~Journal() = default;
        virtual void loggedIn(int account) = 0;
        virtual void sent(int examId, int account, qint64 sequence, const CandidateAnswer& answer) = 0;
        virtual void acknowledged(int examId, int account, qint64 sequence,
                                  const CandidateAnswer& answer) = 0;
    };

    struct Stats
    {
        qint64 polls = 0;      // waiting-room ticks: a poll and a heartbeat each
        qint64 heartbeats = 0; // exam clock ticks that reached the server
        qint64 savesSent = 0;
        qint64 savesAcknowledged = 0;
        qint64 examSavesAcknowledged = 0; // during the exam, before the last answers at the end
        qint64 errors = 0;
        qint64 reconnects = 0;
        QList<double> saveMs;      // acknowledged first sends during the exam
        QList<double> heartbeatMs; // exam ticks without answers to send again
        bool admitted = false;
        bool continued = false;
        bool closedClean = false; // every answer acknowledged at the end
        bool offline = false;
        int handIns = 0; // hand-ins of an offline candidate the server took
        QString failure;
    };

    RehearsalCandidate(const db::DbUrl& url, int examId, int courseId, Candidate candidate,
                       RehearsalPace pace, Journal& journal, quint32 seed, qint64 firstSequence = 1);

    // Runs until stopAt() (read again at each step; empty while the exam has not been started) has passed,
    // or abort is set.
    Stats run(const std::function<std::optional<Clock::time_point>()>& stopAt,
              const std::atomic<bool>& abort);

    // Candidates that share a gate open their first connection a few at a time, as people arriving for an
    // exam do, instead of all in the same instant.
    void setConnectGate(QSemaphore* gate) { m_connectGate = gate; }
    // The candidate downloads the exam after the start into a local store of his own under dataDir,
    // answers there and hands in (handIns times) before the end.
    void setOffline(const QString& dataDir, int handIns)
    {
        m_offlineDir = dataDir;
        m_handIns = handIns;
    }

    // A small written-answer document.
    static QByteArray writtenAnswer(const QString& text);

private:
    void runOffline(CandidateStore& store, Stats& st, const std::function<bool()>& stopped,
                    const std::function<void(int)>& sleepMs);
    CandidateAnswer randomAnswer(const ExamQuestion& question, const StoredAnswer& row);

    db::DbUrl m_url;
    int m_examId;
    int m_courseId;
    Candidate m_candidate;
    RehearsalPace m_pace;
    Journal& m_journal;
    std::mt19937 m_random;
    qint64 m_sequence;
    int m_documents = 0;
    QSemaphore* m_connectGate = nullptr;
    QString m_offlineDir;
    int m_handIns = 0;
};

} // namespace korvo::exams
