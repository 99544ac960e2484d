#pragma once

#include "exams/CandidateAnswer.h"
#include "exams/CandidateStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace korvo::exams {

// The questions and answers an exam window works on, wherever they are kept: on the server for the
// online exam, in the local store for an exam taken offline.
class ExamScript
{
public:
    virtual ~ExamScript() = default;

    // Grouped by type.
    virtual const QList<ExamQuestion>& questions() const = 0;
    // The candidate's answer to a question as the window shows it; empty when he has no answer row for it.
    virtual std::optional<StoredAnswer> answerFor(qint64 questionId) const = 0;
    virtual QString typeName(int type) const = 0;
    virtual std::optional<QByteArray> questionDocument(qint64 questionId) = 0;
    // The written answer (empty bytes when none was written).
    virtual std::optional<QByteArray> answerDocument(qint64 questionId) = 0;
    // Stores an answer as it stands on screen.
    virtual CandidateStore::Save give(const CandidateAnswer& answer) = 0;
};

} // namespace korvo::exams
