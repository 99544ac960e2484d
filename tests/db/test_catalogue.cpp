/*
 * Tests the catalogue code on each engine of the suite, then the in-memory builders without a
 * database. The fixture creates the schema and one course and writes catalogue rows straight into
 * that course's catalogue table, or into the paper, department or strategy tables. Trees loaded by
 * CatalogueLoader are compared as one-line outlines. CatalogueRows is checked for paths, ancestors
 * and deletion in two steps. The remaining tests cover exercise set entries that follow a
 * catalogue's questions, the order of the parameter check, and temporary table names that only
 * their own connection sees.
 */
#include "TestDatabase.h"

#include "db/CatalogueBuilder.h"
#include "db/CatalogueLoader.h"
#include "db/CatalogueParameterCheck.h"
#include "db/CatalogueRows.h"
#include "db/CatalogueTempTableName.h"
#include "db/CourseStore.h"
#include "db/CourseTables.h"
#include "db/ExerciseSets.h"

#include <QRegularExpression>

using namespace korvo;
using namespace korvo::db;

namespace {

// "A[B[C,D],E]" style outline of a tree, for comparing shapes in one line.
QString outline(const CatalogueNodes& nodes)
{
    // Names are joined by commas, and a node with children gets them in brackets, recursively; the
    // question fixture gives "A[B[C,D],E],F".
    QStringList parts;
    for (const CatalogueNode& n : nodes)
        parts << (n.children.empty()
                      ? n.rec.Name
                      : n.rec.Name + QLatin1Char('[') + outline(n.children) + QLatin1Char(']'));
    return parts.join(QLatin1Char(','));
}

// Sets only id, parent, name, child flag and the view right; every other right keeps TMyRec's
// default.
TMyRec rec(int id, int parent, const char* name, bool hasChild, bool canView = true)
{
    TMyRec r;
    r.MuluId = id;
    r.ParentId = parent;
    r.Name = QString::fromUtf8(name);
    r.HasChild = hasChild;
    r.CanView = canView;
    return r;
}

class CatalogueTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        initSchema();
        // The course id comes from the new course, and mulu is the name of that course's catalogue
        // table.
        course = CourseStore(db()).addCourse(QStringLiteral("电工基础"));
        mulu = courseTable(CourseTable::Mulu, course);
    }

    // Writes the columns directly, bypassing the catalogue code, so that any row shape can be
    // tested, including a CHILD flag that contradicts the rows.
    void addRow(const QString& table, int id, int parent, const char* name, bool child, const char* pws = "")
    {
        db().exec(QStringLiteral("INSERT INTO ") + table +
                      QStringLiteral(" (MULU_ID, ID_PARENT, MULU_NAME, CHILD, PWS) VALUES (?, ?, ?, ?, ?)"),
                  {id, parent, QString::fromUtf8(name), child, QString::fromUtf8(pws)});
    }

    // Rows inserted out of id order: the tree must come back ordered by id within each parent.
    //   A(1) [B(3) [C(5), D(6)], E(4)]    F(2, password)    G(7) under E, whose row says no children
    void addQuestionFixture()
    {
        addRow(mulu, 2, 0, "F", false, "secret");
        addRow(mulu, 1, 0, "A", true);
        addRow(mulu, 6, 3, "D", false);
        addRow(mulu, 4, 1, "E", false);
        addRow(mulu, 3, 1, "B", true);
        addRow(mulu, 5, 3, "C", false);
        // G's parent E has CHILD false, so trees never show G, while the flat rows still list it.
        addRow(mulu, 7, 4, "G", false);
    }

    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    // Sorted by MULU_ID, so the comparisons do not depend on insertion order.
    QList<int> ids(const QString& table)
    {
        QList<int> list;
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT MULU_ID FROM ") + table + QStringLiteral(" ORDER BY MULU_ID"));
        while (q.next())
            list << q.value(0).toInt();
        return list;
    }

    int course = 0;
    QString mulu;
};

TEST_P(CatalogueTest, LoaderOrdersChildrenByIdAndFollowsTheChildFlag)
{
    addQuestionFixture();
    CatalogueLoader loader(db());
    // Parent 0 asks for the whole tree from the roots.
    const CatalogueNodes tree = loader.loadSubtree(CatalogueKind::Question, course, 0);
    EXPECT_EQ(outline(tree), QStringLiteral("A[B[C,D],E],F"));
    // Six nodes: A, B, C, D, E, F; G is left out because E's flag says it has no children.
    EXPECT_EQ(countNodes(tree), 6);

    const TMyRec& a = tree[0].rec;
    EXPECT_EQ(a.MuluId, 1);
    EXPECT_EQ(a.ParentId, 0);
    EXPECT_TRUE(a.HasChild);
    // The loader fills in no rights at all.
    EXPECT_FALSE(a.CanView || a.CanAdd || a.CanModify || a.CanDelete || a.FullControl);
    EXPECT_FALSE(tree[0].children[1].rec.HasChild); // E
    EXPECT_EQ(tree[1].rec.Pws, QStringLiteral("secret"));
    EXPECT_EQ(tree[0].children[0].children[0].rec.ParentId, 3);

    // A subtree below an inner catalogue, read with its own statement.
    EXPECT_EQ(outline(loader.loadSubtree(CatalogueKind::Question, course, 1)), QStringLiteral("B[C,D],E"));
    EXPECT_EQ(outline(loader.loadSubtree(CatalogueKind::Question, course, 3)), QStringLiteral("C,D"));
    // A parent id with no rows gives an empty tree, not an error.
    EXPECT_TRUE(loader.loadSubtree(CatalogueKind::Question, course, 99).empty());

    // The flat rows in id order, as the question bank makes its catalogue rights from them.
    QStringList names;
    for (const TMyRec& r : loader.rows(CatalogueKind::Question, course))
        names << r.Name;
    // Rows in id order 1 to 7: A F B E C D G, including G, which the tree leaves out.
    EXPECT_EQ(names.join(QString()), QStringLiteral("AFBECDG"));
}

TEST_P(CatalogueTest, LoaderReadsPaperDepartmentAndStrategyTables)
{
    // The paper catalogue table has a password column like the question one.
    addRow(courseTable(CourseTable::SjkMulu, course), 1, 0, "试卷", true, "pw");
    addRow(courseTable(CourseTable::SjkMulu, course), 2, 1, "期末", false);
    addRow(DepartmentTable, 1, 0, "总部", true);
    addRow(DepartmentTable, 2, 1, "车间", false);
    // The strategy tree lives in a table of the connection and has no password column.
    db().createTempTable(
        StrategyCatalogueTable,
        QStringLiteral("MULU_ID SMALLINT, MULU_NAME VARCHAR(50), CHILD {BIT}, ID_PARENT SMALLINT"));
    // These inserts name ZJFAMULU directly, so they reach the table created above only if
    // StrategyCatalogueTable is that name.
    db().exec(
        QStringLiteral("INSERT INTO ZJFAMULU (MULU_ID, MULU_NAME, CHILD, ID_PARENT) VALUES (?, ?, ?, ?)"),
        {10, QStringLiteral("范围"), true, 0});
    db().exec(
        QStringLiteral("INSERT INTO ZJFAMULU (MULU_ID, MULU_NAME, CHILD, ID_PARENT) VALUES (?, ?, ?, ?)"),
        {11, QStringLiteral("第一章"), false, 10});

    CatalogueLoader loader(db());
    const CatalogueNodes paper = loader.loadSubtree(CatalogueKind::Paper, course, 0);
    EXPECT_EQ(outline(paper), QStringLiteral("试卷[期末]"));
    EXPECT_EQ(paper[0].rec.Pws, QStringLiteral("pw"));
    // Departments and strategies are not per-course tables, so course 0 is passed.
    EXPECT_EQ(outline(loader.loadSubtree(CatalogueKind::Department, 0, 0)), QStringLiteral("总部[车间]"));
    EXPECT_EQ(outline(loader.loadSubtree(CatalogueKind::Strategy, 0, 0)), QStringLiteral("范围[第一章]"));
    EXPECT_EQ(outline(loader.loadSubtree(CatalogueKind::Strategy, 0, 10)), QStringLiteral("第一章"));
}

TEST_P(CatalogueTest, ParentIdsThatFormALoopStillGiveAFiniteTree)
{
    // B's parent is C and C's parent is B, so neither reaches a root; D hangs normally under A.
    addRow(mulu, 1, 0, "A", true);
    addRow(mulu, 2, 3, "B", true);
    addRow(mulu, 3, 2, "C", true);
    addRow(mulu, 4, 1, "D", false);
    CatalogueLoader loader(db());
    // Below 2 lies C, and below C lies B again; the loader stops at the node it started from,
    // leaving just "C".
    EXPECT_EQ(outline(loader.loadSubtree(CatalogueKind::Question, course, 2)), QStringLiteral("C"));
    CatalogueRows rows(db(), CatalogueKind::Question, course);
    // The walk up from B goes through C and stops when B repeats, listing names root-first.
    EXPECT_EQ(rows.path(2), QStringLiteral("C:B:"));
    EXPECT_FALSE(rows.isAncestor(2, 1));
    // The path of a row outside the loop is unaffected.
    EXPECT_EQ(rows.path(4), QStringLiteral("A:D:"));
}

TEST_P(CatalogueTest, PathAndAncestors)
{
    addQuestionFixture();
    CatalogueRows rows(db(), CatalogueKind::Question, course);
    EXPECT_EQ(rows.path(1), QStringLiteral("A:"));
    // Names run root-first, each followed by a colon; an unknown id gives a null string.
    // chainToRoot runs the other way, from the node up to its root, leaving out 0.
    EXPECT_EQ(rows.path(5), QStringLiteral("A:B:C:"));
    EXPECT_EQ(rows.path(99), QString());
    EXPECT_EQ(rows.chainToRoot(5), (QVector<int>{5, 3, 1}));

    // True only for a strict ancestor: not the node itself, a descendant or a sibling's branch.
    EXPECT_TRUE(rows.isAncestor(5, 3));
    EXPECT_TRUE(rows.isAncestor(5, 1));
    EXPECT_FALSE(rows.isAncestor(5, 5));
    EXPECT_FALSE(rows.isAncestor(1, 5));
    EXPECT_FALSE(rows.isAncestor(5, 4));
}

TEST_P(CatalogueTest, DeletingRowsOfALeafRemovesItOfAnInnerCatalogueOnlyItsLeaves)
{
    addQuestionFixture();
    CatalogueRows rows(db(), CatalogueKind::Question, course);

    // D is a leaf, so only its own row goes.
    EXPECT_EQ(rows.deleteLeafRows(6), 1);
    EXPECT_EQ(ids(mulu), (QList<int>{1, 2, 3, 4, 5, 7}));

    // Below A the leaves are C and G (under E); E and B still have children and stay for the caller.
    EXPECT_EQ(rows.deleteLeafRows(1), 2);
    // C and G went; B and E stay even though they now have no children left.
    EXPECT_EQ(ids(mulu), (QList<int>{1, 2, 3, 4}));

    // The questions of a deleted catalogue go with it.
    const QString stid = courseTable(CourseTable::Stid, course);
    // One question in catalogue 4 (E) and one in catalogue 2 (F).
    db().exec(QStringLiteral("INSERT INTO ") + stid + QStringLiteral(" (MULU_ID, TX) VALUES (?, 1)"), {4});
    db().exec(QStringLiteral("INSERT INTO ") + stid + QStringLiteral(" (MULU_ID, TX) VALUES (?, 1)"), {2});
    // E is now a leaf, so its row goes together with its question.
    EXPECT_EQ(rows.deleteLeafRows(4), 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM ") + stid + QStringLiteral(" WHERE MULU_ID = ?"),
                    {4})
            .toInt(),
        0);
    // F's question is untouched.
    EXPECT_EQ(count(stid), 1);
}

TEST_P(CatalogueTest, ASubtreeGoesInTwoStepsAndTheParentLosesItsChildFlag)
{
    addQuestionFixture();
    CatalogueRows rows(db(), CatalogueKind::Question, course);
    const auto hasChild = [this](int muluId) {
        for (const TMyRec& r : CatalogueLoader(db()).rows(CatalogueKind::Question, course))
            if (r.MuluId == muluId)
                return r.HasChild;
        return false;
    };

    // Delete B: its leaves first, then the row itself as the tree node goes.
    EXPECT_EQ(rows.deleteLeafRows(3), 2);
    // deleteRow removes just the one row and reports false once it is gone.
    EXPECT_TRUE(rows.deleteRow(3));
    EXPECT_FALSE(rows.deleteRow(3));
    // The flag is recomputed from the rows that remain; E keeps A's flag set.
    EXPECT_TRUE(rows.refreshChildFlag(1)); // E is still there
    EXPECT_TRUE(hasChild(1));

    EXPECT_EQ(rows.deleteLeafRows(4), 1); // G
    EXPECT_TRUE(rows.deleteRow(4));
    // With E gone too, A has no children and its flag is cleared.
    EXPECT_FALSE(rows.refreshChildFlag(1));
    EXPECT_FALSE(hasChild(1));
    EXPECT_EQ(ids(mulu), (QList<int>{1, 2}));
}

TEST_P(CatalogueTest, TheRootDepartmentIsNeverDeleted)
{
    addRow(DepartmentTable, 1, 0, "总部", true);
    addRow(DepartmentTable, 2, 1, "车间", false);
    addRow(DepartmentTable, 3, 0, "分部", false);
    CatalogueRows rows(db(), CatalogueKind::Department);

    // Asked for the root's own id, nothing is deleted, not even its leaf 车间.
    EXPECT_EQ(rows.deleteLeafRows(1), 0);
    EXPECT_EQ(ids(DepartmentTable), (QList<int>{1, 2, 3}));
    // Even as a leaf among the leaves of everything.
    EXPECT_EQ(rows.deleteLeafRows(2), 1);
    // Below every root the leaves are 总部 (childless now) and 分部; only 分部 goes.
    EXPECT_EQ(rows.deleteLeafRows(0), 1);
    EXPECT_EQ(ids(DepartmentTable), (QList<int>{1}));
    EXPECT_EQ(rows.deleteLeafRows(1), 0);
    EXPECT_FALSE(rows.deleteRow(1));
    EXPECT_EQ(ids(DepartmentTable), (QList<int>{1}));
}

TEST_P(CatalogueTest, ExerciseSetsOfACatalogueFollowItsQuestions)
{
    // A set row ties a set to a catalogue number and a course.
    const auto addGame = [this](int game, int muluId, int courseId) {
        db().exec(QStringLiteral("INSERT INTO Game (Game_id, mulu_id, course_id) VALUES (?, ?, ?)"),
                  {game, muluId, courseId});
    };
    addGame(10, 5, course);
    addGame(11, 5, course);
    addGame(12, 6, course);     // another catalogue
    addGame(13, 5, course + 1); // the same catalogue number in another course
    ExerciseSets sets(db());

    // Sets 10 and 11 get the entry; 12 belongs to catalogue 6 and 13 to another course. Reserved
    // is written as 0.
    EXPECT_EQ(sets.addQuestion(course, 5, {100, 2, 2.5, 60}), 2);
    QSqlQuery q =
        db().exec(QStringLiteral("SELECT Game_id, st_id, Tx, Reserved, FENZHI, Timeover FROM GameDetails "
                                 "ORDER BY Game_id"));
    QStringList added;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << q.value(i).toString();
        added << row.join(QLatin1Char(' '));
    }
    EXPECT_EQ(added, (QStringList{QStringLiteral("10 100 2 0 2.5 60"), QStringLiteral("11 100 2 0 2.5 60")}));

    // Only the first set's entry changes.
    EXPECT_EQ(sets.updateQuestion(course, 5, {100, 3, 4.5, 90}), 1);
    const QString entry =
        QStringLiteral("SELECT Tx, FENZHI, Timeover FROM GameDetails WHERE Game_id = ? AND st_id = ?");
    // Set 10 takes the new type, score and time.
    q = db().exec(entry, {10, 100});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 4.5);
    EXPECT_EQ(q.value(2).toInt(), 90);
    // Set 11 keeps the values it was added with.
    q = db().exec(entry, {11, 100});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.5);

    // A catalogue without sets: nothing happens.
    EXPECT_EQ(sets.addQuestion(course, 7, {101, 1, 1, 1}), 0);
    EXPECT_EQ(sets.updateQuestion(course, 7, {101, 1, 1, 1}), 0);
    EXPECT_EQ(count(QStringLiteral("GameDetails")), 2);

    // An entry for the same question in catalogue 6's set, added behind the code's back.
    db().exec(QStringLiteral("INSERT INTO GameDetails (Game_id, st_id, Tx, Reserved, FENZHI, Timeover) "
                             "VALUES (12, 100, 1, 0, 1, 1)"));
    // Only sets 10 and 11 lose it, so set 12's entry remains.
    EXPECT_EQ(sets.removeQuestion(course, 5, 100), 2);
    EXPECT_EQ(count(QStringLiteral("GameDetails")), 1); // the other catalogue's set keeps its entry
}

TEST_P(CatalogueTest, ParameterCheckNamesTheFirstEmptyTableInOrder)
{
    CatalogueParameterCheck check(db());
    EXPECT_EQ(check.firstMissing(course), MissingParameter::None);

    // Emptied from the last table to the first: each time the newly emptied one is reported.
    const std::pair<CourseTable, MissingParameter> steps[] = {
        {CourseTable::Zhongyao, MissingParameter::RequirementDegree},
        {CourseTable::Zhishi, MissingParameter::AbilityLevel},
        {CourseTable::Nandu, MissingParameter::Difficulty},
        {CourseTable::Tx, MissingParameter::QuestionType},
    };
    // Emptying from last to first makes each newly emptied table the first empty one; with
    // Zhongyao and Zhishi both empty, AbilityLevel is reported because Zhishi is checked first.
    for (const auto& [table, missing] : steps) {
        db().exec(QStringLiteral("DELETE FROM ") + courseTable(table, course));
        EXPECT_EQ(check.firstMissing(course), missing) << courseTable(table, course).toStdString();
    }

}

TEST_P(CatalogueTest, TemporaryTableNameIsUsableOnTheConnection)
{
    // The display name is "#T", then the time as yyyyMMddhhmmss, then six digits.
    const auto name = CatalogueTempTableName::make(QDateTime(QDate(2024, 5, 21), QTime(9, 30, 15)));
    static const QRegularExpression shape(QStringLiteral("^#T20240521093015(\\d{6})$"));
    const auto m = shape.match(name.displayName);
    ASSERT_TRUE(m.hasMatch()) << name.displayName.toStdString();
    const int random = m.captured(1).toInt();
    EXPECT_GE(random, 100000);
    EXPECT_LE(random, 999998);
    // The identifier is the display name without its leading '#'.
    EXPECT_EQ(name.identifier, name.displayName.mid(1));

    // Created on the test's own connection only.
    db().createTempTable(name.identifier, QStringLiteral("mulu_id INTEGER, mulu_name {TEXT}, child {BIT}, "
                                                         "id_parent INTEGER, pws {TEXT}"));
    db().exec(QStringLiteral("INSERT INTO ") + name.identifier +
                  QStringLiteral(" (mulu_id, mulu_name, child, id_parent, pws) VALUES (?, ?, ?, ?, ?)"),
              {1, QStringLiteral("A"), false, 0, QString()});
    EXPECT_EQ(count(name.identifier), 1);
    // Another connection does not see it.
    auto other = scratch().connectAgain(QStringLiteral("catalogue-other"));
    // On another connection the table does not exist, so the query fails.
    EXPECT_THROW(other->exec(QStringLiteral("SELECT count(*) FROM ") + name.identifier), DbError);
}

KORVO_DB_TEST_SUITE(CatalogueTest);

// In-memory builders: no database involved.

TEST(CatalogueBuilder, RightsTreeLeavesOutWhatTheUserMayNotViewInTheQuestionTreeOnly)
{
    // B (2) and E (5) are not viewable; the question tree drops them together with C below B,
    // while the paper tree keeps everything.
    const CatalogueRights rights = {
        rec(1, 0, "A", true),  rec(2, 1, "B", true, false),  rec(3, 2, "C", false),
        rec(4, 1, "D", false), rec(5, 0, "E", false, false), rec(6, 0, "F", false),
    };
    EXPECT_EQ(outline(CatalogueBuilder::fromRights(rights, 0, CatalogueKind::Question)),
              QStringLiteral("A[D],F"));
    EXPECT_EQ(outline(CatalogueBuilder::fromRights(rights, 0, CatalogueKind::Paper)),
              QStringLiteral("A[B[C],D],E,F"));
    // From parent 1, B is dropped and D stays.
    EXPECT_EQ(outline(CatalogueBuilder::fromRights(rights, 1, CatalogueKind::Question)), QStringLiteral("D"));

    // Rights travel with the nodes.
    CatalogueRights withRights = {rec(1, 0, "A", false)};
    // rec sets CanView, and the two rights set here must come through unchanged.
    withRights[0].CanAdd = withRights[0].FullControl = true;
    const CatalogueNodes nodes = CatalogueBuilder::fromRights(withRights, 0, CatalogueKind::Question);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_TRUE(nodes[0].rec.CanAdd && nodes[0].rec.FullControl && nodes[0].rec.CanView);
    EXPECT_FALSE(nodes[0].rec.CanDelete || nodes[0].rec.CanModify);
}

TEST(CatalogueBuilder, LocalRowsUseMinusTwoForNoChildren)
{
    // The last field is NoChildren (-2) for a row without children; any other value, 0 included,
    // means it has children, so C under B is never reached.
    const QVector<CatalogueLocalRow> rows = {
        {1, 0, QStringLiteral("A"), QStringLiteral("pw"), 1},
        {2, 1, QStringLiteral("B"), {}, CatalogueLocalRow::NoChildren},
        {3, 2, QStringLiteral("C"), {}, CatalogueLocalRow::NoChildren}, // below a row that says no children
        {4, 1, QStringLiteral("D"), {}, 0},                             // 0 means it has children
        {5, 4, QStringLiteral("E"), {}, CatalogueLocalRow::NoChildren},
    };
    const CatalogueNodes tree = CatalogueBuilder::fromLocal(rows, 0);
    EXPECT_EQ(outline(tree), QStringLiteral("A[B,D[E]]"));
    EXPECT_EQ(tree[0].rec.Pws, QStringLiteral("pw"));
    // D's 0 counts as having children, so its HasChild is set.
    EXPECT_TRUE(tree[0].children[1].rec.HasChild);
    EXPECT_FALSE(tree[0].children[0].rec.HasChild);
}

} // namespace
