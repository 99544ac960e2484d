/*
 * Seeds a course for the search tests by writing catalogue, question and right rows directly with
 * SQL. SearchBank makes the schema and a course, or takes an existing course, and resolves that
 * course's catalogue and question table names. StandardBank builds on it the fixed tree that the
 * search tests expect, keeping every catalogue and question id for their checks. Questions get
 * both a stored document and the plain texts the search reads.
 */
#pragma once

// A small question bank for the search tests: catalogues and questions with their plain texts, written
// directly as a save would leave them.

#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QStringList>
#include <QVariant>

namespace korvo::test {

// Field order matches the brace lists used by the tests: plain question and answer text, then tx,
// nandu, zhishi, zhongyao, fenzhi and timeover.
struct SearchQuestion
{
    QString nr;
    QString da;
    int tx = 1;
    int nandu = 1;
    int zhishi = 1;
    int zhongyao = 1;
    double fenzhi = 5.0;
    int timeover = 5;
    // Stored as the question and answer documents; the search reads only the plain texts nr and
    // da.
    QByteArray nrDoc = "question";
    QByteArray daDoc = "answer";
};

class SearchBank
{
public:
    // Makes the schema and one course (unless told to use an existing course).
    explicit SearchBank(db::Database& db, int courseId = 0) : m_db(db)
    {
        // A courseId of 0 makes a fresh schema and course; any other id reuses that course on a
        // database that already has a schema.
        if (courseId == 0) {
            db::Schema::create(db);
            courseId = db::CourseStore(db).addCourse(QStringLiteral("电工基础"));
        }
        course = courseId;
        // Per-course table names, used by the tests in their own SQL.
        mulu = db::courseTable(db::CourseTable::Mulu, course);
        stid = db::courseTable(db::CourseTable::Stid, course);
    }

    // Adds a catalogue with no children and returns its MULU_ID. A parent other than 0 is then
    // flagged as having children, so a tree built this way keeps CHILD consistent.
    int addCatalogue(const QString& name, int parent = 0)
    {
        const int id = int(m_db.insert(QStringLiteral("INSERT INTO ") + mulu +
                                           QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD) VALUES (?, ?, ?)"),
                                       {name, parent, false}, QStringLiteral("MULU_ID")));
        if (parent != 0)
            m_db.exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parent});
        return id;
    }

    // ZJTIMES is always written as 0. The returned ST_ID is what the tests compare with search
    // results.
    int addQuestion(int muluId, const SearchQuestion& q)
    {
        return int(m_db.insert(
            QStringLiteral("INSERT INTO ") + stid +
                QStringLiteral(" (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ZJTIMES, "
                               "ST_NR, ST_DA, NrPlain, DaPlain) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
            {muluId, q.tx, q.nandu, q.zhishi, q.zhongyao, q.fenzhi, q.timeover, q.nrDoc, q.daDoc, q.nr, q.da},
            QStringLiteral("ST_ID")));
    }

    // Writes one TkRight row per right id for the account, course and catalogue.
    void grant(int account, int muluId, std::initializer_list<int> rights)
    {
        for (int r : rights)
            m_db.exec(QStringLiteral("INSERT INTO TkRight (saccount, course_id, mulu_id, Privilegeid) "
                                     "VALUES (?, ?, ?, ?)"),
                      {account, course, muluId, r});
    }

    int course = 0;
    QString mulu;
    QString stid;

private:
    db::Database& m_db;
};

// The bank most search tests use. Catalogues (ids in creation order):
//   电工 (root)
//     直流          holds q.ohm (a question left in a catalogue that later got sub-catalogues)
//       电压        q.voltage
//       电流        q.current
//     符号          q.percent, q.underscore
//   其他 (root)     q.outside
struct StandardBank
{
    explicit StandardBank(db::Database& db, int courseId = 0) : bank(db, courseId)
    {
        root = bank.addCatalogue(QStringLiteral("电工"));
        dc = bank.addCatalogue(QStringLiteral("直流"), root);
        // b.ohm is added before the DC catalogue gets sub-catalogues, so the DC catalogue holds
        // both a question and children.
        ohm = bank.addQuestion(
            dc, {QStringLiteral("题：Ohm's Law 欧姆定律"), QStringLiteral("U=IR"), 4, 3, 3, 3, 10.0, 8});
        volts = bank.addCatalogue(QStringLiteral("电压"), dc);
        amps = bank.addCatalogue(QStringLiteral("电流"), dc);
        symbols = bank.addCatalogue(QStringLiteral("符号"), root);
        other = bank.addCatalogue(QStringLiteral("其他"));
        // Catalogue ids come in creation order, and question ids follow the order of these calls.
        voltage = bank.addQuestion(volts, {QStringLiteral("题：电压的单位是什么？"),
                                           QStringLiteral("电压单位伏特"), 1, 2, 1, 3, 5.0, 3});
        current = bank.addQuestion(amps, {QStringLiteral("题：电流的单位是什么？"),
                                          QStringLiteral("电流单位安培"), 2, 1, 2, 1, 2.5, 5});
        percent = bank.addQuestion(
            symbols, {QStringLiteral("题：效率 100% 的电机"), QStringLiteral("不存在"), 5, 4, 4, 2, 3.0, 5});
        underscore = bank.addQuestion(symbols, {QStringLiteral("题：变量 a_b 的写法"),
                                                QStringLiteral("a\\b 也可"), 5, 4, 4, 2, 3.0, 6});
        // Matches the voltage question's parameters and shares its words, but lies under the
        // second root, so no search from b.root finds it.
        outside = bank.addQuestion(
            other, {QStringLiteral("题：电压与电流"), QStringLiteral("电压 单位"), 1, 2, 1, 3, 5.0, 3});
    }

    SearchBank bank;
    int root, dc, volts, amps, symbols, other;
    int ohm, voltage, current, percent, underscore, outside;
};

} // namespace korvo::test
