#include "AdminTestSupport.h"
#include "TestDatabase.h"

#include "admin/FolderRights.h"
#include "questionbank/QuestionCatalogueRights.h"

using namespace korvo;
using admin::FolderGrant;
using admin::FolderRights;
using questionbank::QuestionCatalogueRights;

namespace {

class FolderRightsTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        org = std::make_unique<test::Organisation>(db());
        chapter = org->addCatalogue(QStringLiteral("第一章"));
        section = org->addCatalogue(QStringLiteral("第一节"), chapter);
        hidden = org->addCatalogue(QStringLiteral("第二节"), chapter);
        deep = org->addCatalogue(QStringLiteral("一、概念"), section);
        other = org->addCatalogue(QStringLiteral("第二章"));
    }

    QHash<int, db::TMyRec> bankRights(int account)
    {
        QHash<int, db::TMyRec> byId;
        for (const db::TMyRec& r : QuestionCatalogueRights::load(db(), org->course, account))
            byId.insert(r.MuluId, r);
        return byId;
    }

    QList<int> visibleIds(const db::CatalogueNodes& nodes)
    {
        QList<int> ids;
        for (const db::CatalogueNode& n : nodes) {
            ids << n.rec.MuluId;
            ids << visibleIds(n.children);
        }
        return ids;
    }

    int rows(int account)
    {
        return org->count(QStringLiteral("SELECT count(*) FROM TkRight WHERE saccount = ? AND course_id = ?"),
                          {account, org->course});
    }

    std::unique_ptr<test::Organisation> org;
    int chapter = 0, section = 0, hidden = 0, deep = 0, other = 0;
};

TEST_P(FolderRightsTest, RightsWrittenHereAreWhatTheQuestionBankGrants)
{
    FolderRights rights(db(), org->course);
    // A deep folder with its chain of ancestors (view only), one with every right.
    const admin::FolderGrants grants = {
        {chapter}, {section}, {deep, true, false, true, false}, {other, true, true, true, true}};
    ASSERT_TRUE(rights.save(0, 100, grants).isDone());
    EXPECT_EQ(rows(100), 1 + 1 + 3 + 5);

    const auto bank = bankRights(100);
    EXPECT_TRUE(bank[chapter].CanView);
    EXPECT_FALSE(bank[chapter].CanAdd || bank[chapter].CanModify);
    EXPECT_TRUE(bank[deep].CanView && bank[deep].CanAdd && bank[deep].CanModify);
    EXPECT_FALSE(bank[deep].CanDelete || bank[deep].FullControl);
    EXPECT_TRUE(bank[other].FullControl && bank[other].CanDelete);
    EXPECT_FALSE(bank[hidden].CanView);
    // The question bank's tree shows him exactly the granted folders.
    const QList<int> shown =
        visibleIds(QuestionCatalogueRights::tree(QuestionCatalogueRights::load(db(), org->course, 100)));
    EXPECT_EQ(shown, (QList<int>{chapter, section, deep, other}));

    // Saved again without the deep folder: its rows go.
    ASSERT_TRUE(rights.save(0, 100, {{chapter}, {section}}).isDone());
    EXPECT_FALSE(bankRights(100)[deep].CanView);
    EXPECT_EQ(rows(100), 2);

    // What the dialog loads is what was saved.
    const db::CatalogueNodes loaded = rights.load(0, 100);
    EXPECT_TRUE(loaded.front().rec.CanView);
    EXPECT_FALSE(loaded.front().children.front().children.front().rec.CanView);
}

TEST_P(FolderRightsTest, AccountZeroHoldsEveryRightAndGetsNoRows)
{
    FolderRights rights(db(), org->course);
    const db::CatalogueNodes nodes = rights.load(5, 0);
    // Account 5 has no view rights of his own here: he sees nothing to grant.
    EXPECT_TRUE(nodes.empty());
    const db::CatalogueNodes all = rights.load(0, 0);
    EXPECT_EQ(db::countNodes(all), 5);
    EXPECT_TRUE(all.front().rec.FullControl && all.front().rec.CanDelete);
    ASSERT_TRUE(rights.save(0, 0, {{chapter}}).isDone());
    EXPECT_EQ(rows(0), 0);
}

TEST_P(FolderRightsTest, AManagerGrantsOnlyWhatHeSeesAndOnlyInHisBranch)
{
    // The manager views the first chapter without its second section.
    org->grant(60, chapter, {5});
    org->grant(60, section, {5});
    org->grant(60, deep, {5});
    // The user already holds a right on the folder the manager cannot see.
    org->grant(100, hidden, {5, 2});

    FolderRights rights(db(), org->course);
    const QList<int> shown = visibleIds(rights.load(60, 100));
    EXPECT_EQ(shown, (QList<int>{chapter, section, deep}));

    // A grant on a folder he cannot see is dropped; the user's right there stays.
    ASSERT_TRUE(rights.save(60, 100, {{chapter}, {section, true}, {other, true}}).isDone());
    const auto bank = bankRights(100);
    EXPECT_TRUE(bank[section].CanAdd);
    EXPECT_FALSE(bank[other].CanView);
    EXPECT_TRUE(bank[hidden].CanView && bank[hidden].CanAdd);

    // A user outside his branch.
    EXPECT_EQ(rights.save(60, 200, {{chapter}}).message, QStringLiteral("没有该部门的操作权限！"));
    EXPECT_EQ(rows(200), 0);
}

TEST(FolderRightRules, TheFiveBoxesFollowEachOther)
{
    using namespace admin::FolderRightRules;
    struct Case
    {
        Boxes after; // the states once the click toggled the box
        Box clicked;
        Boxes expected;
    };
    const Case cases[] = {
        {{false, true, true, true, true}, Box::View, {}},
        {{false, true, false, false, false}, Box::Add, {true, true, false, false, false}},
        {{true, true, true, false, false}, Box::Modify, {true, true, true, false, false}},
        {{true, true, true, true, false}, Box::Modify, {true, true, true, true, true}},
        {{true, true, false, true, true}, Box::Delete, {true, true, false, true, false}},
        {{false, false, false, false, true}, Box::FullControl, {true, true, true, true, true}},
        {{true, true, true, true, false}, Box::FullControl, {}},
        {{true, false, false, false, false}, Box::View, {true, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(afterClick(c.after, c.clicked), c.expected) << int(c.clicked);
}

KORVO_DB_TEST_SUITE(FolderRightsTest);

} // namespace
