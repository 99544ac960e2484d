/*
 * Inserts a batch of imported questions into the course's question table and registers them with
 * the catalogue's exercise sets, either as its own transaction (write) or under a savepoint of the
 * caller's (writeWithin). Both go through writeRows, which locks and checks the catalogue, sends
 * all rows through one batch insert, then maps the returned ids back to the questions by position.
 * values() must list exactly the Columns, in their order.
 */
#include "exchange/ImportedQuestionWriter.h"

#include "db/BatchInsert.h"
#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/ExerciseSets.h"
#include "db/Transaction.h"

#include <QStringList>

namespace korvo::exchange {

namespace {

// The columns every imported question is written with. The answer columns a question's type does not
// use are NULL, as the table leaves them when a row does not name them.
const QStringList Columns = {
    QStringLiteral("MULU_ID"),    QStringLiteral("TX"),         QStringLiteral("NANDU"),
    QStringLiteral("ZHISHI"),     QStringLiteral("ZHONGYAO"),   QStringLiteral("ANSWERCOUNT"),
    QStringLiteral("FENZHI"),     QStringLiteral("TIMEOVER"),   QStringLiteral("ZJTIMES"),
    QStringLiteral("USED"),       QStringLiteral("MODIFYTIME"), QStringLiteral("HAVEMEDIA"),
    QStringLiteral("TORFANSWER"), QStringLiteral("A"),          QStringLiteral("B"),
    QStringLiteral("C"),          QStringLiteral("D"),          QStringLiteral("E"),
    QStringLiteral("F"),          QStringLiteral("ST_NR"),      QStringLiteral("ST_DA"),
    QStringLiteral("NrText"),     QStringLiteral("NrWeb"),      QStringLiteral("DaWeb"),
    QStringLiteral("NrPlain"),    QStringLiteral("DaPlain")};

} // namespace

ImportedQuestionWriter::ImportedQuestionWriter(db::Database& db, int courseId, int muluId)
    : m_db(db), m_courseId(courseId), m_muluId(muluId)
{
}

QList<int> ImportedQuestionWriter::write(const QList<ImportedQuestion>& questions)
{
    // An empty batch returns before any transaction, so nothing is locked or written.
    if (questions.isEmpty())
        return {};
    db::Transaction tx(m_db);
    const QList<int> ids = writeRows(questions);
    // Reached only when writeRows returns; an exception leaves before the commit.
    tx.commit();
    return ids;
}

QList<int> ImportedQuestionWriter::writeWithin(const QList<ImportedQuestion>& questions)
{
    if (questions.isEmpty())
        return {};
    db::Savepoint part(m_db);
    const QList<int> ids = writeRows(questions);
    part.release();
    return ids;
}

QList<int> ImportedQuestionWriter::writeRows(const QList<ImportedQuestion>& questions)
{
    const QString mulu = db::courseTable(db::CourseTable::Mulu, m_courseId);
    // Read once so every row of the batch carries the same modification time.
    const QDateTime now = m_db.serverTime();
    // The catalogue's row is locked before anything is checked or written: a catalogue deleted or
    // divided meanwhile is seen here, and one deleted later waits for these questions and takes them
    // with it.
    if (!db::CatalogueRows(m_db, db::CatalogueKind::Question, m_courseId).lockRow(m_muluId) ||
        m_db.scalar(QStringLiteral("SELECT CHILD FROM ") + mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                    {m_muluId})
            .toBool())
        throw CatalogueChanged();

    db::BatchInsert rows(m_db, db::courseTable(db::CourseTable::Stid, m_courseId), Columns,
                         QStringLiteral("ST_ID"));
    for (const ImportedQuestion& q : questions)
        rows.add(values(q, now));
    rows.flush();

    QList<int> ids;
    QList<db::ExerciseSets::Entry> entries;
    ids.reserve(questions.size());
    entries.reserve(questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const ImportedQuestion& q = questions[i];
        // The batch insert's ids are taken by position: ids()[i] is the row made from
        // questions[i].
        ids.append(int(rows.ids()[i]));
        entries.append({ids.last(), q.parameters.tx, q.score, q.timeLimit});
    }
    db::ExerciseSets(m_db).addQuestions(m_courseId, m_muluId, entries);
    return ids;
}

QVariantList ImportedQuestionWriter::values(const ImportedQuestion& q, const QDateTime& now) const
{
    const QuestionParameters& p = q.parameters;
    // A null value typed as Bool, sent for the answer columns a type does not use.
    const QVariant none(QMetaType(QMetaType::Bool));
    QVariantList v;
    v.reserve(Columns.size());
    // ZJTIMES and USED start at 0 and HAVEMEDIA at false.
    v << m_muluId << p.tx << p.nandu << p.zhishi << p.zhongyao << p.answerCount << q.score << q.timeLimit << 0
      << 0 << now << false;
    // A type-1 row has its true/false answer and six NULLs, a type-2 or type-3 row a NULL and then
    // its six letters A to F, and any other type seven NULLs.
    v << (p.tx == 1 ? QVariant(q.key.trueOrFalse) : none);
    for (int i = 0; i < 6; ++i)
        v << (p.tx == 2 || p.tx == 3 ? QVariant(q.key.letters[i]) : none);
    v << q.questionDocx << q.answerDocx << q.nrText << q.questionWeb << q.answerWeb << q.questionPlain
      << q.answerPlain;
    return v;
}

} // namespace korvo::exchange
