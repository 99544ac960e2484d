// Item statistics from closed scripts, checked against figures worked out by hand, and the difficulties
// they write back into the question bank.
#include "GradingFixture.h"
#include "TestDatabase.h"

#include "db/CourseTables.h"
#include "grading/ItemStatistics.h"

#include <cmath>

using namespace korvo;
using namespace korvo::grading;
using test::GradingFixture;

namespace {

TEST(ItemStatisticsTest, ProposalFollowsTheShareOfPointsMissed)
{
    // The course's default scale: difficulty 1 from 0 % of points missed, 2 from 30 %, 3 from 40 %, 4 from
    // 60 %, 5 from 80 %.
    const QList<DifficultyLevel> scale = {{1, QStringLiteral("1"), 0},
                                          {2, QStringLiteral("2"), 30},
                                          {3, QStringLiteral("3"), 40},
                                          {4, QStringLiteral("4"), 60},
                                          {5, QStringLiteral("5"), 80}};
    const std::pair<double, int> cases[] = {{1.0, 1}, {0.71, 1}, {0.70, 2}, {0.65, 2},
                                            {0.5, 3}, {0.4, 4},  {0.2, 5},  {0.0, 5}};
    for (const auto& [facility, expected] : cases)
        EXPECT_EQ(ItemStatistics::propose(facility, scale), expected) << facility;
    EXPECT_FALSE(ItemStatistics::propose(0.5, {}).has_value());
    // All above the share missed: the lowest one.
    EXPECT_EQ(ItemStatistics::propose(0.95, {{7, QStringLiteral("难"), 20}, {6, QStringLiteral("易"), 10}}),
              6);
}

class ItemStatisticsDb : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        f.emplace(db());
    }
    void TearDown() override
    {
        f.reset();
        DbTest::TearDown();
    }

    int addCatalogue(const QString& name, int parent)
    {
        return int(db().insert(
            QStringLiteral("INSERT INTO %1 (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES (?, ?, ?, '')")
                .arg(db::courseTable(db::CourseTable::Mulu, f->course)),
            {name, parent, false}, QStringLiteral("MULU_ID")));
    }
    int addBankQuestion(int mulu, int tx, double score, const QString& text)
    {
        return int(db().insert(
            QStringLiteral("INSERT INTO %1 (MULU_ID, TX, NANDU, ZHISHI, ZHONGYAO, FENZHI, TIMEOVER, "
                           "ZJTIMES, USED, NrText) VALUES (?, ?, 1, 1, 1, ?, 1, 0, 0, ?)")
                .arg(db::courseTable(db::CourseTable::Stid, f->course)),
            {mulu, tx, score, text}, QStringLiteral("ST_ID")));
    }
    int difficulty(int stId)
    {
        return db()
            .scalar(QStringLiteral("SELECT NANDU FROM %1 WHERE ST_ID = ?")
                        .arg(db::courseTable(db::CourseTable::Stid, f->course)),
                    {stId})
            .toInt();
    }

    std::optional<GradingFixture> f;
};

TEST_P(ItemStatisticsDb, FiguresMatchThoseWorkedOutByHand)
{
    const int top = addCatalogue(QStringLiteral("第一章"), 0);
    const int section = addCatalogue(QStringLiteral("第一节"), top);
    const int elsewhere = addCatalogue(QStringLiteral("第二章"), 0);
    const int choice = addBankQuestion(section, 2, 5, QStringLiteral("单选题"));
    const int essay = addBankQuestion(top, 5, 10, QStringLiteral("简答题"));
    const int unused = addBankQuestion(section, 5, 10, QStringLiteral("没考过"));
    const int outside = addBankQuestion(elsewhere, 2, 5, QStringLiteral("别的章"));

    // Four closed scripts of a 15-point paper, and one still open that does not count:
    //   choice right, essay 10 -> total 15      choice right, essay 5 -> total 10
    //   choice wrong, essay 5  -> total 5       choice wrong, essay 0 -> total 0
    const int exam = f->addExam(QStringLiteral("统计卷"), {-300, -240, -120}, GradingFixture::Grader, 1, 15);
    const qint64 c = f->addQuestion(exam, 2, 5, QStringLiteral("单选题"), choice, QStringLiteral("A"));
    const qint64 e = f->addQuestion(exam, 5, 10, QStringLiteral("简答题"), essay);
    const qint64 o = f->addQuestion(exam, 2, 5, QStringLiteral("别的章"), outside, QStringLiteral("A"));
    const struct
    {
        int account;
        bool right;
        double essay;
        int state;
    } scripts[] = {{1, true, 10, 3}, {2, true, 5, 3}, {3, false, 5, 3}, {4, false, 0, 3}, {5, true, 10, 2}};
    for (const auto& s : scripts) {
        f->addScript(exam, s.account, s.state, (s.right ? 5 : 0) + s.essay);
        f->addAnswer(exam, s.account, c, {.correct = s.right});
        f->addAnswer(exam, s.account, e, {.score = s.essay});
        f->addAnswer(exam, s.account, o, {.correct = true});
    }

    ItemStatistics statistics(db(), f->course);
    const QList<ItemFigures> items = statistics.compute(top, 4);
    ASSERT_EQ(items.size(), 3);
    QHash<int, ItemFigures> byId;
    for (const ItemFigures& i : items)
        byId.insert(i.stId, i);
    ASSERT_FALSE(byId.contains(outside));

    // Points over score value p and total over paper total t:
    //   choice p = 1, 1, 0, 0; essay p = 1, .5, .5, 0; t = 1, 2/3, 1/3, 0.
    //   choice: facility .5, r = (2/3) / sqrt(1 * 5/9) = 2/sqrt(5)
    //   essay:  facility .5, r = (1/2) / sqrt(1/2 * 5/9) = 3/sqrt(10)
    const ItemFigures& ch = byId[choice];
    EXPECT_EQ(ch.answers, 4);
    EXPECT_NEAR(*ch.facility, 0.5, 1e-9);
    EXPECT_NEAR(*ch.discrimination, 2 / std::sqrt(5.0), 1e-9);
    EXPECT_EQ(ch.proposed, 3); // half the points missed: difficulty 3 (from 40 %)
    const ItemFigures& es = byId[essay];
    EXPECT_EQ(es.answers, 4);
    EXPECT_NEAR(*es.facility, 0.5, 1e-9);
    EXPECT_NEAR(*es.discrimination, 3 / std::sqrt(10.0), 1e-9);
    EXPECT_EQ(es.text, QStringLiteral("简答题"));
    const ItemFigures& un = byId[unused];
    EXPECT_EQ(un.answers, 0);
    EXPECT_FALSE(un.facility);
    EXPECT_FALSE(un.discrimination);
    EXPECT_FALSE(un.proposed);

    // Too few answers for the threshold: figures, but no proposal.
    for (const ItemFigures& i : statistics.compute(top, 5))
        EXPECT_FALSE(i.proposed) << i.stId;

    // Written back in one go; a difficulty not on the scale changes nothing.
    EXPECT_EQ(statistics.apply({{choice, 3}, {essay, 99}}), 1);
    EXPECT_EQ(difficulty(choice), 3);
    EXPECT_EQ(difficulty(essay), 1);
}

KORVO_DB_TEST_SUITE(ItemStatisticsDb);

} // namespace
