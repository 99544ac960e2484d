/*
 * Writes the rows an exam starts from straight into a test database: a course made at
 * construction, bank questions in that course's question table, a composed paper with its
 * per-question scores, an optional entry on the shortcut list, and student accounts. Tests keep
 * the returned ids and pass them back to the readers, which each fetch one value from the exam,
 * watch or answer tables. shiftMinutes moves stored date-times inside a transaction, so a test can
 * act as if time had passed. Every course table name is derived from course, so the constructor's
 * insert must come before any other call.
 */
#pragma once

#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "exams/ExamRows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace korvo::test {

// A course with questions, a composed paper published on the formal shortcut list, and users: what the
// paper bank leaves behind for exams. Rows are written directly.
class ExamFixture
{
public:
    // One bank question as addQuestion writes it; the type numbers used here are 1 true/false, 2
    // single choice, 3 multiple choice and 5 written.
    struct Question
    {
        int type = 1;
        // Unset is written as a typed Null, as true/false and written questions have no option
        // count.
        std::optional<int> answerCount;
        // Only true/false questions set this; otherwise a Null of boolean type is written.
        std::optional<bool> trueFalseKey;
        // Letters outside A–F are ignored, and the match is case-sensitive, so "ac" marks no
        // column.
        QString choiceKey; // letters that are right, "AC"
        // The bank's own score; a paper gives each question its own score in the paper's link rows
        // instead.
        double score = 2;
        QByteArray document = "question document";
        QByteArray reference = "reference answer";
    };

    // The fixture keeps only a reference to db, so the database must outlive it.
    explicit ExamFixture(db::Database& db) : m_db(db)
    {
        course = db::CourseStore(db).addCourse(QStringLiteral("考试课程"));
    }

    // The bound values follow the column list after MULU_ID, which is fixed at 1, and the
    // generated ST_ID comes back as the new question's id.
    int addQuestion(const Question& q)
    {
        // Absent values become Null QVariants that still carry a type, so the driver binds a Null
        // of the column's kind.
        QVariantList values{
            q.type, q.answerCount ? QVariant(*q.answerCount) : QVariant(QMetaType::fromType<int>()),
            q.trueFalseKey ? QVariant(*q.trueFalseKey) : QVariant(QMetaType::fromType<bool>())};
        // Each of the six letter columns gets true or false, never Null; for "AC" that is true,
        // false, true, false, false, false.
        for (QChar letter : QStringLiteral("ABCDEF"))
            values << QVariant(q.choiceKey.contains(letter));
        values << q.score << q.document << q.reference;
        return int(m_db.insert(
            QStringLiteral("INSERT INTO %1 (MULU_ID, TX, ANSWERCOUNT, TORFANSWER, A, B, C, D, E, F, "
                           "FENZHI, ST_NR, ST_DA) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(db::courseTable(db::CourseTable::Stid, course)),
            values, QStringLiteral("ST_ID")));
    }

    // A composed paper of the questions, each worth paperScore in it; published on the shortcut list.
    int addPaper(const QList<int>& questions, const QString& name = QStringLiteral("期末试卷"),
                 int minutes = 60, double paperScore = 5, bool publish = true)
    {
        // The paper's total is paperScore times the number of questions, so four questions at 5
        // make 20.
        const int paper =
            int(m_db.insert(QStringLiteral("INSERT INTO %1 (SJKMULU_ID, SJ_NAME, FENZHI, TiCount, Zongtime, "
                                           "AutoOrHand) VALUES (1, ?, ?, ?, ?, ?)")
                                .arg(db::courseTable(db::CourseTable::Sjk, course)),
                            {name, paperScore * questions.size(), int(questions.size()), minutes, true},
                            QStringLiteral("SJ_ID")));
        // One link row per question carries paperScore, which is what an exam reads as the
        // question's score, not the bank's 2.
        for (int q : questions)
            m_db.exec(QStringLiteral("INSERT INTO %1 (Sj_id, St_id, mulu_id, Fenzhi) VALUES (?, ?, 1, ?)")
                          .arg(db::courseTable(db::CourseTable::SjkSt, course)),
                      {paper, q, paperScore});
        // An unpublished paper gets no shortcut row and so cannot be found by code that looks
        // papers up on that list.
        if (publish)
            m_db.exec(QStringLiteral("INSERT INTO Sjshortcut (COURSE_ID, SJ_ID, SJ_NAME, SJTIME, FENZHI) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {course, paper, name, minutes, paperScore * questions.size()});
        return paper;
    }

    // One question of each kind: true/false (key true), single choice of 4 (key C), multiple choice of 4
    // (key A and C), a written answer.
    int addStandardPaper()
    {
        // The four ids go into the public fields, where tests read them back; they stay 0 until
        // this runs.
        trueFalse = addQuestion({1, std::nullopt, true, {}});
        singleChoice = addQuestion({2, 4, std::nullopt, QStringLiteral("C")});
        multipleChoice = addQuestion({3, 4, std::nullopt, QStringLiteral("AC")});
        writtenAnswer = addQuestion({5, std::nullopt, std::nullopt, {}});
        paper = addPaper({trueFalse, singleChoice, multipleChoice, writtenAnswer});
        return paper;
    }

    // The password is fixed at 'x', the account name is "u" plus the number (account 7 gives
    // "u7"), and grader fills Yuejuan.
    void addUser(int account, const QString& name, bool grader = false)
    {
        m_db.exec(QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SName, SPws, Yuejuan) "
                                 "VALUES (?, ?, ?, 'x', ?)"),
                  {account, QStringLiteral("u%1").arg(account), name, grader});
    }

    // column is spliced into the SQL text while the id is bound, so only a column name written in
    // test code belongs there.
    QVariant examValue(int examId, const QString& column)
    {
        return m_db.scalar(QStringLiteral("SELECT %1 FROM KAOSHILIST WHERE Kaoshi_ID = ?").arg(column),
                           {examId});
    }
    // One watch row per exam and account is expected; the first value scalar returns is taken.
    QVariant watchValue(int examId, int account, const QString& column)
    {
        return m_db.scalar(
            QStringLiteral("SELECT %1 FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ? AND SAccount = ?")
                .arg(column),
            {examId, account});
    }
    // The exam question copy of a bank question.
    qint64 copyOf(int examId, int bankQuestion)
    {
        // Looks the copy up by the exam and the bank question's ST_ID and converts it to qint64.
        return m_db
            .scalar(
                QStringLiteral("SELECT KaoshiSTList_ID FROM KAOSHISTLIST WHERE Kaoshi_ID = ? AND ST_ID = ?"),
                {examId, bankQuestion})
            .toLongLong();
    }
    // copy is the exam's question copy from copyOf, not the bank question's id.
    QVariant answerValue(int examId, int account, qint64 copy, const QString& column)
    {
        return m_db.scalar(QStringLiteral("SELECT %1 FROM STUDENT_SJ_ST WHERE Kaoshi_ID = ? AND SACCOUNT = ? "
                                          "AND KaoshiSTList_ID = ?")
                               .arg(column),
                           {examId, account, copy});
    }
    // The answer row's own id, which saves name as their target.
    qint64 answerRow(int examId, int account, qint64 copy)
    {
        return answerValue(examId, account, copy, QStringLiteral("STUDENT_SJ_ST_ID")).toLongLong();
    }
    // The default where matches every row; values bind to the ? marks in where, in order.
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"),
              const QVariantList& values = {})
    {
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where), values)
            .toInt();
    }

    // Moves date-time columns of the one row matched by where by the given minutes, as if that much time
    // had passed before (negative) or after; the server's clock itself is never touched.
    void shiftMinutes(const QString& table, const QStringList& columns, const QString& where,
                      const QVariantList& values, int minutes)
    {
        // The updates commit only after every column has been handled.
        db::Transaction tx(m_db);
        for (const QString& column : columns) {
            // The current value is read first because the shift is relative to it.
            const QVariant v =
                m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, where), values);
            // A column that is still Null, such as an attempt end before admission, is left as it
            // is.
            if (v.isNull())
                continue;
            // Minutes become seconds in 64 bits; -61 minutes moves the time back 3660 seconds.
            QVariantList bound{exams::toDateTime(v).addSecs(qint64(minutes) * 60)};
            // The new value is bound first because the SET placeholder comes before those of
            // where.
            bound << values;
            m_db.exec(QStringLiteral("UPDATE %2 SET %1 = ? WHERE %3").arg(column, table, where), bound);
        }
        tx.commit();
    }
    // Begin and end move by the same amount, so the exam's length stays the same.
    void shiftExam(int examId, int minutes)
    {
        shiftMinutes(QStringLiteral("KAOSHILIST"), {QStringLiteral("BeginTime"), QStringLiteral("EndTime")},
                     QStringLiteral("Kaoshi_ID = ?"), {examId}, minutes);
    }
    // Only this candidate's own end moves; the exam's times stay put.
    void shiftAttempt(int examId, int account, int minutes)
    {
        shiftMinutes(QStringLiteral("KaoshiStudentSJWatch"), {QStringLiteral("AttemptEnd")},
                     QStringLiteral("Kaoshi_ID = ? AND SAccount = ?"), {examId, account}, minutes);
    }

    // The course's id, which names every course table the fixture writes.
    int course = 0;
    int paper = 0;
    // Bank question ids set by addStandardPaper.
    int trueFalse = 0, singleChoice = 0, multipleChoice = 0, writtenAnswer = 0;

private:
    db::Database& m_db;
};

} // namespace korvo::test
