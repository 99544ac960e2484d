// Strategy composition on pools in memory: the plan, the seeded search and the exact composer.

#include "CompositionPoolBuilder.h"

#include "paperbank/CompositionPlan.h"
#include "paperbank/CompositionRandom.h"
#include "paperbank/ExactComposer.h"
#include "paperbank/IntelligentComposer.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using namespace korvo::paperbank;
using korvo::test::PoolBuilder;

namespace {

// Each call seeds a new SeededRandom, so the same seed replays the same search.
SearchResult search(const CompositionInput& input, const CompositionPlan& plan, std::uint32_t seed)
{
    SeededRandom random(seed);
    return IntelligentComposer(input, plan, random).run();
}

// The paper holds no question twice and, apart from the one-question score correction, exactly the
// planned number of each chapter and type.
void expectValidPaper(const CompositionInput& input, const CompositionPlan& plan, const QVector<int>& chosen)
{
    // Duplicates are tracked by stId, not by pool index, because one question may sit in the pool
    // once per chapter.
    QSet<int> questions;
    QMap<QPair<int, int>, int> counts;
    for (int e : chosen) {
        EXPECT_FALSE(questions.contains(input.pool[e].stId)) << "question " << input.pool[e].stId << " twice";
        questions.insert(input.pool[e].stId);
        ++counts[{input.pool[e].chapter, input.pool[e].type()}];
    }
    int differences = 0;
    // Type ids start at 1; index 0 of each chapter row is not a type.
    for (int c = 0; c < plan.perChapterType.size(); ++c)
        for (int t = 1; t < plan.perChapterType[c].size(); ++t)
            differences += std::abs(counts.value({c, t}) - plan.perChapterType[c][t]);
    // At most one question may be off in total, which allows the single-question score correction.
    EXPECT_LE(differences, 1);
}

} // namespace

TEST(CompositionRounding, NearestTakesHalvesToTheEvenNeighbour)
{
    // 12.5 → 12 is the rounding the planning tests below rely on.
    const QList<QPair<double, int>> cases = {{0.5, 0}, {1.5, 2},  {2.5, 2},   {3.5, 4},   {2.4, 2},
                                             {2.6, 3}, {-0.5, 0}, {-1.5, -2}, {12.5, 12}, {7.0, 7}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(nearest(x), expected) << x;
}

TEST(CompositionPlanning, PlannedCountsRiseUntilTheEstimateReachesTheTotal)
{
    // Averages 4 and 4 give 12.5 -> 12 questions each (48 points); the estimate 96 is raised one
    // question at a time, the later type winning the tie.
    PoolBuilder b(100, {2, 1, 1, 1});
    b.shares(ShareKind::Type, {50, 50}).shares(ShareKind::Difficulty, {100});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    b.addMany(20, {.type = 1, .score = 4});
    b.addMany(20, {.type = 2, .score = 4});
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    // Index 0 of average and planned is unused, hence mid(1). After the rounding down, 24
    // questions × 4 = 96, and one more question of type 2 makes 25 questions and 100 points.
    EXPECT_EQ(out.plan.average.mid(1), (QVector<int>{4, 4}));
    EXPECT_EQ(out.plan.planned.mid(1), (QVector<int>{12, 13}));
    EXPECT_EQ(out.plan.questionCount, 25);
}

TEST(CompositionPlanning, ChapterPlanGivesTheRemainderToTheChapterWithMostBudgetLeft)
{
    PoolBuilder b(100, {2, 1, 1, 1});
    b.shares(ShareKind::Type, {50, 50}).shares(ShareKind::Difficulty, {100});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    b.chapters({50, 50});
    for (int c = 0; c < 2; ++c) {
        b.addMany(10, {.type = 1, .score = 4, .chapter = c});
        b.addMany(10, {.type = 2, .score = 4, .chapter = c});
    }
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    // Equal weights split the 100 points into 50 per chapter. Each chapter then holds 12 questions
    // × 4 = 48 points, leaving a 2-point budget in both.
    EXPECT_EQ(out.plan.chapterTarget, (QVector<int>{50, 50}));
    // 6 + 6 of each type by weight; the 13th question of type 2 goes to the later of two equal budgets.
    EXPECT_EQ(out.plan.perChapterType[0].mid(1), (QVector<int>{6, 6}));
    EXPECT_EQ(out.plan.perChapterType[1].mid(1), (QVector<int>{6, 7}));
}

TEST(CompositionPlanning, TypesAreOrderedByAverageWithTheLastOfTheRemainingListWinningTies)
{
    // Averages 5, 3, 3, 5: 4 goes first (the last of the 5s); 1 follows; its place is then taken by
    // type 3, so between the 3s the list is [3, 2] and type 2 stands last.
    PoolBuilder b(100, {4, 1, 1, 1});
    b.shares(ShareKind::Type, {25, 25, 25, 25}).shares(ShareKind::Difficulty, {100});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    for (const auto& [type, score] : QList<QPair<int, int>>{{1, 5}, {2, 3}, {3, 3}, {4, 5}})
        b.addMany(10, {.type = type, .score = score});
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    // The expected order comes from the tie rule in the comment above, not from type ids.
    EXPECT_EQ(out.plan.typeOrder, (QVector<int>{4, 1, 2, 3}));
}

TEST(CompositionPlanning, RefusesWhatTheRangeCannotHold)
{
    struct Case
    {
        const char* name;
        std::function<void(PoolBuilder&)> fill;
        int total;
        CompositionRefusal::Reason reason;
        QString text;
    };
    const QList<Case> cases = {
        {"type share beyond the range's score",
         [](PoolBuilder& b) {
             // A 100% share of type 1 asks for 100 points, but the range holds only 10 × 2 = 20.
             b.shares(ShareKind::Type, {100, 0});
             b.addMany(10, {.type = 1, .score = 2});
         },
         100, CompositionRefusal::Reason::TypeShareTooLarge,
         QStringLiteral("组卷方案的题型设置有问题，所选试题范围中没有这么多试题!")},
        {"average 0 with a share",
         [](PoolBuilder& b) {
             // Type 1 averages a quarter of a point, which rounds to 0, while its share asks for 1
             // of the 10 points.
             b.shares(ShareKind::Type, {10, 90});
             b.addMany(3, {.type = 1, .score = 0});
             b.add({.type = 1, .score = 1});
             b.addMany(3, {.type = 2, .score = 9});
         },
         10, CompositionRefusal::Reason::ZeroAverage,
         QStringLiteral(
             "组卷方案的题型设置有问题，所选试题范围中“判断题”的试题平均分为0，达不到该题型的分数比例!")},
        {"fewer questions than planned",
         [](PoolBuilder& b) {
             // Each type is to carry 25 of the 50 points, which asks for more questions of a type
             // than the range holds.
             b.shares(ShareKind::Type, {50, 50});
             b.addMany(5, {.type = 1, .score = 2});
             b.addMany(5, {.type = 1, .score = 3});
             b.addMany(5, {.type = 2, .score = 5});
         },
         50, CompositionRefusal::Reason::TooFewQuestions, QStringLiteral("试题太少，无法组成试卷!")},
        {"more than 100 questions",
         [](PoolBuilder& b) {
             // 150 points at 1 point per question would need 150 questions.
             b.shares(ShareKind::Type, {100, 0});
             b.addMany(200, {.type = 1, .score = 1});
         },
         150, CompositionRefusal::Reason::TooManyQuestions, QStringLiteral("无法组成多于100道试题的试卷!")},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh builder with two types and a single category of each other kind
        // at 100%. The type names feed the messages, e.g. "判断题" for type 1.
        PoolBuilder b(c.total, {2, 1, 1, 1});
        b.input.categoryNames[0] = {QStringLiteral("判断题"), QStringLiteral("单选题")};
        b.shares(ShareKind::Difficulty, {100})
            .shares(ShareKind::Ability, {100})
            .shares(ShareKind::Degree, {100});
        c.fill(b);
        const PlanOutcome out = planComposition(b.input);
        // The assertion stops the loop at the first failing case; the case name says which one.
        ASSERT_FALSE(out.ok()) << c.name;
        EXPECT_EQ(out.refusal->reason, c.reason) << c.name;
        EXPECT_EQ(out.refusal->message, c.text) << c.name;
    }
}

namespace {

// Three chapters, types 1 to 3 scored 2, 3 and 5 points, four difficulties, two ability levels.
PoolBuilder mixedBank(int perCell = 12)
{
    PoolBuilder b(100, {3, 4, 2, 1});
    b.shares(ShareKind::Type, {30, 30, 40}).shares(ShareKind::Difficulty, {20, 40, 30, 10});
    b.shares(ShareKind::Ability, {60, 40}).shares(ShareKind::Degree, {100});
    b.chapters({40, 30, 30});
    // Each (chapter, type) cell gets perCell questions. Difficulty cycles 1 to 4 and ability 1 to
    // 2 by i, so with 12 per cell each difficulty gets 3 questions and each ability 6. The whole
    // bank holds 3 × 3 × 12 = 108.
    for (int c = 0; c < 3; ++c)
        for (int t = 1; t <= 3; ++t)
            for (int i = 0; i < perCell; ++i)
                b.add({.type = t,
                       .score = t == 1   ? 2
                                : t == 2 ? 3
                                         : 5,
                       .difficulty = 1 + i % 4,
                       .ability = 1 + i % 2,
                       .chapter = c});
    return b;
}

} // namespace

TEST(IntelligentComposition, ScoresOfTwoThreeAndFiveReachExactlyTheTotal)
{
    const PoolBuilder b = mixedBank();
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    // The search must reach an accepted paper for each of the twenty seeds.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const SearchResult r = search(b.input, out.plan, seed);
        ASSERT_EQ(r.outcome, SearchResult::Outcome::Accepted) << seed;
        expectValidPaper(b.input, out.plan, r.chosen);
        EXPECT_LE(std::abs(r.total - 100), r.scoreTolerance) << seed;
        // A zero tolerance means the total must hit 100 exactly.
        if (r.scoreTolerance == 0) {
            EXPECT_EQ(r.total, 100) << seed;
        }
        EXPECT_LE(r.deviation, r.deviationLimit);
        // The reported deviation must equal the one plainDeviation recomputes from the chosen
        // questions.
        EXPECT_EQ(r.deviation, IntelligentComposer::plainDeviation(b.input, out.plan, r.chosen));
    }
}

TEST(IntelligentComposition, AFixedSeedGivesAFixedPaper)
{
    const PoolBuilder b = mixedBank();
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    const SearchResult first = search(b.input, out.plan, 4242);
    EXPECT_EQ(search(b.input, out.plan, 4242).chosen, first.chosen);
    // On this bank the neighbouring seed yields a different choice, so the seed really steers the
    // search.
    EXPECT_NE(search(b.input, out.plan, 4243).chosen, first.chosen);
}

TEST(IntelligentComposition, HeldBackQuestionsAreNeverChosenWhileTheRuleHolds)
{
    PoolBuilder b(20, {1, 1, 1, 1});
    b.shares(ShareKind::Type, {100}).shares(ShareKind::Difficulty, {100});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    // Ten questions carry used = 2. With the 10 fresh ones worth 2 points each, the 20 points need
    // exactly the fresh ten.
    b.addMany(10, {.type = 1, .score = 2, .used = 2});
    b.addMany(10, {.type = 1, .score = 2});
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    const SearchResult r = search(b.input, out.plan, 7);
    ASSERT_EQ(r.outcome, SearchResult::Outcome::Accepted);
    for (int e : r.chosen)
        EXPECT_EQ(b.input.pool[e].used, 0);
    EXPECT_EQ(r.usedMarks.count(2), 10); // kept for the save, which lowers them
}

TEST(IntelligentComposition, ARangeEmptiedByTheReuseRuleNamesTheHeldBackQuestions)
{
    PoolBuilder b(20, {1, 1, 1, 1});
    b.shares(ShareKind::Type, {100}).shares(ShareKind::Difficulty, {100});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    // The 20 points need 10 two-point questions, but only 6 are fresh; the 4 with used = 1 come
    // back in heldBack.
    b.addMany(4, {.type = 1, .score = 2, .used = 1});
    b.addMany(6, {.type = 1, .score = 2});
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    const SearchResult r = search(b.input, out.plan, 1);
    EXPECT_EQ(r.outcome, SearchResult::Outcome::RangeExhausted);
    EXPECT_EQ(r.heldBack.size(), 4);
}

TEST(IntelligentComposition, ARangeTooSmallForAChapterIsExhaustedWithoutHeldBackQuestions)
{
    // The plan puts half of the questions in chapter 2, which holds only three.
    PoolBuilder b(20, {1, 1, 1, 1});
    b.shares(ShareKind::Type, {100}).shares(ShareKind::Difficulty, {100});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    b.chapters({50, 50});
    // Twenty points make 10 questions, 5 per chapter. Chapter 1 holds 3, and since nothing is
    // marked used, heldBack stays empty.
    b.addMany(20, {.type = 1, .score = 2, .chapter = 0});
    b.addMany(3, {.type = 1, .score = 2, .chapter = 1});
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    const SearchResult r = search(b.input, out.plan, 1);
    EXPECT_EQ(r.outcome, SearchResult::Outcome::RangeExhausted);
    EXPECT_TRUE(r.heldBack.isEmpty());
}

TEST(IntelligentComposition, CategoriesAboveFourNeverEnterTheDeviation)
{
    // Only types 5 and 6 are asked for: the type terms of D are all zero, the paper follows the plan
    // of those types and the shares of difficulties 1 and 2.
    PoolBuilder b(60, {6, 2, 1, 1});
    b.shares(ShareKind::Type, {0, 0, 0, 0, 50, 50}).shares(ShareKind::Difficulty, {50, 50});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    for (int i = 0; i < 30; ++i) {
        b.add({.type = 5, .score = 3, .difficulty = 1 + i % 2});
        b.add({.type = 6, .score = 5, .difficulty = 1 + i % 2});
        b.add({.type = 1, .score = 2}); // type 1 has no share: never in the pool
    }
    // Thirty questions each of types 5 and 6; every type-1 question was refused.
    EXPECT_EQ(b.input.pool.size(), 60);
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    // Type 5: 50% of 60 points is 30, at 3 points each 10 questions. Type 6: 30 points at 5 each,
    // 6 questions.
    EXPECT_EQ(out.plan.planned[5], 10);
    EXPECT_EQ(out.plan.planned[6], 6);
    const SearchResult r = search(b.input, out.plan, 11);
    ASSERT_EQ(r.outcome, SearchResult::Outcome::Accepted);
    expectValidPaper(b.input, out.plan, r.chosen);
    // D0 holds only the difficulty terms: the type budgets of ids 1 to 4 are 0, ability and degree met.
    qint64 difficultyTerms = 0;
    for (int id = 1; id <= 2; ++id) {
        // Each difficulty term is that difficulty's target minus the points chosen at it, squared.
        qint64 budget = out.plan.targetOf(ShareKind::Difficulty, id);
        for (int e : r.chosen)
            if (b.input.pool[e].categoryOf(ShareKind::Difficulty) == id)
                budget -= b.input.pool[e].score;
        difficultyTerms += budget * budget;
    }
    qint64 otherTerms = 0;
    for (ShareKind k : {ShareKind::Ability, ShareKind::Degree}) {
        // Every question sits in category 1 of ability and degree, so their budget is the target
        // less the whole total.
        qint64 budget = out.plan.targetOf(k, 1) - r.total;
        otherTerms += budget * budget;
    }
    EXPECT_EQ(r.deviation, difficultyTerms + otherTerms);
}

namespace {

// Difficulties 5 and 6 the search cannot see; the exact composer balances them.
PoolBuilder highDifficultyBank()
{
    // Each type has 30 questions at difficulty 5 and 10 at difficulty 6. The plan asks for 40
    // points of type 1 (20 questions) and 60 of type 2 (12 questions), with 50 points at each
    // difficulty.
    PoolBuilder b(100, {2, 6, 1, 1});
    b.shares(ShareKind::Type, {40, 60}).shares(ShareKind::Difficulty, {0, 0, 0, 0, 50, 50});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    for (int i = 0; i < 40; ++i) {
        b.add({.type = 1, .score = 2, .difficulty = i < 30 ? 5 : 6});
        b.add({.type = 2, .score = 5, .difficulty = i < 30 ? 5 : 6});
    }
    return b;
}

} // namespace

TEST(ExactComposition, MeetsSharesTheSearchMisses)
{
    const PoolBuilder b = highDifficultyBank();
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());

    const auto solver = makeCbcSolver();
    const ExactResult exact = ExactComposer(b.input, out.plan).run(*solver);
    ASSERT_EQ(exact.outcome, ExactResult::Outcome::Optimal) << exact.reasons.join('\n').toStdString();
    EXPECT_EQ(exact.total, 100);
    // Objective 0 and gap 0 mean every share was met exactly and optimality was proved.
    EXPECT_DOUBLE_EQ(exact.objective, 0);
    EXPECT_DOUBLE_EQ(exact.gap, 0);
    expectValidPaper(b.input, out.plan, exact.chosen);
    // Indexed directly by difficulty id, so it needs room for id 6.
    int byDifficulty[7] = {};
    for (int e : exact.chosen)
        byDifficulty[b.input.pool[e].categoryOf(ShareKind::Difficulty)] += b.input.pool[e].score;
    EXPECT_EQ(byDifficulty[5], 50);
    EXPECT_EQ(byDifficulty[6], 50);

    // Counts the seeds whose search misses the 50 points of difficulty 5; at least one of ten must
    // miss.
    int searchMisses = 0;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        const SearchResult r = search(b.input, out.plan, seed);
        int five = 0;
        for (int e : r.chosen)
            if (b.input.pool[e].categoryOf(ShareKind::Difficulty) == 5)
                five += b.input.pool[e].score;
        searchMisses += five != 50;
    }
    EXPECT_GT(searchMisses, 0);
}

TEST(ExactComposition, ReportsWhatTheRangeCannotMeetAndByHowMuch)
{
    struct Case
    {
        const char* name;
        std::function<void(PoolBuilder&)> fill;
        int total;
        QString reason;
        bool reuseRuleBlocks = false;
    };
    const QList<Case> cases = {
        {"every paper of the planned size falls short",
         [](PoolBuilder& b) { b.addMany(40, {.type = 1, .score = 3}); }, 100,
         QStringLiteral("按计划的题数，试卷总分最多为99分，比要求的100分少1分。")},
        {"every paper of the planned size is too heavy",
         [](PoolBuilder& b) { b.addMany(4, {.type = 1, .score = 7}); }, 20,
         QStringLiteral("按计划的题数，试卷总分最少为21分，比要求的20分多1分。")},
        {"scores all even, total odd",
         [](PoolBuilder& b) {
             // Every score is even, so no selection can reach the odd total 101.
             b.addMany(40, {.type = 1, .score = 2});
             b.addMany(40, {.type = 1, .score = 4});
         },
         101, QStringLiteral("可选试题的分值都是2的倍数，凑不出101分。")},
        {"too few questions of a chapter and type once the reuse rule holds some back",
         [](PoolBuilder& b) {
             // Ten two-point questions are planned, 6 are fresh and 4 are held back by used = 2,
             // so reuseRuleBlocks is set.
             b.addMany(6, {.type = 1, .score = 2});
             b.addMany(4, {.type = 1, .score = 2, .used = 2});
         },
         20,
         QStringLiteral(
             "所选范围中“判断题”计划10道题，只有6道可用，差4道（另有4道因前两次智能组卷用过而暂不可选）。"),
         true},
    };
    const auto solver = makeCbcSolver();
    for (const Case& c : cases) {
        PoolBuilder b(c.total, {1, 1, 1, 1});
        // The message names type 1 by this name.
        b.input.categoryNames[0] = {QStringLiteral("判断题")};
        b.shares(ShareKind::Type, {100}).shares(ShareKind::Difficulty, {100});
        b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
        c.fill(b);
        const PlanOutcome out = planComposition(b.input);
        ASSERT_TRUE(out.ok()) << c.name;
        const ExactResult r = ExactComposer(b.input, out.plan).run(*solver);
        EXPECT_EQ(r.outcome, ExactResult::Outcome::Infeasible) << c.name;
        EXPECT_EQ(r.reasons, QStringList{c.reason}) << c.name;
        EXPECT_EQ(r.reuseRuleBlocks, c.reuseRuleBlocks) << c.name;
    }
}

TEST(ExactComposition, NamesSharesItCannotMeetExactly)
{
    PoolBuilder b(20, {1, 2, 1, 1});
    b.input.categoryNames[1] = {QStringLiteral("容易"), QStringLiteral("难")};
    b.shares(ShareKind::Type, {100}).shares(ShareKind::Difficulty, {50, 50});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    // Each difficulty should carry 10 points, but "难" holds only 3 × 2 = 6. Ten questions are
    // still taken, the 3 hard ones and 7 easy ones, so easy lands at 14 points.
    b.addMany(10, {.type = 1, .score = 2, .difficulty = 1});
    b.addMany(3, {.type = 1, .score = 2, .difficulty = 2});
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    const auto solver = makeCbcSolver();
    const ExactResult r = ExactComposer(b.input, out.plan).run(*solver);
    ASSERT_EQ(r.outcome, ExactResult::Outcome::Optimal);
    EXPECT_EQ(r.unmetShares, QStringList{QStringLiteral("难度“难”要求10分，所选范围中只有6分，至少差4分。")});
    EXPECT_DOUBLE_EQ(r.objective, 8); // 4 points short on one side, 4 over on the other
}

TEST(ExactComposition, AQuestionInTwoChaptersIsChosenOnce)
{
    // Chapter 1 holds five questions that chapter 2 holds too; chapter 2 has five of its own.
    PoolBuilder b(20, {1, 1, 1, 1});
    b.shares(ShareKind::Type, {100}).shares(ShareKind::Difficulty, {100});
    b.shares(ShareKind::Ability, {100}).shares(ShareKind::Degree, {100});
    b.chapters({50, 50});
    // Repeating the stIds in chapter 1 gives the pool 15 entries but only 10 distinct questions.
    QList<int> shared;
    for (int i = 0; i < 5; ++i)
        shared << b.add({.chapter = 0});
    for (int st : shared)
        b.add({.chapter = 1, .stId = st});
    b.addMany(5, {.chapter = 1});
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    const auto solver = makeCbcSolver();
    const ExactResult r = ExactComposer(b.input, out.plan).run(*solver);
    ASSERT_EQ(r.outcome, ExactResult::Outcome::Optimal) << r.reasons.join('\n').toStdString();
    // The plan needs 5 questions per chapter, so the ten chosen must be ten distinct questions.
    EXPECT_EQ(r.chosen.size(), 10);
    EXPECT_EQ(r.total, 20);
    expectValidPaper(b.input, out.plan, r.chosen);
}

TEST(ExactComposition, TheProgrammeReadsAsAnLpFile)
{
    const PoolBuilder b = highDifficultyBank();
    const PlanOutcome out = planComposition(b.input);
    ASSERT_TRUE(out.ok());
    // program() exposes the integer programme before it is solved; toLpText renders it in LP
    // format.
    const std::string lp = ExactComposer(b.input, out.plan).program().toLpText();
    EXPECT_NE(lp.find("Minimize"), std::string::npos);
    EXPECT_NE(lp.find(" total:"), std::string::npos);
    EXPECT_NE(lp.find(" = 100"), std::string::npos);
    // Interchangeable questions share a column counting how many of them are chosen.
    EXPECT_NE(lp.find("Generals"), std::string::npos);
    // 30 is the largest group of identical questions in highDifficultyBank: thirty of each type at
    // difficulty 5.
    EXPECT_NE(lp.find("<= 30"), std::string::npos);
    EXPECT_NE(lp.find("End"), std::string::npos);
}
