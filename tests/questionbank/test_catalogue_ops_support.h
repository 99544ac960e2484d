/*
 * Builds a small question bank over a test database for the tests to read and write. The
 * constructor creates the schema and one course, then keeps the names of that course's catalogue
 * and question tables, and every later helper builds its SQL from those names. The helpers write
 * catalogues, questions, rights rows and exercise sets straight into the tables, and read back
 * single values or counts for assertions. A Bank must be built before any helper is used, since
 * the table names stay empty until the constructor runs.
 */
#pragma once

// A small question bank for the question-bank tests: one course with its default parameters,
// catalogues, questions and rights rows written directly.

#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QDateTime>
#include <QVariant>

namespace korvo::test {

// Column values for one question row written by addQuestion; the defaults give a plain row of
// question type 1 with a score of 5.
struct QuestionSpec
{
    int tx = 1;
    int nandu = 1;
    int zhishi = 1;
    int zhongyao = 1;
    double fenzhi = 5.0;
    int timeover = 5;
    int zjtimes = 0;
    int used = 0;
    int correctTimes = 0;
    int finishTimes = 0;
    bool haveMedia = false;
    // A null name is written as SQL NULL rather than as an empty string.
    QString mediaFileName;
    QByteArray nr = "question";
    QByteArray da = "answer";
    QVariant answerCount = 4;
    // A fixed stamp, so a test can tell whether a save rewrote MODIFYTIME.
    QDateTime modifyTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
};

class Bank
{
public:
    explicit Bank(db::Database& db) : m_db(db)
    {
        // The schema must exist before addCourse can write the course; the two table names are
        // derived from the new course id.
        db::Schema::create(db);
        course = db::CourseStore(db).addCourse(QStringLiteral("电工基础"));
        mulu = db::courseTable(db::CourseTable::Mulu, course);
        stid = db::courseTable(db::CourseTable::Stid, course);
    }

    // A catalogue below parent (0: a root); the parent's child flag is set.
    int addCatalogue(const QString& name, int parent = 0, const QString& pws = {})
    {
        // The new catalogue starts with CHILD false because it has no children yet; the generated
        // MULU_ID is returned.
        const int id =
            int(m_db.insert(QStringLiteral("INSERT INTO ") + mulu +
                                QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, ?)"),
                            {name, parent, false, pws}, QStringLiteral("MULU_ID")));
        // A root (parent 0) has no row to flag, so only a real parent gets CHILD set to true.
        if (parent != 0)
            m_db.exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parent});
        return id;
    }

    // Returns the generated ST_ID. NrText, NrWeb, DaWeb, the A, B and TORFANSWER answer columns,
    // NrPlain and DaPlain always get the fixed values below, not values taken from q.
    int addQuestion(int muluId, const QuestionSpec& q = {})
    {
        return int(m_db.insert(
            QStringLiteral("INSERT INTO ") + stid +
                QStringLiteral(
                    " (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ZJTIMES, USED, CORRECTTIMES, "
                    "FINISHTIMES, HAVEMEDIA, MediaFileName, ST_NR, ST_DA, NrText, NrWeb, DaWeb, ANSWERCOUNT, "
                    "A, B, TORFANSWER, MODIFYTIME, NrPlain, DaPlain) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {muluId,
             q.tx,
             q.nandu,
             q.zhishi,
             q.zhongyao,
             q.fenzhi,
             q.timeover,
             q.zjtimes,
             q.used,
             q.correctTimes,
             q.finishTimes,
             q.haveMedia,
             q.mediaFileName.isNull() ? QVariant() : QVariant(q.mediaFileName),
             q.nr,
             q.da,
             QStringLiteral("text"),
             QByteArray("nrweb"),
             QByteArray("daweb"),
             q.answerCount,
             true,
             false,
             true,
             q.modifyTime,
             QStringLiteral("plain"),
             QStringLiteral("plain answer")},
            QStringLiteral("ST_ID")));
    }

    // Writes rights rows of a user on a catalogue (2 add, 3 delete, 4 modify, 5 view, 6 full control).
    void grant(int account, int muluId, std::initializer_list<int> rights)
    {
        // One TkRight row per entry, tagged with the bank's course; an empty list writes nothing
        // and a repeated right writes a repeated row.
        for (int r : rights)
            m_db.exec(
                QStringLiteral(
                    "INSERT INTO TkRight (saccount, course_id, mulu_id, Privilegeid) VALUES (?, ?, ?, ?)"),
                {account, course, muluId, r});
    }

    // An exercise set bound to a catalogue.
    void addExerciseSet(int gameId, int muluId)
    {
        m_db.exec(QStringLiteral("INSERT INTO Game (Game_id, mulu_id, course_id) VALUES (?, ?, ?)"),
                  {gameId, muluId, course});
    }
    // Counts the GameDetails rows that tie question stId to set gameId; 0 means the question is
    // not in the set.
    int setEntries(int gameId, int stId)
    {
        return m_db
            .scalar(QStringLiteral("SELECT count(*) FROM GameDetails WHERE Game_id = ? AND st_id = ?"),
                    {gameId, stId})
            .toInt();
    }

    bool child(int muluId)
    {
        return m_db
            .scalar(QStringLiteral("SELECT CHILD FROM ") + mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                    {muluId})
            .toBool();
    }
    int parentOf(int muluId)
    {
        return m_db
            .scalar(QStringLiteral("SELECT ID_PARENT FROM ") + mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                    {muluId})
            .toInt();
    }
    // The where text is pasted into the SQL and values bind its placeholders; the default
    // condition counts every row.
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"),
              const QVariantList& values = {})
    {
        return m_db
            .scalar(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + where,
                    values)
            .toInt();
    }
    int questionsIn(int muluId) { return count(stid, QStringLiteral("MULU_ID = ?"), {muluId}); }
    // The column name is pasted into the SQL unchanged.
    QVariant questionValue(int stId, const QString& column)
    {
        return m_db.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + stid +
                               QStringLiteral(" WHERE ST_ID = ?"),
                           {stId});
    }

    // Course id from the constructor; mulu and stid are that course's catalogue and question table
    // names.
    int course = 0;
    QString mulu;
    QString stid;

private:
    db::Database& m_db;
};

} // namespace korvo::test
