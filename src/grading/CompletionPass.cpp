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

    for (qsizetype first = 0; first < scripts.size(); first += BatchSize) {
        const qsizetype last = qMin(scripts.size(), first + BatchSize);
        try {
            db::Transaction tx(db);
            // The state and the deadline are tested again by the statement itself: another client may
            // have closed the script since it was listed, or the exam may have changed.
            QSqlQuery close =
                prepared(db, QStringLiteral("UPDATE KaoshiStudentSJWatch SET SJ_DEFEN = %1, STATE = 3 "
                                            "WHERE Kaoshi_ID = ? AND SAccount = ? AND STATE = 2 AND %2")
                                 .arg(ScriptTotal::subquery(QStringLiteral("KaoshiStudentSJWatch")), due));
            QSqlQuery objective = prepared(
                db, QStringLiteral("UPDATE STUDENT_SJ_ST SET DEFEN = CASE WHEN IsCorrect THEN "
                                   "(SELECT q.FENZHI FROM KAOSHISTLIST q WHERE q.KaoshiSTList_ID = "
                                   "STUDENT_SJ_ST.KaoshiSTList_ID) ELSE 0 END "
                                   "WHERE Kaoshi_ID = ? AND SACCOUNT = ? AND KaoshiSTList_ID IN "
                                   "(SELECT q.KaoshiSTList_ID FROM KAOSHISTLIST q WHERE q.Kaoshi_ID = ? "
                                   "AND q.TX <= 3)"));
            int closed = 0;
            for (qsizetype i = first; i < last; ++i) {
                const ScriptKey& s = scripts[i];
                if (execute(close, {s.examId, s.account}) != 1)
                    continue;
                execute(objective, {s.examId, s.account, s.examId});
                ++closed;
            }
            close.finish();
            objective.finish();
            tx.commit();
            result.closed += closed;
        } catch (const db::DbError&) {
            result.failed = true;
            return result;
        }
        if (progress)
            progress(int(last), int(scripts.size()));
    }
    return result;
}

} // namespace korvo::grading
