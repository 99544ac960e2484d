/*
 * Runs the score window's reads for one account: its finished scripts, the questions of one
 * script, and the four documents of one question. Each statement applies the same visibility rule:
 * a script is shown when it is closed, or when it awaits grading and its exam's end time has
 * passed by the database's clock. scores() writes that rule inline. questions() and documents()
 * append the EXISTS condition from visibleScript(), so they return nothing for an exam still
 * running.
 */
#include "grading/ScoreViewStore.h"

#include "db/Database.h"

#include <QSqlQuery>

namespace korvo::grading {

// A condition that holds when the person's script of the exam in examColumn may be shown. Binds the
// account once.
QString ScoreViewStore::visibleScript(const QString& examColumn) const
{
    // The condition adds one placeholder, so each caller binds the account once more, after its
    // own parameters, at the point where the condition is appended.
    return QStringLiteral("EXISTS (SELECT 1 FROM KaoshiStudentSJWatch vw JOIN KAOSHILIST vk "
                          "ON vk.Kaoshi_ID = vw.Kaoshi_ID WHERE vw.Kaoshi_ID = %1 AND vw.SAccount = ? "
                          "AND (vw.STATE = 3 OR (vw.STATE = 2 AND vk.EndTime < %2)))")
        .arg(examColumn, m_db.dialect().nowExpression());
}

QList<ScoreRow> ScoreViewStore::scores()
{
    QList<ScoreRow> rows;
    // The grader's name comes from a correlated subquery, so a script without a matching grader
    // account still appears, with an empty name.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "SELECT w.Kaoshi_ID, w.SJ_Name, w.STATE, k.BeginTime, k.EndTime, k.YuejuanTime, "
            "w.YuejuanSAccount, (SELECT u.SName FROM STUDENTLIST u WHERE u.SAccount = w.YuejuanSAccount), "
            "w.SJ_FENZHI, w.SJ_DEFEN, w.COURSE_ID FROM KaoshiStudentSJWatch w "
            "JOIN KAOSHILIST k ON k.Kaoshi_ID = w.Kaoshi_ID WHERE w.SAccount = ? "
            "AND (w.STATE = 3 OR (w.STATE = 2 AND k.EndTime < %1)) ORDER BY k.BeginTime, w.Kaoshi_ID")
            .arg(m_db.dialect().nowExpression()),
        {m_account});
    while (q.next()) {
        ScoreRow r;
        r.examId = q.value(0).toInt();
        r.paperName = q.value(1).toString();
        r.state = q.value(2).toInt();
        r.beginTime = ScriptRules::toDateTime(q.value(3));
        r.endTime = ScriptRules::toDateTime(q.value(4));
        r.gradingDeadline = ScriptRules::toDateTime(q.value(5));
        r.grader = q.value(6).toLongLong();
        r.graderName = q.value(7).toString();
        r.paperTotal = q.value(8).toDouble();
        r.total = q.value(9).toDouble();
        r.courseId = q.value(10).toInt();
        rows.append(r);
    }
    return rows;
}

QString ScoreViewStore::stateText(const ScoreRow& row, const QDateTime& now)
{
    // A script past its grading deadline reads as finished even while it is still in state 2.
    if (row.state == int(ScriptState::AwaitingGrading) && row.gradingDeadline > now)
        return AwaitingText;
    return FinishedText;
}

QList<ScriptQuestion> ScoreViewStore::questions(int examId)
{
    QList<ScriptQuestion> list;
    // The inner join keeps only the questions the person has an answer row for. Parameters bind
    // the join's account, then the exam, then the visibility account.
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "SELECT q.KaoshiSTList_ID, q.TX, q.FENZHI, a.DEFEN, a.IsCorrect, a.FINISH_TORF, a.FINISH_A, "
            "a.FINISH_B, a.FINISH_C, a.FINISH_D, a.FINISH_E, a.FINISH_F FROM KAOSHISTLIST q "
            "JOIN STUDENT_SJ_ST a ON a.KaoshiSTList_ID = q.KaoshiSTList_ID AND a.SACCOUNT = ? "
            "WHERE q.Kaoshi_ID = ? AND ") +
            visibleScript(QStringLiteral("q.Kaoshi_ID")) +
            QStringLiteral(" ORDER BY q.TX, q.KaoshiSTList_ID"),
        {m_account, examId, m_account});
    while (q.next()) {
        ScriptQuestion s;
        s.copyId = q.value(0).toLongLong();
        s.tx = q.value(1).toInt();
        s.scoreValue = q.value(2).toDouble();
        s.score = q.value(3).toDouble();
        s.correct = ScriptRules::toBool(q.value(4));
        s.choice.trueFalse = q.value(5);
        for (int i = 0; i < 6; ++i)
            s.choice.letters[i] = q.value(6 + i);
        list.append(s);
    }
    return list;
}

std::optional<ScoreViewStore::Documents> ScoreViewStore::documents(int examId, qint64 copyId)
{
    // The left join keeps the question and its reference when the person has no answer row,
    // leaving the answer and annotation empty. Nothing comes back when copyId is not a question of
    // examId or the script is not yet shown.
    QSqlQuery q =
        m_db.exec(QStringLiteral(
                      "SELECT q.ST_NR, q.ST_DA, a.KAOSHEN_DAAN, a.YUEJUAN_PIZHU FROM KAOSHISTLIST q "
                      "LEFT JOIN STUDENT_SJ_ST a ON a.KaoshiSTList_ID = q.KaoshiSTList_ID AND a.SACCOUNT = ? "
                      "WHERE q.Kaoshi_ID = ? AND q.KaoshiSTList_ID = ? AND ") +
                      visibleScript(QStringLiteral("q.Kaoshi_ID")),
                  {m_account, examId, copyId, m_account});
    if (!q.next())
        return std::nullopt;
    return Documents{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray(),
                     q.value(3).toByteArray()};
}

} // namespace korvo::grading
