/*
 * Exercises the paper bank's folder tree, PaperCatalogueStore, against each database the suite is
 * run on. Each test gets a DbTest database and a test::PaperBank, which seeds folders, papers,
 * questions and links and names the course's tables. store() builds a fresh Store on every call,
 * so no state carries between calls and each check reads the rows anew. The helpers child and
 * parentOf read a folder row's CHILD flag and ID_PARENT column directly. Tests use them to check
 * the bookkeeping every operation must keep: a parent's CHILD flag stays set while it has a
 * sub-folder and is cleared once the last one leaves.
 */
#include "PaperBankFixture.h"
#include "TestDatabase.h"

#include "paperbank/PaperCatalogueStore.h"

using namespace korvo;
using Store = paperbank::PaperCatalogueStore;
using CatalogueOutcome = Store::Outcome;

namespace {

class PaperCatalogueTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first because PaperBank seeds through db(), which must already be
        // open.
        DbTest::SetUp();
        bank = std::make_unique<test::PaperBank>(db());
    }
    // A new Store per call binds it to the seeded course, so every assertion reads the database
    // rather than anything a store cached.
    Store store() { return Store(db(), bank->course); }
    // Reads the CHILD flag the store keeps on a folder row, bypassing the store's own queries.
    bool child(int id)
    {
        return db()
            .scalar(QStringLiteral("SELECT CHILD FROM ") + bank->folders +
                        QStringLiteral(" WHERE MULU_ID = ?"),
                    {id})
            .toBool();
    }
    // Reads ID_PARENT directly; a root folder holds 0 here, as the first test checks.
    int parentOf(int id)
    {
        return db()
            .scalar(QStringLiteral("SELECT ID_PARENT FROM ") + bank->folders +
                        QStringLiteral(" WHERE MULU_ID = ?"),
                    {id})
            .toInt();
    }

    std::unique_ptr<test::PaperBank> bank;
};

// A folder holds either papers or sub-folders, never both; the store refuses whichever would break
// that rule.
TEST_P(PaperCatalogueTest, NewFoldersAndTheRuleThatAFolderHoldsPapersOrSubFolders)
{
    const Store::Created root = store().newRoot(QStringLiteral("期末"));
    ASSERT_EQ(root.outcome, CatalogueOutcome::Done);
    // A root folder is stored with parent 0.
    EXPECT_EQ(parentOf(root.rec.MuluId), 0);

    const Store::Created sub = store().newSubFolder(root.rec.MuluId, QStringLiteral("A卷"));
    ASSERT_EQ(sub.outcome, CatalogueOutcome::Done);
    // Adding the first sub-folder must set the parent's CHILD flag.
    EXPECT_TRUE(child(root.rec.MuluId));
    EXPECT_EQ(parentOf(sub.rec.MuluId), root.rec.MuluId);

    bank->addPaper(sub.rec.MuluId, QStringLiteral("试卷"));
    // Once sub holds a paper it takes no sub-folder, and nothing is written.
    EXPECT_EQ(store().newSubFolder(sub.rec.MuluId, QStringLiteral("x")).outcome,
              CatalogueOutcome::HoldsPapers);
    // An unknown parent id is reported as FolderMissing rather than creating an orphan.
    EXPECT_EQ(store().newSubFolder(99999, QStringLiteral("x")).outcome, CatalogueOutcome::FolderMissing);
    EXPECT_TRUE(store().holdsPapers(sub.rec.MuluId));
    EXPECT_TRUE(store().hasSubFolders(root.rec.MuluId));
    EXPECT_FALSE(store().hasSubFolders(sub.rec.MuluId));

    ASSERT_TRUE(store().rename(sub.rec.MuluId, QStringLiteral("B卷")));
    EXPECT_EQ(store().read(sub.rec.MuluId).Name, QStringLiteral("B卷"));
    // rename reports false when no row has the id.
    EXPECT_FALSE(store().rename(99999, QStringLiteral("x")));
}

// Tree: root has children a and other, a has child b; the papers in b and other both link the same
// question st.
TEST_P(PaperCatalogueTest, DeletingASubtreeTakesItsPapersAndTheirLinks)
{
    const int root = bank->addFolder(QStringLiteral("根"));
    const int a = bank->addFolder(QStringLiteral("a"), root);
    const int b = bank->addFolder(QStringLiteral("b"), a);
    const int other = bank->addFolder(QStringLiteral("other"), root);
    const int qFolder = bank->addCatalogue(QStringLiteral("题库"));
    const int st = bank->addQuestion(qFolder);
    const int inB = bank->addPaper(b, QStringLiteral("in b"));
    const int kept = bank->addPaper(other, QStringLiteral("kept"));
    bank->addLink(inB, st, qFolder);
    bank->addLink(kept, st, qFolder);

    const Store::Deleted deleted = store().deleteSubtree(a);
    ASSERT_EQ(deleted.outcome, CatalogueOutcome::Done);
    // Folders a and b go, which is 2; root and other remain, so 2 are left.
    EXPECT_EQ(deleted.folders, 2);
    EXPECT_EQ(deleted.papers, 1);
    EXPECT_TRUE(deleted.parentHasChildren); // "other" is still there
    EXPECT_EQ(bank->count(bank->folders), 2);
    EXPECT_EQ(bank->count(bank->papers), 1);
    // The links of the deleted paper go with it, while kept's link to the same question stays.
    EXPECT_EQ(bank->linkIds(inB), QList<int>{});
    EXPECT_EQ(bank->linkIds(kept), QList<int>{st});

    // Deleting other, the last child of root, reports no children left and clears root's CHILD
    // flag.
    EXPECT_FALSE(store().deleteSubtree(other).parentHasChildren);
    EXPECT_FALSE(child(root));
    // A second delete of the same folder finds nothing and reports FolderMissing.
    EXPECT_EQ(store().deleteSubtree(other).outcome, CatalogueOutcome::FolderMissing);
}

// One published paper anywhere in the subtree stops the whole delete; nothing is removed.
TEST_P(PaperCatalogueTest, AFolderWithAPublishedPaperIsNotDeleted)
{
    const int root = bank->addFolder(QStringLiteral("根"));
    const int leaf = bank->addFolder(QStringLiteral("leaf"), root);
    const int paper = bank->addPaper(leaf, QStringLiteral("正式"));
    bank->publish(paper);

    const Store::Deleted deleted = store().deleteSubtree(root);
    EXPECT_EQ(deleted.outcome, CatalogueOutcome::Published);
    // The outcome names the published paper that blocked the delete.
    EXPECT_EQ(deleted.publishedPaper, paper);
    EXPECT_EQ(bank->count(bank->folders), 2);
    EXPECT_EQ(bank->count(bank->papers), 1);
}

// Tree: r1 over a over b, a separate root r2, and a root withPapers that holds a paper.
TEST_P(PaperCatalogueTest, MovingFolders)
{
    const int r1 = bank->addFolder(QStringLiteral("r1"));
    const int a = bank->addFolder(QStringLiteral("a"), r1);
    const int b = bank->addFolder(QStringLiteral("b"), a);
    const int r2 = bank->addFolder(QStringLiteral("r2"));
    const int withPapers = bank->addFolder(QStringLiteral("p"));
    bank->addPaper(withPapers, QStringLiteral("x"));

    // Onto itself or its own descendant: nothing changes.
    EXPECT_EQ(store().moveFolder(a, a).outcome, CatalogueOutcome::Refused);
    // b lies under a, and under r1 two levels down, so both moves would form a cycle.
    EXPECT_EQ(store().moveFolder(a, b).outcome, CatalogueOutcome::Refused);
    EXPECT_EQ(store().moveFolder(r1, b).outcome, CatalogueOutcome::Refused);
    // None of the refused moves changed a's parent.
    EXPECT_EQ(parentOf(a), r1);
    // A folder with papers takes no sub-folder, also by dragging.
    EXPECT_EQ(store().moveFolder(a, withPapers).outcome, CatalogueOutcome::HoldsPapers);
    // An unknown target is reported as FolderMissing.
    EXPECT_EQ(store().moveFolder(a, 99999).outcome, CatalogueOutcome::FolderMissing);

    const Store::Moved moved = store().moveFolder(a, r2);
    ASSERT_EQ(moved.outcome, CatalogueOutcome::Done);
    // The result names the former parent and whether it still has children; r1 had only a.
    EXPECT_EQ(moved.oldParentId, r1);
    EXPECT_FALSE(moved.oldParentHasChildren);
    EXPECT_EQ(parentOf(a), r2);
    EXPECT_TRUE(child(r2));
    EXPECT_FALSE(child(r1));
    // b keeps a as its parent, so the whole subtree moves along with a.
    EXPECT_EQ(parentOf(b), a);
}

// tree() nests folders under their parents: two roots at the top level, with c under r.
TEST_P(PaperCatalogueTest, TreeShowsEveryFolder)
{
    const int r = bank->addFolder(QStringLiteral("r"), 0, QStringLiteral("pw"));
    bank->addFolder(QStringLiteral("c"), r);
    bank->addFolder(QStringLiteral("r2"));
    const db::CatalogueNodes nodes = store().tree();
    ASSERT_EQ(nodes.size(), 2u);
    // A folder's Pws value comes through in the tree record.
    EXPECT_EQ(nodes[0].rec.Pws, QStringLiteral("pw"));
    ASSERT_EQ(nodes[0].children.size(), 1u);
    EXPECT_EQ(nodes[0].children[0].rec.Name, QStringLiteral("c"));
}

KORVO_DB_TEST_SUITE(PaperCatalogueTest);

} // namespace
