/*
 * Extends the question bank fixture Bank with the course's paper folder, paper and paper-question
 * link tables, whose names the constructor resolves from Bank's course. Its helpers insert rows
 * with fixed filler values and read back a paper column, the question ids linked to a paper and a
 * question's ZJTIMES. publish and addType write to tables not named per course, Sjshortcut and
 * LXSJShortCut_Lei.
 */
#pragma once

// A small paper bank for the paper-bank tests: the question bank of test_catalogue_ops_support.h with
// paper folders, papers, links and paper types written directly.

#include "../questionbank/test_catalogue_ops_support.h"

#include "db/CourseTables.h"
#include "db/Database.h"

namespace korvo::test {

class PaperBank : public Bank
{
public:
    // Keeps its own database reference for the paper helpers below.
    explicit PaperBank(db::Database& db) : Bank(db), m_pdb(db)
    {
        folders = db::courseTable(db::CourseTable::SjkMulu, course);
        papers = db::courseTable(db::CourseTable::Sjk, course);
        links = db::courseTable(db::CourseTable::SjkSt, course);
    }

    // Inserts a paper folder with the given PWS and returns its MULU_ID. A nonzero parent gets
    // CHILD set to true.
    int addFolder(const QString& name, int parent = 0, const QString& pws = {})
    {
        const int id =
            int(m_pdb.insert(QStringLiteral("INSERT INTO ") + folders +
                                 QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, ?)"),
                             {name, parent, false, pws}, QStringLiteral("MULU_ID")));
        if (parent != 0)
            m_pdb.exec(QStringLiteral("UPDATE ") + folders +
                           QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                       {true, parent});
        return id;
    }

    // Writes composed to AutoOrHand, total to FENZHI and typeId to SJLEIBEI_ID. Every new paper
    // starts with Changed true, StandOrNot false, TiCount 0 and Zongtime 90.
    int addPaper(int folder, const QString& name, bool composed = true, double total = 0, int typeId = 0)
    {
        return int(
            m_pdb.insert(QStringLiteral("INSERT INTO ") + papers +
                             QStringLiteral(" (SJKMULU_ID, SJ_NAME, SJLEIBEI_ID, FENZHI, TiCount, Zongtime, "
                                            "Changed, AutoOrHand, StandOrNot, Modifytime) "
                                            "VALUES (?, ?, ?, ?, 0, 90, ?, ?, ?, ?)"),
                         {folder, name, typeId, total, true, composed, false,
                          QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5))},
                         QStringLiteral("SJ_ID")));
    }

    // Links a question to a paper. PubOrder is 0, Nandu, Zhishi and Zhongyao are 1, HAVEMEDIA is
    // false, Overtime is 5 and ZJTIMES is 0. Only the type, score and timestamp can vary.
    void addLink(int paper, int stId, int muluId, int tx = 1, double fenzhi = 5,
                 const QDateTime& modifyTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)))
    {
        m_pdb.exec(
            QStringLiteral("INSERT INTO ") + links +
                QStringLiteral(
                    " (Sj_id, St_id, mulu_id, TX, PubOrder, Nandu, Zhishi, Zhongyao, HAVEMEDIA, "
                    "Fenzhi, Overtime, MODIFYTIME, ZJTIMES) VALUES (?, ?, ?, ?, 0, 1, 1, 1, ?, ?, 5, ?, 0)"),
            {paper, stId, muluId, tx, false, fenzhi, modifyTime});
    }

    // Adds a row for the course and paper to Sjshortcut, with SJTIME 90 and FENZHI 100.
    void publish(int paper, const QString& name = QStringLiteral("p"))
    {
        m_pdb.exec(QStringLiteral("INSERT INTO Sjshortcut (COURSE_ID, SJ_ID, SJ_NAME, SJTIME, FENZHI) VALUES "
                                  "(?, ?, ?, 90, 100)"),
                   {course, paper, name});
    }

    // Returns the new SJSHORTCUTLEI_ID.
    int addType(const QString& name)
    {
        return int(m_pdb.insert(QStringLiteral("INSERT INTO LXSJShortCut_Lei (LEINAME) VALUES (?)"), {name},
                                QStringLiteral("SJSHORTCUTLEI_ID")));
    }

    // The column text goes into the SQL as a column name; only the paper id is bound as a value.
    QVariant paperValue(int paper, const QString& column)
    {
        return m_pdb.scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + papers +
                                QStringLiteral(" WHERE SJ_ID = ?"),
                            {paper});
    }
    // Sorting by SJKST_ID returns the question ids in the order of their link rows.
    QList<int> linkIds(int paper)
    {
        QSqlQuery q = m_pdb.exec(QStringLiteral("SELECT St_id FROM ") + links +
                                     QStringLiteral(" WHERE Sj_id = ? ORDER BY SJKST_ID"),
                                 {paper});
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    // Delegates to Bank::questionValue.
    int zjtimes(int stId) { return questionValue(stId, QStringLiteral("ZJTIMES")).toInt(); }

    QString folders, papers, links;

private:
    db::Database& m_pdb;
};

} // namespace korvo::test
