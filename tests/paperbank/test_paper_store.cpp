/*
 * Checks PaperStore, which creates papers in folders, saves a paper's ordered question list as
 * link rows with totals and reuse marks, and copies, renames, finds, moves and deletes papers.
 * ManualComposition and WorkingQuestionList are checked here as well. The fixture seeds a
 * two-level question catalogue, qFolder over qLeaf, and one paper folder. question() adds a bank
 * question and reads it back through bankQuestion, so tests save exactly what a paper would take.
 * Saves must be all-or-nothing: when a database trigger or a ReuseMarks hook throws, links,
 * totals, Modifytime and ZJTIMES must stay as they were. Two saves of one paper on separate
 * connections must run one after the other.
 */
#include "PaperBankFixture.h"
#include "TestDatabase.h"

#include "db/DbError.h"
#include "paperbank/ManualComposition.h"
#include "paperbank/PaperStore.h"
#include "paperbank/WorkingQuestionList.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

using namespace korvo;
using paperbank::PaperQuestion;
using paperbank::PaperStore;
using paperbank::ReuseMarks;
using StoreOutcome = PaperStore::Outcome;

namespace {

class PaperStoreTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::PaperBank>(db());
        // Questions live in qLeaf under qFolder, which gives the folder path checked later.
        qFolder = bank->addCatalogue(QStringLiteral("电路"));
        qLeaf = bank->addCatalogue(QStringLiteral("直流"), qFolder);
        folder = bank->addFolder(QStringLiteral("期末"));
    }
    // A fresh PaperStore per call, bound to the seeded course.
    PaperStore store() { return PaperStore(db(), bank->course); }

    // A question of the bank as a paper would take it.
    PaperQuestion question(int tx = 1, double score = 2)
    {
        // timeover 3 means three questions give a total time of 9.
        test::QuestionSpec fields;
        fields.tx = tx;
        fields.fenzhi = score;
        fields.timeover = 3;
        const int id = bank->addQuestion(qLeaf, fields);
        return store().bankQuestion(id).value().question;
    }
    // Each call adds n new, distinct bank questions.
    QList<PaperQuestion> questions(int n, int tx = 1)
    {
        QList<PaperQuestion> list;
        for (int i = 0; i < n; ++i)
            list << question(tx);
        return list;
    }
    // Keeps list order, so comparisons against linkIds also check link order.
    static QList<int> idsOf(const QList<PaperQuestion>& list)
    {
        QList<int> ids;
        for (const PaperQuestion& q : list)
            ids << q.stId;
        return ids;
    }
    // The outcome is only EXPECTed, so a failure is recorded but the test still gets an id back.
    int newPaper(const QString& name = QStringLiteral("卷"))
    {
        PaperStore::NewPaper p;
        p.folderId = folder;
        p.name = name;
        const PaperStore::Result r = store().createPaper(p);
        EXPECT_EQ(r.outcome, StoreOutcome::Done);
        return r.paper.id;
    }
    // Makes the database refuse the link of question stId (a trigger on the link table).
    void refuseLinkOf(int stId)
    {
        // SQLite accepts a WHEN clause and RAISE inside the trigger; PostgreSQL needs a plpgsql
        // trigger function, so that engine takes two statements.
        if (db().engine() == db::Engine::SQLite) {
            db().execDdl(QStringLiteral("CREATE TRIGGER refuse_link BEFORE INSERT ON %1 WHEN NEW.St_id = %2 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(bank->links)
                             .arg(stId));
        } else {
            db().execDdl(
                QStringLiteral("CREATE FUNCTION refuse_link() RETURNS trigger LANGUAGE plpgsql AS $$ "
                               "BEGIN IF NEW.St_id = %1 THEN RAISE EXCEPTION 'refused'; END IF; "
                               "RETURN NEW; END $$")
                    .arg(stId));
            db().execDdl(QStringLiteral("CREATE TRIGGER refuse_link BEFORE INSERT ON %1 FOR EACH ROW "
                                        "EXECUTE FUNCTION refuse_link()")
                             .arg(bank->links));
        }
    }

    std::unique_ptr<test::PaperBank> bank;
    // Question catalogue root, its child leaf, and the paper folder.
    int qFolder = 0, qLeaf = 0, folder = 0;
};

TEST_P(PaperStoreTest, ANewPaperGoesOnlyIntoAFolderWithoutSubFolders)
{
    PaperStore::NewPaper p;
    p.name = QStringLiteral("卷");
    p.folderId = folder;
    const PaperStore::Result made = store().createPaper(p);
    ASSERT_EQ(made.outcome, StoreOutcome::Done);
    EXPECT_EQ(made.paper.name, QStringLiteral("卷"));
    // A new paper is composed by default, starts at total 0 and shows ▲.
    EXPECT_TRUE(made.paper.composed);
    EXPECT_EQ(made.paper.total, 0);
    EXPECT_EQ(made.paper.mark(), QStringLiteral("▲"));
    EXPECT_TRUE(made.paper.modifyTime.isValid());

    bank->addFolder(QStringLiteral("sub"), folder);
    // Once the folder has a sub-folder it takes no paper.
    EXPECT_EQ(store().createPaper(p).outcome, StoreOutcome::HasSubFolders);
    p.folderId = 99999;
    EXPECT_EQ(store().createPaper(p).outcome, StoreOutcome::FolderMissing);
    // Only the first createPaper wrote a row.
    EXPECT_EQ(bank->count(bank->papers), 1);
}

// Scores 2, 7.5 and 10 give a total of 19.5; three questions at time 3 each give 9.
TEST_P(PaperStoreTest, SavingWritesLinksInOrderWithTotalsAndCountsEverySave)
{
    const int paper = newPaper();
    QList<PaperQuestion> list = {question(1, 2), question(4, 2.5), question(3, 10)};
    // The score set on the paper's copy is saved, not the bank's 2.5.
    list[1].fenzhi = 7.5; // the paper's own score
    const PaperStore::Result saved = store().saveQuestions(paper, list, ReuseMarks::countEverySave());
    ASSERT_EQ(saved.outcome, StoreOutcome::Done);
    EXPECT_EQ(bank->linkIds(paper), idsOf(list));
    EXPECT_DOUBLE_EQ(saved.paper.total, 19.5);
    EXPECT_EQ(saved.paper.questionCount, 3);
    EXPECT_EQ(saved.paper.totalTime, 9);
    EXPECT_FALSE(saved.paper.standard); // type 4 is written by hand
    EXPECT_EQ(saved.paper.mark(), QStringLiteral("▲"));
    EXPECT_TRUE(saved.paper.changed);
    // PubOrder is the type's order at the time of saving (the defaults give type 4 the order 5).
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PubOrder FROM ") + bank->links +
                              QStringLiteral(" WHERE St_id = ?"),
                          {list[1].stId})
                  .toInt(),
              5);

    // Every save counts again for every question.
    ASSERT_EQ(store().saveQuestions(paper, list, ReuseMarks::countEverySave()).outcome, StoreOutcome::Done);
    // Two saves with countEverySave leave each question at ZJTIMES 2.
    for (const PaperQuestion& q : list)
        EXPECT_EQ(bank->zjtimes(q.stId), 2);
    EXPECT_EQ(bank->linkIds(paper), idsOf(list));

    // Automatic composition leaves the counts alone.
    ASSERT_EQ(store().saveQuestions(paper, list.mid(0, 1), ReuseMarks::none()).outcome, StoreOutcome::Done);
    // none() leaves the counts alone; with only the type-1 question left, the paper counts as
    // standard again.
    EXPECT_EQ(bank->zjtimes(list[0].stId), 2);
    EXPECT_EQ(bank->linkIds(paper), QList<int>{list[0].stId});
    EXPECT_TRUE(bank->paperValue(paper, QStringLiteral("StandOrNot")).toBool());
}

// The empty save removes even a link made directly in the bank.
TEST_P(PaperStoreTest, AnEmptyPaperSavesAsStandardWithTotalZero)
{
    const int paper = newPaper();
    bank->addLink(paper, question().stId, qLeaf);
    const PaperStore::Result saved = store().saveQuestions(paper, {}, ReuseMarks::countEverySave());
    ASSERT_EQ(saved.outcome, StoreOutcome::Done);
    EXPECT_EQ(saved.paper.total, 0);
    EXPECT_EQ(saved.paper.questionCount, 0);
    EXPECT_TRUE(saved.paper.standard);
    // A new paper shows ▲ but an empty save gives ◆, so the save sets the standard flag itself and
    // an empty list counts as standard.
    EXPECT_EQ(saved.paper.mark(), QStringLiteral("◆"));
    EXPECT_TRUE(bank->linkIds(paper).isEmpty());
}

TEST_P(PaperStoreTest, AFailedLinkLeavesThePaperAndTheCountsAsTheyWere)
{
    const int paper = newPaper();
    const QList<PaperQuestion> before = questions(3);
    ASSERT_EQ(store().saveQuestions(paper, before, ReuseMarks::countEverySave()).outcome, StoreOutcome::Done);
    // Kept so the failed save can be compared value for value.
    const QVariant total = bank->paperValue(paper, QStringLiteral("FENZHI"));
    const QVariant time = bank->paperValue(paper, QStringLiteral("Modifytime"));

    // 150 questions: the refused one lies in the second statement of links, after 100 were written.
    QList<PaperQuestion> after = questions(150, 2);
    // Index 120 lies past the first 100 links, so rows from the same save are already written when
    // the trigger fires.
    refuseLinkOf(after[120].stId);
    EXPECT_THROW(store().saveQuestions(paper, after, ReuseMarks::countEverySave()), db::DbError);

    EXPECT_EQ(bank->linkIds(paper), idsOf(before));
    EXPECT_EQ(bank->paperValue(paper, QStringLiteral("FENZHI")), total);
    EXPECT_EQ(bank->paperValue(paper, QStringLiteral("Modifytime")), time);
    // The first save's count stays at 1, and none of the failed save's questions were counted.
    EXPECT_EQ(bank->zjtimes(before[0].stId), 1);
    EXPECT_EQ(bank->zjtimes(after[0].stId), 0);

    // A new paper made together with its questions leaves nothing behind either.
    PaperStore::NewPaper p;
    p.folderId = folder;
    p.name = QStringLiteral("新卷");
    EXPECT_THROW(store().createComposedPaper(p, after, ReuseMarks::countEverySave()), db::DbError);
    // The failing createComposedPaper leaves no paper row behind, only the one from newPaper.
    EXPECT_EQ(bank->count(bank->papers), 1);
}

// The hook writes USED = 2 and then throws; finding USED back at 0 shows the hook runs inside the
// save's transaction.
TEST_P(PaperStoreTest, AFailingReuseHookRollsTheWholeSaveBack)
{
    const int paper = newPaper();
    const QList<PaperQuestion> list = questions(2);
    const QString stid = bank->stid;
    const ReuseMarks failing =
        ReuseMarks::custom([stid](db::Database& d, int, const QList<PaperQuestion>& qs) {
            d.exec(QStringLiteral("UPDATE ") + stid + QStringLiteral(" SET USED = 2 WHERE ST_ID = ?"),
                   {qs.first().stId});
            throw db::DbError(QStringLiteral("marks refused"));
        });
    EXPECT_THROW(store().saveQuestions(paper, list, failing), db::DbError);
    EXPECT_TRUE(bank->linkIds(paper).isEmpty());
    EXPECT_EQ(bank->questionValue(list[0].stId, QStringLiteral("USED")).toInt(), 0);

    // The strategy composition's marks, written with the links.
    const ReuseMarks strategy =
        ReuseMarks::custom([stid](db::Database& d, int, const QList<PaperQuestion>& qs) {
            for (const PaperQuestion& q : qs)
                d.exec(QStringLiteral("UPDATE ") + stid +
                           QStringLiteral(" SET USED = 2, ZJTIMES = ZJTIMES + 1 WHERE ST_ID = ?"),
                       {q.stId});
        });
    QList<PaperQuestion> chosen = list;
    // linkZjtimes is stored on the link row, apart from the bank question's own ZJTIMES.
    chosen[0].linkZjtimes = 4;
    ASSERT_EQ(store().saveQuestions(paper, chosen, strategy).outcome, StoreOutcome::Done);
    EXPECT_EQ(bank->questionValue(list[1].stId, QStringLiteral("USED")).toInt(), 2);
    // The bank count is 1, the hook's single increment, so the store added no count of its own for
    // custom marks.
    EXPECT_EQ(bank->zjtimes(list[1].stId), 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT ZJTIMES FROM ") + bank->links + QStringLiteral(" WHERE St_id = ?"),
                    {list[0].stId})
            .toInt(),
        4);
}

// The first save links list[0] and counts it once; list[2] is then deleted from the bank.
TEST_P(PaperStoreTest, SavingIsRefusedForMissingQuestionsHandEnteredPapersAndDuplicates)
{
    const int paper = newPaper();
    const QList<PaperQuestion> list = questions(3);
    ASSERT_EQ(store().saveQuestions(paper, list.mid(0, 1), ReuseMarks::countEverySave()).outcome,
              StoreOutcome::Done);
    db().exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"),
              {list[2].stId});

    const PaperStore::Result missing = store().saveQuestions(paper, list, ReuseMarks::countEverySave());
    EXPECT_EQ(missing.outcome, StoreOutcome::QuestionMissing);
    // The outcome names the missing question, and the earlier links and counts stay unchanged.
    EXPECT_EQ(missing.questionId, list[2].stId);
    EXPECT_EQ(bank->linkIds(paper), QList<int>{list[0].stId});
    EXPECT_EQ(bank->zjtimes(list[1].stId), 0);

    const PaperStore::Result twice =
        store().saveQuestions(paper, {list[0], list[1], list[0]}, ReuseMarks::countEverySave());
    EXPECT_EQ(twice.outcome, StoreOutcome::DuplicateQuestion);
    // A repeated question is refused and named.
    EXPECT_EQ(twice.questionId, list[0].stId);

    const int hand = bank->addPaper(folder, QStringLiteral("手工"), false);
    EXPECT_EQ(store().saveQuestions(hand, list.mid(0, 1), ReuseMarks::none()).outcome,
              StoreOutcome::HandEntered);
    // An unknown paper is refused even with an empty list.
    EXPECT_EQ(store().saveQuestions(99999, {}, ReuseMarks::none()).outcome, StoreOutcome::PaperMissing);
    // None of the refused saves counted list[0] again.
    EXPECT_EQ(bank->zjtimes(list[0].stId), 1);
}

TEST_P(PaperStoreTest, TwoSavesOfOnePaperAtOnceLeaveTheLaterListWhole)
{
    const int paper = newPaper();
    const QList<PaperQuestion> first = questions(30);
    const QList<PaperQuestion> second = questions(20, 4);
    // Each thread opens its own named connection to the same database from this url.
    const db::DbUrl url = scratch().url();
    const int course = bank->course;
    std::atomic<bool> firstInside{false};
    std::atomic<bool> secondDone{false};
    std::atomic<bool> secondFinishedEarly{false};
    // Left as PaperMissing if a save throws, so the EXPECTs below fail and print the caught
    // message.
    StoreOutcome firstOutcome = StoreOutcome::PaperMissing;
    StoreOutcome secondOutcome = StoreOutcome::PaperMissing;
    std::string firstError, secondError;

    std::thread a([&] {
        db::Database conn(url, QStringLiteral("save-a"));
        // Holds its transaction open, links written, while the other composer saves.
        const ReuseMarks slow = ReuseMarks::custom([&](db::Database&, int, const QList<PaperQuestion>&) {
            firstInside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            // Records whether the second save had finished while the first was still inside its
            // transaction.
            secondFinishedEarly = secondDone.load();
        });
        try {
            firstOutcome = PaperStore(conn, course).saveQuestions(paper, first, slow).outcome;
        } catch (const db::DbError& e) {
            firstError = e.what();
        }
    });
    std::thread b([&] {
        // Polls every 5 ms so the second save starts only once the first is inside its hook.
        while (!firstInside)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        db::Database conn(url, QStringLiteral("save-b"));
        try {
            secondOutcome =
                PaperStore(conn, course).saveQuestions(paper, second, ReuseMarks::countEverySave()).outcome;
        } catch (const db::DbError& e) {
            secondError = e.what();
        }
        secondDone = true;
    });
    a.join();
    b.join();

    EXPECT_EQ(firstOutcome, StoreOutcome::Done) << firstError;
    EXPECT_EQ(secondOutcome, StoreOutcome::Done) << secondError;
    EXPECT_FALSE(secondFinishedEarly) << "the second save did not wait for the first";
    // The later save's 20 questions are the paper's whole list, with nothing of the first 30 mixed
    // in.
    EXPECT_EQ(bank->linkIds(paper), idsOf(second));
    EXPECT_EQ(bank->paperValue(paper, QStringLiteral("TiCount")).toInt(), 20);
    // The second list is all type 4, so the paper is not standard.
    EXPECT_FALSE(bank->paperValue(paper, QStringLiteral("StandOrNot")).toBool());
}

TEST_P(PaperStoreTest, LinksShowTheChangedMarkAndTheFolderPath)
{
    const int paper = newPaper();
    const QList<PaperQuestion> list = questions(3);
    ASSERT_EQ(store().saveQuestions(paper, list, ReuseMarks::countEverySave()).outcome, StoreOutcome::Done);
    db().exec(QStringLiteral("UPDATE ") + bank->stid + QStringLiteral(" SET MODIFYTIME = ? WHERE ST_ID = ?"),
              {QDateTime(QDate(2023, 1, 1), QTime(8, 0)), list[1].stId});
    db().exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"),
              {list[2].stId});

    // The deleted question still has a row, and it is marked changed too.
    const QList<paperbank::PaperQuestionRow> rows = store().questions(paper);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(rows[0].changedInBank);
    EXPECT_TRUE(rows[1].changedInBank);
    EXPECT_TRUE(rows[2].changedInBank);
    // The path joins the catalogue names with ':', including a trailing one.
    EXPECT_EQ(rows[0].folderPath, QStringLiteral("电路:直流:"));
    // The row keeps the modify time the question had when the paper was saved.
    EXPECT_EQ(rows[0].question.modifyTime, list[0].modifyTime);
}

TEST_P(PaperStoreTest, CopyRenameFindMoveAndDelete)
{
    const int paper = newPaper(QStringLiteral("期末A卷"));
    const QList<PaperQuestion> list = questions(2);
    ASSERT_EQ(store().saveQuestions(paper, list, ReuseMarks::countEverySave()).outcome, StoreOutcome::Done);
    db().exec(QStringLiteral("UPDATE ") + bank->papers + QStringLiteral(" SET SJ_NR = ? WHERE SJ_ID = ?"),
              {QByteArray("docx"), paper});

    const PaperStore::Result copy = store().copy(paper, QStringLiteral("期末B卷"));
    ASSERT_EQ(copy.outcome, StoreOutcome::Done);
    // The copy is a new paper in the same folder, with the same links and the same SJ_NR content.
    EXPECT_NE(copy.paper.id, paper);
    EXPECT_EQ(copy.paper.folderId, folder);
    EXPECT_EQ(copy.paper.questionCount, 2);
    EXPECT_EQ(bank->linkIds(copy.paper.id), idsOf(list));
    EXPECT_EQ(bank->paperValue(copy.paper.id, QStringLiteral("SJ_NR")).toByteArray(), QByteArray("docx"));
    // No link row, in the copy or the original, holds a nonzero ZJTIMES.
    EXPECT_EQ(bank->count(bank->links, QStringLiteral("ZJTIMES <> 0")), 0);
    EXPECT_EQ(store().copy(99999, QStringLiteral("x")).outcome, StoreOutcome::PaperMissing);

    ASSERT_TRUE(store().rename(copy.paper.id, QStringLiteral("期末C卷 50%")));
    EXPECT_FALSE(store().rename(99999, QStringLiteral("x")));
    // findByName matches part of a name; both papers contain it.
    EXPECT_EQ(store().findByName(QStringLiteral("期末")).size(), 2);
    ASSERT_EQ(store().findByName(QStringLiteral("50%")).size(), 1);
    EXPECT_EQ(store().findByName(QStringLiteral("c卷")).size(), 1);   // letters in either case
    EXPECT_TRUE(store().findByName(QStringLiteral("0%C")).isEmpty()); // '%' is a plain character

    const int target = bank->addFolder(QStringLiteral("补考"));
    const int parent = bank->addFolder(QStringLiteral("有子目录"));
    bank->addFolder(QStringLiteral("子"), parent);
    // A folder with a sub-folder takes no paper, so nothing moves.
    EXPECT_EQ(store().movePapers({paper}, parent).outcome, StoreOutcome::HasSubFolders);
    // Papers move in order until the first unknown id; copy, which comes after 99999, stays where
    // it was.
    const PaperStore::Moved moved = store().movePapers({paper, 99999, copy.paper.id}, target);
    EXPECT_EQ(moved.outcome, StoreOutcome::PaperMissing);
    EXPECT_EQ(moved.moved, QList<int>{paper});
    EXPECT_EQ(moved.missingPaper, 99999);
    EXPECT_EQ(store().listFolder(target).size(), 1);
    // target holds paper, and folder still holds the copy.
    EXPECT_EQ(store().listFolder(folder).size(), 1);

    bank->publish(paper);
    EXPECT_TRUE(store().isPublished(paper));
    // A published paper is not deleted, and its links stay, as the last line checks.
    EXPECT_EQ(store().deletePaper(paper), StoreOutcome::Published);
    EXPECT_EQ(store().deletePaper(copy.paper.id), StoreOutcome::Done);
    // Deleting the copy removes its links too; a second delete finds nothing.
    EXPECT_TRUE(bank->linkIds(copy.paper.id).isEmpty());
    EXPECT_EQ(store().deletePaper(copy.paper.id), StoreOutcome::PaperMissing);
    EXPECT_EQ(bank->linkIds(paper), idsOf(list));
}

// composed false makes the paper hand-entered, shown with ★, and it keeps the typed total of 100.
TEST_P(PaperStoreTest, HandEnteredPapersKeepTheirDocumentsAndTypedValues)
{
    PaperStore::NewPaper p;
    p.folderId = folder;
    p.name = QStringLiteral("手工卷");
    p.composed = false;
    p.changed = false;
    p.total = 100;
    p.totalTime = 90;
    p.content = QByteArray("nr");
    const PaperStore::Result made = store().createPaper(p);
    ASSERT_EQ(made.outcome, StoreOutcome::Done);
    EXPECT_EQ(made.paper.mark(), QStringLiteral("★"));
    EXPECT_EQ(made.paper.total, 100);
    EXPECT_EQ(store().documents(made.paper.id)->content, QByteArray("nr"));
    // No answers were given, so that document is empty.
    EXPECT_TRUE(store().documents(made.paper.id)->answers.isEmpty());

    // Saving the (empty) question list of a hand-entered paper would wipe its typed total: refused.
    EXPECT_EQ(store().saveQuestions(made.paper.id, {}, ReuseMarks::countEverySave()).outcome,
              StoreOutcome::HandEntered);
    EXPECT_EQ(bank->paperValue(made.paper.id, QStringLiteral("FENZHI")).toDouble(), 100);

    const PaperStore::Documents docs{QByteArray("a"), QByteArray("b"), QByteArray("c")};
    ASSERT_EQ(store().writeDocuments(made.paper.id, docs), StoreOutcome::Done);
    // The third value of Documents lands in combined.
    EXPECT_EQ(store().documents(made.paper.id)->combined, QByteArray("c"));
    EXPECT_EQ(store().read(made.paper.id)->name, QStringLiteral("手工卷"));
    ASSERT_EQ(store().writeDocuments(made.paper.id, docs,
                                     PaperStore::HandEnteredValues{QStringLiteral("改名"), 120, 30, 100, 0}),
              StoreOutcome::Done);
    const paperbank::PaperRecord r = store().read(made.paper.id).value();
    EXPECT_EQ(r.name, QStringLiteral("改名"));
    EXPECT_EQ(r.total, 120);
    EXPECT_EQ(r.questionCount, 30);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(store().writeDocuments(99999, docs), StoreOutcome::PaperMissing);
    // documents() returns nothing for an unknown paper.
    EXPECT_FALSE(store().documents(99999));
}

TEST_P(PaperStoreTest, PaperListShowsTypeNameAndMarks)
{
    const int type = bank->addType(QStringLiteral("期末考试"));
    bank->addPaper(folder, QStringLiteral("手工"), false, 100, type);
    // 999 is not a type id in the table, so this paper's type name comes back empty.
    const int composed = bank->addPaper(folder, QStringLiteral("组卷"), true, 0, 999);
    db().exec(QStringLiteral("UPDATE ") + bank->papers +
                  QStringLiteral(" SET StandOrNot = ? WHERE SJ_ID = ?"),
              {true, composed});
    const QVector<paperbank::PaperRecord> list = store().listFolder(folder);
    ASSERT_EQ(list.size(), 2);
    // The hand-entered paper comes first here with ★, and its type name is resolved.
    EXPECT_EQ(list[0].mark(), QStringLiteral("★"));
    EXPECT_EQ(list[0].typeName, QStringLiteral("期末考试"));
    EXPECT_EQ(list[0].total, 100);
    // Composed with StandOrNot set, this paper shows ◆.
    EXPECT_EQ(list[1].mark(), QStringLiteral("◆"));
    EXPECT_TRUE(list[1].typeName.isEmpty());
}

// Each picked id goes on top, so q1 then q2 leaves q2 above q1 above q0.
TEST_P(PaperStoreTest, PickedQuestionsGoOnTopUntilADuplicateOrAMissingOneStopsTheAdding)
{
    using paperbank::ManualComposition;
    const QList<PaperQuestion> q = questions(4);
    paperbank::WorkingQuestionList list;
    PaperStore s = store();
    ASSERT_EQ(ManualComposition::add(list, s, {q[0].stId}).count, 1);

    const ManualComposition::Added added =
        ManualComposition::add(list, s, {q[1].stId, q[2].stId, q[0].stId, q[3].stId});
    // The repeated q0 stops the adding: q3 after it is not added, and count 2 covers only the rows
    // added.
    EXPECT_EQ(added.outcome, ManualComposition::Outcome::Duplicate);
    EXPECT_EQ(added.questionId, q[0].stId);
    EXPECT_EQ(added.count, 2);
    EXPECT_EQ(idsOf(list.questions()), (QList<int>{q[2].stId, q[1].stId, q[0].stId}));
    EXPECT_EQ(list.at(0).folderPath, QStringLiteral("电路:直流:"));

    // The unknown first id stops the adding at once, so the valid q3 after it is skipped too.
    const ManualComposition::Added missing = ManualComposition::add(list, s, {99999, q[3].stId});
    EXPECT_EQ(missing.outcome, ManualComposition::Outcome::Missing);
    EXPECT_EQ(missing.count, 0);
    EXPECT_EQ(list.size(), 3);
}

KORVO_DB_TEST_SUITE(PaperStoreTest);

TEST(WorkingQuestionListTest, NewRowsGoOnTopAndTotalsFollowTheList)
{
    paperbank::WorkingQuestionList list;
    auto row = [](int id, int tx, double score) {
        paperbank::PaperQuestionRow r;
        r.question.stId = id;
        r.question.tx = tx;
        r.question.fenzhi = score;
        r.question.overtime = 2;
        return r;
    };
    // Each insert goes on top, so the row with id 3 ends at index 0.
    list.insertAtTop(row(1, 1, 2.5));
    list.insertAtTop(row(2, 2, 2.5));
    list.insertAtTop(row(3, 5, 1));
    EXPECT_EQ(list.at(0).question.stId, 3);
    EXPECT_TRUE(list.contains(1));
    // The total is 2.5 + 2.5 + 1 = 6; the type-5 row makes the list non-standard.
    EXPECT_DOUBLE_EQ(list.totals().total, 6);
    EXPECT_FALSE(list.totals().standard);
    // Repeated indexes and the out-of-range 7 are ignored, so only the top row, the type-5 one, is
    // removed.
    list.removeAt({0, 0, 7});
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(list.totals().standard);
    // Two rows with overtime 2 each give a time of 4.
    EXPECT_EQ(list.totals().time, 4);
    list.removeAt({0, 1});
    EXPECT_TRUE(list.isEmpty());
    // An empty list counts as standard.
    EXPECT_TRUE(list.totals().standard);
}

} // namespace
