/*
 * Downloads a running exam from CandidateStore into OfflineStore and hands the local answers back.
 * download gathers the script, the type names and every question document in memory first. It
 * writes the local copy with a single replace call only when all of them have arrived. handIn
 * reads every local answer and turns the server's hand-in result into a message and a close flag.
 */
#include "exams/OfflineTransfer.h"

#include "exams/ExamSelection.h"

namespace korvo::exams {

QString OfflineTransfer::progressText(int done, int total)
{
    return QStringLiteral("正在下载试题%1/%2，请等待...").arg(done).arg(total);
}

OfflineTransfer::Result OfflineTransfer::download(const std::optional<ExamListing>& exam,
                                                  const Progress& progress)
{
    if (!exam)
        return {false, ExamSelection::NoExamChosenText};
    const CandidateStore::Script script = m_server.script(exam->examId);
    // Each fetch failure before replace returns early, so a copy downloaded earlier stays
    // untouched.
    if (script.status != CandidateStore::Status::Ok)
        return {false, DownloadFailedText};
    if (!script.taken)
        return {false, ExamSelection::NotTakenText};
    const auto names = m_server.typeNames(script.exam.courseId);
    if (!names)
        return {false, DownloadFailedText};

    const int total = int(script.rows.size());
    // Progress is reported at 0 of total, then once per fetched document, e.g. 0/20, 1/20 … 20/20.
    if (progress)
        progress(0, total);
    QList<OfflineQuestion> questions;
    for (const CandidateStore::ScriptRow& row : script.rows) {
        OfflineQuestion q;
        q.question = row.question;
        q.typeName = names->value(row.question.type);
        q.answer.answerRowId = row.answerRowId;
        q.answer.questionId = row.question.questionId;
        const auto document = m_server.questionDocument(exam->examId, row.question.questionId);
        if (!document)
            return {false, DownloadFailedText};
        q.document = *document;
        questions << q;
        if (progress)
            progress(int(questions.size()), total);
    }

    const Candidate& candidate = m_server.candidate();
    // The account and name come from the candidate logged in to the server store, not from the
    // script.
    const OfflineExam local{script.exam.examId,    candidate.account, candidate.name,
                            script.exam.paperName, script.exam.score, script.exam.beginTime,
                            script.exam.endTime};
    if (!m_local.replace(local, questions))
        return {false, m_local.error().isEmpty() ? DownloadFailedText : m_local.error()};
    return {true, {}};
}

OfflineTransfer::Result OfflineTransfer::handIn(const std::optional<OfflineExam>& exam)
{
    if (!exam)
        return {false, NoPaperChosenText};
    const auto answers = m_local.answers(exam->examId, exam->account);
    // A local read failure reports the store's message, and nothing is sent.
    if (!answers)
        return {false, m_local.error()};
    switch (m_server.handIn(exam->examId, *answers)) {
    case CandidateStore::HandIn::HandedIn:
        return {true, HandedInText};
    case CandidateStore::HandIn::TooLate:
        // Only a late hand-in asks the window to close; the local copy is kept either way.
        return {false, TooLateText, true};
    case CandidateStore::HandIn::NotYours:
    case CandidateStore::HandIn::Failed:
    case CandidateStore::HandIn::Offline:
        break;
    }
    return {false, HandInFailedText};
}

} // namespace korvo::exams
