#include "exchange/ImportedQuestionWriter.h"

#include "db/CourseTables.h"
#include "db/Database.h"
#include "db/ExerciseSets.h"
#include "db/Transaction.h"

#include <QStringList>

namespace korvo::exchange {

namespace {

// Column names and values of one row; the names are fixed texts of this file, never data.
struct Columns
{
    QStringList names;
    QVariantList values;
    void add(const char* name, const QVariant& value)
    {
        names << QLatin1String(name);
        values << value;
    }
};

} // namespace

ImportedQuestionWriter::ImportedQuestionWriter(db::Database& db, int courseId, int muluId)
    : m_db(db), m_courseId(courseId), m_muluId(muluId)
{
}

QList<int> ImportedQuestionWriter::write(const QList<ImportedQuestion>& questions)
{
    QList<int> ids;
    if (questions.isEmpty())
        return ids;
    const QString mulu = db::courseTable(db::CourseTable::Mulu, m_courseId);
    const QDateTime now = m_db.serverTime();
    db::Transaction tx(m_db);
    // Touching the catalogue row holds it until commit: a catalogue deleted meanwhile is seen here, and
    // one deleted later takes these questions with it.
    const int touched =
        m_db.exec(QStringLiteral("UPDATE ") + mulu + QStringLiteral(" SET CHILD = CHILD WHERE MULU_ID = ?"),
                  {m_muluId})
            .numRowsAffected();
    if (touched != 1 ||
        m_db.scalar(QStringLiteral("SELECT CHILD FROM ") + mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                    {m_muluId})
            .toBool())
        throw CatalogueChanged();
    for (const ImportedQuestion& q : questions)
        ids.append(insert(q, now));
    tx.commit();
    return ids;
}

int ImportedQuestionWriter::insert(const ImportedQuestion& q, const QDateTime& now)
{
    const QuestionParameters& p = q.parameters;
    Columns c;
    c.add("MULU_ID", m_muluId);
    c.add("TX", p.tx);
    c.add("NANDU", p.nandu);
    c.add("ZHISHI", p.zhishi);
    c.add("ZHONGYAO", p.zhongyao);
    c.add("ANSWERCOUNT", p.answerCount);
    c.add("FENZHI", q.score);
    c.add("TIMEOVER", q.timeLimit);
    c.add("ZJTIMES", 0);
    c.add("USED", 0);
    c.add("MODIFYTIME", now);
    c.add("HAVEMEDIA", false);
    if (p.tx == 1) {
        c.add("TORFANSWER", q.key.trueOrFalse);
    } else if (p.tx == 2 || p.tx == 3) {
        static const char* const letters[] = {"A", "B", "C", "D", "E", "F"};
        for (int i = 0; i < 6; ++i)
            c.add(letters[i], q.key.letters[i]);
    }
    c.add("ST_NR", q.questionDocx);
    c.add("ST_DA", q.answerDocx);
    c.add("NrText", q.nrText);
    c.add("NrWeb", q.questionWeb);
    c.add("DaWeb", q.answerWeb);
    c.add("NrPlain", q.questionPlain);
    c.add("DaPlain", q.answerPlain);

    QStringList marks;
    for (int i = 0; i < c.names.size(); ++i)
        marks << QStringLiteral("?");
    const int id =
        int(m_db.insert(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::Stid, m_courseId) +
                            QStringLiteral(" (") + c.names.join(QLatin1Char(',')) +
                            QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                        c.values, QStringLiteral("ST_ID")));
    db::ExerciseSets(m_db).addQuestion(m_courseId, m_muluId, {id, p.tx, q.score, q.timeLimit});
    return id;
}

} // namespace korvo::exchange
