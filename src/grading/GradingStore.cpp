/*
 * The grader's side of grading written answers. queue lists the grader's scripts in state 2 whose
 * exam has ended, each named by a handle: the smallest answer-row id of that script.
 * writtenQuestions, documents, saveScore and writeTotal take that handle or an answer id. All of
 * them except writeTotal re-test through gradable() that the script is still in state 2, assigned
 * to this grader and that its exam has ended, with m_grader bound last. saveScore writes a score
 * only within 0 to the question's FENZHI. writeTotal recomputes the script total from ScriptTotal
 * without changing its state.
 */
#include "grading/GradingStore.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "grading/ScriptRules.h"
#include "grading/ScriptTotal.h"

#include <QSqlQuery>

namespace korvo::grading {

namespace {

// A script with no answer rows gets a NULL handle, which queue reads as 0.
const char* const QueueSql =
    "SELECT (SELECT MIN(a.STUDENT_SJ_ST_ID) FROM STUDENT_SJ_ST a WHERE a.Kaoshi_ID = w.Kaoshi_ID "
    "AND a.SACCOUNT = w.SAccount) AS handle, w.Kaoshi_ID, w.SJ_Name, k.BeginTime, k.EndTime, "
    "k.YuejuanTime, k.COURSE_ID FROM KaoshiStudentSJWatch w JOIN KAOSHILIST k ON k.Kaoshi_ID = w.Kaoshi_ID "
    "WHERE k.EndTime < %1 AND w.STATE = 2 AND w.YuejuanSAccount = ? "
    "ORDER BY w.Kaoshi_ID, w.SJ_Name, k.BeginTime, handle";

// The answer rows of the script a handle names: the rows of the same exam and candidate as the answer
// row whose id is the handle, without the candidate ever leaving the database.
const char* const QuestionsSql =
    "SELECT a.STUDENT_SJ_ST_ID, q.KaoshiSTList_ID, q.TX, q.FENZHI, a.DEFEN FROM STUDENT_SJ_ST a "
    "JOIN STUDENT_SJ_ST h ON h.Kaoshi_ID = a.Kaoshi_ID AND h.SACCOUNT = a.SACCOUNT "
    "JOIN KAOSHISTLIST q ON q.KaoshiSTList_ID = a.KaoshiSTList_ID "
    "WHERE h.STUDENT_SJ_ST_ID = ? AND q.TX > 3 AND %1 ORDER BY q.TX, q.KaoshiSTList_ID";

// Unlike QuestionsSql, there is no TX filter here, so documents of objective answers can be read
// as well.
const char* const DocumentsSql =
    "SELECT q.ST_NR, q.ST_DA, a.KAOSHEN_DAAN, a.YUEJUAN_PIZHU FROM STUDENT_SJ_ST a "
    "JOIN KAOSHISTLIST q ON q.KaoshiSTList_ID = a.KaoshiSTList_ID WHERE a.STUDENT_SJ_ST_ID = ? AND %1";

} // namespace

// A condition on the answer row alias: its script is one this grader may grade now.
QString GradingStore::gradable(const QString& answerAlias) const
{
    // The placeholder here is the grader, and the condition always comes last in each statement,
    // so callers bind m_grader last; the end time is compared with the server's time from the
    // dialect.
    return QStringLiteral("EXISTS (SELECT 1 FROM KaoshiStudentSJWatch gw JOIN KAOSHILIST gk "
                          "ON gk.Kaoshi_ID = gw.Kaoshi_ID WHERE gw.Kaoshi_ID = %1.Kaoshi_ID "
                          "AND gw.SAccount = %1.SACCOUNT AND gw.STATE = 2 AND gw.YuejuanSAccount = ? "
                          "AND gk.EndTime < %2)")
        .arg(answerAlias, m_db.dialect().nowExpression());
}

// The second member of each entry equals the number of ? placeholders its statement takes: one for
// the grader, or two for the handle or answer id followed by the grader.
QList<GradingStore::Query> GradingStore::queries() const
{
    const QString now = m_db.dialect().nowExpression();
    return {
        {QString::fromLatin1(QueueSql).arg(now), 1},
        {QString::fromLatin1(QuestionsSql).arg(gradable(QStringLiteral("a"))), 2},
        {QString::fromLatin1(DocumentsSql).arg(gradable(QStringLiteral("a"))), 2},
    };
}

QList<QueuedScript> GradingStore::queue()
{
    QList<QueuedScript> scripts;
    // The three statements are rebuilt on each call, and the index picks one by its order in
    // queries().
    QSqlQuery q = m_db.exec(queries()[0].sql, {m_grader});
    while (q.next()) {
        QueuedScript s;
        s.handle = q.value(0).toLongLong();
        s.examId = q.value(1).toInt();
        s.paperName = q.value(2).toString();
        s.beginTime = ScriptRules::toDateTime(q.value(3));
        s.endTime = ScriptRules::toDateTime(q.value(4));
        s.gradingDeadline = ScriptRules::toDateTime(q.value(5));
        s.courseId = q.value(6).toInt();
        scripts.append(s);
    }
    return scripts;
}

QList<GradedQuestion> GradingStore::writtenQuestions(qint64 handle)
{
    QList<GradedQuestion> questions;
    // Handle 0, from a script without answer rows, returns an empty list without querying.
    if (handle == 0)
        return questions;
    QSqlQuery q = m_db.exec(queries()[1].sql, {handle, m_grader});
    while (q.next()) {
        GradedQuestion g;
        g.answerId = q.value(0).toLongLong();
        g.copyId = q.value(1).toLongLong();
        g.tx = q.value(2).toInt();
        g.scoreValue = q.value(3).toDouble();
        g.score = q.value(4).toDouble();
        questions.append(g);
    }
    return questions;
}

std::optional<QuestionDocuments> GradingStore::documents(qint64 answerId)
{
    QSqlQuery q = m_db.exec(queries()[2].sql, {answerId, m_grader});
    // Nothing is returned when the row does not exist or its script is not gradable by this grader
    // now.
    if (!q.next())
        return std::nullopt;
    return QuestionDocuments{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray(),
                             q.value(3).toByteArray()};
}

GradingStore::SaveResult GradingStore::saveScore(qint64 answerId, double score, const QByteArray& annotation)
{
    db::Transaction tx(m_db);
    // The bindings follow the placeholders: score, annotation, id, the score twice for the range
    // test, then the grader. With FENZHI 10, a score of 12 fails the range test and changes 0
    // rows. A null annotation is bound as a typed null.
    const int changed =
        m_db.exec(QStringLiteral(
                      "UPDATE STUDENT_SJ_ST SET DEFEN = ?, YUEJUAN_PIZHU = ? WHERE STUDENT_SJ_ST_ID = ? "
                      "AND EXISTS (SELECT 1 FROM KAOSHISTLIST q WHERE q.KaoshiSTList_ID = "
                      "STUDENT_SJ_ST.KaoshiSTList_ID AND q.TX > 3 AND q.FENZHI >= CAST(? AS NUMERIC) AND "
                      "CAST(? AS NUMERIC) >= 0) AND ") +
                      gradable(QStringLiteral("STUDENT_SJ_ST")),
                  {score,
                   annotation.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(annotation),
                   answerId, score, score, m_grader})
            .numRowsAffected();
    // Only exactly one changed row is committed; otherwise the transaction is left uncommitted.
    if (changed == 1) {
        tx.commit();
        return SaveResult::Saved;
    }
    // Tell a score out of range from a row the grader may not write.
    const QVariant scoreValue = m_db.scalar(
        QStringLiteral("SELECT q.FENZHI FROM STUDENT_SJ_ST a JOIN KAOSHISTLIST q ON q.KaoshiSTList_ID = "
                       "a.KaoshiSTList_ID WHERE a.STUDENT_SJ_ST_ID = ? AND q.TX > 3 AND ") +
            gradable(QStringLiteral("a")),
        {answerId, m_grader});
    // The row is found only if it is a gradable written answer, so with FENZHI 10 a score of 12
    // gives OutOfRange, while a missing, objective or foreign row, or an in-range score that still
    // changed nothing, gives Refused.
    if (scoreValue.isValid() && (score < 0 || score > scoreValue.toDouble()))
        return SaveResult::OutOfRange;
    return SaveResult::Refused;
}

bool GradingStore::writeTotal(qint64 handle)
{
    db::Transaction tx(m_db);
    // The script is matched through the handle's answer row, but unlike gradable() the exam's end
    // time is not tested here, and the state stays 2.
    const int changed =
        m_db.exec(QStringLiteral(
                      "UPDATE KaoshiStudentSJWatch SET SJ_DEFEN = %1 WHERE STATE = 2 "
                      "AND YuejuanSAccount = ? AND EXISTS (SELECT 1 FROM STUDENT_SJ_ST h "
                      "WHERE h.STUDENT_SJ_ST_ID = ? AND h.Kaoshi_ID = KaoshiStudentSJWatch.Kaoshi_ID "
                      "AND h.SACCOUNT = KaoshiStudentSJWatch.SAccount)")
                      .arg(ScriptTotal::subquery(QStringLiteral("KaoshiStudentSJWatch"))),
                  {m_grader, handle})
            .numRowsAffected();
    // The commit runs even when no row changed; only the return value reports whether exactly one
    // script was updated.
    tx.commit();
    return changed == 1;
}

} // namespace korvo::grading
