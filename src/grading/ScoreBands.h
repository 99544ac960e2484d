#pragma once

#include "grading/ExamRecords.h"

#include <QList>
#include <QString>
#include <array>

namespace korvo::grading {

// The grade-band count of a score list: for each department, how many candidates scored below 60, 60 up
// to but not including 70, 70 to 80, 80 to 90, and 90 up to and including 100. A total above 100 falls
// in no band. The bounds are fixed; they do not follow the pass mark.
struct DepartmentBands // TDepRenshu
{
    QString department;
    std::array<int, 5> counts{};
};

class ScoreBands
{
public:
    static constexpr int BandCount = 5;
    // At most this many departments are counted.
    static constexpr int MaxDepartments = 501;

    // The band of a total, 0 to 4, or -1 above 100.
    static int bandOf(double total);

    // One entry per department, in the order the departments first appear in the list, each counting
    // every candidate of the department. Departments beyond MaxDepartments are left out and counted in
    // leftOut.
    static QList<DepartmentBands> count(const QList<ScoreListRow>& rows, int* leftOut = nullptr);

    // The headings of the band columns.
    static QString bandHeading(int band);
};

} // namespace korvo::grading
