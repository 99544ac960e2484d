#pragma once

#include "questionbank/ParameterInput.h"
#include "questionbank/QuestionEditorRecord.h"

#include <QList>
#include <functional>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// Sets the ticked parameters of selected questions of one catalogue, each question in its own
// transaction, with MODIFYTIME from the server. The type and the exercise-set entries are not changed.
class BatchChange
{
public:
    enum class Status
    {
        Changed,
        NotFound, // no longer in the catalogue: reported, and the next question follows
        Failed,   // the write failed: reported, and the change stops
    };
    struct Step
    {
        int questionId = 0;
        Status status = Status::Changed;
    };
    using StepCallback = std::function<void(const Step&)>;

    BatchChange(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

    // Changes the questions in the given order; onStep is called after each one.
    QList<Step> apply(int muluId, const QList<int>& questionIds, const QuestionEditorRecord& values,
                      const ParameterTicks& ticks, const StepCallback& onStep = {});

    static QString notFoundText(int questionId)
    {
        return QStringLiteral("修改") + QString::number(questionId) + QStringLiteral("试题参数失败！");
    }
    static inline const QString FailedText = QStringLiteral("修改试题参数失败！");
    static inline const QString NothingSelectedText = QStringLiteral("没有选定要批量修改参数的试题！");

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::questionbank
