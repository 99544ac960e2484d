// Offline exams: downloading a started exam into the local store, answering there, handing in.
#include "ExamDbTest.h"

#include "app/OfflineTemplates.h"
#include "exams/AnswerForms.h"
#include "exams/CandidateConnection.h"
#include "exams/CandidateStore.h"
#include "exams/InvigilatorStore.h"
#include "exams/OfflineScript.h"
#include "exams/OfflineStore.h"
#include "exams/OfflineTransfer.h"
#include "exams/WaitingRoom.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace korvo;
using exams::CandidateStore;
using exams::OfflineStore;
using exams::OfflineTransfer;

namespace {

// A local offline store in a fresh data folder, as start-up leaves it.
struct LocalFolder
{
    LocalFolder()
    {
        app::OfflineTemplates::ensureTemplates(dir.path());
        app::OfflineTemplates::prepareOfflineFolder(dir.path());
    }
    QString folder() const { return OfflineStore::folderOf(dir.path()); }
    QString file(const QString& name) const { return QDir(folder()).filePath(name); }
    QTemporaryDir dir;
};

// Every value of a local table's column, by the raw SQLite file.
QVariantList localColumn(const QString& file, const QString& sql)
{
    // Opens a separate connection named "peek" straight on the SQLite file, without going through
    // OfflineStore, so tests see what is actually stored on disk. It collects column 0 of every
    // row.
    QVariantList values;
    db::Database db(*db::DbUrl::parse(QStringLiteral("sqlite:") + file), QStringLiteral("peek"));
    QSqlQuery q = db.exec(sql);
    while (q.next())
        values << q.value(0);
    return values;
}

// Keeps only the permission bits, so a mode of 0100600 gives 0600. If stat fails it returns 0, so
// a missing file fails a 0600 check instead of passing it.
unsigned modeOf(const QString& file)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777u : 0u;
}

// SetUp adds the paper and users 1 and 2, creates an exam from the shortcut paper list, and gives
// each candidate their own connection and CandidateStore. Both vectors are indexed by account - 1.
// Last, it opens the local offline store in the LocalFolder.
class OfflineTest : public test::ExamDbTest
{
protected:
    void SetUp() override
    {
        ExamDbTest::SetUp();
        fixture->addStandardPaper();
        for (int account : {1, 2})
            fixture->addUser(account, QStringLiteral("考生%1").arg(account));
        exams::InvigilatorStore invigilator(db());
        // `exam` is assigned on each pass, so it ends with the id of the exam made from the last
        // listed paper.
        for (const exams::ShortcutPaper& p : invigilator.shortcutPapers())
            exam = invigilator.createExam(p, 60, 30, 900, QStringLiteral("10.0.0.99")).examId;
        for (int account : {1, 2}) {
            connections.push_back(std::make_unique<exams::OwnConnection>(
                scratch().url(), QStringLiteral("candidate-%1").arg(account)));
            stores.push_back(std::make_unique<CandidateStore>(
                *connections.back(), exams::Candidate{account, QStringLiteral("考生%1").arg(account),
                                                      QStringLiteral("10.0.0.%1").arg(account)}));
        }
        local = std::make_unique<OfflineStore>(folder.folder());
        ASSERT_TRUE(local->open()) << local->error().toStdString();
    }

    CandidateStore& store(int account) { return *stores.at(account - 1); }
    // Lists running exams as candidate 1 sees them and expects exactly one. The listing returned
    // is the one the download and hand-in tests use.
    exams::ExamListing running()
    {
        const auto list = store(1).runningExams();
        EXPECT_TRUE(list && list->size() == 1);
        return list->value(0);
    }
    // The candidate logs in before the exam starts, so they are already in the waiting room when
    // startExam runs. On a second admit, startExam finds the exam out of STATE 0 and does nothing;
    // its result is ignored, and the next tick still admits the candidate.
    void admit(int account)
    {
        ASSERT_EQ(store(account).login(exam), CandidateStore::Login::LoggedIn);
        exams::WaitingRoom room(store(account), exam);
        exams::InvigilatorStore(db()).startExam(exam, 60, 30);
        ASSERT_EQ(room.tick(), exams::WaitingRoom::Phase::Admitted);
    }
    // Builds a new OfflineTransfer on each call, over the candidate's own store and the shared
    // local store.
    OfflineTransfer::Result download(int account)
    {
        return OfflineTransfer(store(account), *local).download(running());
    }
    // Returns the first local exam of the account. It gives nullopt both when the listing fails
    // and when it is empty.
    std::optional<exams::OfflineExam> localExam(int account)
    {
        const auto list = local->exams(account);
        if (!list || list->isEmpty())
            return std::nullopt;
        return list->first();
    }
    // The candidate's server rows as text, to compare whole scripts.
    QString serverRows(int account)
    {
        QString text;
        // Ten columns per row, with NULL written as "-" and a newline after each row, ordered by
        // row id. Any change to an answer, a flag or an essay changes the string.
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT STUDENT_SJ_ST_ID, FINISH_TORF, FINISH_A, FINISH_B, FINISH_C, "
                                     "FINISH_D, FINISH_E, FINISH_F, IsCorrect, KAOSHEN_DAAN FROM "
                                     "STUDENT_SJ_ST WHERE SACCOUNT = ? ORDER BY STUDENT_SJ_ST_ID"),
                      {account});
        while (q.next()) {
            for (int c = 0; c < 10; ++c)
                text += q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString();
            text += QLatin1Char('\n');
        }
        return text;
    }
    // Maps the bank question to its copy in this exam, then reads the column from that candidate's
    // answer row.
    QVariant serverAnswer(int account, int bankQuestion, const QString& column)
    {
        return fixture->answerValue(exam, account, fixture->copyOf(exam, bankQuestion), column);
    }

    // folder is declared before local, so it is built before SetUp opens the store and destroyed
    // after the store, once the local files are closed.
    LocalFolder folder;
    std::vector<std::unique_ptr<exams::OwnConnection>> connections;
    std::vector<std::unique_ptr<CandidateStore>> stores;
    std::unique_ptr<OfflineStore> local;
    int exam = 0;
};

// Candidate 2's admit starts the exam, but candidate 1 never logged in. The exam is running, yet
// candidate 1 has no attempt, so the download is refused and nothing is stored locally.
TEST_P(OfflineTest, DownloadNeedsAStartedAttemptAndGivesABlankScriptWithoutKeyOrReference)
{
    OfflineTransfer transfer(store(1), *local);
    EXPECT_EQ(transfer.download(std::nullopt).message, QStringLiteral("请选择要参加的考试！"));
    admit(2); // the exam runs, but candidate 1 never started it
    EXPECT_EQ(transfer.download(running()).message,
              QStringLiteral("你以前没有参加该考试,所有不能进行该考试!"));
    EXPECT_FALSE(localExam(1));

    admit(1);
    // Answered online first: the download does not carry it.
    const qint64 tf = fixture->copyOf(exam, fixture->trueFalse);
    // The candidate saves a true/false answer online before downloading. The checks below show
    // that the local script still starts blank.
    ASSERT_EQ(store(1).save(exam, exams::AnswerForms::trueFalse({fixture->answerRow(exam, 1, tf), tf, 1}, 0)),
              CandidateStore::Save::Saved);
    // The callback receives (done, total) pairs. With four questions the first is (0, 4) and the
    // last is (4, 4).
    QList<QPair<int, int>> progress;
    const auto r =
        transfer.download(running(), [&](int done, int total) { progress << qMakePair(done, total); });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(progress.first(), qMakePair(0, 4));
    EXPECT_EQ(progress.last(), qMakePair(4, 4));
    EXPECT_EQ(OfflineTransfer::progressText(2, 4), QStringLiteral("正在下载试题2/4，请等待..."));

    const auto listed = localExam(1);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->examId, exam);
    EXPECT_EQ(listed->paperName, QStringLiteral("期末试卷"));
    EXPECT_EQ(listed->candidateName, QStringLiteral("考生1"));
    EXPECT_EQ(listed->endTime, exams::toDateTime(fixture->examValue(exam, QStringLiteral("EndTime"))));

    exams::OfflineScript script(*local, exam, 1);
    ASSERT_TRUE(script.open());
    ASSERT_EQ(script.questions().size(), 4);
    EXPECT_EQ(script.typeName(1), QStringLiteral("判断题"));
    EXPECT_EQ(script.questions().at(1).answerCount, std::optional<int>(4));
    // Every question gets a local answer row that does not count as answered, and each question's
    // document is downloaded with it.
    for (const exams::ExamQuestion& q : script.questions()) {
        const auto answer = script.answerFor(q.questionId);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(exams::AnswerForms::countsAsAnswered(q.type, *answer));
        EXPECT_EQ(script.questionDocument(q.questionId), QByteArray("question document"));
    }

    // No key and no reference answer on the candidate's machine, and the files are his alone.
    const QString answers = folder.file(QStringLiteral("STUDENT_SJ_ST.db"));
    // The key columns and the reference answer are NULL in the local table. The raw file bytes are
    // also searched for the reference text, so a stored copy anywhere in the file would fail the
    // test.
    for (const char* column : {"TORFANSWER", "A", "B", "C", "D", "E", "F", "ST_DA", "IsCorrect"})
        for (const QVariant& v :
             localColumn(answers, QStringLiteral("SELECT %1 FROM STUDENT_SJ_ST").arg(column)))
            EXPECT_TRUE(v.isNull()) << column;
    QFile raw(answers);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("reference answer"));
    for (const QString& file : QDir(folder.folder()).entryList(QDir::Files))
        EXPECT_EQ(modeOf(folder.file(file)), 0600u) << file.toStdString();

    // Downloading again replaces the copy; deleting removes it.
    ASSERT_TRUE(download(1).ok);
    // A second download replaces the local copy: there are still four questions, not eight. remove
    // then drops both the listing and the questions.
    EXPECT_EQ(local->questions(exam, 1)->size(), 4);
    ASSERT_TRUE(local->remove(exam, 1));
    EXPECT_FALSE(localExam(1));
    EXPECT_TRUE(local->questions(exam, 1)->isEmpty());
}

TEST_P(OfflineTest, HandInGetsTheServersVerdictAndIsIdempotent)
{
    admit(1);
    admit(2);
    ASSERT_TRUE(download(1).ok);
    // Snapshot of candidate 2's rows, to prove later that candidate 1's hand-ins never touch them.
    const QString otherBefore = serverRows(2);

    exams::OfflineScript script(*local, exam, 1);
    ASSERT_TRUE(script.open());
    // Builds the save target for the question at a row of the script: its local answer row id, its
    // question id and its type.
    const auto targetOf = [&](int row) {
        const exams::ExamQuestion& q = script.questions().at(row);
        return exams::AnswerForms::Target{script.answerFor(q.questionId)->answerRowId, q.questionId, q.type};
    };
    using exams::AnswerForms::multipleChoice;
    using exams::AnswerForms::singleChoice;
    using exams::AnswerForms::trueFalse;
    using exams::AnswerForms::written;
    const auto Offline = exams::OptionOrder::Variant::Offline;
    EXPECT_EQ(script.give(trueFalse(targetOf(0), 1)), CandidateStore::Save::Saved); // wrong: the key is true
    // Item 1 of four options offline is C, the key.
    EXPECT_EQ(script.give(singleChoice(targetOf(1), 4, 1, Offline)), CandidateStore::Save::Saved);
    // The flags choose A and C and leave B unchosen. After the hand-in, the server has FINISH_B as
    // NULL and marks the answer correct.
    EXPECT_EQ(script.give(multipleChoice(targetOf(2), {true, false, true})), CandidateStore::Save::Saved);
    EXPECT_EQ(script.give(written(targetOf(3), "my essay")), CandidateStore::Save::Saved);
    EXPECT_EQ(script.answerDocument(script.questions().at(3).questionId), QByteArray("my essay"));
    // A forged correct flag in the local file changes nothing.
    db::Database(
        *db::DbUrl::parse(QStringLiteral("sqlite:") + folder.file(QStringLiteral("STUDENT_SJ_ST.db"))),
        QStringLiteral("forge"))
        .exec(QStringLiteral("UPDATE STUDENT_SJ_ST SET IsCorrect = 1"));

    // The local IsCorrect was forged to 1 just above, but the server's flags follow its own
    // grading. The wrong true/false answer stays incorrect, and the essay is not marked correct.
    OfflineTransfer transfer(store(1), *local);
    EXPECT_EQ(transfer.handIn(std::nullopt).message, QStringLiteral("请选择试卷！"));
    const auto r = transfer.handIn(localExam(1));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("递交成功！"));
    EXPECT_FALSE(serverAnswer(1, fixture->trueFalse, QStringLiteral("FINISH_TORF")).toBool());
    EXPECT_FALSE(serverAnswer(1, fixture->trueFalse, QStringLiteral("IsCorrect")).toBool());
    EXPECT_TRUE(serverAnswer(1, fixture->singleChoice, QStringLiteral("FINISH_C")).toBool());
    EXPECT_TRUE(serverAnswer(1, fixture->singleChoice, QStringLiteral("IsCorrect")).toBool());
    EXPECT_TRUE(serverAnswer(1, fixture->multipleChoice, QStringLiteral("IsCorrect")).toBool());
    EXPECT_TRUE(serverAnswer(1, fixture->multipleChoice, QStringLiteral("FINISH_B")).isNull());
    EXPECT_EQ(serverAnswer(1, fixture->writtenAnswer, QStringLiteral("KAOSHEN_DAAN")).toByteArray(),
              QByteArray("my essay"));
    EXPECT_FALSE(serverAnswer(1, fixture->writtenAnswer, QStringLiteral("IsCorrect")).toBool());

    // Again: the same rows; the other candidate's rows never change.
    const QString first = serverRows(1);
    // A second hand-in of the same script leaves candidate 1's rows exactly as they were, and
    // candidate 2's rows never change.
    EXPECT_TRUE(transfer.handIn(localExam(1)).ok);
    EXPECT_EQ(serverRows(1), first);
    EXPECT_EQ(serverRows(2), otherBefore);

    // A local row that names another candidate's answer row: refused whole, nothing written.
    const qint64 foreign = fixture->answerRow(exam, 2, fixture->copyOf(exam, fixture->trueFalse));
    // Rewrites one local row to point at candidate 2's answer row and sets its answer.
    db::Database(
        *db::DbUrl::parse(QStringLiteral("sqlite:") + folder.file(QStringLiteral("STUDENT_SJ_ST.db"))),
        QStringLiteral("forge2"))
        .exec(QStringLiteral("UPDATE STUDENT_SJ_ST SET STUDENT_SJ_ST_ID = ?, FINISH_TORF = 1 WHERE "
                             "STUDENT_SJ_ST_ID = ?"),
              {foreign, targetOf(0).answerRowId});
    // A legitimate answer is changed as well. Because candidate 1's rows still equal `first` after
    // the failed hand-in, no part of the batch was written.
    ASSERT_TRUE(script.give(singleChoice(targetOf(1), 4, 0, Offline)) == CandidateStore::Save::Saved);
    EXPECT_EQ(transfer.handIn(localExam(1)).message, QStringLiteral("递交失败！"));
    EXPECT_EQ(serverRows(1), first);
    EXPECT_EQ(serverRows(2), otherBefore);
}

// EndTime is set one second before the server's clock. The hand-in is refused with closeWindow
// set, the server rows stay unchanged, and the local exam is kept for the candidate to delete.
TEST_P(OfflineTest, HandInAfterTheEndIsRefusedWhole)
{
    admit(1);
    ASSERT_TRUE(download(1).ok);
    exams::OfflineScript script(*local, exam, 1);
    ASSERT_TRUE(script.open());
    const exams::ExamQuestion& q = script.questions().at(0);
    ASSERT_EQ(script.give(exams::AnswerForms::trueFalse(
                  {script.answerFor(q.questionId)->answerRowId, q.questionId, q.type}, 0)),
              CandidateStore::Save::Saved);
    const QString before = serverRows(1);

    // The exam ended one second ago by the server's clock.
    db().exec(QStringLiteral("UPDATE KAOSHILIST SET EndTime = ? WHERE Kaoshi_ID = ?"),
              {db().serverTime().addSecs(-1), exam});
    const auto r = OfflineTransfer(store(1), *local).handIn(localExam(1));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.closeWindow);
    EXPECT_EQ(r.message, QStringLiteral("递交时间已经超过考试规定时间，该试卷已经无法递交！请在本地删除！"));
    EXPECT_EQ(serverRows(1), before);
    EXPECT_TRUE(localExam(1)); // left for the candidate to delete
}

KORVO_DB_TEST_SUITE(OfflineTest);

// The first 4096 bytes of the answers file are overwritten with 'x', so it can no longer be read
// as a database. open fails with a message naming the file, later calls fail instead of using the
// file, and the file is left on disk. A missing file also fails, with a message that has the same
// prefix.
TEST(OfflineStoreFiles, MissingOrDamagedFilesAreReportedNotOpened)
{
    LocalFolder folder;
    const QString answers = folder.file(QStringLiteral("STUDENT_SJ_ST.db"));
    {
        // Scoped, so that the QFile is closed and its writes flushed before OfflineStore tries to
        // open the file.
        QFile f(answers);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(0);
        f.write(QByteArray(4096, 'x'));
    }
    OfflineStore damaged(folder.folder());
    EXPECT_FALSE(damaged.open());
    EXPECT_EQ(
        damaged.error(),
        QStringLiteral("本地试卷库文件“%1”已损坏，无法读写。请删除该文件后重新下载试卷。").arg(answers));
    EXPECT_FALSE(damaged.exams(1).has_value());
    EXPECT_FALSE(damaged.save(1, 1, {}));
    EXPECT_TRUE(QFile::exists(answers)); // left for the candidate

    QFile::remove(answers);
    OfflineStore missing(folder.folder());
    EXPECT_FALSE(missing.open());
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("本地试卷库文件")))
        << missing.error().toStdString();
}

// A candidate's client killed while it answers loses no save that returned: the child saves in a loop and
// reports each save after it returned; it is killed with SIGKILL in the middle.
TEST(OfflineStoreFiles, KilledWhileAnsweringLosesNoReturnedSave)
{
    LocalFolder folder;
    constexpr int Rows = 5;
    {
        // Scoped, so that this store is closed before the child process opens the same files.
        OfflineStore store(folder.folder());
        ASSERT_TRUE(store.open());
        QList<exams::OfflineQuestion> questions;
        for (int r = 1; r <= Rows; ++r) {
            exams::OfflineQuestion q;
            q.question = {r, 3, 6, 1, false, {}};
            // Answer rows 101 to 105 belong to questions 1 to 5, and the later answers(7, 1) call
            // reads them back.
            q.answer.answerRowId = 100 + r;
            q.answer.questionId = r;
            questions << q;
        }
        ASSERT_TRUE(store.replace({7, 1, {}, {}, 0, {}, {}}, questions));
    }
    QProcess child;
    // The helper executable gets the folder and the row count, and prints one line of three
    // numbers per save that has returned: index, answer row and bits.
    child.start(QStringLiteral(KORVO_OFFLINE_SAVER), {folder.folder(), QString::number(Rows)});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray reported;
    // Reads until at least 300 lines have arrived, or until 10 s pass with no output, then kills
    // the child at whatever point its loop has reached.
    while (reported.count('\n') < 300 && child.waitForReadyRead(10000))
        reported += child.readAllStandardOutput();
    child.kill(); // SIGKILL
    child.waitForFinished();
    reported += child.readAllStandardOutput();

    // The last save each row reported; the save under way when it died may have landed too.
    QHash<qint64, int> lastReturned;
    int lastIndex = -1;
    // Lines that do not have three fields are skipped, such as a partial line cut off by the kill.
    // Later lines overwrite earlier ones, so each row keeps its last reported bits.
    for (const QByteArray& line : reported.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            continue;
        lastIndex = parts[0].toInt();
        lastReturned[parts[1].toLongLong()] = parts[2].toInt();
    }
    ASSERT_GE(lastIndex, 299);
    OfflineStore store(folder.folder());
    ASSERT_TRUE(store.open()) << store.error().toStdString();
    const auto answers = store.answers(7, 1);
    ASSERT_TRUE(answers);
    for (const exams::CandidateAnswer& a : *answers) {
        // Chosen letter i sets bit i, so six letters give a value from 0 to 63.
        int bits = 0;
        for (int letter = 0; letter < 6; ++letter)
            bits |= a.chosen[letter] ? 1 << letter : 0;
        const int next = lastIndex + 1;
        // The save after the last reported one is taken to write row 101 + next % Rows with bits
        // next % 63 + 1. For example, lastIndex 302 gives next 303, row 104 and bits 52. Each row
        // must hold either its last reported value or that in-flight save.
        const bool inFlight = 101 + next % Rows == a.answerRowId && bits == next % 63 + 1;
        EXPECT_TRUE(bits == lastReturned.value(a.answerRowId) || inFlight) << a.answerRowId;
    }
}

} // namespace
