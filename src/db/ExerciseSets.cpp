#include "db/ExerciseSets.h"

#include "db/BulkStatement.h"
#include "db/Database.h"

#include <QStringList>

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

int ExerciseSets::addQuestions(int courseId, int muluId, const QList<Entry>& entries)
{
    // The entries as a table of values joined to the catalogue's sets, rows written entry by entry as
    // addQuestion would (the fifth value is the entry's place); the VALUES columns are named column1 …
    // on both engines.
    static const QString row =
        QStringLiteral("(CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS DOUBLE PRECISION), "
                       "CAST(? AS INTEGER), CAST(? AS INTEGER))");
    const int perStatement = (BulkStatement::maxValues(m_db.engine()) - 2) / 5;
    int added = 0;
    for (qsizetype first = 0; first < entries.size(); first += perStatement) {
        const qsizetype n = qMin<qsizetype>(perStatement, entries.size() - first);
        QVariantList values;
        values.reserve(n * 5 + 2);
        for (qsizetype i = first; i < first + n; ++i) {
            const Entry& e = entries[i];
            values << e.questionId << e.type << e.score << e.timeLimit << int(i);
        }
        values << muluId << courseId;
        added += BulkStatement::run(
                     m_db,
                     QStringLiteral(
                         "INSERT INTO GameDetails (Game_id, st_id, Tx, Reserved, FENZHI, Timeover) "
                         "SELECT g.Game_id, q.column1, q.column2, 0, q.column3, q.column4 FROM (VALUES ") +
                         QStringList(n, row).join(QLatin1Char(',')) +
                         QStringLiteral(") AS q JOIN Game g ON g.mulu_id = ? AND g.course_id = ? "
                                        "ORDER BY q.column5, g.Game_id"),
                     values)
                     .rowsAffected;
    }
    return added;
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
