/*
 * Gives the exam window the offline store's copy of one exam. open() reads every question row once
 * and caches the questions in store order, each answer by question id, and each type's name. Both
 * documents are fetched on demand by the cached answer row id, and give() writes through the store
 * before it touches the cache.
 */
#include "exams/OfflineScript.h"

#include "exams/AnswerForms.h"

namespace korvo::exams {

OfflineScript::OfflineScript(OfflineStore& store, int examId, int account)
    : m_store(store), m_examId(examId), m_account(account)
{
}

bool OfflineScript::open()
{
    const auto rows = m_store.questions(m_examId, m_account);
    if (!rows)
        return false;
    // Cleared only after a successful read, so a failed open keeps what was loaded before.
    m_questions.clear();
    m_answers.clear();
    m_typeNames.clear();
    for (const OfflineQuestion& row : *rows) {
        m_questions << row.question;
        m_answers.insert(row.question.questionId, row.answer);
        m_typeNames.insert(row.question.type, row.typeName);
    }
    return true;
}

std::optional<StoredAnswer> OfflineScript::answerFor(qint64 questionId) const
{
    const auto it = m_answers.constFind(questionId);
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QByteArray> OfflineScript::questionDocument(qint64 questionId)
{
    const auto row = answerFor(questionId);
    if (!row)
        return std::nullopt;
    return m_store.questionDocument(m_examId, m_account, row->answerRowId);
}

std::optional<QByteArray> OfflineScript::answerDocument(qint64 questionId)
{
    const auto row = answerFor(questionId);
    if (!row)
        return std::nullopt;
    return m_store.answerDocument(m_examId, m_account, row->answerRowId);
}

CandidateStore::Save OfflineScript::give(const CandidateAnswer& answer)
{
    if (!m_store.save(m_examId, m_account, answer))
        return CandidateStore::Save::Failed;
    // Updated only after the store reports exactly one row changed, so answerFor never shows an
    // answer that is not on disk.
    m_answers.insert(answer.questionId, AnswerForms::stored(answer));
    return CandidateStore::Save::Saved;
}

} // namespace korvo::exams
