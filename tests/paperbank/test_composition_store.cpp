// Strategies, the strategy window's connection tables, the pool of a strategy and automatic
// composition's counting and drawing, on both engines.

#include "CompositionBank.h"
#include "TestDatabase.h"

#include "paperbank/AutomaticComposition.h"
#include "paperbank/CompositionRandom.h"
#include "paperbank/CompositionReuseMarks.h"
#include "paperbank/StrategyPoolReader.h"
#include "paperbank/StrategyStore.h"
#include "paperbank/StrategyWorkspace.h"
#include "questionbank/CourseParameterNames.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace korvo;
using namespace korvo::paperbank;

namespace {

// A fresh bank per test; each test creates its own folders.
class CompositionStoreTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::CompositionBank>(db());
    }
    std::unique_ptr<test::CompositionBank> bank;
};

} // namespace

TEST_P(CompositionStoreTest, StrategyKeepsItsListsAndLeavesNothingWhenDeleted)
{
    const int paperFolder = bank->addPaperFolder(QStringLiteral("期末"));
    const int range = bank->addFolder(QStringLiteral("电工"));
    const int ch1 = bank->addFolder(QStringLiteral("直流"), range);
    const int ch2 = bank->addFolder(QStringLiteral("交流"), range);
    StrategyStore store(db(), bank->course);
    // One strategy over the range and its two chapters, weighted 70/30, with two type shares.
    const int id = bank->addStrategy(paperFolder, QStringLiteral("方案一"), range, {ch1, ch2},
                                     {QVector<int>{60, 40}, {100}, {100}, {100}}, {{ch1, 70}, {ch2, 30}});

    const auto read = store.read(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("方案一"));
    EXPECT_EQ(read->rangeFolderId, range);
    EXPECT_TRUE(read->useChapterWeights);
    EXPECT_EQ(store.chapters(id), (QVector<ChapterWeight>{{ch1, 70}, {ch2, 30}}));
    // Three knowledge points: the range folder and its two chapters.
    EXPECT_EQ(store.knowledgePoints(id).size(), 3);
    EXPECT_EQ(store.shares(id, ShareKind::Type).size(), 2);
    EXPECT_EQ(store.list(paperFolder).size(), 1);
    EXPECT_TRUE(store.nameTaken(paperFolder, QStringLiteral("方案一")));
    // The third argument leaves that strategy out, so its name does not count as taken against
    // itself; a different paper folder does not see the name either.
    EXPECT_FALSE(store.nameTaken(paperFolder, QStringLiteral("方案一"), id));
    EXPECT_FALSE(store.nameTaken(paperFolder + 1, QStringLiteral("方案一")));

    // Another course's strategies of a folder with the same number are not listed.
    test::CompositionBank other(db(), false);
    // Strategies are kept per course, so the other course neither lists nor reads this one even
    // with the same folder number.
    EXPECT_TRUE(StrategyStore(db(), other.course).list(paperFolder).isEmpty());
    EXPECT_FALSE(StrategyStore(db(), other.course).read(id));

    // An update with chapter weights switched off and an empty chapter list, while the knowledge
    // point list is left unset.
    StrategySettings s;
    s.record = *read;
    s.record.useChapterWeights = false;
    s.record.chapterCount = 0;
    s.chapters = QVector<ChapterWeight>{};
    ASSERT_TRUE(store.update(s));
    // The empty chapter list clears the stored chapters.
    EXPECT_TRUE(store.chapters(id).isEmpty());
    EXPECT_EQ(store.knowledgePoints(id).size(), 3); // lists not given are kept

    // remove succeeds once and then reports false, and each strategy table below is left with no
    // row for that ZJFA_ID.
    ASSERT_TRUE(store.remove(id));
    EXPECT_FALSE(store.read(id));
    EXPECT_FALSE(store.remove(id));
    for (const char* table : {"zjfazsd", "zjfazqz", "zjsx_tx", "zjsx_nd", "zjsx_nlcc", "zjsx_yqd"})
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ZJFA_ID = ?").arg(QLatin1String(table)),
                        {id})
                .toInt(),
            0)
            << table;
}

// Each storeDefaults call replaces all four default lists; the first list holds type shares and
// the third holds ability shares.
TEST_P(CompositionStoreTest, CourseDefaultsAreReplacedWhole)
{
    StrategyStore store(db(), bank->course);
    std::array<QVector<ShareRow>, 4> lists;
    lists[0] = {{1, {}, 30}, {2, {}, 70}};
    lists[1] = {{1, {}, 100}};
    lists[2] = {{1, {}, 50}, {2, {}, 25}, {3, {}, 25}};
    lists[3] = {{1, {}, 100}};
    store.storeDefaults(lists);
    EXPECT_EQ(store.defaults(ShareKind::Type), (QVector<int>{30, 70}));
    EXPECT_EQ(store.defaults(ShareKind::Ability), (QVector<int>{50, 25, 25}));
    // The second call leaves only the single 100 for types, with type 2's 70 gone rather than kept
    // beside it.
    lists[0] = {{1, {}, 100}};
    store.storeDefaults(lists);
    EXPECT_EQ(store.defaults(ShareKind::Type), (QVector<int>{100}));
}

// The strategy window's tables live in one connection only and go away with the workspace.
TEST_P(CompositionStoreTest, WorkspaceTablesBelongToTheirConnection)
{
    const int range = bank->addFolder(QStringLiteral("电工"));
    const int ch1 = bank->addFolder(QStringLiteral("直流"), range);
    const int s1 = bank->addFolder(QStringLiteral("欧姆定律"), ch1);
    const int ch2 = bank->addFolder(QStringLiteral("交流"), range);
    {
        StrategyWorkspace ws(db());
        // The knowledge points are the range, ch1, s1 under ch1, and ch2: four rows under one
        // root.
        ws.setKnowledgePoints(bank->range(range, {ch1, s1, ch2}));
        const db::CatalogueNodes tree = ws.knowledgeTree();
        ASSERT_EQ(tree.size(), 1u);
        EXPECT_EQ(tree[0].rec.MuluId, range);
        ASSERT_EQ(tree[0].children.size(), 2u);
        // The tree nests as the folders do, with s1 as the first child of the first chapter.
        EXPECT_EQ(tree[0].children[0].children[0].rec.MuluId, s1);

        // fillChapters lists the range's two chapters; ch2 takes its 40 from the given weights,
        // and ch1, with no weight given, gets 0.
        EXPECT_EQ(ws.fillChapters(range, {{ch2, 40}}), 2);
        // Each row is a number, a name, a weight and a folder, numbered 1 and 2 here.
        EXPECT_EQ(ws.chapters(), (QVector<ChapterRow>{{1, QStringLiteral("直流"), 0, ch1},
                                                      {2, QStringLiteral("交流"), 40, ch2}}));
        // setChapterWeight addresses a row by that number.
        ws.setChapterWeight(1, 60);
        EXPECT_EQ(ws.chapters().first().weight, 60);

        // A second connection to the same scratch database cannot see ZJFAMULU, and its workspace
        // starts empty while the first keeps its four knowledge points.
        auto second = scratch().connectAgain(QStringLiteral("second"));
        EXPECT_THROW(second->scalar(QStringLiteral("SELECT count(*) FROM ZJFAMULU")), db::DbError);
        // The other connection has its own.
        StrategyWorkspace other(*second);
        EXPECT_TRUE(other.knowledgePoints().isEmpty());
        EXPECT_EQ(ws.knowledgePoints().size(), 4);
    }
    // Once the workspace is gone its tables are gone too, here ZJFAMULU and ZNAME.
    EXPECT_THROW(db().scalar(QStringLiteral("SELECT count(*) FROM ZJFAMULU")), db::DbError);
    EXPECT_THROW(db().scalar(QStringLiteral("SELECT count(*) FROM ZNAME")), db::DbError);
}

namespace {

struct Range
{
    int root, ch1, s11, s12, ch2, s21;
};

// A root with two chapters: ch1 has leaves s11 and s12, and ch2 has leaf s21.
Range buildRange(test::CompositionBank& bank)
{
    Range r;
    r.root = bank.addFolder(QStringLiteral("电工"));
    r.ch1 = bank.addFolder(QStringLiteral("直流"), r.root);
    r.s11 = bank.addFolder(QStringLiteral("概念"), r.ch1);
    r.s12 = bank.addFolder(QStringLiteral("欧姆定律"), r.ch1);
    r.ch2 = bank.addFolder(QStringLiteral("交流"), r.root);
    r.s21 = bank.addFolder(QStringLiteral("正弦"), r.ch2);
    return r;
}

} // namespace

// A strategy's pool takes only questions in leaf folders, of types with a share and with complete
// data; a row with no difficulty is reported instead.
TEST_P(CompositionStoreTest, PoolTakesTheChaptersLeafFoldersInTreeOrder)
{
    const Range r = buildRange(*bank);
    const int a = bank->addQuestion(r.s12, {.type = 1, .score = 2.5});
    const int b = bank->addQuestion(r.s11, {.type = 2, .score = 3.5, .used = 2});
    const int c = bank->addQuestion(r.s21, {.type = 1, .score = 2});
    bank->addQuestion(r.s21, {.type = 3, .score = 5}); // type 3 has no share: left out
    bank->addQuestion(r.ch1, {.type = 1, .score = 2}); // stored in an inner folder: never drawn
    const int faulty = bank->addQuestion(r.s21, {.type = 1});
    // Clearing NANDU turns this question into a faulty row rather than a pool entry.
    db().exec(QStringLiteral("UPDATE ") + bank->stid + QStringLiteral(" SET NANDU = NULL WHERE ST_ID = ?"),
              {faulty});
    const int paperFolder = bank->addPaperFolder(QStringLiteral("期末"));

    const auto names = questionbank::CourseParameterNames::load(db(), bank->course);
    const std::array<QVector<int>, 4> shares = {QVector<int>{50, 50}, {100}, {100}, {100}};
    {
        // Chapters ch1 and ch2, weighted 60/40, over all of the range's folders.
        const int id =
            bank->addStrategy(paperFolder, QStringLiteral("按章"), r.root,
                              {r.ch1, r.s11, r.s12, r.ch2, r.s21}, shares, {{r.ch1, 60}, {r.ch2, 40}});
        StrategyWorkspace ws(db());
        const auto loaded = StrategyPoolReader(db(), bank->course).load(id, 100, ws, names);
        ASSERT_TRUE(loaded);
        const CompositionInput& in = loaded->input;
        EXPECT_EQ(in.chapterWeights, (QVector<int>{60, 40}));
        // Each chapter's leaf folders come in tree order, s11 before s12, even though a was added
        // first.
        EXPECT_EQ(loaded->chapterFolders, (QVector<QVector<int>>{{r.s11, r.s12}, {r.s21}}));
        QList<QPair<int, int>> entries; // question, chapter
        for (const PoolEntry& e : in.pool)
            entries << qMakePair(e.stId, e.chapter);
        // Pool order follows the folders, not insertion: b from s11, then a from s12, both in
        // chapter 0, then c from s21 in chapter 1.
        EXPECT_EQ(entries, (QList<QPair<int, int>>{{b, 0}, {a, 0}, {c, 1}}));
        // Pool scores are whole numbers, and both halves here go to the even neighbour.
        EXPECT_EQ(in.pool[0].score, 4); // 3.5 -> 4
        EXPECT_EQ(in.pool[0].used, 2);
        EXPECT_EQ(in.pool[1].score, 2); // 2.5 -> 2
        // The faulty question appears only in faultyRows, in the text faultyRowText builds from
        // its folder and id.
        EXPECT_EQ(loaded->faultyRows, QStringList{StrategyPoolReader::faultyRowText(r.s21, faulty)});
        EXPECT_EQ(in.categoryCounts[0], 8);
        // Category names come from the course parameter names loaded above.
        EXPECT_EQ(in.categoryName(ShareKind::Type, 1), QStringLiteral("判断题"));
    }
    {
        // Without chapter weights: one chapter of all the range's leaves. A chapter whose folder is no
        // longer among the strategy's folders takes the previous chapter's.
        const int plain =
            bank->addStrategy(paperFolder, QStringLiteral("整体"), r.root, {r.ch1, r.s11, r.s12}, shares);
        StrategyWorkspace ws(db());
        const auto loaded = StrategyPoolReader(db(), bank->course).load(plain, 100, ws, names);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->chapterFolders, (QVector<QVector<int>>{{r.s11, r.s12}}));

        // These weights name ch2, which is not among this strategy's folders.
        const int gone = bank->addStrategy(paperFolder, QStringLiteral("缺章"), r.root, {r.ch1, r.s11, r.s12},
                                           shares, {{r.ch1, 50}, {r.ch2, 50}});
        const auto second = StrategyPoolReader(db(), bank->course).load(gone, 100, ws, names);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->chapterFolders, (QVector<QVector<int>>{{r.s11, r.s12}, {r.s11, r.s12}}));
        EXPECT_EQ(second->input.pool.size(), 4); // each question once per chapter
    }
    // An unknown strategy id loads nothing.
    StrategyWorkspace ws(db());
    EXPECT_FALSE(StrategyPoolReader(db(), bank->course).load(999, 100, ws, names));
}

TEST_P(CompositionStoreTest, ReuseMarksAreSetLoweredAndLifted)
{
    const int folder = bank->addFolder(QStringLiteral("电工"));
    const int chosen = bank->addQuestion(folder, {.zjtimes = 3});
    const int held2 = bank->addQuestion(folder, {.used = 2});
    const int held1 = bank->addQuestion(folder, {.used = 1});
    const int free = bank->addQuestion(folder);
    {
        db::Transaction tx(db());
        // chosen is also in the held list yet ends at 2, so the chosen mark wins over lowering;
        // its count goes from 3 to 4.
        CompositionReuseMarks::markComposed(db(), bank->course, {chosen}, {held2, held1, chosen});
        tx.commit();
    }
    EXPECT_EQ(bank->used(chosen), 2);
    EXPECT_EQ(bank->zjtimes(chosen), 4);
    EXPECT_EQ(bank->used(held2), 1);
    EXPECT_EQ(bank->used(held1), 0);
    // A question in neither list keeps its 0.
    EXPECT_EQ(bank->used(free), 0);
    // lift sets mark 0 for each listed question, whatever mark it had.
    CompositionReuseMarks::lift(db(), bank->course, {chosen, held2, free});
    EXPECT_EQ(bank->used(chosen), 0);
    EXPECT_EQ(bank->used(held2), 0);
}

TEST_P(CompositionStoreTest, AutomaticCountsRoundEveryScoreAndSettingsAreRewritten)
{
    const int f1 = bank->addFolder(QStringLiteral("一"));
    const int f2 = bank->addFolder(QStringLiteral("二"));
    bank->addQuestions(f1, 2, {.type = 1, .score = 2.5});
    bank->addQuestions(f2, 1, {.type = 1, .score = 3.5});
    bank->addQuestions(f2, 3, {.type = 4, .score = 0});
    AutomaticComposition auto_(db(), bank->course);
    const auto counts = auto_.count({f1, f2});
    EXPECT_EQ(counts.of(1), 3);
    // Scores are rounded before summing: 2.5, 2.5 and 3.5 count as 2, 2 and 4, which gives 8.
    EXPECT_EQ(counts.scoreOf(1), 2 + 2 + 4);
    EXPECT_EQ(counts.of(4), 3);
    EXPECT_EQ(counts.scoreOf(4), 0);
    EXPECT_EQ(auto_.count({f1}).of(1), 2);

    // The second storeSettings replaces the first whole: type 2's row is gone and type 1's count
    // is now 4.
    auto_.storeSettings({{1, 5, 2}, {2, 10, 3}});
    auto_.storeSettings({{1, 4, 2}, {3, 1, 5}});
    EXPECT_EQ(auto_.settings(), (QList<AutomaticTypeRow>{{1, 4, 2}, {3, 1, 5}}));
    test::CompositionBank other(db(), false);
    // Settings belong to one course.
    EXPECT_TRUE(AutomaticComposition(db(), other.course).settings().isEmpty());
}

TEST_P(CompositionStoreTest, AutomaticDrawingNeverRepeatsAQuestion)
{
    QList<int> leaves;
    QSet<int> typeOne;
    // Six folders with one type 2 question each; folder 0 has five type 1 questions and the rest
    // one each, ten in all.
    for (int f = 0; f < 6; ++f) {
        leaves << bank->addFolder(QStringLiteral("目录%1").arg(f));
        for (int i = 0; i < (f == 0 ? 5 : 1); ++i)
            typeOne.insert(bank->addQuestion(leaves.last(), {.type = 1}));
        bank->addQuestion(leaves.last(), {.type = 2});
    }
    AutomaticComposition auto_(db(), bank->course);
    SeededRandom random(5);
    // Every question of type 1 in the range, and 3 of type 2.
    const auto all = auto_.drawNew(leaves, {{1, 10, 2}, {2, 3, 3}}, random);
    // Asking for ten of type 1 takes all of them, and with three of type 2 the draw is 13 distinct
    // questions.
    EXPECT_EQ(all.questions.size(), 13);
    EXPECT_EQ(QSet<int>(all.questions.begin(), all.questions.end()).size(), 13);
    int ofTypeOne = 0;
    for (int q : all.questions)
        ofTypeOne += typeOne.contains(q);
    EXPECT_EQ(ofTypeOne, 10);
    // The drawn questions of the last type stand first.
    EXPECT_FALSE(typeOne.contains(all.questions.first()));

    const QList<int> inPaper = all.questions.mid(0, 3); // three of type 2
    // Three type 2 questions remain outside the paper, exactly enough for three more.
    const auto more = auto_.drawInto(leaves, {{2, 3, 3}}, inPaper, random);
    EXPECT_EQ(more.outcome, AutomaticComposition::Draw::Outcome::Done);
    for (int q : more.questions)
        EXPECT_FALSE(inPaper.contains(q));
    // Four would need one of the three already in the paper, so the draw reports NotEnoughNew and
    // names type 2.
    const auto tooMany = auto_.drawInto(leaves, {{2, 4, 3}}, inPaper, random);
    EXPECT_EQ(tooMany.outcome, AutomaticComposition::Draw::Outcome::NotEnoughNew);
    EXPECT_EQ(tooMany.type, 2);
}

// Instantiates this fixture's tests for each engine.
KORVO_DB_TEST_SUITE(CompositionStoreTest);
