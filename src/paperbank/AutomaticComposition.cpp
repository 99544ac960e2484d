/*
 * Reads and stores a course's automatic composition settings (per question type, a question count
 * and a score) and draws random questions from chosen leaf folders. count totals questions and
 * rounded scores per type, and candidates lists the questions of the configured types. drawNew
 * builds a fresh selection; drawInto adds to an existing paper without repeating its questions.
 * Folder lists are split into slices so each SQL statement binds a bounded number of values.
 */
#include "paperbank/AutomaticComposition.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "paperbank/CompositionInput.h"
#include "paperbank/CompositionRandom.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace korvo::paperbank {

namespace {

// Types are counted in slots 1 to TypeSlots; rows with a type outside that range are skipped.
constexpr int TypeSlots = 100;
// Cap on the folder ids bound in one statement; for example, 12000 folders run as slices of 5000,
// 5000 and 2000.
constexpr int FoldersPerStatement = 5000;

// Builds the placeholder list for an IN clause; for example, marks(3) gives "?, ?, ?".
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// Calls work for slices of the folders, each slice bound as a list of values.
void forFolderSlices(const QList<int>& folders,
                     const std::function<void(const QString&, const QVariantList&)>& work)
{
    // An empty folder list runs no statement at all, so callers return their empty or zero result.
    for (qsizetype from = 0; from < folders.size(); from += FoldersPerStatement) {
        const QList<int> slice = folders.mid(from, FoldersPerStatement);
        work(marks(slice.size()), QVariantList(slice.begin(), slice.end()));
    }
}

} // namespace

AutomaticComposition::AutomaticComposition(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

AutomaticComposition::Counts AutomaticComposition::count(const QList<int>& leafFolders)
{
    Counts c;
    // Sized one more than TypeSlots so the type number can index the vector directly; index 0
    // stays zero.
    c.count = QVector<int>(TypeSlots + 1, 0);
    c.scoreSum = QVector<int>(TypeSlots + 1, 0);
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    forFolderSlices(leafFolders, [&](const QString& list, const QVariantList& values) {
        // One row per type and distinct score: each score is rounded once and counted as often as it occurs.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT TX, FENZHI, count(*) FROM ") + stid +
                                    QStringLiteral(" WHERE MULU_ID IN (") + list +
                                    QStringLiteral(") AND TX IS NOT NULL GROUP BY TX, FENZHI"),
                                values);
        while (q.next()) {
            const int type = q.value(0).toInt();
            if (type < 1 || type > TypeSlots)
                continue;
            const int n = q.value(2).toInt();
            c.count[type] += n;
            // Example: three questions of type 2 scored 2.5 add 3 to count[2] and three times
            // nearest(2.5) to scoreSum[2].
            c.scoreSum[type] += n * nearest(q.value(1).toDouble());
        }
    });
    return c;
}

QList<AutomaticTypeRow> AutomaticComposition::settings()
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT tx, ts, tf FROM zidongzujuan WHERE courseid = ? ORDER BY tx"), {m_courseId});
    QList<AutomaticTypeRow> rows;
    while (q.next())
        rows << AutomaticTypeRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    return rows;
}

void AutomaticComposition::storeSettings(const QList<AutomaticTypeRow>& rows)
{
    // The old rows are deleted and the new ones inserted inside one transaction, which is
    // committed only after every insert has run.
    db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM zidongzujuan WHERE courseid = ?"), {m_courseId});
    for (const AutomaticTypeRow& r : rows)
        m_db.exec(QStringLiteral("INSERT INTO zidongzujuan (courseid, tx, ts, tf) VALUES (?, ?, ?, ?)"),
                  {m_courseId, r.type, r.count, r.score});
    tx.commit();
}

QVector<AutomaticComposition::Candidate> AutomaticComposition::candidates(const QList<int>& leafFolders,
                                                                          const QList<AutomaticTypeRow>& rows)
{
    QList<int> types;
    // Only types that ask for at least one question are queried, and each only once even if it
    // appears in several rows.
    for (const AutomaticTypeRow& r : rows)
        if (r.count > 0 && !types.contains(r.type))
            types << r.type;
    QVector<Candidate> out;
    if (types.isEmpty())
        return out;
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    forFolderSlices(leafFolders, [&](const QString& list, const QVariantList& values) {
        // Folder ids are bound first and type ids after them, the same order as their placeholders
        // in the statement.
        QVariantList all = values;
        for (int t : types)
            all << t;
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT ST_ID, MULU_ID, TX FROM ") + stid +
                          QStringLiteral(" WHERE MULU_ID IN (") + list + QStringLiteral(") AND TX IN (") +
                          marks(types.size()) + QStringLiteral(") ORDER BY MULU_ID, ST_ID"),
                      all);
        // Rows come sorted by folder and question id within each slice, and the slices are
        // appended one after another.
        while (q.next())
            out << Candidate{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    });
    return out;
}

AutomaticComposition::Draw AutomaticComposition::drawNew(const QList<int>& leafFolders,
                                                         const QList<AutomaticTypeRow>& rows,
                                                         CompositionRandom& random)
{
    // Questions of each type by folder. Folders without a question of the type are never accepted by a
    // draw, so leaving them out changes no chance.
    const QVector<Candidate> all = candidates(leafFolders, rows);
    QHash<int, QHash<int, QVector<int>>> byTypeAndFolder;
    for (const Candidate& c : all)
        byTypeAndFolder[c.type][c.folderId] << c.stId;

    Draw draw;
    QSet<int> drawn;
    QList<int> order;
    for (const AutomaticTypeRow& r : rows) {
        if (r.count <= 0)
            continue;
        const QHash<int, QVector<int>>& folders = byTypeAndFolder[r.type];
        QVector<int> folderIds;
        QSet<int> listed;
        // Folder order follows leafFolders with duplicates dropped, so a folder listed twice is
        // not picked twice as often.
        for (int f : leafFolders)
            if (folders.contains(f) && !listed.contains(f)) {
                listed.insert(f);
                folderIds << f;
            }
        int available = 0;
        for (int f : folderIds)
            available += int(folders.value(f).size());
        // Asking for more questions than exist takes every question of the type; for example,
        // count 8 with 5 available draws 5.
        const int wanted = std::min(r.count, available);
        for (int n = 0; n < wanted;) {
            // A folder is picked first and then a question within it, so each folder is equally
            // likely, not each question.
            const QVector<int>& questions = folders[folderIds[random.below(int(folderIds.size()))]];
            const int stId = questions[random.below(int(questions.size()))];
            // A question already drawn is rejected, and the loop draws again without advancing the
            // count.
            if (drawn.contains(stId))
                continue;
            drawn.insert(stId);
            order << stId;
            ++n;
        }
    }
    // Each drawn question goes to the top of the list.
    std::reverse(order.begin(), order.end());
    draw.questions = order;
    return draw;
}

AutomaticComposition::Draw AutomaticComposition::drawInto(const QList<int>& leafFolders,
                                                          const QList<AutomaticTypeRow>& rows,
                                                          const QList<int>& inPaper,
                                                          CompositionRandom& random)
{
    // Questions already in the paper are left out of the pool, so the draw adds only new ones.
    const QSet<int> held(inPaper.begin(), inPaper.end());
    QHash<int, QVector<int>> pool;
    for (const Candidate& c : candidates(leafFolders, rows))
        if (!held.contains(c.stId))
            pool[c.type] << c.stId;

    Draw draw;
    QList<int> order;
    for (const AutomaticTypeRow& r : rows) {
        if (r.count <= 0)
            continue;
        QVector<int>& ofType = pool[r.type];
        // Unlike drawNew, a shortfall fails the whole draw: the type is reported and no questions
        // are returned, not even those drawn for earlier rows.
        if (ofType.size() < r.count) {
            draw.outcome = Draw::Outcome::NotEnoughNew;
            draw.type = r.type;
            return draw;
        }
        for (int n = 0; n < r.count; ++n) {
            const int at = random.below(int(ofType.size()));
            order << ofType[at];
            // Removing the picked question means later picks of this type cannot repeat it.
            ofType.removeAt(at);
        }
    }
    // Reversed, as in drawNew, so the last question drawn comes first.
    std::reverse(order.begin(), order.end());
    draw.questions = order;
    return draw;
}

} // namespace korvo::paperbank
