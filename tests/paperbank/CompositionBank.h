/*
 * Writes a course directly into the database for the composition tests. The constructor optionally
 * creates the schema, adds one course and resolves the per-course names of the question folder,
 * question and paper folder tables, which every later helper uses. Folder helpers insert a row and
 * flag its parent as having children. addQuestion writes one question row from a BankQuestionSpec.
 * addStrategy assembles StrategySettings, reading knowledge points back from the folder rows
 * through range, and stores them with StrategyStore. used and zjtimes read a question's counters
 * back.
 */
#pragma once

// A course with question folders, questions, paper folders and strategies written directly, for the
// composition tests and benchmarks.

#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "paperbank/StrategyStore.h"

#include <QDateTime>
#include <QVariant>

namespace korvo::test {

// A question as CompositionBank writes it.
struct BankQuestionSpec
{
    // addQuestion writes each field to one column: type to TX, difficulty to NANDU, ability to
    // ZHISHI, degree to ZHONGYAO, score to FENZHI, timeover to TIMEOVER, zjtimes to ZJTIMES, used
    // to USED and media to HAVEMEDIA.
    int type = 1;
    double score = 2;
    int difficulty = 1;
    int ability = 1;
    int degree = 1;
    int used = 0;
    int zjtimes = 0;
    int timeover = 3;
    bool media = false;
};

class CompositionBank
{
public:
    // Passing false skips schema creation, for a database whose schema is already in place.
    explicit CompositionBank(db::Database& db, bool createSchema = true) : m_db(db)
    {
        if (createSchema)
            db::Schema::create(db);
        // The course id fixes the names of every per-course table, so the three names are resolved
        // once here.
        course = db::CourseStore(db).addCourse(QStringLiteral("电工基础"));
        mulu = db::courseTable(db::CourseTable::Mulu, course);
        stid = db::courseTable(db::CourseTable::Stid, course);
        sjkMulu = db::courseTable(db::CourseTable::SjkMulu, course);
    }

    // Inserts a question folder with CHILD false and an empty PWS, then returns its MULU_ID. A
    // parent of 0 means a top-level folder, which has no parent row to update.
    int addFolder(const QString& name, int parent = 0)
    {
        const int id =
            int(m_db.insert(QStringLiteral("INSERT INTO ") + mulu +
                                QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                            {name, parent, false}, QStringLiteral("MULU_ID")));
        // Marks the parent as having children so CHILD stays consistent with the rows below it.
        if (parent != 0)
            m_db.exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parent});
        return id;
    }

    // Same as addFolder, but in the paper folder table.
    int addPaperFolder(const QString& name, int parent = 0)
    {
        const int id =
            int(m_db.insert(QStringLiteral("INSERT INTO ") + sjkMulu +
                                QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')"),
                            {name, parent, false}, QStringLiteral("MULU_ID")));
        if (parent != 0)
            m_db.exec(QStringLiteral("UPDATE ") + sjkMulu +
                          QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                      {true, parent});
        return id;
    }

    using Q = BankQuestionSpec;
    // Writes one question into folder and returns its ST_ID. MODIFYTIME is a fixed timestamp, so
    // repeated runs write identical rows.
    int addQuestion(int folder, const Q& q = {})
    {
        return int(m_db.insert(
            QStringLiteral("INSERT INTO ") + stid +
                QStringLiteral(
                    " (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, ZJTIMES, USED, HAVEMEDIA, "
                    "MODIFYTIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {folder, q.type, q.difficulty, q.ability, q.degree, q.score, q.timeover, q.zjtimes, q.used,
             q.media, QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5))},
            QStringLiteral("ST_ID")));
    }
    // All n inserts share one transaction and one commit at the end.
    void addQuestions(int folder, int n, const Q& q = {})
    {
        db::Transaction tx(m_db);
        for (int i = 0; i < n; ++i)
            addQuestion(folder, q);
        tx.commit();
    }

    // Reads the USED column back for one question.
    int used(int stId)
    {
        return m_db
            .scalar(QStringLiteral("SELECT USED FROM ") + stid + QStringLiteral(" WHERE ST_ID = ?"), {stId})
            .toInt();
    }
    // Reads the ZJTIMES column back for one question.
    int zjtimes(int stId)
    {
        return m_db
            .scalar(QStringLiteral("SELECT ZJTIMES FROM ") + stid + QStringLiteral(" WHERE ST_ID = ?"),
                    {stId})
            .toInt();
    }

    // The folders of a range for a strategy: the range with parent 0, the others with their parents.
    QVector<paperbank::KnowledgePoint> range(int rangeFolder, const QList<int>& below)
    {
        QVector<paperbank::KnowledgePoint> rows;
        // Costs two queries per folder: one for its name and one for its CHILD flag.
        auto row = [&](int id, int parent) {
            const QString name = m_db.scalar(QStringLiteral("SELECT MULU_NAME FROM ") + mulu +
                                                 QStringLiteral(" WHERE MULU_ID = ?"),
                                             {id})
                                     .toString();
            const bool child = m_db.scalar(QStringLiteral("SELECT CHILD FROM ") + mulu +
                                               QStringLiteral(" WHERE MULU_ID = ?"),
                                           {id})
                                   .toBool();
            rows << paperbank::KnowledgePoint{id, name, child, parent};
        };
        row(rangeFolder, 0);
        // The folders below read their own ID_PARENT, so range(5, {7}) for folder 7 under 5 gives
        // rows (5, …, 0) and (7, …, 5).
        for (int id : below)
            row(id, m_db.scalar(QStringLiteral("SELECT ID_PARENT FROM ") + mulu +
                                    QStringLiteral(" WHERE MULU_ID = ?"),
                                {id})
                        .toInt());
        return rows;
    }

    // A strategy of paperFolder over the range, with the shares (element j: category id j + 1) and, when
    // chapters is not empty, chapter weights.
    int addStrategy(int paperFolder, const QString& name, int rangeFolder, const QList<int>& below,
                    std::array<QVector<int>, 4> shares,
                    const QVector<paperbank::ChapterWeight>& chapters = {})
    {
        paperbank::StrategySettings s;
        s.record.paperFolderId = paperFolder;
        s.record.name = name;
        // The default paper name is the strategy name with "试卷" appended.
        s.record.defaultPaperName = name + QStringLiteral("试卷");
        s.record.rangeFolderId = rangeFolder;
        // Chapter weights are switched on exactly when chapters are given, and chapterCount
        // follows their number.
        s.record.useChapterWeights = !chapters.isEmpty();
        s.record.chapterCount = int(chapters.size());
        s.knowledgePoints = range(rangeFolder, below);
        s.chapters = chapters;
        std::array<QVector<paperbank::ShareRow>, 4> lists;
        // Category ids start at 1 and names stay empty: shares[1] = {20, 40} becomes the
        // difficulty rows (1, "", 20) and (2, "", 40).
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < shares[k].size(); ++j)
                lists[k] << paperbank::ShareRow{j + 1, QString(), shares[k][j]};
        s.shares = lists;
        // Returns the strategy id that StrategyStore::create reports.
        return paperbank::StrategyStore(m_db, course).create(s);
    }

    // The course id and the table names below are set once by the constructor.
    int course = 0;
    QString mulu;
    QString stid;
    QString sjkMulu;

private:
    db::Database& m_db;
};

} // namespace korvo::test
