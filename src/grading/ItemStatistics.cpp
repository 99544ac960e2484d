/*
 * Reads a course's difficulty scale and turns the answers in closed scripts into per-question
 * figures: facility, the mean share of points earned, and discrimination, the correlation of those
 * points with the script's total. compute() gathers every question of a catalogue subtree in one
 * statement that returns running sums. It derives the figures from those sums and asks propose()
 * for a difficulty once a question has enough answers. apply() writes chosen difficulties back,
 * accepting only ids that scale() returns at that moment.
 */
#include "grading/ItemStatistics.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace korvo::grading {

QList<DifficultyLevel> ItemStatistics::scale()
{
    QList<DifficultyLevel> levels;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT NANDU_ID, NANDU_NAME, NANDU_percent FROM %1 "
                                           "WHERE NANDU_ID BETWEEN 1 AND 50 ORDER BY NANDU_ID")
                                .arg(db::courseTable(db::CourseTable::Nandu, m_courseId)));
    while (q.next())
        levels.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return levels;
}

std::optional<int> ItemStatistics::propose(double facility, const QList<DifficultyLevel>& scale)
{
    if (scale.isEmpty())
        return std::nullopt;
    // Sorting a copy leaves the caller's list untouched. stable_sort keeps id order among equal
    // percentages, so the loop below ends on the last, highest id of a tie.
    QList<DifficultyLevel> ordered = scale;
    std::stable_sort(ordered.begin(), ordered.end(), [](const DifficultyLevel& a, const DifficultyLevel& b) {
        return a.percent < b.percent;
    });
    // Example: levels at 20, 50 and 80 with facility 0.4 give a missed share of 60, so the level
    // at 50 is chosen. Facility 0.9 gives 10, below every level, so the lowest one stays chosen.
    // The 1e-9 lets a share that rounding left just under a percentage still reach that level.
    const double missed = (1.0 - facility) * 100.0;
    int chosen = ordered.first().id;
    for (const DifficultyLevel& level : ordered)
        if (level.percent <= missed + 1e-9)
            chosen = level.id;
    return chosen;
}

QList<ItemFigures> ItemStatistics::compute(int muluId, int threshold)
{
    const QList<DifficultyLevel> levels = scale();
    const QString mulu = db::courseTable(db::CourseTable::Mulu, m_courseId);
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    // p: the points of one answer over the question's score value; t: the script's total over the
    // paper's total. Sums are enough for the means and the correlation.
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE sub(id) AS (SELECT CAST(? AS INTEGER) "
            "UNION SELECT c.MULU_ID FROM %1 c JOIN sub ON c.ID_PARENT = sub.id), "
            "ans AS (SELECT q.ST_ID AS st, "
            "CASE WHEN q.TX <= 3 THEN (CASE WHEN a.IsCorrect THEN 1.0 ELSE 0.0 END) "
            "ELSE COALESCE(a.DEFEN, 0) * 1.0 / q.FENZHI END AS p, "
            "w.SJ_DEFEN * 1.0 / w.SJ_FENZHI AS t "
            "FROM STUDENT_SJ_ST a JOIN KAOSHISTLIST q ON q.KaoshiSTList_ID = a.KaoshiSTList_ID "
            "JOIN KaoshiStudentSJWatch w ON w.Kaoshi_ID = a.Kaoshi_ID AND w.SAccount = a.SACCOUNT "
            "WHERE w.STATE = 3 AND q.COURSE_ID = ? AND q.FENZHI > 0 AND w.SJ_FENZHI > 0) "
            "SELECT s.ST_ID, s.TX, s.NANDU, s.NrText, COUNT(ans.st), SUM(ans.p), SUM(ans.p * ans.p), "
            "SUM(ans.t), SUM(ans.t * ans.t), SUM(ans.p * ans.t) FROM %2 s LEFT JOIN ans ON ans.st = s.ST_ID "
            "WHERE s.MULU_ID IN (SELECT id FROM sub) GROUP BY s.ST_ID, s.TX, s.NANDU, s.NrText ORDER BY "
            "s.ST_ID")
            .arg(mulu, stid);
    QList<ItemFigures> items;
    // The recursive part collects muluId and every descendant catalogue; UNION drops repeats.
    // Types with TX up to 3 score 1 or 0 by correctness, and the others score the grader's points
    // over the score value, with an ungraded answer counted as 0. The LEFT JOIN keeps questions
    // without answers, whose COUNT is 0. Bound values follow placeholder order: muluId, then the
    // course id.
    QSqlQuery q = m_db.exec(sql, {muluId, m_courseId});
    while (q.next()) {
        ItemFigures f;
        f.stId = q.value(0).toInt();
        f.tx = q.value(1).toInt();
        f.difficulty = q.value(2).toInt();
        f.text = q.value(3).toString();
        f.answers = q.value(4).toInt();
        const double n = f.answers;
        if (f.answers > 0) {
            const double sp = q.value(5).toDouble(), spp = q.value(6).toDouble(), st = q.value(7).toDouble(),
                         stt = q.value(8).toDouble(), spt = q.value(9).toDouble();
            f.facility = sp / n;
            // These are n squared times the variances of p and t, so the expression below is
            // Pearson's r computed from sums. The noise test scales 1e-9 by n squared to match,
            // and the clamp trims rounding past ±1.
            const double varP = n * spp - sp * sp;
            const double varT = n * stt - st * st;
            // Both variances must be clearly above rounding noise for the correlation to mean anything.
            if (f.answers >= 2 && varP > 1e-9 * n * n && varT > 1e-9 * n * n)
                f.discrimination = std::clamp((n * spt - sp * st) / std::sqrt(varP * varT), -1.0, 1.0);
            // Facility is set for any answered question, but a difficulty is proposed only at
            // threshold answers or more. A question with no answers keeps all three figures empty.
            if (f.answers >= threshold)
                f.proposed = propose(*f.facility, levels);
        }
        items.append(f);
    }
    return items;
}

int ItemStatistics::apply(const QList<std::pair<int, int>>& changes)
{
    // The scale is read before the transaction begins. A pair whose difficulty is not among these
    // ids is skipped and adds nothing to the count.
    QSet<int> onScale;
    for (const DifficultyLevel& level : scale())
        onScale.insert(level.id);
    const QString sql =
        QStringLiteral("UPDATE %1 SET NANDU = ?, MODIFYTIME = %2 WHERE ST_ID = ?")
            .arg(db::courseTable(db::CourseTable::Stid, m_courseId), m_db.dialect().nowExpression());
    db::Transaction tx(m_db);
    int changed = 0;
    for (const auto& [stId, difficulty] : changes) {
        if (!onScale.contains(difficulty))
            continue;
        // A question id that matches no row adds 0 to the count.
        changed += m_db.exec(sql, {difficulty, stId}).numRowsAffected();
    }
    // The commit comes only after every update, so an exception thrown by exec leaves it
    // unreached.
    tx.commit();
    return changed;
}

} // namespace korvo::grading
