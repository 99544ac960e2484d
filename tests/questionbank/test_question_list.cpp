/*
 * Checks the question list and statistics code against a test database. QuestionList reads the
 * rows of one catalogue and turns each row into the column texts, using names from
 * CourseParameterNames. SubtreeStatistics sums questions and rounded scores per kind and value,
 * either from a given list of leaf catalogues or from a single root; the test expects both routes
 * to give the same figures. QuestionDocuments fetches a question's stored documents and media by
 * id and builds media URLs. Each database test starts from a new test::Bank made in SetUp.
 */
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "questionbank/CourseParameterNames.h"
#include "questionbank/QuestionDocuments.h"
#include "questionbank/QuestionList.h"
#include "questionbank/SubtreeStatistics.h"

#include <algorithm>

using namespace korvo;
using questionbank::CourseParameterNames;
using questionbank::QuestionDocuments;
using questionbank::QuestionList;
using questionbank::SubtreeStatistics;
using Kind = CourseParameterNames::Kind;

namespace {

class QuestionListTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that db() is ready before Bank uses it.
        DbTest::SetUp();
        bank = std::make_unique<test::Bank>(db());
    }
    std::unique_ptr<test::Bank> bank;
};

TEST_P(QuestionListTest, RowsReadAsTheListShowsThem)
{
    const int leaf = bank->addCatalogue(QStringLiteral("叶"));
    test::QuestionSpec a;
    a.tx = 2;
    a.nandu = 3;
    a.zhishi = 2;
    a.zhongyao = 4;
    a.fenzhi = 2;
    a.timeover = 7;
    a.correctTimes = 3;
    a.finishTimes = 4;
    a.haveMedia = true;
    // Question a sets every field that shows up as a column, so the full text row can be compared
    // at once.
    const int first = bank->addQuestion(leaf, a);
    test::QuestionSpec b;
    b.tx = 60; // beyond the named ids
    b.fenzhi = 2.26;
    b.correctTimes = 0;
    b.finishTimes = 9;
    // Question b has a type id with no name and no correct answers, to exercise the empty and dash
    // cases.
    const int second = bank->addQuestion(leaf, b);
    // This question sits in another catalogue and must not appear in leaf's rows.
    bank->addQuestion(bank->addCatalogue(QStringLiteral("别处")));

    const CourseParameterNames names = CourseParameterNames::load(db(), bank->course);
    const QVector<questionbank::QuestionListRow> rows = QuestionList::read(db(), bank->course, leaf);
    ASSERT_EQ(rows.size(), 2);
    // The expected list gives the columns in order. A correct rate of 3 out of 4 finishes shows as
    // "75", and a row with media shows "※".
    EXPECT_EQ(QuestionList::texts(rows[0], names),
              (QStringList{QString::number(first), QStringLiteral("单项选择题"), QStringLiteral("3"),
                           QStringLiteral("2.0"), QStringLiteral("7"), QStringLiteral("Lb"),
                           QStringLiteral("中级工"), QStringLiteral("75"), QStringLiteral("※")}));
    const QStringList t2 = QuestionList::texts(rows[1], names);
    EXPECT_EQ(t2[QuestionList::Number], QString::number(second));
    // A type id with no name in CourseParameterNames gives empty text rather than the id.
    EXPECT_EQ(t2[QuestionList::Type], QString());
    EXPECT_EQ(t2[QuestionList::Score], QStringLiteral("2.3")); // one decimal, rounded to nearest
    // Zero correct answers out of nine finishes shows the dash, the same as zero finishes does
    // below.
    EXPECT_EQ(t2[QuestionList::CorrectRate], QStringLiteral("－"));
    EXPECT_EQ(t2[QuestionList::Media], QString());
    // 2 of 3 is 66.7 percent and shows as "66", so the rate is truncated, not rounded.
    EXPECT_EQ(QuestionList::correctRate(2, 3), QStringLiteral("66"));
    EXPECT_EQ(QuestionList::correctRate(5, 0), QStringLiteral("－"));

    // readOne keeps the stored score unrounded; rounding to one decimal happens only in texts.
    EXPECT_EQ(QuestionList::readOne(db(), bank->course, second).fenzhi, 2.26);
    // An unknown question id gives a row with stId 0 instead of failing, and an unknown catalogue
    // gives no rows.
    EXPECT_EQ(QuestionList::readOne(db(), bank->course, 999999).stId, 0);
    EXPECT_TRUE(QuestionList::read(db(), bank->course, 999999).isEmpty());
}

TEST_P(QuestionListTest, ColumnsSortAsTextIgnoringCase)
{
    QStringList numbers{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100"),
                        QStringLiteral("2")};
    // The order is plain text order, so "10" < "100" < "2" < "9", not numeric order.
    std::sort(numbers.begin(), numbers.end(), QuestionList::lessThan);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("2"),
                                    QStringLiteral("9")}));
    EXPECT_TRUE(QuestionList::lessThan(QStringLiteral("abc"), QStringLiteral("ABD")));
    // Strings that differ only in case are equivalent, neither less than the other, as std::sort
    // needs.
    EXPECT_FALSE(QuestionList::lessThan(QStringLiteral("La"), QStringLiteral("la")));
    EXPECT_FALSE(QuestionList::lessThan(QStringLiteral("la"), QStringLiteral("La")));
}

// Root R with an inner catalogue I (leaves L1, L2) and a leaf L3; a question sits in I itself, which a
// catalogue with sub-catalogues should not have: it is not counted.
TEST_P(QuestionListTest, SubtreeStatisticsCountEveryLeafOnce)
{
    const int r = bank->addCatalogue(QStringLiteral("R"));
    const int i = bank->addCatalogue(QStringLiteral("I"), r);
    const int l1 = bank->addCatalogue(QStringLiteral("L1"), i);
    const int l2 = bank->addCatalogue(QStringLiteral("L2"), i);
    const int l3 = bank->addCatalogue(QStringLiteral("L3"), r);
    const int outside = bank->addCatalogue(QStringLiteral("O"));
    auto q = [](int tx, int nandu, int zhishi, int zhongyao, double score) {
        test::QuestionSpec s;
        s.tx = tx;
        s.nandu = nandu;
        s.zhishi = zhishi;
        s.zhongyao = zhongyao;
        s.fenzhi = score;
        return s;
    };
    bank->addQuestion(l1, q(1, 1, 1, 1, 2.0));
    bank->addQuestion(l1, q(1, 2, 1, 3, 2.5)); // counted as 2 (halves go to the even neighbour)
    bank->addQuestion(l2, q(2, 2, 3, 3, 3.5)); // counted as 4
    bank->addQuestion(l3, q(5, 5, 7, 9, 10.0));
    bank->addQuestion(l3, q(101, 0, 2, 2, 1.0)); // type beyond 100: counted for the other kinds only
    bank->addQuestion(i, q(1, 1, 1, 1, 50.0));
    bank->addQuestion(outside, q(1, 1, 1, 1, 50.0));

    // forCatalogues takes the leaves directly, while forSubtree starts from root r; every figure
    // below must match for both.
    const SubtreeStatistics byLeaves = SubtreeStatistics::forCatalogues(db(), bank->course, {l1, l2, l3});
    const SubtreeStatistics bySql = SubtreeStatistics::forSubtree(db(), bank->course, r);
    for (const SubtreeStatistics* s : {&byLeaves, &bySql}) {
        EXPECT_EQ(s->questions(), 5);
        // The rounded scores are 2, 2, 4, 10 and 1, which sum to 19.
        EXPECT_EQ(s->scoreSum(), 2 + 2 + 4 + 10 + 1);
        EXPECT_EQ(s->figure(Kind::QuestionType, 1).count, 2);
        EXPECT_EQ(s->figure(Kind::QuestionType, 1).scoreSum, 4);
        EXPECT_EQ(s->figure(Kind::QuestionType, 2).scoreSum, 4);
        EXPECT_EQ(s->figure(Kind::QuestionType, 101).count, 0);
        EXPECT_EQ(s->figure(Kind::Difficulty, 2).count, 2);
        // The two questions with nandu 2 score 2.5 and 3.5, which round to 2 and 4 for a sum of 6.
        EXPECT_EQ(s->figure(Kind::Difficulty, 2).scoreSum, 6);
        // Value 0 under Difficulty counts nothing, even though the type-101 question carries nandu
        // 0.
        EXPECT_EQ(s->figure(Kind::Difficulty, 0).count, 0);
        // Only the type-101 question has zhishi 2, so this shows it is still counted for other
        // kinds.
        EXPECT_EQ(s->figure(Kind::KnowledgeType, 2).count, 1);
        EXPECT_EQ(s->figure(Kind::Level, 3).count, 2);
        EXPECT_EQ(s->figure(Kind::Level, 9).scoreSum, 10);
    }
    // A leaf on its own.
    EXPECT_EQ(SubtreeStatistics::forSubtree(db(), bank->course, l1).questions(), 2);
    // An empty leaf list yields zero questions.
    EXPECT_EQ(SubtreeStatistics::forCatalogues(db(), bank->course, {}).questions(), 0);

    const CourseParameterNames names = CourseParameterNames::load(db(), bank->course);
    // Each type name appears in order with its count; type 1 appears twice and types 2 and 5 once
    // each in byLeaves.
    EXPECT_EQ(SubtreeStatistics::typeCountsText(byLeaves, names, 2),
              QStringLiteral(" 判断题2 单项选择题1 多项选择题0 计算题0 绘图题1 论述题0 技能题0 简答题0 共2"));
}

TEST_P(QuestionListTest, StatisticsOverManyCataloguesUseSeveralStatementsAndLoseNothing)
{
    const int root = bank->addCatalogue(QStringLiteral("R"));
    QVector<int> leaves;
    // Using IdsPerStatement + 3 ids forces the ids to be split over more than one statement.
    for (int i = 0; i < SubtreeStatistics::IdsPerStatement + 3; ++i)
        leaves.push_back(900000 + i); // catalogues without questions
    const int l = bank->addCatalogue(QStringLiteral("L"), root);
    // The only leaf with a question goes last, so it lands in the final batch; dropping that batch
    // would give 0.
    leaves.push_back(l);
    bank->addQuestion(l);
    EXPECT_EQ(SubtreeStatistics::forCatalogues(db(), bank->course, leaves).questions(), 1);
}

TEST_P(QuestionListTest, DocumentsOfAQuestionAndOfOneThatIsGone)
{
    const int leaf = bank->addCatalogue(QStringLiteral("叶"));
    test::QuestionSpec s;
    // The embedded NUL makes the document 8 bytes long, which checks that bytes after a zero
    // survive the round trip.
    s.nr = QByteArray("NR\0bytes", 8);
    s.da = "DA";
    s.haveMedia = true;
    s.mediaFileName = QStringLiteral("7_12.avi");
    const int id = bank->addQuestion(leaf, s);
    QuestionDocuments docs(db(), bank->course);
    EXPECT_EQ(docs.question(id), s.nr);
    EXPECT_EQ(docs.answer(id), QByteArray("DA"));
    const auto shown = docs.questionWithMedia(id);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->document, s.nr);
    EXPECT_TRUE(shown->media.haveMedia);
    EXPECT_EQ(docs.media(id)->fileName, QStringLiteral("7_12.avi"));

    // Another user deletes it after the list was filled.
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    // The row is deleted through a second connection while docs is still alive; every accessor
    // then returns an empty result instead of stale data.
    other->exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"), {id});
    EXPECT_FALSE(docs.question(id));
    EXPECT_FALSE(docs.answer(id));
    EXPECT_FALSE(docs.questionWithMedia(id));
    EXPECT_FALSE(docs.media(id));
}

TEST(QuestionMediaUrl, PointsIntoTheMediaFolderOfTheWebServer)
{
    EXPECT_EQ(QuestionDocuments::mediaUrl(QStringLiteral("10.0.0.5"), QStringLiteral("7_12.avi")).toString(),
              QStringLiteral("http://10.0.0.5/ZELFTP/7_12.avi"));
    EXPECT_EQ(QuestionDocuments::mediaUrl(QStringLiteral("web:8080"), QStringLiteral("a b.mp3"))
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("http://web:8080/ZELFTP/a%20b.mp3"));
    // Slashes in the name become underscores, so the name stays one path segment inside the
    // folder.
    EXPECT_EQ(QuestionDocuments::mediaUrl(QStringLiteral("web"), QStringLiteral("../../etc/x")).path(),
              QStringLiteral("/ZELFTP/.._.._etc_x"));
}

} // namespace

// Registers the parameterised fixture with the database test suite macro.
KORVO_DB_TEST_SUITE(QuestionListTest);
