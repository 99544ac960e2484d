/*
 * Reads for the exam statistics window: the exam list, one exam, a candidate's history and an
 * exam's score list, plus deleting an exam. Three of the queries share the ExamColumns list, so
 * examFrom can read the first nine columns by position and history reads its extra columns after
 * them. The score list labels departments through a DepartmentLabels tree loaded on each call.
 */
#include "grading/ExamRecords.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "grading/DepartmentLabels.h"
#include "grading/ScriptRules.h"

#include <QSqlQuery>

namespace korvo::grading {

namespace {

// examFrom reads these by index 0 to 8, so the order must stay in step with it, and history counts
// on the list ending at index 8.
const char* const ExamColumns =
    "k.Kaoshi_ID, k.SJ_Name, k.BeginTime, k.EndTime, k.YuejuanTime, k.YuejuanSAccount, "
    "k.SJ_FENZHI, k.STATE, k.COURSE_ID";

ExamRecord examFrom(const QSqlQuery& q)
{
    ExamRecord e;
    e.examId = q.value(0).toInt();
    e.paperName = q.value(1).toString();
    e.beginTime = ScriptRules::toDateTime(q.value(2));
    e.endTime = ScriptRules::toDateTime(q.value(3));
    e.gradingDeadline = ScriptRules::toDateTime(q.value(4));
    e.grader = q.value(5).toLongLong();
    e.paperTotal = q.value(6).toDouble();
    e.state = q.value(7).toInt();
    e.courseId = q.value(8).toInt();
    return e;
}

} // namespace

QList<ExamRecord> ExamRecords::exams()
{
    QList<ExamRecord> list;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM KAOSHILIST k ORDER BY k.BeginTime, k.Kaoshi_ID")
                                .arg(QLatin1String(ExamColumns)));
    while (q.next())
        list.append(examFrom(q));
    return list;
}

std::optional<ExamRecord> ExamRecords::exam(int examId)
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT %1 FROM KAOSHILIST k WHERE k.Kaoshi_ID = ?").arg(QLatin1String(ExamColumns)),
        {examId});
    // No row means no such exam.
    if (!q.next())
        return std::nullopt;
    return examFrom(q);
}

QList<ExamRecord> ExamRecords::history(int account)
{
    QList<ExamRecord> list;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT %1, w.SJ_DEFEN, w.SName, w.SAccount FROM KaoshiStudentSJWatch w "
                                 "JOIN KAOSHILIST k ON k.Kaoshi_ID = w.Kaoshi_ID WHERE w.SAccount = ? "
                                 "ORDER BY k.BeginTime, k.Kaoshi_ID")
                      .arg(QLatin1String(ExamColumns)),
                  {account});
    while (q.next()) {
        ExamRecord e = examFrom(q);
        // Indices 9 to 11 are the watch-row columns appended after the nine shared ones.
        e.total = q.value(9).toDouble();
        e.candidateName = q.value(10).toString();
        e.account = q.value(11).toInt();
        list.append(e);
    }
    return list;
}

QList<ScoreListRow> ExamRecords::scoreList(int examId)
{
    // The department tree is read once per call, and every row is then labelled from memory.
    const DepartmentLabels labels = DepartmentLabels::load(m_db);
    QList<ScoreListRow> rows;
    // The LEFT JOIN keeps candidates missing from STUDENTLIST, who get an empty department and
    // name; rows are sorted by department id, not by label.
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT w.SAccount, w.SJ_DEFEN, u.SDep, u.SName FROM KaoshiStudentSJWatch w "
                                 "LEFT JOIN STUDENTLIST u ON u.SAccount = w.SAccount "
                                 "WHERE w.Kaoshi_ID = ? ORDER BY u.SDep, w.SAccount"),
                  {examId});
    while (q.next()) {
        ScoreListRow r;
        r.account = q.value(0).toInt();
        r.total = q.value(1).toDouble();
        r.department = q.value(2).isNull() ? QString() : labels.label(q.value(2).toInt());
        r.name = q.value(3).toString();
        rows.append(r);
    }
    return rows;
}

bool ExamRecords::deleteExam(int examId)
{
    // Answers, scripts and question copies are deleted before the exam row, and the commit is
    // reached only when every statement succeeded.
    db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM STUDENT_SJ_ST WHERE Kaoshi_ID = ?"), {examId});
    m_db.exec(QStringLiteral("DELETE FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ?"), {examId});
    m_db.exec(QStringLiteral("DELETE FROM KAOSHISTLIST WHERE Kaoshi_ID = ?"), {examId});
    const int deleted =
        m_db.exec(QStringLiteral("DELETE FROM KAOSHILIST WHERE Kaoshi_ID = ?"), {examId}).numRowsAffected();
    tx.commit();
    // The result reflects only the exam row: an id with no exam row returns false even if rows of
    // the other tables carried that id.
    return deleted > 0;
}

QString ExamRecords::stateText(const ExamRecord& exam, const QDateTime& now)
{
    // State 1 compares the deadline with the time given: a deadline equal to now already counts as
    // ended; states other than 1 and 2 give an empty text.
    switch (exam.state) {
    case 2:
        return QStringLiteral("考试被取消");
    case 1:
        return exam.gradingDeadline <= now ? QStringLiteral("阅卷结束") : QStringLiteral("考试阅卷中");
    default:
        return {};
    }
}

bool ExamRecords::withinDays(const ExamRecord& exam, const QDate& from, const QDate& to)
{
    // The upper bound is midnight after the day to, so for to = D an exam ending 23:59 on D is
    // kept and one ending 00:00 on D+1 is not.
    return exam.beginTime >= QDateTime(from, QTime(0, 0)) &&
           exam.endTime < QDateTime(to.addDays(1), QTime(0, 0));
}

} // namespace korvo::grading
