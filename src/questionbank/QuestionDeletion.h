#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace korvo::db {
class Database;
}

namespace korvo::questionbank {

// Deletes questions of one catalogue together with their entries in the catalogue's exercise sets,
// each question in its own transaction; a failure is reported and the next question follows.
class QuestionDeletion
{
public:
    struct Step
    {
        int questionId = 0;
        bool deleted = false;
    };
    using StepCallback = std::function<void(const Step&)>;

    QuestionDeletion(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

    // A question that another user deleted meanwhile counts as deleted; one that was moved to another
    // catalogue since the list was filled is not touched and fails.
    bool deleteQuestion(int muluId, int questionId);
    QList<Step> deleteQuestions(int muluId, const QList<int>& questionIds, const StepCallback& onStep = {});

    static QString failedText(int questionId)
    {
        return QStringLiteral("删除") + QString::number(questionId) + QStringLiteral("试题失败！");
    }
    static inline const QString ConfirmText = QStringLiteral("警告：所选试题将被删除，继续吗？");
    static inline const QString NothingSelectedText = QStringLiteral("没有选定要删除的试题！");

private:
    db::Database& m_db;
    int m_courseId;
};

} // namespace korvo::questionbank
