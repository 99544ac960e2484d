/*
 * Builds a fresh schema, one course, a small department tree and two grading accounts, then offers
 * helpers that insert exams, question copies, scripts and answers and read single columns back.
 * Times are given in minutes from the server time read once at construction, so every row of one
 * fixture shares the same "now". A script copies its course, paper, paper total and grader from
 * its exam row, so the exam must be inserted first. An answer points at a script's exam and
 * account and at a question copy's id. The fixture keeps only a reference to the database, which
 * must outlive it.
 */
#pragma once

// Exam rows for the grading tests, written straight into the tables the exam windows fill: exams, their
// question copies, scripts (watch rows) and answer rows, with documents built by the document engine.

#include "db/CourseStore.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <optional>

namespace korvo::test {

// Makes a new package, types the text into its body and returns the serialized bytes; it builds
// the question, reference, answer and annotation documents.
inline QByteArray docxWithText(const QString& text)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(doc);
    builder.typeText(text);
    return doc.toBytes();
}

inline QByteArray fixtureBytes(const QString& relative)
{
    QFile f(QStringLiteral(KORVO_FIXTURES "/") + relative);
    // Returns a null byte array when the file cannot be opened, so callers must check for
    // emptiness themselves.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Minutes from the server's time now.
struct Times
{
    // The defaults describe an exam that began two hours ago and ended an hour ago, with its
    // grading deadline an hour ahead: ended, but not yet due for completion.
    int begin = -120;
    int end = -60;
    int deadline = 60;
};

// An answer row of a script.
struct FixtureAnswer
{
    std::optional<bool> correct; // IsCorrect; null when not set
    double score = 0;            // DEFEN
    QByteArray document;         // KAOSHEN_DAAN; null when never written
    QByteArray annotation;       // YUEJUAN_PIZHU
    QVariant trueFalse;          // FINISH_TORF
    QString letters;             // the FINISH_A .. FINISH_F that are true
    // Only when this is set are the six FINISH_ letter columns written as booleans; otherwise each
    // is stored as a typed null.
    bool lettersAnswered = false;
};

class GradingFixture
{
public:
    // Account numbers of the two graders the constructor creates; Grader is also the default
    // grader of every exam that addExam makes.
    static constexpr qint64 Grader = 900;
    static constexpr qint64 OtherGrader = 901;

    explicit GradingFixture(db::Database& db) : m_db(db)
    {
        db::Schema::create(db);
        course = db::CourseStore(db).addCourse(QStringLiteral("电工基础"));
        // Read once, so every later time is an offset from one instant and tests can compare
        // against now().
        m_now = db.serverTime();
        // Departments: 1 the administrators; 公司 at the top with 变电部 (and its 一班) and 线路部 below.
        const int company = addDepartment(QStringLiteral("公司"), 0);
        substation = addDepartment(QStringLiteral("变电部"), company);
        substationTeam = addDepartment(QStringLiteral("一班"), substation);
        lines = addDepartment(QStringLiteral("线路部"), company);
        // Both graders are placed in department 1 and have the grading flag set.
        addUser(int(Grader), QStringLiteral("阅卷老师"), 1, true);
        addUser(int(OtherGrader), QStringLiteral("另一阅卷人"), 1, true);
    }

    db::Database& db() { return m_db; }
    QDateTime now() const { return m_now; }

    int addDepartment(const QString& name, int parent)
    {
        // Returns the generated mulu_id, so the result can serve as the parent of the next
        // department.
        return int(m_db.insert(QStringLiteral("INSERT INTO STUDENT_DEP (mulu_name, ID_Parent, child, pws) "
                                              "VALUES (?, ?, ?, '')"),
                               {name, parent, false}, QStringLiteral("mulu_id")));
    }

    void addUser(int account, const QString& name, int department, bool grades = false)
    {
        m_db.exec(
            QStringLiteral("INSERT INTO STUDENTLIST (SAccount, ACCOUNTNAME, SName, SPws, SDep, Yuejuan) "
                           "VALUES (?, ?, ?, '', ?, ?)"),
            {account, QStringLiteral("u%1").arg(account), name, department, grades});
    }

    int addExam(const QString& paper, Times t = {}, qint64 grader = Grader, int state = 1, double total = 100)
    {
        // Each offset in t is in minutes, so the default deadline of 60 becomes now plus 3600
        // seconds; SJ_ID is fixed at 1, and the generated Kaoshi_ID is returned.
        return int(m_db.insert(
            QStringLiteral(
                "INSERT INTO KAOSHILIST (BeginTime, EndTime, YuejuanTime, COURSE_ID, SJ_ID, STATE, "
                "TeacherIP, SJ_Name, SJ_FENZHI, YuejuanSAccount) VALUES (?, ?, ?, ?, 1, ?, '127.0.0.1', ?, "
                "?, ?)"),
            {m_now.addSecs(t.begin * 60), m_now.addSecs(t.end * 60), m_now.addSecs(t.deadline * 60), course,
             state, paper, total, grader},
            QStringLiteral("Kaoshi_ID")));
    }

    void setTimes(int exam, Times t)
    {
        m_db.exec(
            QStringLiteral(
                "UPDATE KAOSHILIST SET BeginTime = ?, EndTime = ?, YuejuanTime = ? WHERE Kaoshi_ID = ?"),
            {m_now.addSecs(t.begin * 60), m_now.addSecs(t.end * 60), m_now.addSecs(t.deadline * 60), exam});
    }

    // A question copy of the exam; key: the right answer of an objective question (true/false: "T" or "F",
    // a choice: its letters).
    qint64 addQuestion(int exam, int tx, double score, const QString& text, int stId = 0,
                       const QString& key = {})
    {
        // The order must match the column list below: exam, course, bank question, the question
        // document and its reference document (the same text with a prefix), type, score value,
        // and whether the key is "T".
        QVariantList v{exam,
                       course,
                       stId,
                       docxWithText(text),
                       docxWithText(QStringLiteral("答案：") + text),
                       tx,
                       score,
                       key == QLatin1String("T")};
        // Letter flags are set only for types 2 and 3. For example, type 3 with key "BD" gives A
        // false, B true, C false, D true, E false, F false, and a type 1 question gets six falses.
        for (QChar c : QStringLiteral("ABCDEF"))
            v << (tx >= 2 && tx <= 3 && key.contains(c));
        return m_db.insert(
            QStringLiteral("INSERT INTO KAOSHISTLIST (Kaoshi_ID, COURSE_ID, SJ_ID, ST_ID, ST_NR, ST_DA, "
                           "TX, FENZHI, HAVEMEDIA, TORFANSWER, ANSWERCOUNT, A, B, C, D, E, F) "
                           "VALUES (?, ?, 1, ?, ?, ?, ?, ?, FALSE, ?, 4, ?, ?, ?, ?, ?, ?)"),
            v, QStringLiteral("KaoshiSTList_ID"));
    }

    // A script of the exam (its watch row), with the exam's grader, paper name and total.
    void addScript(int exam, int account, int state = 2, double total = 0)
    {
        // INSERT ... SELECT copies course, paper, paper total and grader from the exam, so an
        // unknown exam id inserts no row; total goes into SJ_DEFEN, the script's score so far.
        m_db.exec(
            QStringLiteral(
                "INSERT INTO KaoshiStudentSJWatch (Kaoshi_ID, SAccount, SName, StudentIP, "
                "OnlineKaoshiCount, COURSE_ID, SJ_ID, SJ_Name, SJ_FENZHI, SJ_DEFEN, STATE, YuejuanSAccount) "
                "SELECT Kaoshi_ID, ?, ?, '127.0.0.1', 0, COURSE_ID, SJ_ID, SJ_Name, SJ_FENZHI, ?, ?, "
                "YuejuanSAccount FROM KAOSHILIST WHERE Kaoshi_ID = ?"),
            {account, QStringLiteral("考生%1").arg(account), total, state, exam});
    }

    using Answer = FixtureAnswer;

    qint64 addAnswer(int exam, int account, qint64 copy, const Answer& a = {})
    {
        // A null array binds a NULL of byte-array type, so a document that was never written is
        // NULL in the row rather than an empty value.
        auto blob = [](const QByteArray& b) {
            return b.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b);
        };
        // Fourteen values in column order: ids and score, the true/false answer, six letters, the
        // two documents and IsCorrect; a mismatch would shift every later column.
        QVariantList v{exam, account, copy, a.score,
                       a.trueFalse.isNull() ? QVariant(QMetaType(QMetaType::Bool)) : a.trueFalse};
        for (QChar c : QStringLiteral("ABCDEF"))
            v << (a.lettersAnswered ? QVariant(a.letters.contains(c)) : QVariant(QMetaType(QMetaType::Bool)));
        v << blob(a.document) << blob(a.annotation)
          << (a.correct ? QVariant(*a.correct) : QVariant(QMetaType(QMetaType::Bool)));
        return m_db.insert(
            QStringLiteral("INSERT INTO STUDENT_SJ_ST (Kaoshi_ID, SACCOUNT, KaoshiSTList_ID, DEFEN, "
                           "FINISH_TORF, FINISH_A, FINISH_B, FINISH_C, FINISH_D, FINISH_E, FINISH_F, "
                           "KAOSHEN_DAAN, YUEJUAN_PIZHU, IsCorrect) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            v, QStringLiteral("STUDENT_SJ_ST_ID"));
    }

    int scriptState(int exam, int account)
    {
        return m_db
            .scalar(
                QStringLiteral("SELECT STATE FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ? AND SAccount = ?"),
                {exam, account})
            .toInt();
    }
    double scriptTotal(int exam, int account)
    {
        return m_db
            .scalar(QStringLiteral(
                        "SELECT SJ_DEFEN FROM KaoshiStudentSJWatch WHERE Kaoshi_ID = ? AND SAccount = ?"),
                    {exam, account})
            .toDouble();
    }
    // The column name goes into the statement text rather than being bound, so it must be one of
    // STUDENT_SJ_ST's column names.
    QVariant answerColumn(qint64 answer, const char* column)
    {
        return m_db.scalar(QStringLiteral("SELECT %1 FROM STUDENT_SJ_ST WHERE STUDENT_SJ_ST_ID = ?")
                               .arg(QLatin1String(column)),
                           {answer});
    }

    // Ids set by the constructor: course is the single course that every exam and question uses,
    // and the others are department ids a user can be placed in.
    int course = 0;
    int substation = 0;
    int substationTeam = 0;
    int lines = 0;

private:
    db::Database& m_db;
    QDateTime m_now;
};

} // namespace korvo::test
