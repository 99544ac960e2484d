/*
 * Runs the catalogue store, the rights loader, the password lock and the course parameter names
 * against a test database, with a fresh Bank course for each test. Each test builds catalogues
 * through Bank, acts through a Store bound to that course and a user id, then reads the tables
 * back through Bank's counts and flags instead of trusting the return values alone. Some tests
 * open more connections to the same scratch database, so another client can delete or lock rows
 * while the store works on them. The tests use TEST_P and run once for each parameter the suite
 * registration supplies.
 */
#include "ConcurrentClients.h"
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "app/PasswordHasher.h"
#include "db/CatalogueRows.h"
#include "db/CourseTables.h"
#include "questionbank/CatalogueLock.h"
#include "questionbank/CourseParameterNames.h"
#include "questionbank/QuestionCatalogueRights.h"
#include "questionbank/QuestionCatalogueStore.h"

using namespace korvo;
using questionbank::CatalogueLock;
using questionbank::CourseParameterNames;
using questionbank::QuestionCatalogueRights;
using Store = questionbank::QuestionCatalogueStore;
using Outcome = Store::Outcome;

namespace {

class CatalogueOpsTest : public test::DbTest
{
protected:
    // The hashing cost is lowered before any test sets a password, so every hash made in the suite
    // uses the minimal cost.
    void SetUp() override
    {
        DbTest::SetUp();
        app::PasswordHasher::setCost(app::PasswordHasher::Cost::Minimal);
        bank = std::make_unique<test::Bank>(db());
    }
    // User 0 is the default; the first test shows that this account holds every right on every
    // catalogue.
    Store store(int user = 0) { return Store(db(), bank->course, user); }

    std::unique_ptr<test::Bank> bank;
};

// Linear search by catalogue id that returns nullptr when the id is absent; the callers
// dereference the result directly and rely on the id being present.
const db::TMyRec* find(const db::CatalogueRights& rights, int id)
{
    for (const db::TMyRec& r : rights)
        if (r.MuluId == id)
            return &r;
    return nullptr;
}

// Writes a tree as nested text, so A with children A1 and A2 reads "A(A1,A2)". A leaf gets no
// brackets, which lets a whole tree be compared as one list.
QStringList names(const db::CatalogueNodes& nodes)
{
    QStringList list;
    for (const db::CatalogueNode& n : nodes)
        list << n.rec.Name + (n.children.empty()
                                  ? QString()
                                  : QStringLiteral("(") + names(n.children).join(QLatin1Char(',')) +
                                        QStringLiteral(")"));
    return list;
}

TEST_P(CatalogueOpsTest, AccountZeroHoldsEveryRightOtherUsersOnlyWhatTkRightGrants)
{
    const int a = bank->addCatalogue(QStringLiteral("A"));
    const int a1 = bank->addCatalogue(QStringLiteral("A1"), a);
    const int a2 = bank->addCatalogue(QStringLiteral("A2"), a);
    const int b = bank->addCatalogue(QStringLiteral("B"));
    // User 7 gets right codes on three catalogues and user 8 gets codes on B, so B carries no
    // rights for user 7. Code 99 in the next line grants none of the checked rights.
    bank->grant(7, a, {5});
    bank->grant(7, a1, {5, 2, 4, 99});
    bank->grant(7, a2, {3}); // not viewable: left out with everything below it
    bank->grant(8, b, {5, 2, 3, 4, 6});

    // For user 0, rights come from no TkRight rows: all four catalogues show all five rights.
    const db::CatalogueRights all = QuestionCatalogueRights::load(db(), bank->course, 0);
    ASSERT_EQ(all.size(), 4);
    for (const db::TMyRec& r : all)
        EXPECT_TRUE(r.CanView && r.CanAdd && r.CanDelete && r.CanModify && r.FullControl)
            << r.Name.toStdString();
    EXPECT_EQ(names(QuestionCatalogueRights::tree(all)),
              (QStringList{QStringLiteral("A(A1,A2)"), QStringLiteral("B")}));

    // load returns every catalogue, even those user 7 cannot view. tree drops the unviewable ones,
    // and A2 goes with its subtree.
    const db::CatalogueRights seven = QuestionCatalogueRights::load(db(), bank->course, 7);
    ASSERT_EQ(seven.size(), 4); // every catalogue, with the rights of this user
    const db::TMyRec* r1 = find(seven, a1);
    EXPECT_TRUE(r1->CanView && r1->CanAdd && r1->CanModify);
    EXPECT_FALSE(r1->CanDelete || r1->FullControl);
    // A2 has delete but not view, so a right can be held on a catalogue that is still kept out of
    // the tree.
    EXPECT_TRUE(find(seven, a2)->CanDelete);
    EXPECT_FALSE(find(seven, a2)->CanView);
    EXPECT_FALSE(find(seven, b)->CanView);
    EXPECT_EQ(names(QuestionCatalogueRights::tree(seven)), QStringList{QStringLiteral("A(A1)")});
}

TEST_P(CatalogueOpsTest, NewCataloguesGetTheFiveRightsAndSetTheParentsChildFlag)
{
    // newRoot writes five TkRight rows for the creating user, one per right, and reports all five
    // flags on the new record.
    const Store::Created root = store(7).newRoot(QStringLiteral("根"));
    ASSERT_EQ(root.outcome, Outcome::Done);
    EXPECT_TRUE(root.rec.CanView && root.rec.CanAdd && root.rec.CanDelete && root.rec.CanModify &&
                root.rec.FullControl);
    EXPECT_EQ(bank->count(QStringLiteral("TkRight"), QStringLiteral("saccount = 7 AND mulu_id = ?"),
                          {root.rec.MuluId}),
              5);
    // A new catalogue starts with its child flag cleared.
    EXPECT_FALSE(bank->child(root.rec.MuluId));

    // The apostrophe in the name makes sure the name is passed as a bound value; the reread must
    // return it unchanged.
    const Store::Created sub = store(7).newSubCatalogue(root.rec.MuluId, QStringLiteral("子'目录"));
    ASSERT_EQ(sub.outcome, Outcome::Done);
    EXPECT_EQ(sub.rec.ParentId, root.rec.MuluId);
    EXPECT_TRUE(bank->child(root.rec.MuluId));
    const db::TMyRec reread = store().read(sub.rec.MuluId);
    EXPECT_EQ(reread.Name, QStringLiteral("子'目录"));
    // This relies on load returning the new sub-catalogue last.
    EXPECT_TRUE(QuestionCatalogueRights::load(db(), bank->course, 7).back().FullControl);
}

TEST_P(CatalogueOpsTest, ACatalogueHoldingQuestionsGetsNoSubCatalogue)
{
    const int leaf = bank->addCatalogue(QStringLiteral("叶"));
    bank->addQuestion(leaf);
    EXPECT_TRUE(store().holdsQuestions(leaf));
    // A catalogue that holds questions refuses a sub-catalogue: no row is added (mulu still has
    // one) and the parent's child flag stays clear.
    EXPECT_EQ(store().newSubCatalogue(leaf, QStringLiteral("x")).outcome, Outcome::HoldsQuestions);
    EXPECT_EQ(bank->count(bank->mulu), 1);
    EXPECT_FALSE(bank->child(leaf));
}

TEST_P(CatalogueOpsTest, WorkOnACatalogueOrCourseThatIsGoneIsReportedNotDone)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int gone = bank->addCatalogue(QStringLiteral("旧"));
    // Another user deletes a catalogue while this window still shows it.
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    Store(*other, bank->course, 0).deleteCatalogue(gone, 0);

    EXPECT_EQ(store().newSubCatalogue(gone, QStringLiteral("x")).outcome, Outcome::CatalogueMissing);
    EXPECT_FALSE(store().rename(gone, QStringLiteral("新")));
    EXPECT_EQ(store().setPassword(db::CatalogueKind::Question, gone, QStringLiteral("pw")),
              Outcome::CatalogueMissing);
    // Moving root under the deleted catalogue is refused, and root keeps parent 0.
    EXPECT_EQ(store().moveCatalogue(root, gone).outcome, Outcome::CatalogueMissing);
    EXPECT_EQ(bank->parentOf(root), 0);
    // None of the refused calls wrote rights rows.
    EXPECT_EQ(bank->count(QStringLiteral("TkRight")), 0);

    // The whole course is gone: its tables cannot be read.
    db::CourseStore(db()).removeCourse(bank->course);
    EXPECT_EQ(store().newRoot(QStringLiteral("x")).outcome, Outcome::CourseMissing);
    EXPECT_EQ(store().newSubCatalogue(root, QStringLiteral("x")).outcome, Outcome::CourseMissing);
}

TEST_P(CatalogueOpsTest, DeletingTheLastSubCatalogueClearsTheParentsChildFlag)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int a = bank->addCatalogue(QStringLiteral("A"), root);
    const int b = bank->addCatalogue(QStringLiteral("B"), root);
    bank->addQuestion(a);

    // Deleting A leaves B under root, so parentHasChildren stays true and the child flag stays
    // set. rows counts deleted catalogue rows, here A alone.
    Store::Deleted d = store().deleteCatalogue(a, root);
    EXPECT_EQ(d.rows, 1);
    EXPECT_TRUE(d.parentHasChildren);
    EXPECT_TRUE(bank->child(root));
    EXPECT_EQ(bank->count(bank->stid), 0); // the database removes the catalogue's questions

    // Removing B leaves root with no children, and the delete clears its child flag.
    d = store().deleteCatalogue(b, root);
    EXPECT_FALSE(d.parentHasChildren);
    EXPECT_FALSE(bank->child(root));
}

TEST_P(CatalogueOpsTest, DeletingACatalogueTakesItsWholeSubtreeAlsoWhatTheUserCannotSee)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int mid = bank->addCatalogue(QStringLiteral("中"), root);
    const int hidden = bank->addCatalogue(QStringLiteral("隐"), mid);
    const int deep = bank->addCatalogue(QStringLiteral("深"), hidden);
    const int other = bank->addCatalogue(QStringLiteral("别"));
    bank->addQuestion(deep);
    bank->addQuestion(other);
    // An exercise set tied to the deepest catalogue checks that the delete also reaches the Game
    // table.
    bank->addExerciseSet(1, deep);

    // Four catalogues go, from root down to deep. The other root keeps its catalogue and its
    // question, so both counts end at 1.
    const Store::Deleted d = store().deleteCatalogue(root, 0);
    EXPECT_EQ(d.rows, 4);
    EXPECT_EQ(bank->count(bank->mulu), 1);
    EXPECT_EQ(bank->count(bank->mulu, QStringLiteral("ID_PARENT <> 0")), 0); // no orphan left behind
    EXPECT_EQ(bank->count(bank->stid), 1);
    EXPECT_EQ(bank->count(QStringLiteral("Game")), 0);
}

TEST_P(CatalogueOpsTest, RenameBindsTheName)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    // The name holds SQL text; rename must store it as a literal value.
    const QString name = QStringLiteral("x'); DELETE FROM mulu; --");
    EXPECT_TRUE(store().rename(root, name));
    EXPECT_EQ(store().read(root).Name, name);
}

TEST_P(CatalogueOpsTest, RootPasswordIsStoredHashedAndUnlocksOnlyWithTheRightText)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int sub = bank->addCatalogue(QStringLiteral("子"), root);
    ASSERT_EQ(store().setPassword(db::CatalogueKind::Question, root, QStringLiteral("秘密")), Outcome::Done);
    ASSERT_EQ(store().setPassword(db::CatalogueKind::Question, sub, QStringLiteral("秘密")), Outcome::Done);
    db::TMyRec rec = store().read(root);
    // The stored value is a hash and not the text typed.
    EXPECT_NE(rec.Pws, QStringLiteral("秘密"));
    EXPECT_TRUE(app::PasswordHasher::isHash(rec.Pws));

    // unlock works on the record in memory. A wrong text leaves it locked, and the right text puts
    // the marker in Pws, after which isLocked is false while hasPassword is still true.
    EXPECT_TRUE(CatalogueLock::isLocked(rec));
    EXPECT_FALSE(CatalogueLock::unlock(rec, QStringLiteral("秘")));
    EXPECT_TRUE(CatalogueLock::isLocked(rec));
    EXPECT_TRUE(CatalogueLock::unlock(rec, QStringLiteral("秘密")));
    EXPECT_EQ(rec.Pws, QStringLiteral("frimbast"));
    EXPECT_FALSE(CatalogueLock::isLocked(rec));
    EXPECT_TRUE(CatalogueLock::hasPassword(rec));

    // A password on a catalogue that is not a root is stored but never asked.
    EXPECT_FALSE(CatalogueLock::isLocked(store().read(sub)));

    // Clearing it.
    ASSERT_EQ(store().setPassword(db::CatalogueKind::Question, root, QString()), Outcome::Done);
    EXPECT_FALSE(CatalogueLock::isLocked(store().read(root)));
    EXPECT_FALSE(CatalogueLock::hasPassword(store().read(root)));
}

TEST_P(CatalogueOpsTest, TheMarkerAndOldClearPasswords)
{
    // One root stores the marker text and the other an old plain-text password.
    const int marked = bank->addCatalogue(QStringLiteral("标"), 0, QStringLiteral("frimbast"));
    const int legacy = bank->addCatalogue(QStringLiteral("旧"), 0, QStringLiteral("abc"));
    EXPECT_FALSE(CatalogueLock::isLocked(store().read(marked)));
    // Typing the marker as a password keeps the root unlocked, as the stored text always did.
    store().setPassword(db::CatalogueKind::Question, marked, QStringLiteral("frimbast"));
    EXPECT_EQ(store().read(marked).Pws, QStringLiteral("frimbast"));

    db::TMyRec rec = store().read(legacy);
    // Plain text still locks, and matching is case-sensitive: "ABC" fails and "abc" opens.
    EXPECT_TRUE(CatalogueLock::isLocked(rec));
    EXPECT_FALSE(CatalogueLock::unlock(rec, QStringLiteral("ABC")));
    EXPECT_TRUE(CatalogueLock::unlock(rec, QStringLiteral("abc")));
    // rehashPassword replaces the plain text with a hash that still matches "abc".
    store().rehashPassword(legacy, QStringLiteral("abc"), QStringLiteral("abc"));
    const QString stored = store().read(legacy).Pws;
    EXPECT_TRUE(app::PasswordHasher::isHash(stored));
    EXPECT_TRUE(CatalogueLock::matches(stored, QStringLiteral("abc")));
}

TEST_P(CatalogueOpsTest, PaperCataloguePasswords)
{
    // The paper catalogue row is inserted straight into the SjkMulu table, since Bank builds
    // question catalogues only.
    const QString table = db::courseTable(db::CourseTable::SjkMulu, bank->course);
    const int id =
        int(db().insert(QStringLiteral("INSERT INTO ") + table +
                            QStringLiteral(" (MULU_NAME, ID_PARENT, CHILD, PWS) VALUES ('卷', 0, ?, '')"),
                        {false}, QStringLiteral("MULU_ID")));
    // With the Paper kind, setPassword writes to this table, and the stored value matches "p".
    ASSERT_EQ(store().setPassword(db::CatalogueKind::Paper, id, QStringLiteral("p")), Outcome::Done);
    const QString stored =
        db().scalar(QStringLiteral("SELECT PWS FROM ") + table + QStringLiteral(" WHERE MULU_ID = ?"), {id})
            .toString();
    EXPECT_TRUE(CatalogueLock::matches(stored, QStringLiteral("p")));
}

TEST_P(CatalogueOpsTest, ParameterNamesFillTheirSlotsAndEmptyTablesAreNamedInOrder)
{
    // A type row with id 51 lies outside the type slots: slot 51 still holds the first question
    // type and typeName(51) is empty.
    db().exec(QStringLiteral("INSERT INTO ") + db::courseTable(db::CourseTable::Tx, bank->course) +
              QStringLiteral(" (TX_ID, TX_NAME) VALUES (51, '超出')"));
    CourseParameterNames names = CourseParameterNames::load(db(), bank->course);
    EXPECT_TRUE(names.complete());
    // Slots are grouped by kind: difficulty from 1, question type from 51, knowledge type from 101
    // and level from 151.
    EXPECT_EQ(names.slot(51), QStringLiteral("判断题"));
    EXPECT_EQ(names.typeName(2), QStringLiteral("单项选择题"));
    EXPECT_EQ(names.slot(1), QStringLiteral("1"));          // difficulty 1
    EXPECT_EQ(names.slot(101), QStringLiteral("La"));       // knowledge type 1
    EXPECT_EQ(names.slot(151), QStringLiteral("高级技师")); // level 1
    EXPECT_EQ(names.typeName(51), QString());               // ids above 50 have no slot
    EXPECT_EQ(names.slot(100), QString());
    EXPECT_EQ(names.rowCount(CourseParameterNames::Kind::QuestionType), 9);

    // Zhongyao is emptied before Tx, yet missing() lists the question type first, so the messages
    // come in the kinds' own order and not in the order of deletion.
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Zhongyao, bank->course));
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Tx, bank->course));
    names = CourseParameterNames::load(db(), bank->course);
    EXPECT_FALSE(names.complete());
    QStringList messages;
    for (CourseParameterNames::Kind k : names.missing())
        messages << CourseParameterNames::emptyMessage(k);
    EXPECT_EQ(
        messages,
        (QStringList{QStringLiteral("没有设置题型参数，请先设置到‘系统设置’中设置题型参数."),
                     QStringLiteral("没有设置教学要求度参数，请先设置到‘系统设置’中设置教学要求度参数.")}));
}

TEST_P(CatalogueOpsTest, ASubCatalogueAddedWhileItsTreeIsDeletedGoesWithItOrIsRefused)
{
    const int root = bank->addCatalogue(QStringLiteral("根"));
    const int mid = bank->addCatalogue(QStringLiteral("中"), root);
    const int leaf = bank->addCatalogue(QStringLiteral("叶"), mid);
    // The course id is copied so that the lambdas on other threads do not read it through bank.
    const int course = bank->course;
    // Both start while another client holds the leaf; once it lets go they go on in either order.
    auto holder = std::make_unique<test::BlockingClient>(scratch(), QStringLiteral("holder"));
    // The holder locks the leaf row, so both clients below block on it.
    db::CatalogueRows(holder->db(), db::CatalogueKind::Question, course).lockRow(leaf);
    Store::Created added;
    test::OtherClient deleter(scratch(), QStringLiteral("deleter"),
                              [&](db::Database& d) { Store(d, course, 0).deleteCatalogue(root, 0); });
    test::OtherClient adder(scratch(), QStringLiteral("adder"), [&](db::Database& d) {
        added = Store(d, course, 0).newSubCatalogue(leaf, QStringLiteral("新"));
    });
    // Both clients must be waiting before the lock is released, so their order after release is
    // left open.
    EXPECT_TRUE(holder->waitForWaiting(2));
    holder->release();
    // join returns std::nullopt when the client's work ran without error.
    EXPECT_EQ(deleter.join(), std::nullopt);
    EXPECT_EQ(adder.join(), std::nullopt);

    // Either the add ran first and its new row went with the tree, or the delete ran first and the
    // add found the leaf missing; in both cases no catalogue row remains.
    EXPECT_TRUE(added.outcome == Outcome::Done || added.outcome == Outcome::CatalogueMissing);
    // Nothing is left of the tree, also not the new catalogue below it.
    EXPECT_EQ(bank->count(bank->mulu), 0);
}

} // namespace

KORVO_DB_TEST_SUITE(CatalogueOpsTest);
