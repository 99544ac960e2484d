// Multi-row inserts with bound values on both engines: ids in the order of the rows, statements split
// at the engine's limit on bound values, a failing row taking back the whole batch, and every kind of
// value (NULLs, blobs) stored exactly as a single-row statement through Database::exec stores it.
#include "TestDatabase.h"

#include "db/BatchInsert.h"
#include "db/BulkStatement.h"
#include "db/ExerciseSets.h"
#include "db/Transaction.h"

#include <QDateTime>

using namespace korvo;
using namespace korvo::db;

namespace {

class BatchInsertTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        initSchema();
    }

    void createTable(const QString& name, const QString& columns)
    {
        db().execDdl(db().dialect().ddl(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") +
                                        columns + QLatin1Char(')')));
    }

    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }
};

// 7,000 rows of ten values are more than one statement binds on either engine.
TEST_P(BatchInsertTest, IdsFollowTheRowsAcrossStatementsSplitAtTheEnginesLimit)
{
    QStringList columns = {QStringLiteral("tag")};
    for (int i = 1; i < 10; ++i)
        columns << QStringLiteral("v%1").arg(i);
    createTable(QStringLiteral("wide"), QStringLiteral("id {ID}, ") +
                                            columns.join(QStringLiteral(" INTEGER, ")) +
                                            QStringLiteral(" INTEGER"));
    // Ids already taken, so that the new ones do not start at 1.
    db().exec(QStringLiteral("INSERT INTO wide (tag) VALUES (?), (?), (?)"), {-1, -2, -3});

    constexpr int Rows = 7001; // not a multiple of either engine's rows per statement
    Transaction tx(db());
    BatchInsert rows(db(), QStringLiteral("wide"), columns, QStringLiteral("id"));
    EXPECT_EQ(rows.rowsPerStatement(), BulkStatement::maxValues(GetParam()) / 10);
    for (int r = 0; r < Rows; ++r) {
        QVariantList values{r};
        for (int i = 1; i < 10; ++i)
            values << r * 10 + i;
        rows.add(values);
    }
    EXPECT_GT(rows.rowsWritten(), 0); // a full statement went before the end
    EXPECT_GT(rows.waitingRows(), 0);
    rows.flush();
    tx.commit();

    EXPECT_EQ(rows.rowsWritten(), Rows);
    ASSERT_EQ(rows.ids().size(), Rows);
    QHash<qint64, int> tagOf;
    QSqlQuery q = db().exec(QStringLiteral("SELECT id, tag, v9 FROM wide WHERE tag >= 0"));
    while (q.next()) {
        tagOf.insert(q.value(0).toLongLong(), q.value(1).toInt());
        EXPECT_EQ(q.value(2).toInt(), q.value(1).toInt() * 10 + 9);
    }
    ASSERT_EQ(tagOf.size(), Rows);
    for (int r = 0; r < Rows; ++r)
        ASSERT_EQ(tagOf.value(rows.ids()[r], -1), r) << "row " << r;
}

TEST_P(BatchInsertTest, AFailingRowTakesBackTheWholeBatch)
{
    createTable(QStringLiteral("strict"), QStringLiteral("id {ID}, name {TEXT} NOT NULL"));
    {
        Transaction tx(db());
        BatchInsert rows(db(), QStringLiteral("strict"), {QStringLiteral("name")}, QStringLiteral("id"));
        rows.setMaxRowsPerStatement(2);
        rows.add({QStringLiteral("a")});
        rows.add({QStringLiteral("b")}); // written: the statement is full
        EXPECT_EQ(rows.rowsWritten(), 2);
        rows.add({QStringLiteral("c")});
        try {
            rows.add({QVariant()});
            ADD_FAILURE() << "a NULL went into a NOT NULL column";
        } catch (const DbError& e) {
            // The message names the statement without its thousands of marks.
            EXPECT_LT(std::string(e.what()).size(), 1000u);
            EXPECT_NE(std::string(e.what()).find("INSERT INTO strict"), std::string::npos);
        }
        EXPECT_EQ(rows.waitingRows(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("strict")), 0);

    // A row of the wrong width is refused before anything is sent.
    BatchInsert rows(db(), QStringLiteral("strict"), {QStringLiteral("name")});
    EXPECT_THROW(rows.add({QStringLiteral("x"), 1}), DbError);
}

// On PostgreSQL a bulk statement runs with a generic plan and lz4 for large values; the caller's
// transaction keeps its own settings, the first time on a connection and after.
TEST_P(BatchInsertTest, BulkSettingsHoldForTheStatementAlone)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "settings of the PostgreSQL server";
    const QString settings = QStringLiteral("SELECT current_setting('plan_cache_mode') || ' ' || "
                                            "current_setting('default_toast_compression')");
    const QString before = db().scalar(settings).toString();
    EXPECT_EQ(before, QStringLiteral("auto pglz"));
    Transaction tx(db());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const BulkStatement::Result inside = BulkStatement::run(db(), settings, {});
        ASSERT_EQ(inside.rows.size(), 1);
        EXPECT_EQ(inside.rows[0].value(0).toString(), QStringLiteral("force_generic_plan lz4"));
        EXPECT_EQ(db().scalar(settings).toString(), before);
    }
    tx.commit();
    EXPECT_EQ(db().scalar(settings).toString(), before);
}

// Each row goes in once through a batch and once as a single-row statement through Database::exec;
// what comes back must be the same, column by column.
TEST_P(BatchInsertTest, ValuesAreStoredAsDatabaseExecStoresThem)
{
    const QStringList columns = {QStringLiteral("tag"), QStringLiteral("i"),    QStringLiteral("big"),
                                 QStringLiteral("f"),   QStringLiteral("n"),    QStringLiteral("b"),
                                 QStringLiteral("t"),   QStringLiteral("blob"), QStringLiteral("d")};
    createTable(
        QStringLiteral("kinds"),
        QStringLiteral("id {ID}, tag INTEGER, i INTEGER, big BIGINT, f {FLOAT}, n NUMERIC(4,1), b {BIT}, "
                       "t {TEXT}, blob {BLOB}, d {DATETIME}"));
    QByteArray everyByte;
    for (int c = 0; c < 256; ++c)
        everyByte.append(char(c));
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
    const QList<QVariantList> cases = {
        // Every kind of NULL: none, a typed null, a null text and blob, an invalid time.
        {QVariant(QMetaType(QMetaType::Int)), QVariant(QMetaType(QMetaType::LongLong)),
         QVariant(QMetaType(QMetaType::Double)), QVariant(), QVariant(QMetaType(QMetaType::Bool)),
         QVariant(QString()), QVariant(QByteArray()), QVariant(QDateTime())},
        {42, qlonglong(1) << 40, 0.1, 5.55, true, QStringLiteral("it's \"?\" \\ 题目\r\n"), everyByte, when},
        {-7, qlonglong(-3), 1e300, -0.05, false, QStringLiteral(""), QByteArray(""), when.toUTC()},
        {int(2147483647), qlonglong(9007199254740993LL), 2.5f, 12, false, QStringLiteral("?"),
         QByteArray(1, '\0'), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))},
    };

    Transaction tx(db());
    BatchInsert rows(db(), QStringLiteral("kinds"), columns, QStringLiteral("id"));
    for (int i = 0; i < cases.size(); ++i)
        rows.add(QVariantList{i} + cases[i]);
    rows.flush();
    const QString single = QStringLiteral("INSERT INTO kinds (") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < cases.size(); ++i)
        db().exec(single, QVariantList{100 + i} + cases[i]);
    tx.commit();

    const auto row = [this, &columns](int tag) {
        QSqlQuery q = db().exec(QStringLiteral("SELECT ") + columns.mid(1).join(QLatin1Char(',')) +
                                    QStringLiteral(" FROM kinds WHERE tag = ?"),
                                {tag});
        EXPECT_TRUE(q.next());
        QVariantList values;
        for (int c = 0; c < columns.size() - 1; ++c)
            values << q.value(c);
        return values;
    };
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantList batched = row(i);
        const QVariantList alone = row(100 + i);
        for (int c = 0; c < batched.size(); ++c) {
            SCOPED_TRACE(columns[c + 1].toStdString());
            EXPECT_EQ(batched[c].isNull(), alone[c].isNull());
            EXPECT_EQ(batched[c], alone[c]);
        }
    }
    // What the first rows hold, spelt out.
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT count(*) FROM kinds WHERE tag IN (0, 100) AND i IS NULL AND big IS "
                              "NULL AND f IS NULL AND n IS NULL AND b IS NULL AND t IS NULL AND blob "
                              "IS NULL AND d IS NULL"))
                  .toInt(),
              2);
    const QVariantList second = row(1);
    EXPECT_EQ(second[6].toByteArray(), everyByte);
    EXPECT_EQ(second[5].toString(), QStringLiteral("it's \"?\" \\ 题目\r\n"));
    EXPECT_EQ(second[1].toLongLong(), qlonglong(1) << 40);
    const QVariantList third = row(2);
    EXPECT_FALSE(third[5].isNull());
    EXPECT_FALSE(third[6].isNull());
    EXPECT_TRUE(third[6].toByteArray().isEmpty());
    EXPECT_EQ(row(3)[6].toByteArray(), QByteArray(1, '\0'));
}

TEST_P(BatchInsertTest, ExerciseSetsTakeManyQuestionsAtOnce)
{
    for (const auto& [game, mulu, course] : {std::tuple{10, 5, 1}, {11, 5, 1}, {12, 6, 1}, {13, 5, 2}})
        db().exec(QStringLiteral("INSERT INTO Game (Game_id, mulu_id, course_id) VALUES (?, ?, ?)"),
                  {game, mulu, course});
    ExerciseSets sets(db());
    EXPECT_EQ(sets.addQuestions(1, 5, {{100, 2, 2.5, 60}, {101, 4, 10, 5}, {102, 1, 0.5, 1}}), 6);
    EXPECT_EQ(sets.addQuestions(1, 7, {{103, 1, 1, 1}}), 0); // a catalogue without sets
    EXPECT_EQ(sets.addQuestions(1, 5, {}), 0);
    QSqlQuery q = db().exec(QStringLiteral(
        "SELECT Game_id, st_id, Tx, Reserved, FENZHI, Timeover FROM GameDetails ORDER BY Game_id, st_id"));
    QStringList added;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << q.value(i).toString();
        added << row.join(QLatin1Char(' '));
    }
    EXPECT_EQ(added, (QStringList{"10 100 2 0 2.5 60", "10 101 4 0 10 5", "10 102 1 0 0.5 1",
                                  "11 100 2 0 2.5 60", "11 101 4 0 10 5", "11 102 1 0 0.5 1"}));
}

KORVO_DB_TEST_SUITE(BatchInsertTest);

} // namespace
