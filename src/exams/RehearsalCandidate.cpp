/*
 * Runs one simulated exam candidate from first connection to close, either online through
 * ExamSession or offline through a local store and hand-ins. run() opens a connection, retrying
 * until it works or the stop time passes, then gets admitted by continuing an attempt or by
 * logging in and polling a WaitingRoom. After admission it hands off to runOffline() when an
 * offline folder is set, otherwise it drives the session with timed heartbeats and random saves.
 * Every answer given is reported to the Journal as sent with a fresh sequence number, and reported
 * again as acknowledged once the store confirms it. m_sequence and m_random are shared by both
 * paths.
 */
#include "exams/RehearsalCandidate.h"

#include "app/OfflineTemplates.h"
#include "exams/AnswerForms.h"
#include "exams/CandidateConnection.h"
#include "exams/ExamRows.h"
#include "exams/ExamSession.h"
#include "exams/OfflineScript.h"
#include "exams/OfflineTransfer.h"
#include "exams/WaitingRoom.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"

#include <QDir>
#include <QHash>
#include <thread>

namespace korvo::exams {

namespace {

using Clock = RehearsalCandidate::Clock;

// Elapsed steady-clock time since start, in fractional milliseconds, used for the save and
// heartbeat latency samples.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

RehearsalCandidate::RehearsalCandidate(const db::DbUrl& url, int examId, int courseId, Candidate candidate,
                                       RehearsalPace pace, Journal& journal, quint32 seed,
                                       qint64 firstSequence)
    : m_url(url), m_examId(examId), m_courseId(courseId), m_candidate(std::move(candidate)), m_pace(pace),
      m_journal(journal), m_random(seed), m_sequence(firstSequence)
{
}

// Builds an empty Word package, types the text into it and returns the package bytes, so each
// distinct text gives a distinct written answer.
QByteArray RehearsalCandidate::writtenAnswer(const QString& text)
{
    word::DocxPackage document = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(document);
    builder.typeText(text);
    return document.toBytes();
}

// Picks an answer for the question that differs from the stored row's answer, keyed to that row
// through target.
CandidateAnswer RehearsalCandidate::randomAnswer(const ExamQuestion& question, const StoredAnswer& row)
{
    const AnswerForms::Target target{row.answerRowId, question.questionId, question.type};
    // Uniform integer in 0 … n-1 drawn from the candidate's seeded generator; n must be at least
    // 1.
    auto below = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); };
    // Always an answer other than the stored one, so that every save reaches the database.
    switch (question.type) {
    case TrueFalseType:
        return AnswerForms::trueFalse(target, row.trueFalse.value_or(false) ? 1 : 0);
    case SingleChoiceType: {
        // Answer counts outside 2 … 6 (or none) fall back to four letters.
        const int count = question.answerCount && *question.answerCount >= 2 && *question.answerCount <= 6
                              ? *question.answerCount
                              : 4;
        const std::array<bool, 6> stored = AnswerForms::ticks(row);
        int letter = below(count);
        // Moves a stored letter forward by 1 … count-1 places, modulo count. With count 4 and
        // letter 2 stored, the shift is 1, 2 or 3, giving letter 3, 0 or 1 and never 2 again.
        if (stored[letter])
            letter = (letter + 1 + below(count - 1)) % count;
        CandidateAnswer a = AnswerForms::multipleChoice(target, {});
        a.chosen[letter] = true;
        return a;
    }
    case MultipleChoiceType: {
        // A multiple choice needs at least three letters here; anything else falls back to four.
        const int count = question.answerCount && *question.answerCount >= 3 && *question.answerCount <= 6
                              ? *question.answerCount
                              : 4;
        const std::array<bool, 6> stored = AnswerForms::ticks(row);
        std::array<bool, 6> ticked{};
        do {
            // The mask runs from 1 to 2^count-1, so at least one letter is ticked. With count 4,
            // mask 5 ticks letters 0 and 2. The loop draws again while the ticks equal the stored
            // ones.
            const int mask = 1 + below((1 << count) - 1);
            for (int letter = 0; letter < 6; ++letter)
                ticked[letter] = letter < count && (mask & (1 << letter));
        } while (ticked == stored);
        return AnswerForms::multipleChoice(target, ticked);
    }
    default:
        // The text carries the account, the question and a per-candidate document counter. Each
        // document therefore differs from any earlier one this candidate wrote.
        return AnswerForms::written(target, writtenAnswer(QStringLiteral("演练答案 %1 %2 %3")
                                                              .arg(m_candidate.account)
                                                              .arg(question.questionId)
                                                              .arg(++m_documents)));
    }
}

RehearsalCandidate::Stats
RehearsalCandidate::run(const std::function<std::optional<Clock::time_point>()>& stopAt,
                        const std::atomic<bool>& abort)
{
    Stats st;
    // True once abort is set or the stop time is known and has passed. While stopAt() is empty,
    // only abort stops.
    auto stopped = [&] {
        if (abort)
            return true;
        const auto at = stopAt();
        return at && Clock::now() >= *at;
    };
    // Sleeps in short steps so that an abort is seen soon.
    auto sleepUntil = [&](Clock::time_point when) {
        while (!abort && Clock::now() < when)
            std::this_thread::sleep_for(
                std::min<Clock::duration>(when - Clock::now(), std::chrono::milliseconds(100)));
    };
    auto sleepMs = [&](int ms) { sleepUntil(Clock::now() + std::chrono::milliseconds(ms)); };

    std::unique_ptr<OwnConnection> connection;
    // The object's address makes the connection name unique even if two candidates share an
    // account.
    const QString name = QStringLiteral("rehearsal-%1-%2").arg(m_candidate.account).arg(quintptr(this));
    while (!connection) {
        try {
            if (m_connectGate)
                m_connectGate->acquire();
            // Releases the gate on leaving the try block, whether the connection opened or threw,
            // so a failing candidate does not keep a slot.
            const QSemaphoreReleaser release(m_connectGate);
            connection = std::make_unique<OwnConnection>(m_url, name);
        } catch (const db::DbError& e) {
            ++st.errors;
            // Connection errors are retried every pollMs until stopped; the last error becomes the
            // failure text.
            if (stopped()) {
                st.failure = QString::fromStdString(e.what());
                return st;
            }
            sleepMs(m_pace.pollMs);
        }
    }
    CandidateStore store(*connection, m_candidate);
    // Adds the store's own error and reconnect counts to the stats on every exit after the store
    // exists.
    auto finish = [&](Stats& s) {
        s.errors += store.errors();
        s.reconnects += store.reconnects();
        return s;
    };

    // Into the exam: continue an attempt already made, else log in and wait for the start.
    while (!st.admitted) {
        if (stopped()) {
            st.failure = QStringLiteral("not admitted before the end");
            return finish(st);
        }
        const CandidateStore::Continuation c = store.continueExam(m_examId);
        // A continued attempt skips login and the waiting room.
        if (c == CandidateStore::Continuation::Continued) {
            st.admitted = st.continued = true;
            break;
        }
        if (c == CandidateStore::Continuation::OtherWorkstation) {
            st.failure = QStringLiteral("held by another workstation");
            return finish(st);
        }
        if (c == CandidateStore::Continuation::NotTaken) {
            const CandidateStore::Login login = store.login(m_examId);
            if (login == CandidateStore::Login::LoggedIn) {
                m_journal.loggedIn(m_candidate.account);
                WaitingRoom room(store, m_examId);
                // The waiting room is polled every pollMs until it leaves Waiting or abort is set.
                // The stop time is not checked here.
                while (room.phase() == WaitingRoom::Phase::Waiting && !abort) {
                    sleepMs(m_pace.pollMs);
                    room.tick();
                    ++st.polls;
                }
                if (room.phase() == WaitingRoom::Phase::Admitted) {
                    st.admitted = true;
                    break;
                }
                if (abort)
                    return finish(st);
                st.failure = room.message();
                return finish(st);
            }
            // Login::Failed means the server was not reached, so the loop retries. Any other
            // non-LoggedIn result ends the run.
            if (login != CandidateStore::Login::Failed) {
                st.failure = QStringLiteral("login refused");
                return finish(st);
            }
        }
        sleepMs(m_pace.pollMs); // the server is away: try again
    }

    if (!m_offlineDir.isEmpty()) {
        runOffline(store, st, stopped, sleepMs);
        return finish(st);
    }

    ExamSession session(store, m_examId, m_courseId);
    // Opening is retried every pollMs until Ready or stopped.
    while (session.open() != ExamSession::Open::Ready) {
        if (stopped()) {
            st.failure = QStringLiteral("the exam could not be opened");
            return finish(st);
        }
        sleepMs(m_pace.pollMs);
    }
    QHash<qint64, qint64> latest; // question → sequence of the answer last given
    // Question → sequence already reported as acknowledged, so a repeated Saved report for the
    // same sequence is counted once.
    QHash<qint64, qint64> acknowledged;
    session.setSaveObserver([&](const CandidateAnswer& answer, CandidateStore::Save result) {
        if (result != CandidateStore::Save::Saved)
            return;
        // The acknowledged sequence is the latest one given for that question, not necessarily the
        // one the answer was first sent with.
        const qint64 sequence = latest.value(answer.questionId);
        if (acknowledged.value(answer.questionId) == sequence)
            return;
        acknowledged.insert(answer.questionId, sequence);
        ++st.savesAcknowledged;
        m_journal.acknowledged(m_examId, m_candidate.account, sequence, answer);
    });
    bool inExam = true;
    // Answers only questions that have a stored answer row.
    auto give = [&](const ExamQuestion& question) {
        const std::optional<StoredAnswer> row = session.answerFor(question.questionId);
        if (!row)
            return;
        const CandidateAnswer answer = randomAnswer(question, *row);
        const qint64 sequence = m_sequence++;
        latest.insert(question.questionId, sequence);
        m_journal.sent(m_examId, m_candidate.account, sequence, answer);
        ++st.savesSent;
        // Latency is sampled only for saves that had no held answers ahead of them and were made
        // during the exam. Resends and final answers stay out of saveMs.
        const bool nothingHeld = session.unsaved() == 0;
        const auto start = Clock::now();
        const CandidateStore::Save result = session.give(answer);
        if (result == CandidateStore::Save::Saved && nothingHeld && inExam)
            st.saveMs << millisecondsSince(start);
    };
    // Uniform between saveMinMs and saveMaxMs; if saveMaxMs is smaller, always saveMinMs. With the
    // defaults, 2000 … 6000 ms.
    auto saveInterval = [&] {
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(
            m_pace.saveMinMs, std::max(m_pace.saveMinMs, m_pace.saveMaxMs))(m_random));
    };

    const QList<ExamQuestion> questions = session.questions();
    auto nextBeat = Clock::now() + std::chrono::milliseconds(m_pace.heartbeatMs);
    auto nextSave = Clock::now() + saveInterval();
    // Runs until stopped, the exam time is up, or there are no questions. Each pass sleeps until
    // the earlier of the next heartbeat and the next save.
    while (!stopped() && !session.timeIsUp() && !questions.isEmpty()) {
        sleepUntil(std::min(nextBeat, nextSave));
        if (abort)
            break;
        if (Clock::now() >= nextBeat) {
            // As with saves, heartbeat latency is sampled only when no answers were held before
            // the tick, and only when the tick reached the server.
            const bool nothingHeld = session.unsaved() == 0;
            const auto start = Clock::now();
            const ExamSession::Tick tick = session.tick();
            if (tick.reached) {
                ++st.heartbeats;
                if (nothingHeld)
                    st.heartbeatMs << millisecondsSince(start);
            }
            // The next beat is scheduled from now, not from the previous beat, so a slow tick
            // pushes the following ones back.
            nextBeat = Clock::now() + std::chrono::milliseconds(m_pace.heartbeatMs);
        }
        if (Clock::now() >= nextSave) {
            give(questions.at(std::uniform_int_distribution<int>(0, int(questions.size()) - 1)(m_random)));
            nextSave = Clock::now() + saveInterval();
        }
    }
    if (abort)
        return finish(st);

    // From here, give() no longer records save latency. examSavesAcknowledged freezes the count
    // before the final answers.
    inExam = false;
    st.examSavesAcknowledged = st.savesAcknowledged;
    // A last answer to every question, then what is still held until the grace runs out.
    if (!session.timeIsUp())
        for (const ExamQuestion& question : questions)
            give(question);
    // Held answers are flushed every min(500, pollMs) ms, 500 ms with the default pace, until none
    // are held, time is up, abort is set or closeGraceMs has passed.
    const auto graceEnd = Clock::now() + std::chrono::milliseconds(m_pace.closeGraceMs);
    while (session.unsaved() > 0 && !session.timeIsUp() && !abort && Clock::now() < graceEnd) {
        sleepMs(std::min(500, m_pace.pollMs));
        session.flush();
    }
    // Clean only if nothing is held when the session closes.
    st.closedClean = session.unsaved() == 0;
    session.close();
    return finish(st);
}

// Offline path: download into a per-account folder, answer locally, then hand in m_handIns times.
// Failures set st.failure and return; closedClean is set only after every hand-in succeeds.
void RehearsalCandidate::runOffline(CandidateStore& store, Stats& st, const std::function<bool()>& stopped,
                                    const std::function<void(int)>& sleepMs)
{
    st.offline = true;
    const QString dataDir = QDir(m_offlineDir).filePath(QString::number(m_candidate.account));
    app::OfflineTemplates::ensureTemplates(dataDir);
    app::OfflineTemplates::prepareOfflineFolder(dataDir);
    OfflineStore local(OfflineStore::folderOf(dataDir));
    if (!local.open()) {
        st.failure = local.error();
        return;
    }
    OfflineTransfer transfer(store, local);
    ExamListing exam;
    exam.examId = m_examId;
    // Download is retried every pollMs, counting each failure, until it succeeds or the run is
    // stopped.
    for (OfflineTransfer::Result r; !(r = transfer.download(exam)).ok;) {
        ++st.errors;
        if (stopped()) {
            st.failure = QStringLiteral("download: ") + r.message;
            return;
        }
        sleepMs(m_pace.pollMs);
    }
    OfflineScript script(local, m_examId, m_candidate.account);
    if (!script.open()) {
        st.failure = local.error();
        return;
    }
    const QList<ExamQuestion> questions = script.questions();
    auto answerOne = [&](const ExamQuestion& question) {
        if (const auto row = script.answerFor(question.questionId))
            script.give(randomAnswer(question, *row));
    };
    // Random local answers at the save pace until stopped, then one more answer to every question.
    while (!stopped() && !questions.isEmpty()) {
        sleepMs(std::uniform_int_distribution<int>(m_pace.saveMinMs,
                                                   std::max(m_pace.saveMinMs, m_pace.saveMaxMs))(m_random));
        answerOne(questions.at(std::uniform_int_distribution<int>(0, int(questions.size()) - 1)(m_random)));
    }
    for (const ExamQuestion& question : questions)
        answerOne(question);

    // Every local row goes to the server in each hand-in: logged like saves, acknowledged when it was taken.
    const auto answers = local.answers(m_examId, m_candidate.account);
    if (!answers) {
        st.failure = local.error();
        return;
    }
    const OfflineExam handed{m_examId, m_candidate.account, {}, {}, 0, {}, {}};
    const auto graceEnd = Clock::now() + std::chrono::milliseconds(m_pace.closeGraceMs);
    // Each round takes a fresh block of sequences. With m_sequence 10 and three answers, the round
    // sends 10, 11, 12 and acknowledges 10, 11, 12 after the server takes it.
    for (int round = 0; round < m_handIns; ++round) {
        const qint64 first = m_sequence;
        for (const CandidateAnswer& a : *answers) {
            m_journal.sent(m_examId, m_candidate.account, m_sequence++, a);
            ++st.savesSent;
        }
        OfflineTransfer::Result r;
        // Retries until accepted, until the result reports closeWindow, or until the grace period,
        // counted from before the first round, has passed.
        while (!(r = transfer.handIn(handed)).ok && !r.closeWindow && Clock::now() < graceEnd) {
            ++st.errors;
            sleepMs(std::min(500, m_pace.pollMs));
        }
        if (!r.ok) {
            st.failure = QStringLiteral("hand-in: ") + r.message;
            return;
        }
        ++st.handIns;
        qint64 sequence = first;
        for (const CandidateAnswer& a : *answers) {
            m_journal.acknowledged(m_examId, m_candidate.account, sequence++, a);
            ++st.savesAcknowledged;
        }
    }
    st.closedClean = true;
}

} // namespace korvo::exams
