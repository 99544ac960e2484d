/*
 * Tests the static helpers of CatalogueTreeView against a real QTreeWidget. The helpers fill a
 * tree from nested catalogue nodes, find items by MULU id and read each item's own record. They
 * also clone and delete subtrees, test ancestry and tick check boxes with propagation. Each test
 * builds its nodes with node() or fixture(), fills a fresh tree, and checks the tree's shape by
 * comparing the string that outline() produces.
 */
#include "db/CatalogueNode.h"
#include "ui/gui/CatalogueTreeItem.h"
#include "ui/gui/CatalogueTreeView.h"

#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace korvo;
using korvo::ui::CatalogueTreeView;

namespace {

// Builds one catalogue node with its record. HasChild is set only when children are given, so
// leaves built here report no children.
db::CatalogueNode node(int id, int parent, const char* name, db::CatalogueNodes children = {})
{
    db::TMyRec rec;
    rec.MuluId = id;
    rec.ParentId = parent;
    rec.Name = QString::fromUtf8(name);
    rec.HasChild = !children.empty();
    return {rec, std::move(children)};
}

// A[B[C,D],E]  F
db::CatalogueNodes fixture()
{
    // Ids by name: A=1, F=2, B=3, E=4, C=5, D=6. Each record's ParentId matches the node it sits
    // under, and the roots have parent 0.
    return {node(1, 0, "A", {node(3, 1, "B", {node(5, 3, "C"), node(6, 3, "D")}), node(4, 1, "E")}),
            node(2, 0, "F")};
}

// Walks the items depth first in child order. An item with children is written as text[children]
// and a leaf as its text, with siblings joined by commas, so fixture() gives "A[B[C,D],E],F".
QString outline(const QTreeWidgetItem* parent)
{
    QStringList parts;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* c = parent->child(i);
        parts << (c->childCount() ? c->text(0) + QLatin1Char('[') + outline(c) + QLatin1Char(']')
                                  : c->text(0));
    }
    return parts.join(QLatin1Char(','));
}

QString outline(QTreeWidget& tree)
{
    return outline(tree.invisibleRootItem());
}

TEST(CatalogueTreeView, FillKeepsOrderStructureAndRecords)
{
    QTreeWidget tree;
    const auto top = CatalogueTreeView::fill(&tree, fixture());
    EXPECT_EQ(top.size(), 2);
    EXPECT_EQ(outline(tree), QStringLiteral("A[B[C,D],E],F"));

    // Id 5 is two levels down (A, B, C), so findItem must search nested items and not only the top
    // level.
    QTreeWidgetItem* c = CatalogueTreeView::findItem(&tree, 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text(0), QStringLiteral("C"));
    EXPECT_EQ(CatalogueTreeView::record(c)->ParentId, 3);
    EXPECT_TRUE(CatalogueTreeView::record(c->parent())->HasChild);
    EXPECT_EQ(CatalogueTreeView::findItem(&tree, 99), nullptr);

    // The record belongs to the item and can be changed in place (a root unlocked by its password).
    CatalogueTreeView::record(top[1])->Pws = db::TMyRec::PasswordGivenMarker;
    EXPECT_EQ(CatalogueTreeView::record(CatalogueTreeView::findItem(&tree, 2))->Pws,
              QStringLiteral("frimbast"));

    // A subtree added below an existing node (a pasted catalogue).
    CatalogueTreeView::fill(CatalogueTreeView::findItem(&tree, 4), {node(7, 4, "G")});
    EXPECT_EQ(outline(tree), QStringLiteral("A[B[C,D],E[G]],F"));

    // Items of other kinds have no record.
    QTreeWidgetItem plain(&tree);
    EXPECT_EQ(CatalogueTreeView::record(&plain), nullptr);
    EXPECT_EQ(CatalogueTreeView::record(nullptr), nullptr);
}

TEST(CatalogueTreeView, ACloneCarriesRecordsAndChildren)
{
    QTreeWidget tree;
    CatalogueTreeView::fill(&tree, fixture());
    // The clone is not inserted into any tree, so unique_ptr owns and frees it. Its record and
    // both children (C=5, D=6) come along with it.
    std::unique_ptr<QTreeWidgetItem> copy(CatalogueTreeView::findItem(&tree, 3)->clone());
    ASSERT_NE(CatalogueTreeView::record(copy.get()), nullptr);
    EXPECT_EQ(CatalogueTreeView::record(copy.get())->MuluId, 3);
    ASSERT_EQ(copy->childCount(), 2);
    EXPECT_EQ(copy->child(1)->text(0), QStringLiteral("D"));
    EXPECT_EQ(CatalogueTreeView::record(copy->child(1))->MuluId, 6);
}

TEST(CatalogueTreeView, FillingALargeTreeLetsPendingEventsRun)
{
    // 20 roots with 50 children each make 1020 items. Child ids 1000 + r*50 + c never repeat, for
    // example r=19, c=49 gives 1999.
    db::CatalogueNodes roots;
    for (int r = 0; r < 20; ++r) {
        db::CatalogueNode root = node(r + 1, 0, "R");
        for (int c = 0; c < 50; ++c)
            root.children.push_back(node(1000 + r * 50 + c, r + 1, "C"));
        roots.push_back(root);
    }
    bool ran = false;
    // A zero-delay timer can fire only when events are processed, so ran becomes true only if
    // fill() processes pending events while it works.
    QTimer::singleShot(0, [&ran] { ran = true; });
    QTreeWidget tree;
    CatalogueTreeView::fill(&tree, roots);
    EXPECT_TRUE(ran);
    EXPECT_EQ(tree.topLevelItemCount(), 20);
    EXPECT_EQ(tree.topLevelItem(19)->childCount(), 50);
}

TEST(CatalogueTreeView, DeletingANodeVisitsChildrenFirstAndStopsCleanlyOnFailure)
{
    QTreeWidget tree;
    CatalogueTreeView::fill(&tree, fixture());

    // A handler that fails half way (a failed row delete) leaves every item in place.
    int calls = 0;
    // The handler throws on its second call. The outline check below shows that the tree is
    // unchanged after the exception.
    EXPECT_THROW(CatalogueTreeView::deleteNode(CatalogueTreeView::findItem(&tree, 1),
                                               [&calls](const db::TMyRec&) {
                                                   if (++calls == 2)
                                                       throw std::runtime_error("delete failed");
                                               }),
                 std::runtime_error);
    EXPECT_EQ(outline(tree), QStringLiteral("A[B[C,D],E],F"));

    QList<int> deleted;
    CatalogueTreeView::deleteNode(CatalogueTreeView::findItem(&tree, 1),
                                  [&deleted](const db::TMyRec& rec) { deleted << rec.MuluId; });
    // Children come before their parent: C and D, then B, then E, and A last.
    EXPECT_EQ(deleted, (QList<int>{5, 6, 3, 4, 1}));
    EXPECT_EQ(outline(tree), QStringLiteral("F"));

    // The call without a handler still removes the item; F was the last top-level item left.
    CatalogueTreeView::deleteNode(tree.topLevelItem(0));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(CatalogueTreeView, IsAncestorFollowsParentsOnly)
{
    QTreeWidget tree;
    CatalogueTreeView::fill(&tree, fixture());
    auto* a = CatalogueTreeView::findItem(&tree, 1);
    auto* b = CatalogueTreeView::findItem(&tree, 3);
    auto* c = CatalogueTreeView::findItem(&tree, 5);
    auto* e = CatalogueTreeView::findItem(&tree, 4);
    // isAncestor(item, candidate) is true only when candidate is a strict ancestor of item.
    // Itself, a descendant and a parent's sibling (E) all give false.
    EXPECT_TRUE(CatalogueTreeView::isAncestor(c, b));
    EXPECT_TRUE(CatalogueTreeView::isAncestor(c, a));
    EXPECT_FALSE(CatalogueTreeView::isAncestor(c, c));
    EXPECT_FALSE(CatalogueTreeView::isAncestor(a, c));
    EXPECT_FALSE(CatalogueTreeView::isAncestor(c, e));
}

TEST(CatalogueTreeView, TickingPropagatesUpWithTheViewRightUntickingDown)
{
    QTreeWidget tree;
    CatalogueTreeView::fill(&tree, fixture());
    CatalogueTreeView::showCheckBoxes(&tree);
    // The spy is created after showCheckBoxes, so only the check changes made below are counted.
    QSignalSpy changed(&tree, &QTreeWidget::itemChanged);
    auto item = [&tree](int muluId) { return CatalogueTreeView::findItem(&tree, muluId); };

    EXPECT_FALSE(CatalogueTreeView::isChecked(item(5)));
    // Ticking C also ticks and grants CanView to its ancestors B and A. Siblings, the uncle E and
    // the other root F are left alone.
    CatalogueTreeView::setCheckedPropagating(item(5), true);
    for (int muluId : {5, 3, 1}) {
        EXPECT_TRUE(CatalogueTreeView::isChecked(item(muluId))) << muluId;
        EXPECT_TRUE(CatalogueTreeView::record(item(muluId))->CanView) << muluId;
    }
    for (int muluId : {6, 4, 2}) {
        EXPECT_FALSE(CatalogueTreeView::isChecked(item(muluId))) << muluId;
        EXPECT_FALSE(CatalogueTreeView::record(item(muluId))->CanView) << muluId;
    }

    CatalogueTreeView::setChecked(item(4), true);
    CatalogueTreeView::setChecked(item(2), true);
    // Unticking A clears it and its whole subtree, including E, which had been ticked directly. F
    // is another root and keeps its tick.
    CatalogueTreeView::setCheckedPropagating(item(1), false);
    for (int muluId : {1, 3, 5, 6, 4})
        EXPECT_FALSE(CatalogueTreeView::isChecked(item(muluId))) << muluId;
    EXPECT_TRUE(CatalogueTreeView::isChecked(item(2)));
    // Unticking leaves the rights themselves alone; the rights editor saves no row for unticked nodes.
    EXPECT_TRUE(CatalogueTreeView::record(item(5))->CanView);

    // A handler of user clicks that propagates is not called again by the propagation.
    EXPECT_EQ(changed.count(), 2); // the two plain setChecked calls
}

} // namespace
