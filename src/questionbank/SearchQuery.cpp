/*
 * Builds a parameterised SELECT over the course's question table. The constructor turns each
 * condition that is present into an AND predicate and adds it to m_filter, together with its bound
 * values. statement() then writes the catalogue IN list with its ids and appends the filter.
 * Values are appended in the same order as their placeholders appear in the SQL text.
 */
#include "questionbank/SearchQuery.h"

#include "db/CourseTables.h"

namespace korvo::questionbank {
namespace {

// Every part is prefixed with " AND ", so m_filter.sql is either empty or starts with " AND …" and
// can follow the IN predicate directly.
void add(db::SqlCondition& into, const db::SqlCondition& part)
{
    into.sql += QStringLiteral(" AND ") + part.sql;
    into.values += part.values;
}

void addEquals(db::SqlCondition& into, const char* column, const QVariant& value)
{
    // The column is qualified with the alias s that statement() gives the question table. For
    // example, TX with value 3 adds " AND s.TX = ?" and binds 3.
    add(into, {QStringLiteral("s.") + QLatin1String(column) + QStringLiteral(" = ?"), {value}});
}

} // namespace

SearchQuery::SearchQuery(const db::Dialect& dialect, int courseId, const SearchConditions& c)
    : m_courseId(courseId)
{
    // In the order of the window's conditions.
    const auto addWords = [&](const std::optional<QString>& text, db::FullText::Column column) {
        if (!text)
            return;
        // Each word gets its own containsText predicate, and all of them are joined by AND, so a
        // question must contain every word.
        for (const QString& word : SearchConditions::words(*text))
            add(m_filter, dialect.containsText(courseId, QStringLiteral("s"), column, word));
    };
    addWords(c.questionText, db::FullText::Column::Question);
    addWords(c.answerText, db::FullText::Column::Answer);
    if (c.type)
        addEquals(m_filter, "TX", *c.type);
    if (c.difficulty)
        addEquals(m_filter, "NANDU", *c.difficulty);
    if (c.knowledge)
        addEquals(m_filter, "ZHISHI", *c.knowledge);
    if (c.level)
        addEquals(m_filter, "ZHONGYAO", *c.level);
    if (c.score)
        addEquals(m_filter, "FENZHI", *c.score);
    if (c.answerTime)
        addEquals(m_filter, "TIMEOVER", *c.answerTime);
}

db::SqlCondition SearchQuery::statement(const QVector<int>& muluIds) const
{
    db::SqlCondition s;
    QString marks;
    for (int id : muluIds) {
        // One placeholder per id: ids {4, 9} give "?,?" and bind 4 then 9.
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        s.values << id;
    }
    if (marks.isEmpty())
        marks = QStringLiteral("NULL");
    s.sql = QStringLiteral(
                "SELECT s.ST_ID, s.MULU_ID, s.TX, s.NANDU, s.FENZHI, s.TIMEOVER, s.ZHISHI, s.ZHONGYAO, "
                "s.ZJTIMES FROM ") +
            db::courseTable(db::CourseTable::Stid, m_courseId) + QStringLiteral(" s WHERE s.MULU_ID IN (") +
            marks + QLatin1Char(')') + m_filter.sql + QStringLiteral(" ORDER BY s.MULU_ID, s.ST_ID");
    // Filter values go after the ids because the filter's placeholders follow the IN list in the
    // text.
    s.values += m_filter.values;
    return s;
}

} // namespace korvo::questionbank
