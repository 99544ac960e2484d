/*
 * Covers the paper bank's smaller parts: ShortcutLists, the formal and practice shortcut lists of
 * papers; PaperTypeStore; PaperStatistics, which spreads a list of paper questions over a course's
 * categories; and LayoutSettingsFile. The database tests share a fixture that seeds a PaperBank
 * and one root folder to hold papers. The layout test needs no database and runs as a plain TEST
 * against a temporary directory.
 */
#include "PaperBankFixture.h"
#include "TestDatabase.h"

#include "paperbank/LayoutSettingsFile.h"
#include "paperbank/PaperStatistics.h"
#include "paperbank/PaperTypeStore.h"
#include "paperbank/ShortcutLists.h"
#include "questionbank/CourseParameterNames.h"

#include <QTemporaryDir>

using namespace korvo;
using paperbank::ShortcutLists;
using List = ShortcutLists::List;
using ListOutcome = ShortcutLists::Outcome;

namespace {

class PaperListsTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::PaperBank>(db());
        // Every paper in these tests goes into this one root folder.
        folder = bank->addFolder(QStringLiteral("期末"));
    }
    std::unique_ptr<test::PaperBank> bank;
    int folder = 0;
};

// paper is composed, with total 100 and a type; hand is hand-entered, which neither list accepts.
TEST_P(PaperListsTest, PublishingOnceOnlyComposedPapersAndClearingEveryCourse)
{
    const int type = bank->addType(QStringLiteral("练习"));
    const int paper = bank->addPaper(folder, QStringLiteral("A卷"), true, 100, type);
    const int hand = bank->addPaper(folder, QStringLiteral("手工"), false);
    ShortcutLists lists(db(), bank->course);

    for (List list : {List::Formal, List::Practice}) {
        // The same rules hold for both lists: the first add succeeds, a repeat is refused, and
        // hand-entered or unknown papers are refused too.
        EXPECT_EQ(lists.add(list, paper), ListOutcome::Done);
        EXPECT_EQ(lists.add(list, paper), ListOutcome::AlreadyListed);
        EXPECT_EQ(lists.add(list, hand), ListOutcome::HandEntered);
        EXPECT_EQ(lists.add(list, 99999), ListOutcome::PaperMissing);
        EXPECT_TRUE(lists.contains(list, paper));
        EXPECT_FALSE(lists.contains(list, hand));
    }
    const QVector<ShortcutLists::Entry> formal = lists.entries(List::Formal);
    ASSERT_EQ(formal.size(), 1);
    EXPECT_EQ(formal[0].name, QStringLiteral("A卷"));
    // The time of 90 is not an argument of addPaper above; the entry takes it from the paper row.
    EXPECT_EQ(formal[0].time, 90);
    EXPECT_EQ(formal[0].total, 100);
    const QVector<ShortcutLists::Entry> practice = lists.entries(List::Practice);
    ASSERT_EQ(practice.size(), 1);
    // Practice entries also carry the paper type's id and its name.
    EXPECT_EQ(practice[0].typeId, type);
    EXPECT_EQ(practice[0].typeName, QStringLiteral("练习"));

    // Another course's row goes too when a list is cleared.
    db().exec(QStringLiteral(
        "INSERT INTO Sjshortcut (COURSE_ID, SJ_ID, SJ_NAME, SJTIME, FENZHI) VALUES (77, 1, 'x', 1, 1)"));
    // entries() does not filter by course, so the row of course 77 is listed too.
    ASSERT_EQ(lists.entries(List::Formal).size(), 2);
    // remove reports true only while the row exists, so the second call gets false.
    EXPECT_TRUE(lists.remove(List::Formal, formal[0]));
    EXPECT_FALSE(lists.remove(List::Formal, formal[0]));
    // clear empties Formal for every course and leaves Practice untouched.
    lists.clear(List::Formal);
    EXPECT_TRUE(lists.entries(List::Formal).isEmpty());
    EXPECT_EQ(lists.entries(List::Practice).size(), 1);
    lists.clear(List::Practice);
    EXPECT_TRUE(lists.entries(List::Practice).isEmpty());
}

// PaperTypeStore hands out the ids the database assigns, so a later type gets a larger id.
TEST_P(PaperListsTest, PaperTypesGetTheirNumberFromTheDatabase)
{
    paperbank::PaperTypeStore types(db());
    const int a = types.add(QStringLiteral("期中"));
    const int b = types.add(QStringLiteral("期末"));
    EXPECT_GT(b, a);
    ASSERT_TRUE(types.rename(a, QStringLiteral("期中考试")));
    // rename reports false for an id with no row.
    EXPECT_FALSE(types.rename(99999, QStringLiteral("x")));
    const QVector<paperbank::PaperType> all = types.types();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, a);
    EXPECT_EQ(all[0].name, QStringLiteral("期中考试"));
}

// The default course parameters give 8 question types, 5 difficulties, 7 ability levels and 9
// degrees.
TEST_P(PaperListsTest, StatisticsSpreadTheWorkingListOverTheCategories)
{
    using paperbank::PaperStatistics;
    const questionbank::CourseParameterNames names =
        questionbank::CourseParameterNames::load(db(), bank->course);
    const PaperStatistics::Counts counts = PaperStatistics::categoryCounts(db(), bank->course);
    EXPECT_EQ(counts.types, 8);
    EXPECT_EQ(counts.difficulties, 5);
    EXPECT_EQ(counts.abilityLevels, 7);
    EXPECT_EQ(counts.degrees, 9);

    QList<paperbank::PaperQuestionRow> rows;
    // Every row shares zhishi 1 and zhongyao 2; only type, difficulty and score vary.
    auto add = [&](int tx, int nandu, double score) {
        paperbank::PaperQuestionRow r;
        r.question.tx = tx;
        r.question.nandu = nandu;
        r.question.zhishi = 1;
        r.question.zhongyao = 2;
        r.question.fenzhi = score;
        rows << r;
    };
    add(1, 2, 2.5);
    add(1, 3, 2.5);
    add(4, 3, 10);
    const QVector<PaperStatistics::Category> types =
        PaperStatistics::compute(rows, names, PaperStatistics::Attribute::QuestionType, counts.types);
    // compute returns one category for each of the counts.types slots, empty ones included.
    ASSERT_EQ(types.size(), 8);
    EXPECT_EQ(types[0].name, QStringLiteral("判断题"));
    // Type 1 appears twice with 2.5 each, giving score 5 and count 2 in slot 0; type 4 sits in
    // slot 3.
    EXPECT_DOUBLE_EQ(types[0].score, 5.0);
    EXPECT_EQ(types[0].count, 2);
    EXPECT_EQ(types[1].count, 0);
    EXPECT_DOUBLE_EQ(types[3].score, 10);
    const QVector<PaperStatistics::Category> levels =
        PaperStatistics::compute(rows, names, PaperStatistics::Attribute::Degree, counts.degrees);
    // All three rows have zhongyao 2, so slot 1 of the degrees counts 3.
    EXPECT_EQ(levels[1].count, 3);

    // Two categories of the same name both receive the question.
    db().exec(QStringLiteral("UPDATE nandu%1 SET NANDU_NAME = '3' WHERE NANDU_ID = 4").arg(bank->course));
    const questionbank::CourseParameterNames renamed =
        questionbank::CourseParameterNames::load(db(), bank->course);
    const QVector<PaperStatistics::Category> difficulties =
        PaperStatistics::compute(rows, renamed, PaperStatistics::Attribute::Difficulty, counts.difficulties);
    // Both slot 2 and slot 3 count the two difficulty-3 questions once id 4 is renamed, so compute
    // matches categories by name, not by id alone.
    EXPECT_EQ(difficulties[2].count, 2);
    EXPECT_EQ(difficulties[3].count, 2);
    // An empty list gives zeros everywhere.
    for (const PaperStatistics::Category& c :
         PaperStatistics::compute({}, names, PaperStatistics::Attribute::AbilityLevel, counts.abilityLevels))
        EXPECT_EQ(c.count, 0);
}

KORVO_DB_TEST_SUITE(PaperListsTest);

// The ini path lies in a conf subdirectory the test never makes, yet the write must still succeed.
TEST(LayoutSettingsFileTest, BindingLineContentHasADefaultAndIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("conf/Tkpb.ini"));
    paperbank::LayoutSettingsFile file(path);
    // With no file yet, the getter returns the built-in default line.
    EXPECT_EQ(file.bindingLineContent(), QStringLiteral("班级_________  学号__________"));
    ASSERT_TRUE(file.setBindingLineContent(QStringLiteral("姓名____ 单位____")));
    // A second LayoutSettingsFile on the same path reads the value back, so the setter wrote the
    // file and did not only keep it in memory.
    EXPECT_EQ(paperbank::LayoutSettingsFile(path).bindingLineContent(), QStringLiteral("姓名____ 单位____"));
    EXPECT_TRUE(paperbank::LayoutSettingsFile::defaultFilePath().endsWith(QStringLiteral("/Tkpb.ini")));
}

} // namespace
