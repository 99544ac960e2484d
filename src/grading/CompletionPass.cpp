#include "grading/CompletionPass.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "grading/ScriptTotal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace korvo::grading {

namespace {

struct ScriptKey
{
    int examId;
    int account;
};

QSqlQuery prepared(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw db::DbError(QStringLiteral("prepare failed: ") + sql, q.lastError());
    return q;
}

int execute(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw db::DbError(QStringLiteral("statement failed: ") + q.lastQuery(), q.lastError());
    return q.numRowsAffected();
}

} // namespace

CompletionPass::Result CompletionPass::run(db::Database& db, const Progress& progress)
{
    Result result;
    const QString now = db.dialect().nowExpression();
    const QString due =
        QStringLiteral("EXISTS (SELECT 1 FROM KAOSHILIST k WHERE k.Kaoshi_ID = "
                       "KaoshiStudentSJWatch.Kaoshi_ID AND k.STATE = 1 AND k.YuejuanTime < %1)")
            .arg(now);
    QVector<ScriptKey> scripts;
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT w.Kaoshi_ID, w.SAccount FROM KaoshiStudentSJWatch w "
                                             "JOIN KAOSHILIST k ON k.Kaoshi_ID = w.Kaoshi_ID "
                                             "WHERE w.STATE = 2 AND k.STATE = 1 AND k.YuejuanTime < %1 "
                                             "ORDER BY w.Kaoshi_ID, w.SAccount")
                                  .arg(now));
        while (q.next())
            scripts.append({q.value(0).toInt(), q.value(1).toInt()});
    } catch (const db::DbError&) {
        result.failed = true;
        return result;
    }

    // A batch is a run of listed scripts of one exam, named by its first and last account: the listing is
    // ordered by account, so the range holds the batch's scripts and the statements stay two short ones
    // whatever the batch's size. Whatever else the range holds is either not in state 2 (left alone) or a
    // script that came due since the listing (closed along with the others, as the next pass would).
    for (qsizetype first = 0; first < scripts.size();) {
        qsizetype last = first;
        while (last < scripts.size() && last - first < BatchSize &&
               scripts[last].examId == scripts[first].examId)
            ++last;
        const QVariantList batch{scripts[first].examId, scripts[first].account, scripts[last - 1].account};
        try {
            db::Transaction tx(db);
            // The state and the deadline are tested again by the statement itself, row by row: another
            // client may have closed a script since it was listed, or the exam may have changed.
            QSqlQuery close = prepared(
                db, QStringLiteral("UPDATE KaoshiStudentSJWatch SET SJ_DEFEN = %1, STATE = 3 "
                                   "WHERE Kaoshi_ID = ? AND SAccount BETWEEN ? AND ? AND STATE = 2 AND %2")
                        .arg(ScriptTotal::subquery(QStringLiteral("KaoshiStudentSJWatch")), due));
            const int closed = execute(close, batch);
            close.finish();
            // Objective answers of the closed scripts get their points: one join over the batch's answer
            // rows, the exam's objective questions and the closed watch rows. Rows that already hold their
            // points are left alone (most wrong answers still hold their 0), so a script another client
            // closed meanwhile is not written twice.
            QSqlQuery objective = prepared(
                db,
                QStringLiteral("UPDATE STUDENT_SJ_ST SET DEFEN = %1 "
                               "FROM KAOSHISTLIST q, KaoshiStudentSJWatch w "
                               "WHERE STUDENT_SJ_ST.Kaoshi_ID = ? AND STUDENT_SJ_ST.SACCOUNT BETWEEN ? AND ? "
                               "AND q.KaoshiSTList_ID = STUDENT_SJ_ST.KaoshiSTList_ID "
                               "AND q.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID AND q.TX <= 3 "
                               "AND w.Kaoshi_ID = STUDENT_SJ_ST.Kaoshi_ID "
                               "AND w.SAccount = STUDENT_SJ_ST.SACCOUNT AND w.STATE = 3 "
                               "AND STUDENT_SJ_ST.DEFEN IS DISTINCT FROM %1")
                    .arg(QStringLiteral("(CASE WHEN STUDENT_SJ_ST.IsCorrect THEN q.FENZHI ELSE 0 END)")));
            if (closed > 0)
                execute(objective, batch);
            objective.finish();
            tx.commit();
            result.closed += closed;
        } catch (const db::DbError&) {
            result.failed = true;
            return result;
        }
        first = last;
        if (progress)
            progress(int(last), int(scripts.size()));
    }
    return result;
}

} // namespace korvo::grading
