/*
 * Reads and writes the exam tables for the invigilation window. createExam(), startExam() and
 * cancelExam() each run in their own transaction and take the time from the database server, so
 * begin, end and grading times follow its clock. refreshCandidates() first lowers the heartbeat
 * counters and then lists the watch rows, judging who is alive by which rows the lowering touched.
 */
#include "exams/InvigilatorStore.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSet>

namespace korvo::exams {

QList<ShortcutPaper> InvigilatorStore::shortcutPapers()
{
    QList<ShortcutPaper> list;
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT COURSE_ID, SJ_ID, SJ_NAME, FENZHI, SJTIME FROM Sjshortcut ORDER BY COURSE_ID, SJ_ID"));
    while (q.next())
        list << ShortcutPaper{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                              q.value(3).toDouble(), q.value(4).toInt()};
    return list;
}

QList<Grader> InvigilatorStore::graders()
{
    QList<Grader> list;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT SAccount, SName FROM STUDENTLIST WHERE Yuejuan = ? ORDER BY SAccount"),
        {true});
    while (q.next())
        list << Grader{q.value(0).toLongLong(), q.value(1).toString()};
    return list;
}

QList<ExamListing> InvigilatorStore::runningExams()
{
    // The dialect gives the engine's own current-time expression; it is used twice, so only
    // started exams (STATE 1) whose span covers the server's present moment are listed.
    const QString now = m_db.dialect().nowExpression();
    QList<ExamListing> list;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT Kaoshi_ID, BeginTime, EndTime, SJ_Name, SJ_FENZHI, COURSE_ID, "
                                 "SJ_ID FROM KAOSHILIST WHERE BeginTime <= %1 AND EndTime >= %1 "
                                 "AND STATE = 1 ORDER BY Kaoshi_ID")
                      .arg(now));
    while (q.next()) {
        ExamListing e;
        e.examId = q.value(0).toInt();
        e.beginTime = toDateTime(q.value(1));
        e.endTime = toDateTime(q.value(2));
        e.paperName = q.value(3).toString();
        e.score = q.value(4).toDouble();
        e.courseId = q.value(5).toInt();
        e.paperId = q.value(6).toInt();
        list << e;
    }
    return list;
}

InvigilatorStore::Creation InvigilatorStore::createExam(const ShortcutPaper& paper, int examMinutes,
                                                        int gradingMinutes, qint64 grader,
                                                        const QString& teacherIp)
{
    Creation c;
    // The failure is set ahead of each stage, so an exception leaves the name of the stage that
    // threw: ExamRow for the exam row, Questions for the copy.
    c.failure = Creation::Failure::ExamRow;
    try {
        db::Transaction tx(m_db);
        const QDateTime now = m_db.serverTime();
        // Times come from the server's now, e.g. 90 exam minutes and 30 grading minutes at 09:00
        // give an end of 10:30 and a grading limit of 11:00; minutes are widened to qint64 before
        // multiplying.
        const QDateTime end = now.addSecs(qint64(examMinutes) * 60);
        const QDateTime grading = end.addSecs(qint64(gradingMinutes) * 60);
        // The paper's name and total as the shortcut list holds them, read in the same statement, so that
        // a paper taken off the list meanwhile sets up nothing.
        c.examId = int(m_db.insert(
            QStringLiteral(
                "INSERT INTO KAOSHILIST (BeginTime, EndTime, YuejuanTime, COURSE_ID, SJ_ID, STATE, "
                "TeacherIP, SJ_Name, SJ_FENZHI, YuejuanSAccount) SELECT ?, ?, ?, COURSE_ID, SJ_ID, 0, ?, "
                "SJ_NAME, FENZHI, ? FROM Sjshortcut WHERE COURSE_ID = ? AND SJ_ID = ?"),
            {now, end, grading, teacherIp.left(15), grader, paper.courseId, paper.paperId},
            QStringLiteral("Kaoshi_ID")));
        c.failure = Creation::Failure::Questions;
        // Every paper question, with the score the paper gives it, and the question's documents and key
        // from the bank as they are now.
        const QString paperQuestions = db::courseTable(db::CourseTable::SjkSt, paper.courseId);
        const QString bank = db::courseTable(db::CourseTable::Stid, paper.courseId);
        // The LEFT JOIN keeps a paper question even when the bank no longer has it, with its bank
        // columns then null; rows are copied in the paper's own order.
        QSqlQuery copy = m_db.exec(
            QStringLiteral(
                "INSERT INTO KAOSHISTLIST (Kaoshi_ID, COURSE_ID, SJ_ID, ST_ID, ST_NR, ST_DA, TX, FENZHI, "
                "HAVEMEDIA, MediaFileName, TORFANSWER, ANSWERCOUNT, A, B, C, D, E, F) "
                "SELECT ?, ?, ?, p.St_id, s.ST_NR, s.ST_DA, s.TX, p.Fenzhi, s.HAVEMEDIA, s.MediaFileName, "
                "s.TORFANSWER, s.ANSWERCOUNT, s.A, s.B, s.C, s.D, s.E, s.F FROM %1 p LEFT JOIN %2 s "
                "ON s.ST_ID = p.St_id WHERE p.Sj_id = ? ORDER BY p.SJKST_ID")
                .arg(paperQuestions, bank),
            {c.examId, paper.courseId, paper.paperId, paper.paperId});
        c.questions = copy.numRowsAffected();
        tx.commit();
        c.failure = Creation::Failure::None;
    } catch (const db::DbError&) {
        // On failure the caller gets exam id 0 and no questions, with failure naming the stage.
        c.examId = 0;
        c.questions = 0;
    }
    return c;
}

bool InvigilatorStore::startExam(int examId, int examMinutes, int gradingMinutes)
{
    db::Transaction tx(m_db);
    const QDateTime now = m_db.serverTime();
    const QDateTime end = now.addSecs(qint64(examMinutes) * 60);
    const QDateTime grading = end.addSecs(qint64(gradingMinutes) * 60);
    // The STATE = 0 condition lets only an exam still set up start, so one started or cancelled
    // elsewhere changes no row and gives false. The times restart from now, so the waiting before
    // the start is not counted.
    const int changed =
        m_db.exec(QStringLiteral("UPDATE KAOSHILIST SET STATE = 1, BeginTime = ?, EndTime = ?, "
                                 "YuejuanTime = ? WHERE Kaoshi_ID = ? AND STATE = 0"),
                  {now, end, grading, examId})
            .numRowsAffected();
    tx.commit();
    return changed == 1;
}

bool InvigilatorStore::cancelExam(int examId)
{
    db::Transaction tx(m_db);
    // As in startExam(), only an exam still in state 0 is cancelled, and anything else returns
    // false.
    const int changed =
        m_db.exec(QStringLiteral("UPDATE KAOSHILIST SET STATE = 2 WHERE Kaoshi_ID = ? AND STATE = 0"),
                  {examId})
            .numRowsAffected();
    tx.commit();
    return changed == 1;
}

QList<WatchedCandidate> InvigilatorStore::refreshCandidates(int examId)
{
    // One statement lowers every counter that is at least DecayStep and names those rows: exactly they are
    // shown alive, whatever heartbeats arrive meanwhile.
    QSet<int> decayed;
    bool decayWritten = false;
    try {
        db::Transaction tx(m_db);
        QSqlQuery q = m_db.exec(
            QStringLiteral("UPDATE KaoshiStudentSJWatch SET OnlineKaoshiCount = OnlineKaoshiCount - ? "
                           "WHERE Kaoshi_ID = ? AND OnlineKaoshiCount >= ? AND STATE IN (0, 2) "
                           "RETURNING SAccount"),
            {DecayStep, examId, DecayStep});
        while (q.next())
            decayed.insert(q.value(0).toInt());
        q.finish();
        tx.commit();
        decayWritten = true;
    } catch (const db::DbError&) {
        // If the lowering failed, nothing is known to be lowered, and aliveness falls back to the
        // counter read below.
        decayed.clear();
    }
    QList<WatchedCandidate> list;
    // Waiting and taking rows with a counter not below zero are listed, lost ones included,
    // ordered by account.
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT SAccount, SName, StudentIP, OnlineKaoshiCount, STATE "
                                 "FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ? AND OnlineKaoshiCount >= 0 "
                                 "AND STATE IN (0, 2) ORDER BY SAccount"),
                  {examId});
    while (q.next()) {
        WatchedCandidate c;
        c.account = q.value(0).toInt();
        c.name = q.value(1).toString();
        c.ip = q.value(2).toString().trimmed();
        c.state = q.value(4).toInt();
        // With DecayStep 5, a live client at 30 is lowered to 25 and named, so it is alive, while
        // a counter at 3 is neither lowered nor named, so it is lost. Without the lowering, the
        // counter as read must be at least 5.
        c.alive = decayWritten ? decayed.contains(c.account) : q.value(3).toInt() >= DecayStep;
        list << c;
    }
    return list;
}

} // namespace korvo::exams
