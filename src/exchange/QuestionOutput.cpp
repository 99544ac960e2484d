/*
 * Writes the questions of one or more catalogues into a new Word document framed by $TEXT$BEGIN$
 * and $TEXT$END$, in the layout the import reads back. build first collects every row's id and
 * parameters, catalogue by catalogue in ST_ID order, then loads each question's stored question
 * and answer documents one at a time and inserts them. refusal tells the caller beforehand whether
 * the course's number of question types fits the chosen layout.
 */
#include "exchange/QuestionOutput.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "exchange/CourseParameterIds.h"
#include "word/BodyUnits.h"
#include "word/DocumentBuilder.h"

#include <QList>

namespace korvo::exchange {

namespace {

struct Row
{
    int id = 0;
    QuestionParameters parameters;
};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

void insertStored(word::DocumentBuilder& builder, const QByteArray& bytes)
{
    // An empty stored document, as a NULL column reads, adds nothing.
    if (bytes.isEmpty())
        return;
    word::DocxPackage doc = word::DocxPackage::fromBytes(bytes);
    builder.insertDocument(doc);
}

// A question that continued its number's paragraph leaves the cursor at its end; what follows starts
// in a paragraph of its own, as after a question inserted into an empty paragraph.
void leaveNumberedQuestion(word::DocumentBuilder& builder)
{
    if (!word::BodyUnits::isBlank(builder.currentParagraph()))
        builder.typeParagraph();
}

} // namespace

QuestionOutput::QuestionOutput(db::Database& db, int courseId) : m_db(db), m_courseId(courseId) {}

// An empty string means allowed: the one-digit layout needs fewer than 10 types, the two-digit
// layouts more than 9, and the plain layout has no type at all.
QString QuestionOutput::refusal(OutputLayout layout)
{
    if (layout == OutputLayout::Plain)
        return {};
    const int types = CourseParameterIds::questionTypeCount(m_db, m_courseId);
    if (layout == OutputLayout::Parameters)
        return types < 10 ? QString() : TooManyTypesText;
    return types > 9 ? QString() : TooFewTypesText;
}

QString QuestionOutput::parameterLine(OutputLayout layout, const QuestionParameters& p)
{
    // The line starts with a space so that "[" is the second character, and types above 3 print a
    // count of 0. For type 2, difficulty 1, ability 3, degree 4 and count 4: Parameters gives "
    // [21344]", Corrected " [021344]", Corrected2 " [0213044]".
    const int count = p.tx <= 3 ? p.answerCount : 0;
    const bool wideType = layout == OutputLayout::Corrected || layout == OutputLayout::Corrected2;
    const QString type = wideType ? twoDigits(p.tx) : QString::number(p.tx);
    const QString degree =
        layout == OutputLayout::Corrected2 ? twoDigits(p.zhongyao) : QString::number(p.zhongyao);
    return QStringLiteral(" [") + type + QString::number(p.nandu) + QString::number(p.zhishi) + degree +
           QString::number(count) + QLatin1Char(']');
}

std::optional<word::DocxPackage> QuestionOutput::build(int muluId, OutputLayout layout)
{
    return build(QList<int>{muluId}, layout, false);
}

std::optional<word::DocxPackage> QuestionOutput::build(const QList<int>& muluIds, OutputLayout layout,
                                                       bool numbered)
{
    const QString table = db::courseTable(db::CourseTable::Stid, m_courseId);
    QList<Row> rows;
    for (int muluId : muluIds) {
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT ST_ID, TX, NANDU, ZHISHI, ZHONGYAO, ANSWERCOUNT FROM ") + table +
                          QStringLiteral(" WHERE MULU_ID = ? ORDER BY ST_ID"),
                      {muluId});
        while (q.next()) {
            Row r;
            r.id = q.value(0).toInt();
            r.parameters = {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                            q.value(5).toInt()};
            rows.append(r);
        }
    }
    // No question in any of the catalogues gives no document at all.
    if (rows.isEmpty())
        return std::nullopt;

    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(doc);
    builder.typeText(QStringLiteral("$TEXT$BEGIN$"));
    builder.typeParagraph();
    builder.typeParagraph();
    // One question's documents at a time: a large catalogue is never held in memory twice.
    int number = 0;
    for (const Row& r : rows) {
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT ST_NR, ST_DA FROM ") + table + QStringLiteral(" WHERE ST_ID = ?"), {r.id});
        if (!q.next())
            continue; // deleted by another user meanwhile
        const QByteArray question = q.value(0).toByteArray();
        const QByteArray answer = q.value(1).toByteArray();
        // Frees the query before the documents are inserted.
        q.finish();
        const QString numberText = numbered ? QStringLiteral("%1. ").arg(++number) : QString();
        // The plain layout has no parameter line: number, question, the answer label and answer,
        // then one paragraph end.
        if (layout == OutputLayout::Plain) {
            builder.typeText(numberText);
            insertStored(builder, question);
            if (numbered)
                leaveNumberedQuestion(builder);
            builder.typeText(QStringLiteral("答案："));
            insertStored(builder, answer);
            builder.typeParagraph();
            continue;
        }
        // Parameter line, a blank paragraph, the numbered question, a paragraph end, the answer
        // and a paragraph end.
        builder.typeText(parameterLine(layout, r.parameters));
        builder.typeParagraph();
        builder.typeParagraph();
        builder.typeText(numberText);
        insertStored(builder, question);
        if (numbered)
            leaveNumberedQuestion(builder);
        builder.typeParagraph();
        insertStored(builder, answer);
        builder.typeParagraph();
    }
    // The end marker is typed after the last question's paragraph end.
    builder.typeText(QStringLiteral("$TEXT$END$"));
    return doc;
}

} // namespace korvo::exchange
