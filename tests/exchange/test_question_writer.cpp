// The writer of imported questions on both engines: the row each question gets (the answer columns its
// type does not use stay NULL), ids in the order of the questions, exercise-set entries, and the
// catalogue's row locked before anything is written, so that a catalogue another user deletes never
// receives a question.
#include "ExchangeTestSupport.h"

#include "db/CatalogueRows.h"
#include "db/Transaction.h"
#include "exchange/ImportedQuestionWriter.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace korvo;
using namespace korvo::exchange;
using namespace korvo::exchange::test;

namespace {

// Builds a question whose answer fields are filled for every type: a true/false answer, B always
// set, and C set for type 3. The writer must therefore drop the fields a type does not use. The
// option count is 4 for types 2 and 3 and 0 otherwise.
ImportedQuestion question(int tx, const QString& text)
{
    ImportedQuestion q;
    q.parameters = {tx, 2, 3, 4, tx == 2 || tx == 3 ? 4 : 0};
    q.key.trueOrFalse = true;
    q.key.letters = {false, true, tx == 3, false, false, false};
    q.score = 2.5;
    q.timeLimit = 7;
    q.questionDocx = "question " + text.toUtf8();
    // A null QByteArray. The test expects ST_DA to be NULL.
    q.answerDocx = QByteArray(); // no answer document: NULL
    // Eight bytes with an embedded NUL; the stored NrWeb must keep all eight, not stop at the NUL.
    q.questionWeb = QByteArray("web\0copy", 8);
    // Empty but not null, unlike answerDocx. DaWeb must come back as an empty, non-NULL value.
    q.answerWeb = QByteArray("");
    // Ends in '\r' like the paragraph texts the reader produces; NrText must keep it.
    q.nrText = text + QLatin1Char('\r');
    q.questionPlain = text;
    q.answerPlain = QString();
    return q;
}

class QuestionWriterTest : public ExchangeDbTest
{
protected:
    // Counts the rows of the course's question table that belong to one catalogue.
    int rowsIn(int mulu)
    {
        return db()
            .scalar(QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Stid, course) +
                        QStringLiteral(" WHERE MULU_ID = ?"),
                    {mulu})
            .toInt();
    }
};

// Two exercise sets, 4 and 9, exist in the catalogue before the write, so each written question
// must gain one entry in each set.
TEST_P(QuestionWriterTest, EachQuestionGetsItsRowAndItsExerciseSetEntries)
{
    db().exec(QStringLiteral("INSERT INTO Game (Game_id, mulu_id, course_id) VALUES (?, ?, ?), (?, ?, ?)"),
              {4, catalogue, course, 9, catalogue, course});
    QList<ImportedQuestion> batch;
    // i % 4 cycles the types 1 to 4, so each type occurs fifteen times among the sixty questions.
    for (int i = 0; i < 60; ++i)
        batch << question(1 + i % 4, QStringLiteral("第%1题").arg(i + 1));

    // write returns one id for each question, in batch order.
    const QList<int> ids = ImportedQuestionWriter(db(), course, catalogue).write(batch);
    ASSERT_EQ(ids.size(), 60);

    QSqlQuery q = db().exec(
        QStringLiteral(
            "SELECT ST_ID, TX, NANDU, ZHISHI, ZHONGYAO, ANSWERCOUNT, FENZHI, TIMEOVER, ZJTIMES, USED, "
            "HAVEMEDIA, TORFANSWER, A, B, C, D, E, F, ST_NR, ST_DA, NrWeb, DaWeb, NrText, NrPlain, "
            "DaPlain, MODIFYTIME FROM ") +
        db::courseTable(db::CourseTable::Stid, course) + QStringLiteral(" ORDER BY ST_ID"));
    int n = 0;
    QVariant firstTime;
    while (q.next()) {
        SCOPED_TRACE(n);
        const ImportedQuestion& e = batch[n];
        const int tx = e.parameters.tx;
        // Rows are read in ST_ID order and matched to ids[n], so the ids must rise in batch order.
        EXPECT_EQ(q.value(0).toInt(), ids[n]);
        EXPECT_EQ(q.value(1).toInt(), tx);
        EXPECT_EQ(q.value(2).toInt(), 2);
        EXPECT_EQ(q.value(3).toInt(), 3);
        EXPECT_EQ(q.value(4).toInt(), 4);
        EXPECT_EQ(q.value(5).toInt(), e.parameters.answerCount);
        EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 2.5);
        EXPECT_EQ(q.value(7).toInt(), 7);
        // ZJTIMES, USED and HAVEMEDIA are not taken from the question; they start at 0 and false.
        EXPECT_EQ(q.value(8).toInt(), 0);
        EXPECT_EQ(q.value(9).toInt(), 0);
        EXPECT_FALSE(q.value(10).toBool());
        // The true/false answer only for type 1, the letters only for types 2 and 3.
        EXPECT_EQ(q.value(11).isNull(), tx != 1);
        if (tx == 1)
            EXPECT_TRUE(q.value(11).toBool());
        QString letters;
        // Columns 12 to 17 are A to F; any set column adds its letter. Type 2 gives "B" because
        // its C flag is false, and type 3 gives "BC".
        for (int c = 12; c < 18; ++c) {
            EXPECT_EQ(q.value(c).isNull(), tx != 2 && tx != 3);
            if (q.value(c).toBool())
                letters += QChar(u'A' + (c - 12));
        }
        EXPECT_EQ(letters, tx == 2 ? QStringLiteral("B") : tx == 3 ? QStringLiteral("BC") : QString());
        EXPECT_EQ(q.value(18).toByteArray(), e.questionDocx);
        EXPECT_TRUE(q.value(19).isNull());
        EXPECT_EQ(q.value(20).toByteArray(), QByteArray("web\0copy", 8));
        EXPECT_FALSE(q.value(21).isNull());
        EXPECT_TRUE(q.value(21).toByteArray().isEmpty());
        EXPECT_EQ(q.value(22).toString(), e.nrText);
        EXPECT_EQ(q.value(23).toString(), e.questionPlain);
        // answerPlain was a null QString, so DaPlain is NULL rather than empty.
        EXPECT_TRUE(q.value(24).isNull());
        // One time for the whole batch, the database's.
        EXPECT_FALSE(q.value(25).isNull());
        // The first row's time is kept and every later row must equal it.
        if (n == 0)
            firstTime = q.value(25);
        EXPECT_EQ(q.value(25), firstTime);
        ++n;
    }
    EXPECT_EQ(n, 60);

    QSqlQuery sets = db().exec(QStringLiteral(
        "SELECT Game_id, st_id, Tx, FENZHI, Timeover FROM GameDetails ORDER BY Game_id, st_id"));
    QStringList entries;
    while (sets.next())
        entries << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(sets.value(0).toInt())
                       .arg(sets.value(1).toInt())
                       .arg(sets.value(2).toInt())
                       .arg(sets.value(3).toDouble())
                       .arg(sets.value(4).toInt());
    QStringList expected;
    // The expected entries are ordered by set and then by id, matching the ORDER BY only because
    // the ids rise with the batch. Each entry carries the question's type, score 2.5 and limit 7.
    for (int game : {4, 9})
        for (int i = 0; i < 60; ++i)
            expected << QStringLiteral("%1 %2 %3 2.5 7").arg(game).arg(ids[i]).arg(batch[i].parameters.tx);
    EXPECT_EQ(entries, expected);
}

// A catalogue that has a child, and an id with no catalogue row (999), are both refused with
// CatalogueChanged. The count over the whole table shows that neither write left a row.
TEST_P(QuestionWriterTest, ACatalogueThatChangedIsRefusedWithNothingWritten)
{
    const int parent = addCatalogue(QStringLiteral("上级"));
    addCatalogue(QStringLiteral("下级"), parent);
    EXPECT_THROW(ImportedQuestionWriter(db(), course, parent).write({question(1, QStringLiteral("a"))}),
                 ImportedQuestionWriter::CatalogueChanged);
    EXPECT_THROW(ImportedQuestionWriter(db(), course, 999).write({question(1, QStringLiteral("a"))}),
                 ImportedQuestionWriter::CatalogueChanged);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM ") + db::courseTable(db::CourseTable::Stid, course))
            .toInt(),
        0);
}

// Another user deletes the catalogue and has not committed yet when a batch of the import comes: the
// batch waits for him and then finds the catalogue gone.
TEST_P(QuestionWriterTest, ABatchWaitsForADeletionOfItsCatalogueAndWritesNothing)
{
    // An exercise set in the catalogue; after the refusal it must have no entries.
    db().exec(QStringLiteral("INSERT INTO Game (Game_id, mulu_id, course_id) VALUES (?, ?, ?)"),
              {4, catalogue, course});
    // A second connection, whose open transaction locks the catalogue row and deletes it without
    // committing, so the row lock stays held.
    std::unique_ptr<db::Database> other = scratch().connectAgain(QStringLiteral("deleting-user"));
    auto deleting = std::make_unique<db::Transaction>(*other);
    db::CatalogueRows rows(*other, db::CatalogueKind::Question, course);
    ASSERT_TRUE(rows.lockRow(catalogue));
    ASSERT_TRUE(rows.deleteRow(catalogue));

    enum class Outcome
    {
        None,
        Written,
        Refused,
        Failed
    };
    // Atomic because the main thread reads it while the worker may be writing. failure is plain
    // and is read only after join.
    std::atomic<Outcome> outcome = Outcome::None;
    std::string failure;
    std::thread importing([&] {
        try {
            // The worker opens its own connection, so its write has to wait on the lock held by
            // the other transaction.
            std::unique_ptr<db::Database> mine = scratch().connectAgain(QStringLiteral("importing-user"));
            ImportedQuestionWriter(*mine, course, catalogue).write({question(2, QStringLiteral("a"))});
            outcome = Outcome::Written;
        } catch (const ImportedQuestionWriter::CatalogueChanged&) {
            outcome = Outcome::Refused;
        } catch (const std::exception& e) {
            failure = e.what();
            outcome = Outcome::Failed;
        }
    });
    // If the writer did not wait on the lock it would finish within this pause, and outcome would
    // no longer be None.
    QThread::msleep(700);
    EXPECT_EQ(outcome.load(), Outcome::None) << "the batch did not wait for the deletion";
    // Committing releases the lock. The waiting writer then finds the row gone and must throw
    // CatalogueChanged.
    deleting->commit();
    importing.join();

    // Any other exception lands in Failed; its text is streamed to help read the failure.
    EXPECT_EQ(outcome.load(), Outcome::Refused) << failure;
    EXPECT_EQ(rowsIn(catalogue), 0);
    // Neither a question row nor an exercise-set entry may be left, although set 4 existed.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM GameDetails")).toInt(), 0);
}

KORVO_DB_TEST_SUITE(QuestionWriterTest);

} // namespace
