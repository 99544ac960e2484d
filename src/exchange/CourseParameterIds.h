#pragma once

#include "exchange/QuestionParameters.h"

#include <QSet>
#include <QString>
#include <optional>

namespace korvo::db {
class Database;
}

namespace korvo::exchange {

// The ids of a course's four parameter tables: what a parameter line may name.
struct CourseParameterIds
{
    QSet<int> tx, nandu, zhishi, zhongyao;

    bool contains(const QuestionParameters& p) const
    {
        return tx.contains(p.tx) && nandu.contains(p.nandu) && zhishi.contains(p.zhishi) &&
               zhongyao.contains(p.zhongyao);
    }

    static CourseParameterIds load(db::Database& db, int courseId);
    // The id of the question type with exactly this name, if the course has one.
    static std::optional<int> questionTypeByName(db::Database& db, int courseId, const QString& name);
    // Rows of the course's question-type table.
    static int questionTypeCount(db::Database& db, int courseId);
};

} // namespace korvo::exchange
