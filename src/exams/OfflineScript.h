#pragma once

#include "exams/ExamScript.h"
#include "exams/OfflineStore.h"

#include <QHash>

namespace korvo::exams {

// The local exam window's script: the downloaded questions and the candidate's answers in the offline
// store. Each answer given is saved at once, durably; there is no clock and nothing to send later.
class OfflineScript : public ExamScript
{
public:
    OfflineScript(OfflineStore& store, int examId, int account);

    // Reads the questions; false with the store's error() when the store cannot be read.
    bool open();

    const QList<ExamQuestion>& questions() const override { return m_questions; }
    std::optional<StoredAnswer> answerFor(qint64 questionId) const override;
    QString typeName(int type) const override { return m_typeNames.value(type); }
    std::optional<QByteArray> questionDocument(qint64 questionId) override;
    std::optional<QByteArray> answerDocument(qint64 questionId) override;
    // Saved or Failed.
    CandidateStore::Save give(const CandidateAnswer& answer) override;

private:
    OfflineStore& m_store;
    int m_examId;
    int m_account;
    QList<ExamQuestion> m_questions;
    QHash<qint64, StoredAnswer> m_answers; // by question
    QHash<int, QString> m_typeNames;
};

} // namespace korvo::exams
