/*
 * Sorts score totals into five fixed bands and counts them per department, keeping departments in
 * the order they first appear, up to a limit.
 */
#include "grading/ScoreBands.h"

#include <QHash>

namespace korvo::grading {

int ScoreBands::bandOf(double total)
{
    // Lower bounds are inclusive and upper ones exclusive, so 69.95 lands in band 1, while 90 and
    // exactly 100 land in band 4. A negative total lands in band 0.
    if (total > 100)
        return -1;
    if (total < 60)
        return 0;
    if (total < 70)
        return 1;
    if (total < 80)
        return 2;
    if (total < 90)
        return 3;
    return 4;
}

QList<DepartmentBands> ScoreBands::count(const QList<ScoreListRow>& rows, int* leftOut)
{
    QList<DepartmentBands> entries;
    QHash<QString, qsizetype> index;
    QHash<QString, bool> dropped;
    for (const ScoreListRow& row : rows) {
        auto it = index.constFind(row.department);
        if (it == index.constEnd()) {
            // Rows of a department past the limit are skipped. The hash holds such a department
            // once, however many rows it has, so leftOut counts departments, not rows.
            if (entries.size() >= MaxDepartments) {
                dropped.insert(row.department, true);
                continue;
            }
            it = index.insert(row.department, entries.size());
            entries.append(DepartmentBands{row.department, {}});
        }
        const int band = bandOf(row.total);
        if (band >= 0)
            ++entries[*it].counts[band];
    }
    if (leftOut)
        *leftOut = int(dropped.size());
    return entries;
}

QString ScoreBands::bandHeading(int band)
{
    static const char* const headings[BandCount] = {"60分以下", "60-69.9分", "70-79.9分", "80-89.9分",
                                                    "90-100分"};
    return band >= 0 && band < BandCount ? QString::fromUtf8(headings[band]) : QString();
}

} // namespace korvo::grading
