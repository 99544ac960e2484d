/*
 * Spreads a paper's questions over the categories of one course parameter, summing their scores
 * and counting them per category. It also counts the rows of the course's four parameter tables in
 * one query. kindOf and idOf pair each Attribute with a name kind and a question field. compute
 * names categories 1 to categoryCount and then matches each question to them by name.
 */
#include "paperbank/PaperStatistics.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "questionbank/CourseParameterNames.h"

namespace korvo::paperbank {

namespace {

using Kind = questionbank::CourseParameterNames::Kind;

// Degree falls through to Level, as does any value outside the enum; AbilityLevel maps to the
// knowledge-type names.
Kind kindOf(PaperStatistics::Attribute a)
{
    switch (a) {
    case PaperStatistics::Attribute::QuestionType:
        return Kind::QuestionType;
    case PaperStatistics::Attribute::Difficulty:
        return Kind::Difficulty;
    case PaperStatistics::Attribute::AbilityLevel:
        return Kind::KnowledgeType;
    case PaperStatistics::Attribute::Degree:
        break;
    }
    return Kind::Level;
}

// Picks the question field holding the attribute's id, with the same fall-through as kindOf so
// that the two stay paired.
int idOf(const PaperQuestion& q, PaperStatistics::Attribute a)
{
    switch (a) {
    case PaperStatistics::Attribute::QuestionType:
        return q.tx;
    case PaperStatistics::Attribute::Difficulty:
        return q.nandu;
    case PaperStatistics::Attribute::AbilityLevel:
        return q.zhishi;
    case PaperStatistics::Attribute::Degree:
        break;
    }
    return q.zhongyao;
}

} // namespace

QVector<PaperStatistics::Category> PaperStatistics::compute(const QList<PaperQuestionRow>& rows,
                                                            const questionbank::CourseParameterNames& names,
                                                            Attribute attribute, int categoryCount)
{
    const Kind kind = kindOf(attribute);
    // A negative categoryCount gives an empty result instead of a negative size.
    QVector<Category> result(std::max(categoryCount, 0));
    for (int k = 0; k < result.size(); ++k)
        result[k].name = names.name(kind, k + 1);
    for (const PaperQuestionRow& row : rows) {
        // Matching is by name, not by id. A question whose name matches two categories is added to
        // both, and one matching none is dropped. For example, ids 1 and 3 both named X: a 2-point
        // question of id 3 adds 2 and 1 to each of them.
        const QString name = names.name(kind, idOf(row.question, attribute));
        for (Category& c : result) {
            if (c.name == name) {
                c.score += row.question.fenzhi;
                ++c.count;
            }
        }
    }
    return result;
}

int PaperStatistics::Counts::of(Attribute a) const
{
    switch (a) {
    case Attribute::QuestionType:
        return types;
    case Attribute::Difficulty:
        return difficulties;
    case Attribute::AbilityLevel:
        return abilityLevels;
    case Attribute::Degree:
        break;
    }
    return degrees;
}

PaperStatistics::Counts PaperStatistics::categoryCounts(db::Database& db, int courseId)
{
    using db::CourseTable;
    QSqlQuery q = db.exec(QStringLiteral("SELECT (SELECT count(*) FROM %1), (SELECT count(*) FROM %2), "
                                         "(SELECT count(*) FROM %3), (SELECT count(*) FROM %4)")
                              .arg(db::courseTable(CourseTable::Tx, courseId),
                                   db::courseTable(CourseTable::Nandu, courseId),
                                   db::courseTable(CourseTable::Zhishi, courseId),
                                   db::courseTable(CourseTable::Zhongyao, courseId)));
    Counts c;
    // With no result row every count stays 0.
    if (q.next()) {
        c.types = q.value(0).toInt();
        c.difficulties = q.value(1).toInt();
        c.abilityLevels = q.value(2).toInt();
        c.degrees = q.value(3).toInt();
    }
    return c;
}

} // namespace korvo::paperbank
