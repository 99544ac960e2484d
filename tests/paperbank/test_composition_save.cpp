// Composing and saving papers by strategy and by counts per type, on both engines: valid papers,
// reuse marks, the reuse rule over three compositions, refusals and failures that leave nothing behind.

#include "CompositionBank.h"
#include "TestDatabase.h"

#include "paperbank/AutomaticComposition.h"
#include "paperbank/AutomaticPaperWriter.h"
#include "paperbank/CompositionRandom.h"
#include "paperbank/StrategyComposer.h"
#include "paperbank/StrategyWorkspace.h"
#include "questionbank/CourseParameterNames.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace korvo;
using namespace korvo::paperbank;

namespace {

// One row of a paper's question links as links() reads it: the question, the score it carries in
// the paper, the usage count copied onto the link and the publication order.
struct Link
{
    int stId;
    double fenzhi;
    // The question's own usage count at the moment it was chosen, not the raised one; the first
    // test compares it with the count the question was created with.
    int zjtimes;
    // In the first test it follows the question type: 2-, 3- and 5-point questions, types 1 to 3,
    // carry 1, 2 and 3.
    int pubOrder;
};

// Each test gets a fresh bank and one paper folder for the papers it saves, and the suite macro at
// the end runs every test once per engine.
class CompositionSaveTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::CompositionBank>(db());
        paperFolder = bank->addPaperFolder(QStringLiteral("期末"));
    }

    // Composes one paper from a strategy into the fixture's paper folder and returns the
    // composer's report. The default askLift declines to lift the reuse rule, and the fixed
    // default seed makes each run pick the same paper.
    StrategyComposer::Report compose(
        int strategy, int total, StrategyComposer::Method method,
        std::function<bool()> askLift = [] { return false; }, std::uint32_t seed = 7)
    {
        // Names are loaded on every call, so a composition sees the course parameters as they
        // stand at that moment.
        const auto names = questionbank::CourseParameterNames::load(db(), bank->course);
        StrategyComposer::Request r;
        r.strategyId = strategy;
        r.paperFolderId = paperFolder;
        r.paperName = QStringLiteral("期末试卷");
        r.total = total;
        r.method = method;
        r.seed = seed;
        // A new workspace per call, so no composition sees another's workspace tables; the store
        // tests show those tables vanish with the workspace.
        StrategyWorkspace ws(db());
        return StrategyComposer(db(), bank->course, names).run(r, ws, askLift);
    }

    // Reads one paper's links in SJKST_ID order, which the tests take as the order in which the
    // questions were saved.
    QList<Link> links(int paper)
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT St_id, Fenzhi, ZJTIMES, PubOrder FROM ") +
                                    db::courseTable(db::CourseTable::SjkSt, bank->course) +
                                    QStringLiteral(" WHERE Sj_id = ? ORDER BY SJKST_ID"),
                                {paper});
        QList<Link> out;
        while (q.next())
            out << Link{q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toInt(), q.value(3).toInt()};
        return out;
    }
    QList<int> ids(const QList<Link>& l)
    {
        QList<int> out;
        for (const Link& k : l)
            out << k.stId;
        return out;
    }
    // Counts every paper of the course; the refusal and failure tests use it to show that nothing
    // was saved.
    int papers()
    {
        return db()
            .scalar(QStringLiteral("SELECT count(*) FROM ") +
                    db::courseTable(db::CourseTable::Sjk, bank->course))
            .toInt();
    }

    std::unique_ptr<test::CompositionBank> bank;
    int paperFolder = 0;
};

// A range of two chapters with true/false (2 points), single choice (3) and multiple choice (5)
// questions over four difficulties, some of them used by earlier compositions.
struct MixedRange
{
    int root, ch1, ch2;
    QList<int> questions;
};

// Builds 72 questions, 36 per chapter, twelve of each type. Within each group of twelve, the index
// i fixes the marks: difficulty 1 + i % 4, a reuse mark of 2 for i = 0 and 1 for i = 1, and a
// usage count of i. Questions are appended in that nested order, so indexOf(id) % 12 gives back i,
// and the first test uses this to know each question's starting marks.
MixedRange mixedRange(test::CompositionBank& bank)
{
    MixedRange r;
    r.root = bank.addFolder(QStringLiteral("电工"));
    r.ch1 = bank.addFolder(QStringLiteral("直流"), r.root);
    r.ch2 = bank.addFolder(QStringLiteral("交流"), r.root);
    for (int folder : {r.ch1, r.ch2})
        for (int t = 1; t <= 3; ++t)
            for (int i = 0; i < 12; ++i)
                r.questions << bank.addQuestion(folder, {.type = t,
                                                         .score = double(t == 1   ? 2
                                                                         : t == 2 ? 3
                                                                                  : 5),
                                                         .difficulty = 1 + i % 4,
                                                         .used = i == 0   ? 2
                                                                 : i == 1 ? 1
                                                                          : 0,
                                                         .zjtimes = i});
    return r;
}

// Four share lists for addStrategy; the first is over question types and the second over
// difficulties. At 100 points, 30/30/40 over 2-, 3- and 5-point questions asks for 15 + 10 + 8 =
// 33 questions, the length of the expected list below.
const std::array<QVector<int>, 4> MixedShares = {QVector<int>{30, 30, 40}, {20, 40, 30, 10}, {100}, {100}};

} // namespace

TEST_P(CompositionSaveTest, StrategyPaperIsSavedWithItsLinksAndReuseMarks)
{
    const MixedRange r = mixedRange(*bank);
    const int strategy = bank->addStrategy(paperFolder, QStringLiteral("方案"), r.root, {r.ch1, r.ch2},
                                           MixedShares, {{r.ch1, 50}, {r.ch2, 50}});
    // Search engine over 50/50 chapter weights; the message checked next is the composer's text
    // for a saved paper.
    const auto report = compose(strategy, 100, StrategyComposer::Method::Search);
    ASSERT_EQ(report.outcome, StrategyComposer::Report::Outcome::Saved) << report.message.toStdString();
    EXPECT_EQ(report.message, QStringLiteral("试卷组成完毕"));
    const QList<Link> saved = links(report.paper.id);
    const QList<int> chosen = ids(saved);
    // No question appears twice: the set of ids is as large as the list.
    EXPECT_EQ(QSet<int>(chosen.begin(), chosen.end()).size(), chosen.size());
    double total = 0;
    for (const Link& l : saved)
        total += l.fenzhi;
    EXPECT_EQ(total, report.paper.total);
    EXPECT_EQ(report.paper.total, 100);
    EXPECT_EQ(report.paper.questionCount, chosen.size());
    EXPECT_TRUE(report.paper.standard); // types 1 to 3 only
    EXPECT_TRUE(report.paper.composed);
    // A fixed seed gives a fixed paper, on either engine.
    EXPECT_EQ(chosen, (QList<int>{6, 29, 35, 54, 16, 30, 66, 53, 22, 10, 24, 58, 60, 33, 41, 70, 51,
                                  3, 8,  18, 71, 23, 11, 46, 7,  45, 5,  47, 63, 42, 44, 43, 39}));

    // For each saved link, the link keeps the old count i and the bank's count rises to i + 1. The
    // reuse mark becomes 2 whatever it was, and the publication order follows the score and so the
    // type.
    for (const Link& l : saved) {
        const int i = int(r.questions.indexOf(l.stId)) % 12;
        EXPECT_EQ(l.zjtimes, i) << l.stId; // the question's own count when it was chosen
        EXPECT_EQ(bank->zjtimes(l.stId), i + 1);
        EXPECT_EQ(bank->used(l.stId), 2);
        EXPECT_EQ(l.pubOrder, l.fenzhi == 2 ? 1 : l.fenzhi == 3 ? 2 : 3);
    }
    // The range's other held-back questions are one step nearer to free.
    for (int q : r.questions) {
        if (chosen.contains(q))
            continue;
        const int i = int(r.questions.indexOf(q)) % 12;
        // A question that began at 2 is now 1, and one that began at 1 is now 0; the usage counts
        // of unchosen questions stay as they were.
        EXPECT_EQ(bank->used(q), i == 0 ? 1 : 0) << q;
        EXPECT_EQ(bank->zjtimes(q), i);
    }
}

// Ten 10-point questions of type 4 and a strategy that wants all 100 points from type 4, so a
// 100-point paper needs every question.
TEST_P(CompositionSaveTest, ThreeCompositionsOverExactlyThePlannedQuestionsAskToLiftTheReuseRule)
{
    const int root = bank->addFolder(QStringLiteral("电工"));
    QList<int> questions;
    for (int i = 0; i < 10; ++i)
        questions << bank->addQuestion(root, {.type = 4, .score = 10});
    const int strategy = bank->addStrategy(paperFolder, QStringLiteral("方案"), root, {},
                                           {QVector<int>{0, 0, 0, 100}, {100}, {100}, {100}});

    const auto first = compose(strategy, 100, StrategyComposer::Method::Search);
    ASSERT_EQ(first.outcome, StrategyComposer::Report::Outcome::Saved);
    EXPECT_EQ(first.paper.questionCount, 10);
    // Type 4 lies outside types 1 to 3, so the paper is not standard.
    EXPECT_FALSE(first.paper.standard);

    // Counts calls of askLift across both lambdas below.
    int asked = 0;
    // All ten questions now carry mark 2, so the strategy finds too few; the composer asks once
    // whether to lift the rule and is told no.
    const auto refused =
        compose(strategy, 100, StrategyComposer::Method::Search, [&] { return ++asked, false; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(refused.outcome, StrategyComposer::Report::Outcome::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("符合组卷方案要求的试题太少，无法组成试卷"));
    for (int q : questions)
        EXPECT_EQ(bank->used(q), 2); // a refusal changes no mark

    // This time the answer is yes: the outcome reports the rule lifted, every mark goes back to 0,
    // and this call saves no paper.
    const auto lifted =
        compose(strategy, 100, StrategyComposer::Method::Search, [&] { return ++asked, true; });
    EXPECT_EQ(lifted.outcome, StrategyComposer::Report::Outcome::ReuseRuleLifted);
    EXPECT_EQ(lifted.message, QStringLiteral("约束已经解除，退出后请重新进行智能组卷。"));
    for (int q : questions)
        EXPECT_EQ(bank->used(q), 0);
    EXPECT_EQ(papers(), 1);

    // With the marks cleared the same ten are chosen again, so each question's usage count reaches
    // 2 over the two saved papers.
    const auto third = compose(strategy, 100, StrategyComposer::Method::Search);
    ASSERT_EQ(third.outcome, StrategyComposer::Report::Outcome::Saved);
    EXPECT_EQ(papers(), 2);
    for (int q : questions)
        EXPECT_EQ(bank->zjtimes(q), 2);
}

// Forty 2-point type 1 and forty 5-point type 2 questions, thirty of each at difficulty 5 and ten
// at 6; the first type 1 question is marked 1. Type shares of 40/60 ask for 20 and 12 questions,
// and difficulty shares of 50/50 put half the points at 5 and half at 6.
TEST_P(CompositionSaveTest, ExactComposerSavesAsTheSearchDoesAndSaysWhyItCannot)
{
    const int root = bank->addFolder(QStringLiteral("电工"));
    for (int i = 0; i < 40; ++i) {
        bank->addQuestion(root,
                          {.type = 1, .score = 2, .difficulty = i < 30 ? 5 : 6, .used = i == 0 ? 1 : 0});
        bank->addQuestion(root, {.type = 2, .score = 5, .difficulty = i < 30 ? 5 : 6});
    }
    const int strategy = bank->addStrategy(paperFolder, QStringLiteral("方案"), root, {},
                                           {QVector<int>{40, 60}, {0, 0, 0, 0, 50, 50}, {100}, {100}});
    const auto report = compose(strategy, 100, StrategyComposer::Method::Exact);
    ASSERT_EQ(report.outcome, StrategyComposer::Report::Outcome::Saved) << report.message.toStdString();
    // The exact engine's own result travels in the report, and the test wants it optimal with
    // objective 0.
    ASSERT_TRUE(report.exact);
    EXPECT_EQ(report.exact->outcome, ExactResult::Outcome::Optimal);
    EXPECT_EQ(report.exact->objective, 0);
    EXPECT_EQ(report.paper.total, 100);
    // Sums link scores by the difficulty stored on each link, indexed 0 to 6 so that difficulties
    // 5 and 6 fit.
    int byDifficulty[7] = {};
    QSqlQuery q = db().exec(QStringLiteral("SELECT Nandu, Fenzhi FROM ") +
                                db::courseTable(db::CourseTable::SjkSt, bank->course) +
                                QStringLiteral(" WHERE Sj_id = ?"),
                            {report.paper.id});
    while (q.next())
        byDifficulty[q.value(0).toInt()] += q.value(1).toInt();
    EXPECT_EQ(byDifficulty[5], 50);
    EXPECT_EQ(byDifficulty[6], 50);
    // Each chosen question carries mark 2 after an exact save, as it does after a search.
    for (const Link& l : links(report.paper.id))
        EXPECT_EQ(bank->used(l.stId), 2);
    EXPECT_EQ(bank->used(1), 0); // held back, not chosen: lowered

    // 101 points cannot be made of 2- and 5-point questions in the planned numbers.
    const auto refused = compose(strategy, 101, StrategyComposer::Method::Exact);
    EXPECT_EQ(refused.outcome, StrategyComposer::Report::Outcome::Refused);
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("组卷方案无法满足：")))
        << refused.message.toStdString();
    // The refusal gives details and saves nothing, so the count stays at the one paper from above.
    EXPECT_FALSE(refused.details.isEmpty());
    EXPECT_EQ(papers(), 1);
}

// Type 1 holds three 0-point questions and one of 1 point, type 2 holds three of 9 points, and the
// shares are 10/90.
TEST_P(CompositionSaveTest, RefusalsComeBeforeAnySearch)
{
    const int root = bank->addFolder(QStringLiteral("电工"));
    bank->addQuestions(root, 3, {.type = 1, .score = 0});
    bank->addQuestion(root, {.type = 1, .score = 1});
    bank->addQuestions(root, 3, {.type = 2, .score = 9});
    const int strategy = bank->addStrategy(paperFolder, QStringLiteral("方案"), root, {},
                                           {QVector<int>{10, 90}, {100}, {100}, {100}});
    // Both engines must give the same refusals, and they do so before either one starts a search.
    for (auto method : {StrategyComposer::Method::Search, StrategyComposer::Method::Exact}) {
        // At 10 points the refusal names type 1 and its zero average score.
        const auto zero = compose(strategy, 10, method);
        EXPECT_EQ(zero.outcome, StrategyComposer::Report::Outcome::Refused);
        EXPECT_EQ(
            zero.message,
            QStringLiteral(
                "组卷方案的题型设置有问题，所选试题范围中“判断题”的试题平均分为0，达不到该题型的分数比例!"));
        // At 100 points, 90 points of type 2 at 9 each would take 10 questions where the range
        // holds 3, and the refusal says there are not that many.
        const auto tooMuch = compose(strategy, 100, method);
        EXPECT_EQ(tooMuch.message, QStringLiteral("组卷方案的题型设置有问题，所选试题范围中没有这么多试题!"));
    }
    // An id that no strategy has gives StrategyMissing.
    const auto missing = compose(strategy + 100, 100, StrategyComposer::Method::Search);
    EXPECT_EQ(missing.outcome, StrategyComposer::Report::Outcome::StrategyMissing);
    EXPECT_EQ(missing.message, QStringLiteral("找不到此组卷方案，此组卷方案可能已被删除！"));
    // None of the refusals saved a paper.
    EXPECT_EQ(papers(), 0);
}

// Calls save directly with a pool whose third entry names a question that is not in the bank, so
// the store fails part way through.
TEST_P(CompositionSaveTest, AFailedSaveLeavesNoPaperAndNoChangedMark)
{
    const int root = bank->addFolder(QStringLiteral("电工"));
    // kept starts with mark 2 and chosen with 0, and after the failure both must be as they were.
    const int kept = bank->addQuestion(root, {.used = 2});
    const int chosen = bank->addQuestion(root);
    CompositionInput input;
    // Builds a pool entry worth 2 points in the range folder, with category 1 in each of its four
    // places.
    auto entry = [&](int stId, int used) {
        PoolEntry e;
        e.stId = stId;
        e.folderId = root;
        e.score = 2;
        e.category = {1, 1, 1, 1};
        e.used = used;
        return e;
    };
    input.pool = {entry(kept, 2), entry(chosen, 0), entry(9999, 0)}; // 9999 is gone from the bank
    PaperStore store(db(), bank->course);
    PaperStore::NewPaper paper;
    paper.folderId = paperFolder;
    paper.name = QStringLiteral("p");
    const auto result = StrategyComposer::save(store, paper, input, {1, 2}, {2, 0, 0});
    // QuestionMissing, and the checks after it show the whole save was undone: no paper, and no
    // mark or count changed.
    EXPECT_EQ(result.outcome, PaperStore::Outcome::QuestionMissing);
    EXPECT_EQ(papers(), 0);
    EXPECT_EQ(bank->used(kept), 2);
    EXPECT_EQ(bank->used(chosen), 0);
    EXPECT_EQ(bank->zjtimes(chosen), 0);
}

// Eight type 1, twelve type 2 and four type 5 questions, all stored at 7 points.
TEST_P(CompositionSaveTest, AutomaticPaperCarriesTheTypedScores)
{
    const int folder = bank->addFolder(QStringLiteral("电工"));
    bank->addQuestions(folder, 8, {.type = 1, .score = 7});
    bank->addQuestions(folder, 12, {.type = 2, .score = 7});
    bank->addQuestions(folder, 4, {.type = 5, .score = 7});
    AutomaticComposition automatic(db(), bank->course);
    AutomaticPaperWriter writer(db(), bank->course);
    SeededRandom random(3);
    // Each row is type, count and score per question: 5 × 2 + 10 × 3 = 40 points over 15
    // questions, with scores that replace the stored 7.
    const QList<AutomaticTypeRow> rows = {{1, 5, 2}, {2, 10, 3}};
    const auto draw = automatic.drawNew({folder}, rows, random);
    const QList<PaperQuestion> questions = writer.questionsFor(draw.questions, rows);
    PaperStore::NewPaper paper;
    paper.folderId = paperFolder;
    paper.name = QStringLiteral("自动");
    const auto created = writer.createPaper(paper, questions);
    ASSERT_EQ(created.outcome, PaperStore::Outcome::Done);
    EXPECT_EQ(created.paper.questionCount, 15);
    EXPECT_EQ(created.paper.total, 40);
    EXPECT_TRUE(created.paper.standard);
    const QList<Link> saved = links(created.paper.id);
    // The links keep the draw's order.
    EXPECT_EQ(ids(saved), draw.questions);
    for (const Link& l : saved) {
        EXPECT_EQ(l.zjtimes, 0);
        EXPECT_EQ(bank->zjtimes(l.stId), 0); // automatic composition leaves the usage counts alone
    }

    // Into the paper: three questions of type 5 at 4 points, never one the paper holds.
    const QList<AutomaticTypeRow> more = {{5, 3, 4}};
    // drawInto is given the paper's questions so that it never draws them again.
    const auto extra = automatic.drawInto({folder}, more, draw.questions, random);
    const auto added = writer.addToPaper(created.paper.id, writer.questionsFor(extra.questions, more));
    ASSERT_EQ(added.outcome, PaperStore::Outcome::Done);
    // Three more at 4 points give 15 + 3 = 18 questions and 40 + 12 = 52 points, and type 5 makes
    // the paper no longer standard.
    EXPECT_EQ(added.paper.questionCount, 18);
    EXPECT_EQ(added.paper.total, 52);
    EXPECT_FALSE(added.paper.standard);
    // The first fifteen links are the original ones, so adding appends.
    EXPECT_EQ(ids(links(created.paper.id)).mid(0, 15), draw.questions);

    // Adding a question the paper already holds is turned down as DuplicateQuestion.
    const auto again =
        writer.addToPaper(created.paper.id, writer.questionsFor(extra.questions.mid(0, 1), more));
    EXPECT_EQ(again.outcome, PaperStore::Outcome::DuplicateQuestion);
    // A Sjshortcut row for the paper is inserted by hand. With it present, even an empty addition
    // comes back Published and the links stay at 18.
    db().exec(
        QStringLiteral(
            "INSERT INTO Sjshortcut (COURSE_ID, SJ_ID, SJ_NAME, SJTIME, FENZHI) VALUES (?, ?, 'p', 90, 52)"),
        {bank->course, created.paper.id});
    const auto published = writer.addToPaper(created.paper.id, {});
    EXPECT_EQ(published.outcome, PaperStore::Outcome::Published);
    EXPECT_EQ(links(created.paper.id).size(), 18);
}

TEST_P(CompositionSaveTest, AutomaticPaperWithNoCountsIsEmptyAndStandard)
{
    AutomaticPaperWriter writer(db(), bank->course);
    PaperStore::NewPaper paper;
    paper.folderId = paperFolder;
    paper.name = QStringLiteral("空");
    // An empty question list still gives Done, with zero points and zero questions.
    const auto created = writer.createPaper(paper, {});
    ASSERT_EQ(created.outcome, PaperStore::Outcome::Done);
    EXPECT_EQ(created.paper.total, 0);
    EXPECT_EQ(created.paper.questionCount, 0);
    EXPECT_EQ(created.paper.mark(), QStringLiteral("◆"));
}

// Instantiates the fixture's tests for each engine the header names.
KORVO_DB_TEST_SUITE(CompositionSaveTest);
