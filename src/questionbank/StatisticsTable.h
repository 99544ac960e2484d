#pragma once

#include "questionbank/CourseParameterNames.h"
#include "questionbank/SubtreeStatistics.h"

#include <QList>
#include <QString>

namespace korvo::questionbank {

// The rows of the question statistics window for one parameter kind: every id 1 to 50 that has a name,
// with its number of questions and score sum ("无试题" when the sum is 0), and the total row " 共 ".
class StatisticsTable
{
public:
    struct Row
    {
        QString name;
        QString count;
        QString score;
        bool operator==(const Row&) const = default;
    };

    static QList<Row> rows(const SubtreeStatistics& stats, const CourseParameterNames& names,
                           CourseParameterNames::Kind kind);

    static inline const QString NoQuestionsText = QStringLiteral("无试题");
    static inline const QString TotalText = QStringLiteral(" 共 ");
};

} // namespace korvo::questionbank
