/*
 * Runs the paper typesetter end to end against a test database. SetUp builds a PaperBank on the
 * database that DbTest prepares. Each test fills that bank with question types, a paper and linked
 * questions, then typesets the paper through the fixture's helper. It reads back the plain text of
 * the three Word packages the result carries (paper, answers, review) and checks headings,
 * numbering, placeholders, the score box and the page-number fields. The last test checks how
 * QuestionTypeOrder saves a new type order.
 */
#include "LayoutTestSupport.h"
#include "PackageChecks.h"
#include "TestDatabase.h"

#include "layout/LayoutDocuments.h"
#include "layout/PaperTypesetter.h"
#include "layout/QuestionTypeOrder.h"
#include "layout/SheetNumbering.h"
#include "layout/TypesetSource.h"
#include "word/BodyUnits.h"
#include "word/DocumentText.h"

#include <QRegularExpression>

using namespace korvo;
using namespace korvo::layout;
using layout::test::PaperBank;

namespace {

// Parses the package bytes and flattens its body to text, so the tests match paragraphs ending in
// "\r" and table cells ending in "\r\a".
QString textOf(const QByteArray& docx)
{
    word::DocxPackage p = word::DocxPackage::fromBytes(docx);
    return word::DocumentText::plainText(p);
}

class TypesettingTest : public korvo::test::DbTest
{
protected:
    // The base setup must run first because the bank writes its rows through db().
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<PaperBank>(db());
    }

    // Builds a fresh typesetter on each call, for the bank's course with the built-in layout
    // documents. Omitting settings gives default-constructed LayoutSettings.
    PaperTypesetter::Result typeset(int paper, paperbank::LayoutSettings settings = {})
    {
        PaperTypesetter t(db(), bank->course, settings, LayoutDocuments::builtIn());
        return t.typeset(paper, nullptr);
    }

    // Held by pointer because it can only be built once DbTest::SetUp has made db() usable.
    std::unique_ptr<PaperBank> bank;
};

TEST_P(TypesettingTest, EqualAndDifferingScoresGiveTheirHeadingForms)
{
    // The third argument of addType differs for each type. The text given as the second argument
    // reappears verbatim in the section heading.
    const int single = bank->addType(QStringLiteral("单选题"), QStringLiteral("每题只有一个正确答案，"), 1);
    const int essay = bank->addType(QStringLiteral("简答题"), QString(), 2);
    const int paper = bank->addPaper(QStringLiteral("期末考试"));
    // Ten questions of 2 points each give the equal-score heading: "每题2分，共10题20分".
    for (int i = 1; i <= 10; ++i)
        bank->addLinked(paper, single, 1, 2, QStringLiteral("单选第%1题").arg(i));
    bank->addLinked(paper, essay, 2, 2, QStringLiteral("简答甲"));
    bank->addLinked(paper, essay, 2, 3, QStringLiteral("简答乙"));
    // Scores of 2, 3 and 2.5 differ, so the heading gives only the count and the sum, 7.5. Each
    // question carries its own score instead.
    bank->addLinked(paper, essay, 2, 2.5, QStringLiteral("简答丙"));

    const PaperTypesetter::Result r = typeset(paper);
    ASSERT_EQ(r.outcome, PaperTypesetter::Outcome::Done);
    const QString text = textOf(r.documents.paper);
    // Section numbers use Chinese numerals, and question numbering restarts at 1 in each section.
    EXPECT_TRUE(text.contains(QStringLiteral(" 一、单选题（每题只有一个正确答案，每题2分，共10题20分）\r")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" 二、简答题（共3题7.5分）\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("1. 简答甲(2分)\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("2. 简答乙(3分)\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("3. 简答丙(2.5分)\r")));
    // Questions in an equal-score section print no per-question score.
    EXPECT_TRUE(text.contains(QStringLiteral("10. 单选第10题\r"))) << "no score after equal scores";

    // Answer and review papers: the heading without "每题", the answers, and in the review each
    // question followed by its answer.
    const QString answers = textOf(r.documents.answers);
    // The answer paper's title is the paper name followed by "答案卷"; the review paper's title ends
    // in "复习卷".
    EXPECT_TRUE(answers.startsWith(QStringLiteral("期末考试答案卷\r")));
    EXPECT_TRUE(answers.contains(QStringLiteral(" 一、单选题（每题只有一个正确答案，共10题20分）\r")));
    EXPECT_TRUE(answers.contains(QStringLiteral("2. 答简答乙\r")));
    const QString review = textOf(r.documents.review);
    EXPECT_TRUE(review.startsWith(QStringLiteral("期末考试复习卷\r")));
    // In the review, the answer follows its question as the next paragraph, after "答案：".
    EXPECT_TRUE(review.contains(QStringLiteral("3. 简答丙\r答案：答简答丙\r")));

    // Each of the three packages must pass the shared package check, not only the printed paper.
    for (const QByteArray* d : {&r.documents.paper, &r.documents.answers, &r.documents.review})
        word::test::expectValidPackage(*d);

    // Stored together, the changed mark cleared.
    QSqlQuery q = db().exec(QStringLiteral("SELECT SJ_NR, SJ_DA, SJ_NRDA, Changed FROM ") +
                                bank->table(db::CourseTable::Sjk) + QStringLiteral(" WHERE SJ_ID = ?"),
                            {paper});
    // SJ_NR, SJ_DA and SJ_NRDA hold the paper, the answers and the review byte for byte.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toByteArray(), r.documents.paper);
    EXPECT_EQ(q.value(1).toByteArray(), r.documents.answers);
    EXPECT_EQ(q.value(2).toByteArray(), r.documents.review);
    // Typesetting clears the Changed flag of the paper row.
    EXPECT_FALSE(q.value(3).toBool());
}

TEST_P(TypesettingTest, MissingQuestionPrintsThePlaceholderUnderItsNumber)
{
    const int type = bank->addType(QStringLiteral("判断题"), QString(), 1);
    const int paper = bank->addPaper(QStringLiteral("缺题试卷"));
    bank->addLinked(paper, type, 1, 2, QStringLiteral("第一题在"));
    const int gone = bank->addLinked(paper, type, 1, 2, QStringLiteral("第二题删了"));
    bank->addLinked(paper, type, 1, 2, QStringLiteral("第三题在"));
    // The question row is deleted but its link to the paper stays, so the typesetter meets a link
    // with no question behind it.
    db().exec(QStringLiteral("DELETE FROM ") + bank->table(db::CourseTable::Stid) +
                  QStringLiteral(" WHERE ST_ID = ?"),
              {gone});

    const PaperTypesetter::Result r = typeset(paper);
    ASSERT_EQ(r.outcome, PaperTypesetter::Outcome::Done);
    for (const QByteArray* d : {&r.documents.paper, &r.documents.answers, &r.documents.review}) {
        const QString text = textOf(*d);
        // The placeholder takes the missing question's number in all three documents, and no text
        // of the deleted question survives.
        EXPECT_TRUE(text.contains(QStringLiteral("2. 【试题缺失：该题已从题库中删除】\r")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("第二题删了")));
        // Numbering carries on after the gap instead of closing it up.
        EXPECT_TRUE(text.contains(QStringLiteral("3. ")));
    }
    // The section still counts the question it lists.
    EXPECT_TRUE(textOf(r.documents.paper).contains(QStringLiteral("每题2分，共3题6分）")));
}

TEST_P(TypesettingTest, TwentySixSectionsAreNumberedAndBoxed)
{
    const int paper = bank->addPaper(QStringLiteral("二十六种题型"));
    // Type i gets i as the third argument of addType and a single question of 1 point.
    for (int i = 1; i <= 26; ++i) {
        const int type = bank->addType(QStringLiteral("题型%1").arg(i), QString(), i);
        bank->addLinked(paper, type, i, 1, QStringLiteral("题型%1的题").arg(i));
    }
    const PaperTypesetter::Result r = typeset(paper);
    ASSERT_EQ(r.outcome, PaperTypesetter::Outcome::Done);
    const QString text = textOf(r.documents.paper);
    // Sections past twenty still get correct Chinese numerals, e.g. 二十五 and 二十六.
    EXPECT_TRUE(text.contains(QStringLiteral(" 二十五、题型25（每题1分，共1题1分）\r")));
    EXPECT_TRUE(text.contains(QStringLiteral(" 二十六、题型26（每题1分，共1题1分）\r")));
    // The score box lists every section and ends with the total.
    EXPECT_TRUE(text.contains(QStringLiteral("二十五\r\a")));
    // After the last section cell come the "总 分" and "审核分" cells, each closed by "\r\a".
    EXPECT_TRUE(text.contains(QStringLiteral("二十六\r\a总 分\r\a审核分\r\a")));
    word::test::expectValidPackage(r.documents.paper);
}

TEST_P(TypesettingTest, SectionsFollowThePaperOrderAndCountOnlyTheirOwnQuestions)
{
    // Rows of one type split by another type in the paper's order make two sections of that type.
    const int a = bank->addType(QStringLiteral("计算题"), QString(), 1);
    // Only this type has heading text; the plan below checks that it, and not the other type, gets
    // wider line spacing.
    const int b = bank->addType(QStringLiteral("填空题"), QStringLiteral("把答案填在横线上，"), 2);
    const int paper = bank->addPaper(QStringLiteral("分开的题型"));
    bank->addLinked(paper, a, 1, 4, QStringLiteral("计算一"));
    bank->addLinked(paper, b, 2, 1, QStringLiteral("填空一"));
    bank->addLinked(paper, a, 3, 5, QStringLiteral("计算二"));
    bank->addLinked(paper, a, 3, 5, QStringLiteral("计算三"));

    const PaperTypesetter::Result r = typeset(paper);
    const QString text = textOf(r.documents.paper);
    // Finding each heading immediately followed by its questions shows that the count, the total
    // and the numbering all cover just that section.
    const qsizetype first = text.indexOf(QStringLiteral(" 一、计算题（每题4分，共1题4分）\r1. 计算一\r"));
    const qsizetype second =
        text.indexOf(QStringLiteral(" 二、填空题（把答案填在横线上，每题1分，共1题1分）\r1. 填空一\r"));
    const qsizetype third =
        text.indexOf(QStringLiteral(" 三、计算题（每题5分，共2题10分）\r1. 计算二\r2. 计算三\r"));
    // The three sections must appear in the order of their rows in the paper.
    EXPECT_GE(first, 0) << text.toStdString();
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);

    // Fill-in-the-blank questions get one and a half lines; others keep single spacing.
    word::DocxPackage p = word::DocxPackage::fromBytes(r.documents.paper);
    const pugi::xpath_node_set spaced = p.body().select_nodes(".//w:p[w:pPr/w:spacing/@w:line='360']");
    ASSERT_EQ(spaced.size(), 1u);
    EXPECT_EQ(word::BodyUnits::text(spaced.first().node()), QStringLiteral("1. 填空一\r"));
}

TEST_P(TypesettingTest, PaperGoneOrTypedByHandIsNotTypeset)
{
    // The paper id 4711 was never added to the bank.
    EXPECT_EQ(typeset(4711).outcome, PaperTypesetter::Outcome::PaperMissing);

    // The second argument false marks the paper as entered by hand; typesetting refuses it and
    // leaves its SJ_NR as the fixture wrote it.
    const int typed = bank->addPaper(QStringLiteral("手工录入"), false);
    EXPECT_EQ(typeset(typed).outcome, PaperTypesetter::Outcome::HandEntered);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SJ_NR FROM ") + bank->table(db::CourseTable::Sjk) +
                              QStringLiteral(" WHERE SJ_ID = ?"),
                          {typed})
                  .toByteArray(),
              QByteArray("typed by hand"));
}

TEST_P(TypesettingTest, TwoColumnSheetsWithoutLibreOfficeGetFormulaFields)
{
    const int type = bank->addType(QStringLiteral("判断题"), QString(), 1);
    const int paper = bank->addPaper(QStringLiteral("双栏"));
    bank->addLinked(paper, type, 1, 2, QStringLiteral("一题"));
    // Default-constructed settings already describe the two-column sheet named in the trailing
    // comment.
    paperbank::LayoutSettings settings; // "8开", "封装线在左,双栏"
    const PaperTypesetter::Result r = typeset(paper, settings);
    word::DocxPackage p = word::DocxPackage::fromBytes(r.documents.paper);
    QString instructions;
    // Field instructions may be split across several w:instrText runs and several header or footer
    // parts, so they are joined and whitespace-collapsed before comparing.
    for (const QString& part : p.headerFooterParts())
        for (pugi::xpath_node n : p.xml(part).select_nodes("//w:instrText"))
            instructions += QString::fromUtf8(n.node().child_value());
    // Each sheet holds two pages, so formula fields number them: sheet 3 shows pages 5 (3*2-1) and
    // 6 (3*2), and the total is NUMPAGES*2.
    EXPECT_EQ(instructions.simplified(), QStringLiteral("= PAGE *2-1 = NUMPAGES *2 = PAGE *2 = NUMPAGES *2"));
    word::test::expectValidPackage(r.documents.paper);
}

TEST_P(TypesettingTest, TypeOrderIsSavedWholeOrNotAtAll)
{
    const int a = bank->addType(QStringLiteral("甲"), QString(), 1);
    const int b = bank->addType(QStringLiteral("乙"), QString(), 2);
    const int c = bank->addType(QStringLiteral("丙"), QString(), 3);
    QuestionTypeOrder order(db(), bank->course);
    // A list missing type b is rejected, and so is a list that repeats a.
    EXPECT_FALSE(order.save({c, a}));
    EXPECT_FALSE(order.save({c, a, a}));
    // After both rejections the stored order is unchanged and 甲 still comes first.
    ASSERT_EQ(order.types().size(), 3);
    EXPECT_EQ(order.types().first().name, QStringLiteral("甲"));
    // A full permutation is accepted and types() returns it in exactly the saved order.
    EXPECT_TRUE(order.save({c, a, b}));
    const QList<QuestionTypeOrder::Type> now = order.types();
    EXPECT_EQ(now.at(0).name, QStringLiteral("丙"));
    EXPECT_EQ(now.at(1).name, QStringLiteral("甲"));
    EXPECT_EQ(now.at(2).name, QStringLiteral("乙"));
}

// Registers the parameterised TEST_P cases of this fixture.
KORVO_DB_TEST_SUITE(TypesettingTest);

} // namespace
