/*
 * Runs question and catalogue transfers against a test database: moving and copying single
 * questions, copying whole catalogues in batches, and moving or pasting catalogues within the
 * tree. Each test builds its own catalogues and questions through a fresh Bank fixture, calls
 * QuestionTransfer or QuestionCatalogueStore, and then checks the resulting rows directly. Some
 * tests change data through a second connection so the transfer works from an out-of-date view.
 * Others start two OtherClient workers that block on a catalogue row held by holdCatalogue, then
 * release it so both proceed; the assertions accept either order but require a consistent tree
 * with no orphans and no cycles.
 */
#include "ConcurrentClients.h"
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "db/CatalogueRows.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/QuestionTransfer.h"

using namespace korvo;
using questionbank::QuestionTransfer;
using questionbank::TransferRefused;
using Store = questionbank::QuestionCatalogueStore;
using Outcome = Store::Outcome;

namespace {

// Fixture shared by the transfer tests; each test gets its own Bank, so catalogue and question ids
// never carry over between tests.
class MovingTest : public test::DbTest
{
protected:
    // DbTest::SetUp must run first because the Bank is built on db(), which is only usable after
    // the base setup.
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::Bank>(db());
    }
    // Builds a new QuestionTransfer on each call, always bound to the fixture's course, so tests
    // hold no transfer state between calls.
    QuestionTransfer transfer() { return QuestionTransfer(db(), bank->course); }
    // The third Store argument is the account whose rights a paste writes (the paste test finds
    // them under TkRight.saccount = 7); 0 is used where no rights rows are checked.
    Store store() { return Store(db(), bank->course, 0); }

    // Another client that locks catalogue muluId and keeps it until released.
    std::unique_ptr<test::BlockingClient> holdCatalogue(int muluId)
    {
        // The holder runs on its own scratch() connection, so its row lock blocks the other
        // clients' connections and not the fixture's.
        auto holder = std::make_unique<test::BlockingClient>(scratch(), QStringLiteral("holder"));
        db::CatalogueRows(holder->db(), db::CatalogueKind::Question, bank->course).lockRow(muluId);
        return holder;
    }

    // Catalogues whose parent is gone and questions whose catalogue is gone.
    int orphans()
    {
        // ID_PARENT 0 marks a root, so roots are excluded from the first count; the second count
        // covers questions whose MULU_ID has no catalogue row; a consistent tree gives 0.
        return bank->count(bank->mulu,
                           QStringLiteral("ID_PARENT <> 0 AND ID_PARENT NOT IN (SELECT MULU_ID FROM ") +
                               bank->mulu + QStringLiteral(")")) +
               bank->count(bank->stid, QStringLiteral("MULU_ID NOT IN (SELECT MULU_ID FROM ") + bank->mulu +
                                           QStringLiteral(")"));
    }

    // Gives the course id and the per-course table names (mulu, stid) used to build SQL in the
    // tests.
    std::unique_ptr<test::Bank> bank;
};

// Set 1 belongs to the source catalogue, sets 2 and 3 to the target; after the move the question
// leaves set 1 and gets exactly one entry in each of the target's sets.
TEST_P(MovingTest, MovingAQuestionTakesItsExerciseSetEntriesAlong)
{
    const int from = bank->addCatalogue(QStringLiteral("源"));
    const int to = bank->addCatalogue(QStringLiteral("目标"));
    bank->addExerciseSet(1, from);
    bank->addExerciseSet(2, to);
    bank->addExerciseSet(3, to);
    const int id = bank->addQuestion(from);
    // Puts the question into set 1 so the move has an entry to take away.
    db().exec(QStringLiteral("INSERT INTO GameDetails (Game_id, st_id, Tx, Reserved, FENZHI, Timeover) "
                             "VALUES (1, ?, 1, 0, 5, 5)"),
              {id});

    EXPECT_EQ(transfer().move(id, from, to), QuestionTransfer::Outcome::Done);
    EXPECT_EQ(bank->questionValue(id, QStringLiteral("MULU_ID")).toInt(), to);
    EXPECT_EQ(bank->setEntries(1, id), 0);
    EXPECT_EQ(bank->setEntries(2, id), 1);
    EXPECT_EQ(bank->setEntries(3, id), 1);
}

// Both questions are changed through a second connection after the test captured `from`, so every
// call works on a stale view of where they are.
TEST_P(MovingTest, AQuestionDeletedOrMovedByAnotherUserIsNotFound)
{
    const int from = bank->addCatalogue(QStringLiteral("源"));
    const int to = bank->addCatalogue(QStringLiteral("目标"));
    const int elsewhere = bank->addCatalogue(QStringLiteral("别处"));
    const int deleted = bank->addQuestion(from);
    const int moved = bank->addQuestion(from);
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    other->exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"), {deleted});
    other->exec(QStringLiteral("UPDATE ") + bank->stid + QStringLiteral(" SET MULU_ID = ? WHERE ST_ID = ?"),
                {elsewhere, moved});

    // move checks that the question is still in `from`; the deleted one is absent and the moved
    // one now sits in `elsewhere`, so both give NotFound.
    EXPECT_EQ(transfer().move(deleted, from, to), QuestionTransfer::Outcome::NotFound);
    EXPECT_EQ(transfer().move(moved, from, to), QuestionTransfer::Outcome::NotFound);
    // A NotFound move must leave the row where the other user put it.
    EXPECT_EQ(bank->questionValue(moved, QStringLiteral("MULU_ID")).toInt(), elsewhere);
    // copy signals a missing question with an empty optional rather than an outcome.
    EXPECT_FALSE(transfer().copy(deleted, to));
    EXPECT_EQ(transfer().moveKeepingSets(deleted, to), QuestionTransfer::Outcome::NotFound);
    EXPECT_FALSE(transfer().catalogueOf(deleted));
    // None of the refused calls may have put anything into the target.
    EXPECT_EQ(bank->questionsIn(to), 0);
}

// The spec fills every column with non-default values so the copy can be compared column by column
// against its original.
TEST_P(MovingTest, ACopyKeepsModifyTimeAndDocumentsAndStartsUnused)
{
    const int from = bank->addCatalogue(QStringLiteral("源"));
    const int to = bank->addCatalogue(QStringLiteral("目标"));
    bank->addExerciseSet(5, to);
    test::QuestionSpec s;
    s.tx = 3;
    s.fenzhi = 2.5;
    s.timeover = 9;
    s.zjtimes = 4;
    s.used = 7;
    s.correctTimes = 3;
    s.finishTimes = 4;
    s.haveMedia = true;
    s.mediaFileName = QStringLiteral("7_1.avi");
    // The explicit length of 18 keeps the trailing NUL byte, so the copy must preserve the
    // document byte for byte.
    s.nr = QByteArray("PK\x03\x04 question\0", 18);
    s.da = "answer document";
    s.answerCount = QVariant(); // NULL: the copy gets the column's default
    const int id = bank->addQuestion(from, s);

    const std::optional<int> copy = transfer().copy(id, to);
    ASSERT_TRUE(copy);
    EXPECT_NE(*copy, id);
    auto value = [&](int st, const char* column) { return bank->questionValue(st, QLatin1String(column)); };
    // These columns must match the original exactly, including MODIFYTIME, which the copy keeps
    // instead of stamping anew.
    for (const char* column :
         {"MODIFYTIME",    "ST_NR",      "ST_DA",    "NrText", "NrWeb",    "DaWeb",   "TX",
          "NANDU",         "ZHISHI",     "ZHONGYAO", "FENZHI", "TIMEOVER", "ZJTIMES", "HAVEMEDIA",
          "MediaFileName", "TORFANSWER", "A",        "B",      "NrPlain",  "DaPlain"})
        EXPECT_EQ(value(*copy, column), value(id, column)) << column;
    // The copy is placed in the target, and its usage counters start from zero whatever the
    // original held.
    EXPECT_EQ(value(*copy, "MULU_ID").toInt(), to);
    EXPECT_EQ(value(*copy, "USED").toInt(), 0);
    EXPECT_EQ(value(*copy, "CORRECTTIMES").toInt(), 0);
    EXPECT_EQ(value(*copy, "FINISHTIMES").toInt(), 0);
    EXPECT_EQ(value(*copy, "ANSWERCOUNT").toInt(), 0);
    // The original's ANSWERCOUNT is NULL, yet the copy must hold 0, not NULL.
    EXPECT_FALSE(value(*copy, "ANSWERCOUNT").isNull());
    EXPECT_EQ(value(id, "USED").toInt(), 7); // the original is untouched
    // The copy joins the target's set 5 once, and that entry carries the question's own score of
    // 2.5.
    EXPECT_EQ(bank->setEntries(5, *copy), 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT FENZHI FROM GameDetails WHERE st_id = ?"), {*copy}).toDouble(),
        2.5);
}

// moveKeepingSets, unlike move, leaves the set entries alone: the question stays in the source's
// set 1 and gets none in the target's set 2.
TEST_P(MovingTest, QuestionsMovedFromTheSearchKeepTheirExerciseSets)
{
    const int from = bank->addCatalogue(QStringLiteral("源"));
    const int to = bank->addCatalogue(QStringLiteral("目标"));
    bank->addExerciseSet(1, from);
    bank->addExerciseSet(2, to);
    const int id = bank->addQuestion(from);
    db().exec(QStringLiteral("INSERT INTO GameDetails (Game_id, st_id, Tx, Reserved, FENZHI, Timeover) "
                             "VALUES (1, ?, 1, 0, 5, 5)"),
              {id});
    // catalogueOf reads the current catalogue, so it reflects the move immediately.
    EXPECT_EQ(transfer().catalogueOf(id), from);
    EXPECT_EQ(transfer().moveKeepingSets(id, to), QuestionTransfer::Outcome::Done);
    EXPECT_EQ(transfer().catalogueOf(id), to);
    EXPECT_EQ(bank->setEntries(1, id), 1);
    EXPECT_EQ(bank->setEntries(2, id), 0);
}

// a, b and c form a chain a > b > c; moving a under any of them, itself included, would create a
// cycle.
TEST_P(MovingTest, ACatalogueIsNeverMovedBelowItselfOrIntoACatalogueWithQuestions)
{
    const int a = bank->addCatalogue(QStringLiteral("A"));
    const int b = bank->addCatalogue(QStringLiteral("B"), a);
    const int c = bank->addCatalogue(QStringLiteral("C"), b);
    const int full = bank->addCatalogue(QStringLiteral("满"));
    bank->addQuestion(full);

    EXPECT_EQ(store().moveCatalogue(a, c).outcome, Outcome::Refused);
    EXPECT_EQ(store().moveCatalogue(a, b).outcome, Outcome::Refused);
    EXPECT_EQ(store().moveCatalogue(a, a).outcome, Outcome::Refused);
    // A catalogue that holds questions may not gain sub-catalogues, so the move is refused with
    // its own outcome.
    EXPECT_EQ(store().moveCatalogue(c, full).outcome, Outcome::HoldsQuestions);
    // Refused moves must change nothing: a is still a root, c still under b, and full still has no
    // child flag.
    EXPECT_EQ(bank->parentOf(a), 0);
    EXPECT_EQ(bank->parentOf(c), b);
    EXPECT_FALSE(bank->child(full));
}

// a starts with two children; the child flag of an old parent must only be cleared when its last
// sub-catalogue leaves.
TEST_P(MovingTest, MovingTheOnlySubCatalogueOutClearsTheOldParentsChildFlag)
{
    const int a = bank->addCatalogue(QStringLiteral("A"));
    const int b = bank->addCatalogue(QStringLiteral("B"), a);
    const int c = bank->addCatalogue(QStringLiteral("C"), a);
    const int target = bank->addCatalogue(QStringLiteral("T"));

    Store::Moved m = store().moveCatalogue(b, target);
    ASSERT_EQ(m.outcome, Outcome::Done);
    EXPECT_EQ(m.oldParentId, a);
    // c is still below a after b leaves, so a keeps its flag.
    EXPECT_TRUE(m.oldParentHasChildren);
    EXPECT_TRUE(bank->child(a));
    EXPECT_TRUE(bank->child(target));
    EXPECT_EQ(bank->parentOf(b), target);

    m = store().moveCatalogue(c, target);
    // c was a's last child, so the flag is cleared and the result reports it.
    EXPECT_FALSE(m.oldParentHasChildren);
    EXPECT_FALSE(bank->child(a));

    // A root moved below another catalogue is a root no more.
    m = store().moveCatalogue(a, b);
    ASSERT_EQ(m.outcome, Outcome::Done);
    EXPECT_EQ(m.oldParentId, 0);
    EXPECT_EQ(bank->parentOf(a), b);
    EXPECT_TRUE(bank->child(b));
}

// n = CopyBatch + 5 forces two batches: with CopyBatch 50, n is 55 and the callback reports (50,
// 55) and then (55, 55).
TEST_P(MovingTest, PastingTheSameCatalogueTwiceMakesTwoCopiesOfEachQuestion)
{
    const int source = bank->addCatalogue(QStringLiteral("源"));
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    const int n = QuestionTransfer::CopyBatch + 5; // more than one batch
    for (int i = 0; i < n; ++i) {
        test::QuestionSpec s;
        s.timeover = i;
        s.nr = QByteArray::number(i);
        bank->addQuestion(source, s);
    }
    QList<std::pair<int, int>> progress;
    for (int round = 0; round < 2; ++round) {
        // Each round creates another sub-catalogue with the same name, so the two pastes coexist
        // as siblings.
        const Store::Created sub = store().newSubCatalogue(target, QStringLiteral("源"));
        ASSERT_EQ(sub.outcome, Outcome::Done);
        // Each new sub-catalogue gets its own set, so every copied question must also land in that
        // set.
        bank->addExerciseSet(100 + round, sub.rec.MuluId);
        // Only the second round's progress calls are kept for the check after the loop.
        progress.clear();
        EXPECT_EQ(transfer().copyCatalogue(source, sub.rec.MuluId,
                                           [&](int done, int total) {
                                               progress.push_back({done, total});
                                           }),
                  n);
        EXPECT_EQ(bank->questionsIn(sub.rec.MuluId), n);
        EXPECT_EQ(bank->count(QStringLiteral("GameDetails"), QStringLiteral("Game_id = ?"), {100 + round}),
                  n);
        // The copies come in the order of the originals.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT ST_NR FROM ") + bank->stid +
                                  QStringLiteral(" WHERE MULU_ID = ? ORDER BY ST_ID LIMIT 1"),
                              {sub.rec.MuluId})
                      .toByteArray(),
                  QByteArray("0"));
    }
    // Progress is reported once per batch with the running total, ending at (n, n).
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{QuestionTransfer::CopyBatch, n}, {n, n}}));
    EXPECT_EQ(bank->count(bank->mulu, QStringLiteral("ID_PARENT = ? AND MULU_NAME = ?"),
                          {target, QStringLiteral("源")}),
              2);
    EXPECT_EQ(bank->questionsIn(source), n);
    // The originals plus two full copies give 3n question rows.
    EXPECT_EQ(bank->count(bank->stid), 3 * n);
}

// A under B and B under A are each allowed on their own; run together, only one may succeed.
TEST_P(MovingTest, TwoCrossingCatalogueMovesNeverMakeACycle)
{
    const int a = bank->addCatalogue(QStringLiteral("A"));
    const int b = bank->addCatalogue(QStringLiteral("B"));
    // Both moves start while another client holds A; they go on one after the other once it lets go.
    auto holder = holdCatalogue(a);
    const int course = bank->course;
    Store::Moved aUnderB, bUnderA;
    test::OtherClient first(scratch(), QStringLiteral("first"),
                            [&](db::Database& d) { aUnderB = Store(d, course, 0).moveCatalogue(a, b); });
    test::OtherClient second(scratch(), QStringLiteral("second"),
                             [&](db::Database& d) { bUnderA = Store(d, course, 0).moveCatalogue(b, a); });
    // Waits until both clients block on the held row, so both moves have started before either can
    // finish.
    EXPECT_TRUE(holder->waitForWaiting(2));
    holder->release();
    // join returns no text when the client's work finished without an error.
    ASSERT_EQ(first.join(), std::nullopt);
    ASSERT_EQ(second.join(), std::nullopt);

    const QList<Outcome> outcomes{aUnderB.outcome, bUnderA.outcome};
    EXPECT_EQ(outcomes.count(Outcome::Done), 1);
    EXPECT_EQ(outcomes.count(Outcome::Refused), 1);
    // With one move refused, at least one of the two must still be a root.
    EXPECT_TRUE(bank->parentOf(a) == 0 || bank->parentOf(b) == 0) << "A and B are each other's parent";
}

// The fixture's connection still sees `gone` and `divided` as plain targets while another
// connection has changed both.
TEST_P(MovingTest, AQuestionIsNeverMovedOrCopiedIntoACatalogueAnotherUserDeletedOrDivided)
{
    const int from = bank->addCatalogue(QStringLiteral("源"));
    const int gone = bank->addCatalogue(QStringLiteral("已删"));
    const int divided = bank->addCatalogue(QStringLiteral("已分"));
    const int id = bank->addQuestion(from);
    // What the window showed is out of date: another user deleted one target and gave the other a
    // sub-catalogue.
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    // deleteCatalogue runs on the other connection, so only its changes make the target stale.
    Store(*other, bank->course, 0).deleteCatalogue(gone, 0);
    ASSERT_EQ(Store(*other, bank->course, 0).newSubCatalogue(divided, QStringLiteral("子")).outcome,
              Outcome::Done);

    // Each way of putting a question into a catalogue is tried against both stale targets.
    const std::function<void(int)> attempts[] = {
        [&](int to) { transfer().move(id, from, to); },
        [&](int to) { transfer().moveKeepingSets(id, to); },
        [&](int to) { transfer().copy(id, to); },
        [&](int to) { transfer().copyCatalogue(from, to); },
    };
    for (const auto& attempt : attempts) {
        try {
            // A deleted target must be reported as TransferRefused with TargetMissing, not as a
            // generic database error.
            attempt(gone);
            ADD_FAILURE() << "moved into a deleted catalogue";
        } catch (const TransferRefused& e) {
            EXPECT_EQ(e.reason(), TransferRefused::Reason::TargetMissing);
        }
        // A target that now has a sub-catalogue makes the transfer fail with db::DbError.
        EXPECT_THROW(attempt(divided), db::DbError);
    }
    // None of the eight attempts may have moved, copied or orphaned anything.
    EXPECT_EQ(transfer().catalogueOf(id), from);
    EXPECT_EQ(bank->count(bank->stid), 1);
    EXPECT_EQ(orphans(), 0);
}

// The move and the deletion of its target race; either order is valid, but the question must never
// be left pointing at a missing catalogue.
TEST_P(MovingTest, AQuestionMovedWhileItsTargetIsDeletedGoesWithItOrStays)
{
    const int from = bank->addCatalogue(QStringLiteral("源"));
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    const int id = bank->addQuestion(from);
    const int course = bank->course;
    auto holder = holdCatalogue(target);
    std::optional<QuestionTransfer::Outcome> moved;
    test::OtherClient deleter(scratch(), QStringLiteral("deleter"),
                              [&](db::Database& d) { Store(d, course, 0).deleteCatalogue(target, 0); });
    test::OtherClient mover(scratch(), QStringLiteral("mover"), [&](db::Database& d) {
        // moved is only set when move returns; if it throws, mover.join() returns the error text
        // instead.
        moved = QuestionTransfer(d, course).move(id, from, target);
    });
    EXPECT_TRUE(holder->waitForWaiting(2));
    holder->release();
    EXPECT_EQ(deleter.join(), std::nullopt);
    const std::optional<QString> refused = mover.join();

    // The deletion always wins in the end, so the target row is gone either way.
    EXPECT_EQ(bank->count(bank->mulu, QStringLiteral("MULU_ID = ?"), {target}), 0);
    EXPECT_EQ(orphans(), 0);
    // A question moved first is deleted with its new catalogue, so catalogueOf finds nothing.
    if (moved) // moved first: deleted along with its new catalogue
        EXPECT_FALSE(transfer().catalogueOf(id));
    else // refused: where it was
        EXPECT_EQ(transfer().catalogueOf(id), from) << refused.value_or(QString()).toStdString();
}

// Dividing the target and moving a question into it race; exactly one may succeed.
TEST_P(MovingTest, ACatalogueGetsEitherSubCataloguesOrQuestionsNeverBoth)
{
    const int from = bank->addCatalogue(QStringLiteral("源"));
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    const int id = bank->addQuestion(from);
    const int course = bank->course;
    auto holder = holdCatalogue(target);
    Store::Created sub;
    test::OtherClient divider(scratch(), QStringLiteral("divider"), [&](db::Database& d) {
        sub = Store(d, course, 0).newSubCatalogue(target, QStringLiteral("子"));
    });
    test::OtherClient mover(scratch(), QStringLiteral("mover"),
                            [&](db::Database& d) { QuestionTransfer(d, course).move(id, from, target); });
    EXPECT_TRUE(holder->waitForWaiting(2));
    holder->release();
    EXPECT_EQ(divider.join(), std::nullopt);
    // The move counts as done only when the mover finished without an error text.
    const bool questionMoved = !mover.join().has_value();

    // Exactly one of the two succeeded, and the loser of the divide gets HoldsQuestions.
    EXPECT_NE(questionMoved, sub.outcome == Outcome::Done);
    EXPECT_EQ(sub.outcome, questionMoved ? Outcome::HoldsQuestions : Outcome::Done);
    EXPECT_EQ(bank->questionsIn(target), questionMoved ? 1 : 0);
    EXPECT_EQ(bank->child(target), !questionMoved);
}

TEST_P(MovingTest, AFailedCatalogueCopyLeavesNothingHalfCopied)
{
    const int source = bank->addCatalogue(QStringLiteral("源"));
    const int target = bank->addCatalogue(QStringLiteral("目标"));
    const int n = QuestionTransfer::CopyBatch + 5;
    for (int i = 0; i < n; ++i)
        bank->addQuestion(source);
    // The copy fails after its first batch.
    const auto failAfterFirstBatch = [](int, int) { throw db::DbError(QStringLiteral("connection lost")); };

    // The failed catalogue copy must leave no copies in the target.
    EXPECT_THROW(transfer().copyCatalogue(source, target, failAfterFirstBatch), db::DbError);
    EXPECT_EQ(bank->questionsIn(target), 0);

    // Pasting: the new catalogue, its rights and the copies come together or not at all.
    EXPECT_THROW(Store(db(), bank->course, 7)
                     .pasteCatalogue(target, source, QStringLiteral("源"), failAfterFirstBatch),
                 db::DbError);
    // Only source and target remain, target's child flag is unset, no rights for account 7 exist,
    // and only the n originals remain.
    EXPECT_EQ(bank->count(bank->mulu), 2);
    EXPECT_FALSE(bank->child(target));
    EXPECT_EQ(bank->count(QStringLiteral("TkRight"), QStringLiteral("saccount = 7")), 0);
    EXPECT_EQ(bank->count(bank->stid), n);

    // The same paste without a failing callback must create all three parts.
    const Store::Created pasted =
        Store(db(), bank->course, 7).pasteCatalogue(target, source, QStringLiteral("源"));
    ASSERT_EQ(pasted.outcome, Outcome::Done);
    EXPECT_EQ(bank->parentOf(pasted.rec.MuluId), target);
    EXPECT_TRUE(bank->child(target));
    EXPECT_EQ(bank->questionsIn(pasted.rec.MuluId), n);
    // A pasted catalogue gets five rights rows for the Store's account, and the returned record
    // allows modification.
    EXPECT_EQ(bank->count(QStringLiteral("TkRight"), QStringLiteral("saccount = 7 AND mulu_id = ?"),
                          {pasted.rec.MuluId}),
              5);
    EXPECT_TRUE(pasted.rec.CanModify);

    // Not below a catalogue that holds questions.
    EXPECT_EQ(Store(db(), bank->course, 7).pasteCatalogue(source, target, QStringLiteral("x")).outcome,
              Outcome::HoldsQuestions);
}

} // namespace

KORVO_DB_TEST_SUITE(MovingTest);
