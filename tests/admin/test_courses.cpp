/*
 * Tests course administration and the conversion of old questions against each engine the suite
 * runs with. CourseAdmin is checked for adding, renaming and removing a course together with its
 * tables and full-text index, for refusing when built with 60, and for refilling the full-text
 * index. FormatConversion is checked for filling NrText, NrPlain and the web columns of questions
 * that hold only documents, counting unreadable ones, reporting once per question, and resuming
 * after a stop. Questions are planted through addOldQuestion() from typed text or fixture files,
 * and searched back through found() using the dialect's full-text condition.
 */
#include "AdminTestSupport.h"
#include "TestDatabase.h"

#include "admin/CourseAdmin.h"
#include "admin/FormatConversion.h"
#include "db/Dialect.h"
#include "db/FullText.h"
#include "db/Transaction.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/TableSpec.h"

#include <QFile>

using namespace korvo;
using admin::AdminOutcome;
using admin::CourseAdmin;
using admin::FormatConversion;

namespace {

// Reads a file under the word fixtures directory. A file that cannot be opened fails the test and
// yields empty bytes.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(KORVO_FIXTURES "/word/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Builds a new document holding the given text and returns its bytes, for use as ST_NR or ST_DA.
QByteArray typed(const QString& text)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder(doc).typeText(text);
    return doc.toBytes();
}

class CoursesTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        org = std::make_unique<test::Organisation>(db());
    }

    // A question as a bank from before the text columns has it: documents only.
    int addOldQuestion(int course, int mulu, int tx, const QVariant& nr, const QVariant& da)
    {
        // Only the document columns are set, so NrText stays NULL, as FormatConversion expects of
        // a question to convert. NANDU, ZHISHI and ZHONGYAO are fixed at 1, and the new ST_ID is
        // returned.
        return int(db().insert(QStringLiteral("INSERT INTO ") +
                                   db::courseTable(db::CourseTable::Stid, course) +
                                   QStringLiteral(" (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, ST_NR, ST_DA) "
                                                  "VALUES (?, ?, 1, 1, 1, ?, ?)"),
                               {mulu, tx, nr, da}, QStringLiteral("ST_ID")));
    }

    QList<int> found(int course, const QString& term)
    {
        // The condition is written for the alias s, which the query below gives the table. Ids
        // come back in ST_ID order so they can be compared as lists.
        const db::SqlCondition c =
            db().dialect().containsText(course, QStringLiteral("s"), db::FullText::Column::Question, term);
        QSqlQuery q = db().exec(QStringLiteral("SELECT s.ST_ID FROM ") +
                                    db::courseTable(db::CourseTable::Stid, course) +
                                    QStringLiteral(" s WHERE ") + c.sql + QStringLiteral(" ORDER BY s.ST_ID"),
                                c.values);
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    std::unique_ptr<test::Organisation> org;
};

TEST_P(CoursesTest, CoursesAreAddedRenamedAndDeletedWithTheirTables)
{
    // Built with 5, CourseAdmin may manage courses; built with 60 further down, it is refused.
    CourseAdmin courses(db(), 5);
    const AdminOutcome added = courses.add(QStringLiteral("继电保护"));
    ASSERT_TRUE(added.isDone());
    const int c = added.id;
    QSqlQuery q = db().exec(QStringLiteral("SELECT TX_ID, TX_NAME FROM ") +
                            db::courseTable(db::CourseTable::Tx, c) + QStringLiteral(" ORDER BY TX_ID"));
    QStringList types;
    // Only the first three question types are compared, in TX_ID order.
    while (q.next() && types.size() < 3)
        types << q.value(0).toString() + q.value(1).toString();
    // finish() releases the result set before the rename and removal run on the same connection.
    q.finish();
    EXPECT_EQ(types, (QStringList{QStringLiteral("1判断题"), QStringLiteral("2单项选择题"),
                                  QStringLiteral("3多项选择题")}));

    ASSERT_TRUE(courses.rename(c, QStringLiteral("继电保护基础")).isDone());
    EXPECT_EQ(courses.courses().last().name, QStringLiteral("继电保护基础"));
    // Renaming id 9999, which does not exist, returns the not-found message.
    EXPECT_EQ(courses.rename(9999, QStringLiteral("x")).message, QStringLiteral("没有找到您要改名的课程！"));

    ASSERT_TRUE(courses.remove(c).isDone());
    // Removal leaves no per-course table and no full-text index behind.
    for (db::CourseTable t : db::AllCourseTables)
        EXPECT_FALSE(db().tableExists(db::courseTable(t, c))) << db::courseTable(t, c).toStdString();
    EXPECT_FALSE(db::FullText::exists(db(), c));
    // A second removal finds nothing and returns the not-found message.
    EXPECT_EQ(courses.remove(c).message, QStringLiteral("没有找到您要删除的课程！"));

    // A manager manages no courses.
    EXPECT_EQ(CourseAdmin(db(), 60).add(QStringLiteral("x")).kind, AdminOutcome::Kind::Refused);
    EXPECT_EQ(CourseAdmin(db(), 60).remove(org->course).kind, AdminOutcome::Kind::Refused);
    // The refused removal left the course's table in place.
    EXPECT_TRUE(db().tableExists(org->stid));
}

TEST_P(CoursesTest, TheFullTextFillRebuildsTheIndexFromTheQuestionTexts)
{
    const int mulu = org->addCatalogue(QStringLiteral("第一章"));
    const int id =
        addOldQuestion(org->course, mulu, 1, typed(QStringLiteral("x")), typed(QStringLiteral("y")));
    // NrPlain is set by hand, since the question was inserted with documents only.
    db().exec(QStringLiteral("UPDATE ") + org->stid + QStringLiteral(" SET NrPlain = ? WHERE ST_ID = ?"),
              {QStringLiteral("变压器的额定容量"), id});
    ASSERT_EQ(found(org->course, QStringLiteral("额定容量")), QList<int>{id});
    if (db().engine() == db::Engine::SQLite) {
        // The index lost its rows (a damaged or half-restored file): nothing is found until it is filled.
        db().execDdl(QStringLiteral("DELETE FROM ") + db::FullText::textTable(org->course));
        // The FTS5 'rebuild' command rereads the text table, which is now empty, so the index ends
        // with no rows.
        db().execDdl(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')")
                         .arg(db::FullText::indexTable(org->course)));
        ASSERT_TRUE(found(org->course, QStringLiteral("额定容量")).isEmpty());
    }
    // rebuildFullText refills the index from the question texts. Afterwards both the phrase and
    // its prefix 额定 match.
    ASSERT_TRUE(CourseAdmin(db(), 5).rebuildFullText(org->course).isDone());
    EXPECT_EQ(found(org->course, QStringLiteral("额定容量")), QList<int>{id});
    EXPECT_EQ(found(org->course, QStringLiteral("额定")), QList<int>{id});

    // A course whose index was dropped gets one.
    {
        db::Transaction tx(db());
        db::FullText::drop(db(), org->course);
        tx.commit();
    }
    // Rebuilding a course that has no index creates one and fills it.
    ASSERT_TRUE(CourseAdmin(db(), 5).rebuildFullText(org->course).isDone());
    EXPECT_TRUE(db::FullText::exists(db(), org->course));
    EXPECT_EQ(found(org->course, QStringLiteral("额定容量")), QList<int>{id});
    // A course that does not exist yields the failure message.
    EXPECT_EQ(CourseAdmin(db(), 5).rebuildFullText(9999).message, QStringLiteral("全文填充失败！"));
}

TEST_P(CoursesTest, FormatConversionFillsTheTextsOfOldQuestionsOnceInEveryCourse)
{
    const int m1 = org->addCatalogue(QStringLiteral("第一章"));
    // 130 characters, so NrText keeps only the first 100.
    const QString longText = QStringLiteral("题").repeated(130);
    word::DocxPackage tableFirst = word::DocxPackage::createEmpty();
    {
        word::DocumentBuilder b(tableFirst);
        // A one-by-two table with text in its first cell only, so the document starts with a table
        // instead of a paragraph.
        word::TableSpec shape;
        shape.rows = 1;
        shape.columns = 2;
        const pugi::xml_node table = b.addTable(shape);
        word::DocumentBuilder::setCellText(table, 0, 0, QStringLiteral("表格中的题目"));
    }
    struct Question
    {
        const char* what;
        int tx;
        QVariant nr, da;
        QString nrText; // expected
    };
    // An empty expected nrText means only the cross-check against the document below applies. The
    // two-paragraph question keeps just its first paragraph with its \r ending, and the question
    // without documents gets a lone \r.
    const QList<Question> bank = {
        {"true/false, typed", 1, typed(QStringLiteral("电流的单位是安培。\r第二段")),
         typed(QStringLiteral("√")), QStringLiteral("电流的单位是安培。\r")},
        {"single choice, Word 2013",
         2,
         fixture(QStringLiteral("transfer/word2013-question.docx")),
         typed(QStringLiteral("A")),
         {}},
        {"multiple choice, Word for the web, table first",
         3,
         fixture(QStringLiteral("transfer/web-table-first.docx")),
         typed(QStringLiteral("ABC")),
         {}},
        {"calculation, long first paragraph", 4, typed(longText), typed(QStringLiteral("答案")),
         longText.left(100)},
        {"drawing, LibreOffice",
         6,
         fixture(QStringLiteral("sample.docx")),
         QVariant(QMetaType::fromType<QByteArray>()),
         {}},
        {"essay, table first", 7, tableFirst.toBytes(), typed(QStringLiteral("要点")),
         QStringLiteral("表格中的题目\r")},
        {"skill, no documents", 8, QVariant(QMetaType::fromType<QByteArray>()),
         QVariant(QMetaType::fromType<QByteArray>()), QStringLiteral("\r")},
    };
    QList<int> ids;
    for (const Question& q : bank)
        ids << addOldQuestion(org->course, m1, q.tx, q.nr, q.da);
    // A question of the other course, and one that the engine cannot read (a legacy .doc).
    db().execDdl(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::Mulu, org->otherCourse) +
                 QStringLiteral(" (MULU_NAME, ID_PARENT) VALUES ('x', 0)"));
    const int otherId = addOldQuestion(org->otherCourse, 1, 5, typed(QStringLiteral("简答：什么是电压？")),
                                       typed(QStringLiteral("电势差")));
    // These bytes are not a document the engine can open, so this question counts as unreadable
    // and keeps a NULL NrText.
    const int legacy =
        addOldQuestion(org->course, m1, 5, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 legacy", 16),
                       typed(QStringLiteral("x")));

    FormatConversion conversion(db());
    // Pending spans every course: the seven bank questions, the other course's question and the
    // unreadable one, 9 in all.
    ASSERT_EQ(conversion.pending(), bank.size() + 2);
    int reports = 0;
    // The callback fires once per question, readable or not, giving 9 reports; 8 are converted
    // because one is unreadable.
    const FormatConversion::Outcome first = conversion.run([&](int done, int total) {
        ++reports;
        EXPECT_LE(done, total);
        return true;
    });
    EXPECT_EQ(first.total, bank.size() + 2);
    EXPECT_EQ(first.converted, bank.size() + 1);
    EXPECT_EQ(first.unreadable, 1);
    EXPECT_FALSE(first.stopped);
    EXPECT_EQ(reports, bank.size() + 2);

    for (int i = 0; i < bank.size(); ++i) {
        QSqlQuery q = db().exec(QStringLiteral("SELECT NrText, NrWeb, DaWeb, NrPlain, DaPlain, ST_NR FROM ") +
                                    org->stid + QStringLiteral(" WHERE ST_ID = ?"),
                                {ids[i]});
        ASSERT_TRUE(q.next()) << bank[i].what;
        const QString nrText = q.value(0).toString();
        // NrText is set even when the first paragraph is empty, and is never longer than 100
        // characters.
        EXPECT_FALSE(q.value(0).isNull()) << bank[i].what;
        EXPECT_LE(nrText.size(), 100) << bank[i].what;
        if (!bank[i].nrText.isEmpty()) {
            EXPECT_EQ(nrText, bank[i].nrText) << bank[i].what;
        }
        // Both web columns start with a MIME header, even for the question whose answer document
        // is NULL.
        EXPECT_TRUE(q.value(1).toByteArray().startsWith("MIME-Version")) << bank[i].what;
        EXPECT_TRUE(q.value(2).toByteArray().startsWith("MIME-Version")) << bank[i].what;
        // The same texts the question bank keeps for the document.
        if (!q.value(5).toByteArray().isEmpty()) {
            word::DocxPackage doc = word::DocxPackage::fromBytes(q.value(5).toByteArray());
            EXPECT_EQ(q.value(3).toString(), word::DocumentText::plainText(doc)) << bank[i].what;
            EXPECT_EQ(nrText, word::DocumentText::firstParagraph(doc).left(100)) << bank[i].what;
        }
    }
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT NrText FROM ") +
                                 db::courseTable(db::CourseTable::Stid, org->otherCourse) +
                                 QStringLiteral(" WHERE ST_ID = ?"),
                             {otherId})
                     .isNull());
    // The unreadable question stays NULL, so a later run tries it again.
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT NrText FROM ") + org->stid + QStringLiteral(" WHERE ST_ID = ?"),
                    {legacy})
            .isNull());
    // The converted texts are searchable.
    EXPECT_EQ(found(org->otherCourse, QStringLiteral("什么是电压")), QList<int>{otherId});

    // A second run does only what is still without NrText: the unreadable one, and a question added since.
    const int added =
        addOldQuestion(org->course, m1, 1, typed(QStringLiteral("新题")), typed(QStringLiteral("×")));
    // Total is 2: the unreadable question, still NULL, and the newly added one. Only the new one
    // converts.
    const FormatConversion::Outcome second = conversion.run();
    EXPECT_EQ(second.total, 2);
    EXPECT_EQ(second.converted, 1);
    EXPECT_EQ(second.unreadable, 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT NrText FROM ") + org->stid + QStringLiteral(" WHERE ST_ID = ?"),
                    {added})
            .toString(),
        QStringLiteral("新题\r"));
}

TEST_P(CoursesTest, AStoppedConversionKeepsWhatItDidAndTheNextRunGoesOn)
{
    const int m1 = org->addCatalogue(QStringLiteral("第一章"));
    // Ten more than one batch, so the run spans more than one batch.
    const int count = FormatConversion::BatchSize + 10;
    for (int i = 0; i < count; ++i)
        addOldQuestion(org->course, m1, 1, typed(QStringLiteral("题%1").arg(i)), typed(QStringLiteral("√")));
    FormatConversion conversion(db());
    // Returning false once done reaches 5 stops the run after the fifth question; those five stay
    // converted.
    const FormatConversion::Outcome stopped = conversion.run([](int done, int) { return done < 5; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.converted, 5);
    // The remaining questions stay pending, and the next run converts exactly them.
    EXPECT_EQ(conversion.pending(), count - 5);
    const FormatConversion::Outcome rest = conversion.run();
    EXPECT_EQ(rest.converted, count - 5);
    EXPECT_EQ(conversion.pending(), 0);
}

// Registers CoursesTest's TEST_P cases for each engine parameter.
KORVO_DB_TEST_SUITE(CoursesTest);

} // namespace
