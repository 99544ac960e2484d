#pragma once

#include "paperbank/PaperQuestion.h"

#include <QList>
#include <QString>
#include <QVector>

namespace korvo::db {
class Database;
}
namespace korvo::questionbank {
class CourseParameterNames;
}

namespace korvo::paperbank {

// How the score and the questions of a paper's working list spread over the categories of one
// question parameter. Categories are matched by name, as the list shows them: two categories with the
// same name both receive the question.
class PaperStatistics
{
public:
    enum class Attribute
    {
        QuestionType,
        Difficulty,
        AbilityLevel, // "知识类型"
        Degree,       // "级别"
    };

    struct Category
    {
        QString name;
        double score = 0; // "题分"
        int count = 0;    // "题数"
    };

    // One entry per category id 1 to categoryCount.
    static QVector<Category> compute(const QList<PaperQuestionRow>& rows,
                                     const questionbank::CourseParameterNames& names, Attribute attribute,
                                     int categoryCount);

    // The numbers of rows of the course's four parameter tables, in one statement.
    struct Counts
    {
        int types = 0;
        int difficulties = 0;
        int abilityLevels = 0;
        int degrees = 0;
        int of(Attribute a) const;
    };
    static Counts categoryCounts(db::Database& db, int courseId);
};

} // namespace korvo::paperbank
