/*
 * Drives the invigilation window through its phases. Idle leads to SetUp through setUp(), or to
 * Watching through watch(). SetUp leads to Started through start(), or to Cancelled through
 * keepWaiting(false) or cancelOnClose(). Store failures arrive as db::DbError and become messages
 * or empty results here. refresh() works only in SetUp, Started and Watching, and it records how
 * many candidates it listed.
 */
#include "exams/Invigilation.h"

#include "db/DbError.h"

namespace korvo::exams {

Invigilation::Invigilation(InvigilatorStore& store, QString teacherIp)
    : m_store(store), m_teacherIp(std::move(teacherIp))
{
}

std::optional<int> Invigilation::minutes(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored, e.g. " 90 " gives 90, while "1.5", an empty box or "0" give
    // nothing.
    const int value = text.trimmed().toInt(&ok);
    // Zero or negative minutes would end the exam before it begins.
    if (!ok || value < 1 || value > MaxMinutes)
        return std::nullopt;
    return value;
}

Invigilation::Result Invigilation::setUp(const QString& examMinutes, const QString& gradingMinutes,
                                         std::optional<qint64> grader,
                                         const std::optional<ShortcutPaper>& paper)
{
    // A call outside Idle returns a failed result with no message, so the window shows nothing.
    if (!canSetUp())
        return {};
    const auto exam = minutes(examMinutes);
    const auto grading = minutes(gradingMinutes);
    if (!exam || !grading)
        return {false, WrongMinutesText};
    if (!grader)
        return {false, NoGraderText};
    if (!paper)
        return {false, NoPaperText};
    // Any creation failure leaves the phase Idle, so the setup can be tried again.
    const InvigilatorStore::Creation c = m_store.createExam(*paper, *exam, *grading, *grader, m_teacherIp);
    switch (c.failure) {
    case InvigilatorStore::Creation::Failure::ExamRow:
        return {false, ExamRowFailedText};
    case InvigilatorStore::Creation::Failure::Questions:
        return {false, QuestionsFailedText};
    case InvigilatorStore::Creation::Failure::None:
        break;
    }
    m_examId = c.examId;
    m_examMinutes = *exam;
    m_gradingMinutes = *grading;
    m_listed = 0;
    m_phase = Phase::SetUp;
    return {true, {}};
}

Invigilation::Start Invigilation::start(int listedCandidates)
{
    m_startMessage.clear();
    if (m_phase != Phase::SetUp)
        return Start::Refused;
    // With nobody listed the store is not touched; the window asks and then calls keepWaiting().
    if (listedCandidates < 1)
        return Start::AskKeepWaiting;
    try {
        if (!m_store.startExam(m_examId, m_examMinutes, m_gradingMinutes)) {
            m_startMessage = StartRefusedText;
            return Start::Refused;
        }
    } catch (const db::DbError&) {
        m_startMessage = StartFailedText;
        return Start::Failed;
    }
    m_phase = Phase::Started;
    return Start::Started;
}

bool Invigilation::keepWaiting(bool yes)
{
    // Yes keeps the exam in SetUp, and an exam already started or cancelled is left alone; both
    // return false.
    if (yes || m_phase != Phase::SetUp)
        return false;
    try {
        m_store.cancelExam(m_examId);
    } catch (const db::DbError&) {
        // rolled back without a message; the window closes all the same
    }
    m_phase = Phase::Cancelled;
    return true;
}

Invigilation::Result Invigilation::watch(std::optional<int> examId)
{
    if (!canWatchRunning())
        return {};
    if (!examId)
        return {false, NoPaperText};
    m_examId = *examId;
    m_listed = 0;
    m_phase = Phase::Watching;
    return {true, {}};
}

Invigilation::Result Invigilation::cancelOnClose()
{
    if (m_phase != Phase::SetUp)
        return {true, {}};
    // The phase moves to Cancelled before the store call, so after a failure a second close no
    // longer asks.
    m_phase = Phase::Cancelled;
    try {
        m_store.cancelExam(m_examId);
    } catch (const db::DbError&) {
        return {false, CancelFailedText};
    }
    return {true, {}};
}

std::optional<QList<WatchedCandidate>> Invigilation::refresh()
{
    // A refresh that arrives while another is still running returns nothing instead of overlapping
    // it.
    if (m_refreshing || !isRefreshing())
        return std::nullopt;
    m_refreshing = true;
    std::optional<QList<WatchedCandidate>> list;
    try {
        list = m_store.refreshCandidates(m_examId);
        m_listed = int(list->size());
    } catch (const db::DbError&) {
        list.reset();
    }
    m_refreshing = false;
    return list;
}

bool Invigilation::menuOpens(const QList<WatchedCandidate>& selected)
{
    if (selected.size() != 1 || !selected.first().alive)
        return false;
    m_chosenIp = selected.first().ip;
    return true;
}

} // namespace korvo::exams
