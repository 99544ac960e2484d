/*
 * Builds the statistics window's rows for one parameter kind: one row for each named id, then a
 * total row.
 */
#include "questionbank/StatisticsTable.h"

namespace korvo::questionbank {

QList<StatisticsTable::Row> StatisticsTable::rows(const SubtreeStatistics& stats,
                                                  const CourseParameterNames& names,
                                                  CourseParameterNames::Kind kind)
{
    QList<Row> out;
    qint64 totalCount = 0;
    qint64 totalScore = 0;
    for (int id = 1; id <= CourseParameterNames::IdsPerKind; ++id) {
        const QString name = names.name(kind, id);
        if (name.isEmpty())
            continue;
        const ParameterFigure f = stats.figure(kind, id);
        // A zero score sum shows the no-questions text even when count is not zero; for example, 3
        // questions scored 0 show "3" and that text.
        out << Row{name, QString::number(f.count),
                   f.scoreSum == 0 ? NoQuestionsText : QString::number(f.scoreSum)};
        totalCount += f.count;
        totalScore += f.scoreSum;
    }
    // The totals add up only the named ids, so questions with unnamed values are left out.
    out << Row{TotalText, QString::number(totalCount), QString::number(totalScore)};
    return out;
}

} // namespace korvo::questionbank
