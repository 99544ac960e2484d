/*
 * Counts questions and integer score sums for each value of four parameter kinds. Both factories
 * run one grouped SELECT and pass each group row to add(). forCatalogues binds catalogue ids in
 * batches of IdsPerStatement. forSubtree lets a recursive query find the subtree's leaf catalogues
 * in the database. Figures accumulate in a 4×101 array indexed by kind and value; index 0 is never
 * filled.
 */
#include "questionbank/SubtreeStatistics.h"

#include "db/CourseTables.h"
#include "db/Database.h"

#include <QStringList>
#include <cmath>

namespace korvo::questionbank {
namespace {

// Grouping by the score as well lets the client round each score exactly once; the groups stay few
// because a bank uses few distinct scores.
const char* const Grouped = "SELECT TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, count(*) FROM %1 s WHERE %2 "
                            "GROUP BY TX, NANDU, ZHISHI, ZHONGYAO, FENZHI";

} // namespace

SubtreeStatistics SubtreeStatistics::forCatalogues(db::Database& db, int courseId,
                                                   const QVector<int>& muluIds)
{
    SubtreeStatistics stats;
    const QString table = db::courseTable(db::CourseTable::Stid, courseId);
    // Ids are bound in chunks: 12000 ids run statements of 5000, 5000 and 2000. An empty list runs
    // no statement and returns empty statistics.
    for (int start = 0; start < muluIds.size(); start += IdsPerStatement) {
        const int n = std::min(IdsPerStatement, int(muluIds.size()) - start);
        QStringList marks;
        QVariantList values;
        for (int i = start; i < start + n; ++i) {
            marks << QStringLiteral("?");
            values << muluIds[i];
        }
        stats.addRows(db,
                      QString::fromLatin1(Grouped).arg(
                          table, QStringLiteral("s.MULU_ID IN (%1)").arg(marks.join(QLatin1Char(',')))),
                      values);
    }
    return stats;
}

SubtreeStatistics SubtreeStatistics::forSubtree(db::Database& db, int courseId, int muluId)
{
    SubtreeStatistics stats;
    const QString mulu = db::courseTable(db::CourseTable::Mulu, courseId);
    const QString leaves = QStringLiteral("s.MULU_ID IN (SELECT id FROM sub WHERE NOT EXISTS (SELECT 1 FROM "
                                          "%1 k WHERE k.ID_PARENT = sub.id))")
                               .arg(mulu);
    // sub starts from muluId and adds children through ID_PARENT. UNION drops rows already
    // present, so a parent loop ends. leaves keeps only ids that no row names as parent, so a
    // catalogue without children counts itself.
    const QString sql =
        QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT CAST(? AS INTEGER) "
                       "UNION SELECT c.MULU_ID FROM %1 c JOIN sub ON c.ID_PARENT = sub.id) ")
            .arg(mulu) +
        QString::fromLatin1(Grouped).arg(db::courseTable(db::CourseTable::Stid, courseId), leaves);
    stats.addRows(db, sql, {muluId});
    return stats;
}

void SubtreeStatistics::addRows(db::Database& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db.exec(sql, values);
    while (q.next())
        add(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
            q.value(4).toDouble(), q.value(5).toInt());
}

ParameterFigure SubtreeStatistics::figure(Kind kind, int value) const
{
    // Values outside 1 to MaxValue, 0 included, read as an empty figure instead of indexing past
    // the array.
    if (value < 1 || value > MaxValue)
        return {};
    return m_figures[size_t(kind)][size_t(value)];
}

void SubtreeStatistics::add(int tx, int nandu, int zhishi, int zhongyao, double score, int count)
{
    // Each score is rounded once per group and then multiplied: 7 questions scored 2.5 add 2 × 7 =
    // 14.
    const qint64 sum = scoreAsInteger(score) * count;
    const std::array<int, 4> values = {tx, nandu, zhishi, zhongyao};
    const std::array<Kind, 4> kinds = {Kind::QuestionType, Kind::Difficulty, Kind::KnowledgeType,
                                       Kind::Level};
    for (size_t i = 0; i < 4; ++i) {
        const int v = values[i];
        // An out-of-range value is skipped for that kind only. The question still counts in
        // m_questions and m_scoreSum, so the totals can be larger than any per-kind sum.
        if (v < 1 || v > MaxValue)
            continue;
        ParameterFigure& f = m_figures[size_t(kinds[i])][size_t(v)];
        f.count += count;
        f.scoreSum += sum;
    }
    m_questions += count;
    m_scoreSum += sum;
}

qint64 SubtreeStatistics::scoreAsInteger(double score)
{
    // NaN and infinite scores count as 0.
    if (!std::isfinite(score))
        return 0;
    // nearbyint uses the current rounding mode, which by default rounds to nearest with halves to
    // even: 3.5 gives 4 and 4.5 gives 4.
    return qint64(std::nearbyint(score));
}

QString SubtreeStatistics::typeCountsText(const SubtreeStatistics& stats, const CourseParameterNames& names,
                                          int listed)
{
    QString text;
    for (int tx = 1; tx <= CourseParameterNames::IdsPerKind; ++tx) {
        const QString name = names.typeName(tx);
        if (!name.isEmpty())
            text += QLatin1Char(' ') + name + QString::number(stats.figure(Kind::QuestionType, tx).count);
    }
    // listed is the caller's number, not questions(). Type counts come from the subtree, while the
    // final figure is the list's own.
    return text + QStringLiteral(" 共") + QString::number(listed);
}

} // namespace korvo::questionbank
