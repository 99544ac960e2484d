/*
 * Reads a paper for typesetting from the course's own tables, each table name built from the
 * course id. paper() fetches the record, and read() needs that record. read() runs one query for
 * the question types, one for the paper's question links in print order, and then batched queries
 * for the question documents. It then walks the links once to build the sections.
 * storedDocuments() fetches the three typeset documents kept with the paper.
 */
#include "layout/TypesetSource.h"

#include "db/CourseTables.h"
#include "db/Database.h"

#include <QHash>

namespace korvo::layout {

namespace {

// A question type's name and instruction, keyed by TX_ID in read().
struct TypeRow
{
    QString name;
    QString script;
};

// One row linking a question to the paper: the question, its type, and the score it carries in
// this paper.
struct LinkRow
{
    int questionId;
    int type;
    double score;
};

// Question ids per statement when reading documents: few round trips, a bounded statement.
constexpr int DocumentBatch = 100;

} // namespace

TypesetSource::TypesetSource(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

// Takes the first row for the id; with no row the result is empty rather than an error.
std::optional<PaperSummary> TypesetSource::paper(int paperId)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT SJ_ID, SJ_NAME, FENZHI, TiCount, Zongtime, Changed, AutoOrHand "
                                 "FROM ") +
                      db::courseTable(db::CourseTable::Sjk, m_courseId) + QStringLiteral(" WHERE SJ_ID = ?"),
                  {paperId});
    if (!q.next())
        return std::nullopt;
    PaperSummary p;
    p.id = q.value(0).toInt();
    p.name = q.value(1).toString();
    p.total = q.value(2).toDouble();
    p.questionCount = q.value(3).toInt();
    p.totalTime = q.value(4).toInt();
    p.changed = q.value(5).toBool();
    p.composed = q.value(6).toBool();
    return p;
}

// Expects a summary from paper(); only its id and name are used.
TypesetInput TypesetSource::read(const PaperSummary& paper)
{
    TypesetInput input;
    input.paperId = paper.id;
    input.paperName = paper.name;

    // A type id that is missing here gives an empty name and script, because QHash::value returns
    // a default TypeRow.
    QHash<int, TypeRow> types;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT TX_ID, TX_NAME, TX_SCRIPT FROM ") +
                                db::courseTable(db::CourseTable::Tx, m_courseId));
        while (q.next())
            types.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()});
    }

    // The ORDER BY fixes the print order; SJKST_ID breaks ties between equal PubOrder values.
    QList<LinkRow> links;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT St_id, TX, Fenzhi FROM ") +
                                    db::courseTable(db::CourseTable::SjkSt, m_courseId) +
                                    QStringLiteral(" WHERE Sj_id = ? ORDER BY PubOrder, SJKST_ID"),
                                {paper.id});
        while (q.next())
            links.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
    }

    // The documents of every question of the paper, a batch of ids per statement.
    QHash<int, std::pair<QByteArray, QByteArray>> documents;
    const QString stid = db::courseTable(db::CourseTable::Stid, m_courseId);
    // Ids go in slices of DocumentBatch. For 250 links that is three statements of 100, 100 and 50
    // ids.
    for (int start = 0; start < links.size(); start += DocumentBatch) {
        // The last slice takes only what is left: 250 − 200 = 50.
        const int n = std::min<int>(DocumentBatch, int(links.size()) - start);
        QVariantList ids;
        QStringList marks;
        for (int i = 0; i < n; ++i) {
            ids << links.at(start + i).questionId;
            // One placeholder per id, so the IN list and the bound values always match in count.
            marks << QStringLiteral("?");
        }
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT ST_ID, ST_NR, ST_DA FROM ") + stid +
                                    QStringLiteral(" WHERE ST_ID IN (") + marks.join(QLatin1Char(',')) +
                                    QLatin1Char(')'),
                                ids);
        // An id with no row in the question table leaves no entry here. A question that appears
        // twice in a batch is simply inserted twice under the same key.
        while (q.next())
            documents.insert(q.value(0).toInt(), {q.value(1).toByteArray(), q.value(2).toByteArray()});
    }

    for (const LinkRow& link : links) {
        // A new section starts at each change of type between neighbours. Types A, A, B, A give
        // three sections: A (2), B (1) and A (1).
        if (input.sections.isEmpty() || input.sections.last().typeId != link.type) {
            TypesetSection section;
            section.typeId = link.type;
            section.typeName = types.value(link.type).name;
            section.script = types.value(link.type).script;
            input.sections.append(section);
        }
        TypesetQuestion question;
        question.questionId = link.questionId;
        question.score = link.score;
        // With no document row, both optionals stay empty, which marks the question record as
        // gone.
        const auto found = documents.constFind(link.questionId);
        if (found != documents.constEnd()) {
            question.question = found->first;
            question.answer = found->second;
        }
        input.sections.last().questions.append(question);
    }
    return input;
}

// Empty when the paper record no longer exists. Otherwise the three columns are returned as read,
// and they may be empty byte arrays.
std::optional<PaperDocuments> TypesetSource::storedDocuments(int paperId)
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT SJ_NR, SJ_DA, SJ_NRDA FROM ") +
                      db::courseTable(db::CourseTable::Sjk, m_courseId) + QStringLiteral(" WHERE SJ_ID = ?"),
                  {paperId});
    if (!q.next())
        return std::nullopt;
    return PaperDocuments{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray()};
}

} // namespace korvo::layout
