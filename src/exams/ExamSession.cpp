/*
 * Keeps one attempt's questions, answer rows and end time in memory and decides what goes to the
 * store. open() loads everything once. give() skips answers the database already holds and
 * otherwise queues them and flushes the queue. Every result passes through noteResult(), which
 * records a Saved answer, marks time up on TooLate and tells the observer. tick() flushes again
 * and then reads the server clock, which can move the end or end the attempt, and close() flushes
 * a last time before leaving.
 */
#include "exams/ExamSession.h"

#include "exams/AnswerForms.h"
#include "exams/ExamRows.h"

namespace korvo::exams {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The stored objective answer in the form a save sends.
CandidateAnswer sentForm(const StoredAnswer& stored, int type)
{
    CandidateAnswer a;
    a.answerRowId = stored.answerRowId;
    a.questionId = stored.questionId;
    a.type = type;
    a.trueFalse = stored.trueFalse;
    for (int letter = 0; letter < 6; ++letter)
        a.chosen[letter] = stored.letters[letter].value_or(false);
    return a;
}

// A guard that clears its flag when the tick ends.
struct Running
{
    explicit Running(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Running() { m_flag = false; }
    bool& m_flag;
};

} // namespace

ExamSession::ExamSession(CandidateStore& store, int examId, int courseId)
    : m_store(store), m_examId(examId), m_courseId(courseId)
{
}

ExamSession::Open ExamSession::open()
{
    const CandidateStore::Clock clock = m_store.clock(m_examId);
    if (clock.status != CandidateStore::Status::Ok)
        return Open::Failed;
    // A store reply with no valid end means this candidate has no running attempt in the exam.
    if (!clock.end.isValid())
        return Open::NotAdmitted;
    m_end = clock.end;
    const auto questions = m_store.questions(m_examId);
    const auto answers = m_store.answers(m_examId);
    const auto names = m_store.typeNames(m_courseId);
    if (!questions || !answers || !names)
        return Open::Failed;
    m_questions = *questions;
    m_typeNames = *names;
    QHash<qint64, int> types;
    for (const ExamQuestion& q : m_questions)
        types.insert(q.questionId, q.type);
    m_answers.clear();
    m_saved.clear();
    for (const StoredAnswer& a : *answers) {
        m_answers.insert(a.questionId, a);
        // A question missing from the list gives type 0, which is not objective. Rows of written
        // types are not put into m_saved either, so the first give() of a written answer always
        // sends it.
        const int type = types.value(a.questionId);
        if (isObjectiveType(type))
            m_saved.insert(a.questionId, sentForm(a, type));
    }
    return Open::Ready;
}

std::optional<StoredAnswer> ExamSession::answerFor(qint64 questionId) const
{
    const auto it = m_answers.constFind(questionId);
    if (it == m_answers.constEnd())
        return std::nullopt;
    // An answer still queued for sending wins over the loaded row, so the window shows what it
    // last gave even while the server is away.
    if (const CandidateAnswer* held = m_pending.find(questionId))
        return AnswerForms::stored(*held);
    return *it;
}

std::optional<QByteArray> ExamSession::questionDocument(qint64 questionId)
{
    return m_store.questionDocument(m_examId, questionId);
}

std::optional<QByteArray> ExamSession::answerDocument(qint64 questionId)
{
    const auto row = answerFor(questionId);
    if (!row)
        return std::nullopt;
    if (const CandidateAnswer* held = m_pending.find(questionId))
        return held->document;
    return m_store.answerDocument(m_examId, row->answerRowId);
}

bool ExamSession::alreadyHeld(const CandidateAnswer& answer) const
{
    const auto it = m_saved.constFind(answer.questionId);
    // Sending is skipped only when the saved value matches and nothing for that question is
    // queued, since a queued answer would still be sent by the next flush.
    return it != m_saved.constEnd() && it->sameValueAs(answer) && !m_pending.holds(answer.questionId);
}

void ExamSession::remember(const CandidateAnswer& answer)
{
    m_saved.insert(answer.questionId, answer);
    StoredAnswer stored = AnswerForms::stored(answer);
    m_answers.insert(answer.questionId, stored);
}

CandidateStore::Save ExamSession::give(const CandidateAnswer& answer)
{
    if (alreadyHeld(answer)) {
        if (m_observer)
            m_observer(answer, CandidateStore::Save::Saved);
        return CandidateStore::Save::Saved;
    }
    m_pending.put(answer);
    // Send it now, with whatever else is held (which the tick would send anyway).
    std::optional<CandidateStore::Save> outcome;
    // The callback runs for every answer the flush sends; only the result for this question
    // becomes the return value.
    m_pending.flush(m_store, m_examId, [&](const CandidateAnswer& sent, CandidateStore::Save result) {
        noteResult(sent, result);
        if (sent.questionId == answer.questionId)
            outcome = result;
    });
    // Not reached: an answer held before it found the server away.
    return outcome.value_or(CandidateStore::Save::Offline);
}

void ExamSession::noteResult(const CandidateAnswer& sent, CandidateStore::Save result)
{
    if (result == CandidateStore::Save::Saved)
        remember(sent);
    if (result == CandidateStore::Save::TooLate)
        m_timeUp = true;
    if (m_observer)
        m_observer(sent, result);
}

PendingAnswers::Flush ExamSession::flush()
{
    return m_pending.flush(m_store, m_examId, [&](const CandidateAnswer& sent, CandidateStore::Save result) {
        noteResult(sent, result);
    });
}

ExamSession::Tick ExamSession::tick()
{
    Tick t;
    if (m_ticking)
        return t;
    Running running(m_ticking);
    t.ran = true;
    flush();
    const CandidateStore::Clock clock = m_store.clock(m_examId);
    t.reached = clock.status == CandidateStore::Status::Ok;
    if (t.reached) {
        t.otherWorkstation = clock.otherWorkstation;
        t.serverTime = clock.serverTime;
        if (clock.end.isValid())
            m_end = clock.end;
        else
            m_timeUp = true; // the attempt is no longer running (graded or gone)
        // The server's clock is judged against the last end read, e.g. server 10:30:01 against end
        // 10:30:00 sets time up.
        if (t.serverTime > m_end)
            m_timeUp = true;
        t.endText = endText(m_end);
        t.nowText = nowText(t.serverTime);
    }
    t.end = m_end;
    t.timeUp = m_timeUp;
    t.unsaved = m_pending.size();
    return t;
}

int ExamSession::close()
{
    flush();
    m_store.leave(m_examId);
    // leave() runs whatever the flush achieved; the count returned is what is still queued.
    return m_pending.size();
}

QString ExamSession::endText(const QDateTime& end)
{
    return QStringLiteral("考试结束时间:") + end.toString(TimeFormat);
}

QString ExamSession::nowText(const QDateTime& now)
{
    return QStringLiteral("当前时间:") + now.toString(TimeFormat);
}

QString ExamSession::unsavedNotice(int count)
{
    return QStringLiteral("有%1个答案尚未保存到服务器，将自动重试。").arg(count);
}

QString ExamSession::closeWithUnsavedQuestion(int count)
{
    return QStringLiteral("还有%1个答案没有保存到服务器，现在退出这些答案将会丢失。是否仍然退出考试？")
        .arg(count);
}

} // namespace korvo::exams
