/*
 * Deletes questions of one catalogue one at a time. deleteQuestions calls deleteQuestion for each
 * id in order and reports each result to the callback as it comes.
 */
#include "questionbank/QuestionDeletion.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/ExerciseSets.h"
#include "db/Transaction.h"

namespace korvo::questionbank {

bool QuestionDeletion::deleteQuestion(int muluId, int questionId)
{
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    try {
        db::Transaction tx(m_db);
        const int deleted = m_db.exec(QStringLiteral("DELETE FROM ") + stid +
                                          QStringLiteral(" WHERE ST_ID = ? AND MULU_ID = ?"),
                                      {questionId, muluId})
                                .numRowsAffected();
        // If not exactly one row was deleted, the question is either already gone, which counts as
        // success, or it still exists under another catalogue, which fails.
        if (deleted != 1 &&
            m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + stid + QStringLiteral(" WHERE ST_ID = ?"),
                        {questionId})
                    .toInt() != 0)
            return false; // moved to another catalogue meanwhile
        // The question's exercise-set entries are removed in the same transaction as its row.
        db::ExerciseSets(m_db).removeQuestion(m_courseId, muluId, questionId);
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QList<QuestionDeletion::Step> QuestionDeletion::deleteQuestions(int muluId, const QList<int>& questionIds,
                                                                const StepCallback& onStep)
{
    QList<Step> steps;
    for (int id : questionIds) {
        const Step step{id, deleteQuestion(muluId, id)};
        steps << step;
        if (onStep)
            onStep(step);
    }
    return steps;
}

} // namespace korvo::questionbank
