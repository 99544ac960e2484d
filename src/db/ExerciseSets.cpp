#include "db/ExerciseSets.h"

#include "db/Database.h"

namespace korvo::db {

int ExerciseSets::addQuestion(int courseId, int muluId, const Entry& e)
{
    // One statement for all sets. The fourth column is always 0.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "INSERT INTO GameDetails (Game_id, st_id, Tx, Reserved, FENZHI, Timeover) "
            "SELECT Game_id, CAST(? AS INTEGER), CAST(? AS INTEGER), 0, CAST(? AS DOUBLE PRECISION), "
            "CAST(? AS INTEGER) FROM Game WHERE mulu_id = ? AND course_id = ?"),
        {e.questionId, e.type, e.score, e.timeLimit, muluId, courseId});
    return q.numRowsAffected();
}

int ExerciseSets::removeQuestion(int courseId, int muluId, int questionId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("DELETE FROM GameDetails WHERE st_id = ? AND Game_id IN "
                                           "(SELECT Game_id FROM Game WHERE mulu_id = ? AND course_id = ?)"),
                            {questionId, muluId, courseId});
    return q.numRowsAffected();
}

int ExerciseSets::updateQuestion(int courseId, int muluId, const Entry& e)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("UPDATE GameDetails SET Timeover = ?, Tx = ?, FENZHI = ? "
                                 "WHERE st_id = ? AND Game_id = "
                                 "(SELECT min(Game_id) FROM Game WHERE mulu_id = ? AND course_id = ?)"),
                  {e.timeLimit, e.type, e.score, e.questionId, muluId, courseId});
    return q.numRowsAffected();
}

} // namespace korvo::db
