/*
 * Drives QuestionSaver against a test database. Each case builds a request, saves it and reads
 * back the question row, the exercise-set rows in GameDetails and the result's errors and
 * warnings. A request carries a mode (New or Change), course, catalogue, field values and Word
 * documents. The fixture gives each test one catalogue tied to exercise sets 11 and 12, a small
 * media file in a temporary folder and a FakeUploader whose next result a test can set. Several
 * cases use extra connections or blocking clients to delete, lock or hold rows during a save. They
 * check that a refused or failed save leaves no question row, no GameDetails entry and no orphan.
 */
#include "ConcurrentClients.h"
#include "QuestionEditorTestSupport.h"
#include "TestDatabase.h"
#include "test_catalogue_ops_support.h"

#include "db/CatalogueRows.h"
#include "db/Transaction.h"
#include "questionbank/QuestionCatalogueStore.h"
#include "questionbank/QuestionEditorLoader.h"
#include "questionbank/QuestionSaver.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace korvo;
using questionbank::EditMode;
using questionbank::QuestionEditorRecord;
using questionbank::QuestionSaver;
using Result = questionbank::MediaUploader::Result;

namespace {

class QuestionSaverTest : public test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        bank = std::make_unique<test::Bank>(db());
        catalogue = bank->addCatalogue(QStringLiteral("第一章"));
        // Both exercise sets hold the catalogue, so a new question is expected in each of them.
        bank->addExerciseSet(11, catalogue);
        bank->addExerciseSet(12, catalogue);
        // The temporary folder must exist before the media file is written into it.
        ASSERT_TRUE(media.isValid());
        mediaFile = media.filePath(QStringLiteral("clip.avi"));
        QFile f(mediaFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file gets a few bytes and is closed when f goes out of scope at the end of SetUp.
        f.write("media");
    }

    // Type 5 is the default, and the answer document is kept as given; the objective-type test
    // passes 1, 2 or 3 instead.
    QuestionSaver::Request newRequest(int tx = 5)
    {
        QuestionSaver::Request r;
        r.mode = EditMode::New;
        r.courseId = bank->course;
        r.muluId = catalogue;
        r.values.Tx = tx;
        r.values.Fenzhi = 2.5;
        r.values.TimeOver = 7;
        // The two paragraphs are split by \r, so NrText can be checked to hold only the first one.
        r.questionDocx = test::docx(QStringLiteral("电压的单位是什么？\r请说明理由。"));
        r.answerDocx = test::docx(QStringLiteral("伏特"));
        return r;
    }

    QuestionSaver::Result save(const QuestionSaver::Request& r)
    {
        // A new saver is built per call but shares the fixture's uploader, so uploader.next and
        // uploader.sent carry across saves within one test.
        return QuestionSaver(db(), &uploader).save(r);
    }

    QVariant value(int stId, const char* column) { return bank->questionValue(stId, QLatin1String(column)); }
    // Converts the stored answer document to plain text so that generated answers can be compared
    // as strings.
    QString answerText(int stId) { return test::plainText(value(stId, "ST_DA").toByteArray()); }
    // Reads the score copied into one exercise set's GameDetails row.
    double detailScore(int game, int stId)
    {
        return db()
            .scalar(QStringLiteral("SELECT FENZHI FROM GameDetails WHERE Game_id = ? AND st_id = ?"),
                    {game, stId})
            .toDouble();
    }

    std::unique_ptr<test::Bank> bank;
    int catalogue = 0;
    test::FakeUploader uploader;
    QTemporaryDir media;
    QString mediaFile;
};

TEST_P(QuestionSaverTest, NewQuestionWritesDocumentsWebCopiesTextsAndExerciseSets)
{
    // Server time is taken, not local time, so the MODIFYTIME window does not depend on the client
    // clock.
    const QDateTime before = db().serverTime();
    QuestionSaver::Request r = newRequest();
    const auto result = save(r);
    ASSERT_TRUE(result.saved) << result.error.toStdString();
    const int id = result.questionId;
    EXPECT_EQ(bank->questionsIn(catalogue), 1);

    EXPECT_EQ(value(id, "ST_NR").toByteArray(), r.questionDocx);
    EXPECT_EQ(value(id, "ST_DA").toByteArray(), r.answerDocx);
    EXPECT_EQ(value(id, "NrText").toString(), QStringLiteral("电压的单位是什么？\r"))
        << "first paragraph only";
    EXPECT_TRUE(value(id, "NrPlain").toString().contains(QStringLiteral("请说明理由")));
    EXPECT_TRUE(value(id, "DaPlain").toString().contains(QStringLiteral("伏特")));
    EXPECT_TRUE(value(id, "NrWeb").toByteArray().contains("multipart/related"));
    EXPECT_TRUE(value(id, "DaWeb").toByteArray().contains("multipart/related"));
    EXPECT_EQ(value(id, "TX").toInt(), 5);
    EXPECT_DOUBLE_EQ(value(id, "FENZHI").toDouble(), 2.5);
    EXPECT_EQ(value(id, "TIMEOVER").toInt(), 7);
    EXPECT_EQ(value(id, "USED").toInt(), 0);
    EXPECT_FALSE(value(id, "HAVEMEDIA").toBool());
    QDateTime modified = value(id, "MODIFYTIME").toDateTime();
    // MODIFYTIME may come back as text rather than a date-time, so it is parsed as ISO with
    // milliseconds as a fallback.
    if (!modified.isValid())
        modified = QDateTime::fromString(value(id, "MODIFYTIME").toString(), Qt::ISODateWithMs);
    // secsTo(before) is before minus modified, so the stamp must fall between 1 second before and
    // 60 seconds after the start.
    EXPECT_GE(modified.secsTo(before), -60);
    EXPECT_LE(modified.secsTo(before), 1);

    // Each set gets exactly one entry, and the entry copies the question's type.
    for (int game : {11, 12}) {
        EXPECT_EQ(bank->setEntries(game, id), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT Tx FROM GameDetails WHERE Game_id = ? AND st_id = ?"),
                              {game, id})
                      .toInt(),
                  5);
    }
}

TEST_P(QuestionSaverTest, NrTextKeepsALongFirstParagraphWholeWithItsMark)
{
    QuestionSaver::Request r = newRequest();
    // A 300-character first paragraph checks that NrText is not cut short and keeps its trailing
    // \r.
    const QString first = QString(300, QChar(u'题'));
    r.questionDocx = test::docx(first + QStringLiteral("\r第二段"));
    const auto result = save(r);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(value(result.questionId, "NrText").toString(), first + QLatin1Char('\r'));
}

TEST_P(QuestionSaverTest, ObjectiveTypesGetTheirKeyAndAGeneratedAnswer)
{
    // A single-choice question saved with no letter is stored with A.
    QuestionSaver::Request single = newRequest(2);
    auto result = save(single);
    ASSERT_TRUE(result.saved);
    int id = result.questionId;
    EXPECT_TRUE(value(id, "A").toBool());
    for (const char* c : {"B", "C", "D", "E", "F"})
        EXPECT_FALSE(value(id, c).toBool()) << c;
    // AnswerCount was never set in the request, and the row stores 4.
    EXPECT_EQ(value(id, "ANSWERCOUNT").toInt(), 4);
    EXPECT_EQ(answerText(id), QStringLiteral("A\r"));
    EXPECT_TRUE(value(id, "DaPlain").toString().startsWith(QLatin1Char('A')));
    // The result's values report the adjusted key back to the caller.
    EXPECT_TRUE(result.values.ChoiceA);

    // A multiple-choice question with only C is stored with A and B.
    QuestionSaver::Request multiple = newRequest(3);
    multiple.values.ChoiceC = true;
    // An answer count of 5 is kept as given, while the key is reset to A and B.
    multiple.values.AnswerCount = 5;
    result = save(multiple);
    ASSERT_TRUE(result.saved);
    id = result.questionId;
    EXPECT_TRUE(value(id, "A").toBool());
    EXPECT_TRUE(value(id, "B").toBool());
    EXPECT_FALSE(value(id, "C").toBool());
    EXPECT_EQ(value(id, "ANSWERCOUNT").toInt(), 5);
    EXPECT_EQ(answerText(id), QStringLiteral("AB\r"));

    // A true/false answer document holds only the mark.
    QuestionSaver::Request tf = newRequest(1);
    // A false answer is stored and written into the answer document as the mark "×".
    tf.values.TorFAnswer = false;
    result = save(tf);
    ASSERT_TRUE(result.saved);
    EXPECT_FALSE(value(result.questionId, "TORFANSWER").toBool());
    EXPECT_EQ(answerText(result.questionId), QStringLiteral("×\r"));
}

TEST_P(QuestionSaverTest, ChangeRewritesTheRowAndTheFirstExerciseSetOnly)
{
    const int id = save(newRequest()).questionId;
    // USED is set to a nonzero value so that the change can be seen resetting it to 0.
    db().exec(QStringLiteral("UPDATE ") + bank->stid + QStringLiteral(" SET USED = 3 WHERE ST_ID = ?"), {id});

    // The loader returns the stored record and documents, which serve as the base of the change
    // request.
    auto loaded = questionbank::QuestionEditorLoader::load(db(), bank->course, id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->questionDocx, value(id, "ST_NR").toByteArray());
    QuestionSaver::Request r;
    r.mode = EditMode::Change;
    r.courseId = bank->course;
    r.questionId = id;
    r.values = loaded->record;
    r.values.Fenzhi = 8;
    r.questionDocx = test::docx(QStringLiteral("改过的题目"));
    r.answerDocx = loaded->answerDocx;
    const auto result = save(r);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(result.questionId, id);
    EXPECT_EQ(bank->questionsIn(catalogue), 1);
    EXPECT_EQ(value(id, "NrText").toString(), QStringLiteral("改过的题目\r"));
    EXPECT_DOUBLE_EQ(value(id, "FENZHI").toDouble(), 8);
    EXPECT_EQ(value(id, "USED").toInt(), 0);
    EXPECT_DOUBLE_EQ(detailScore(11, id), 8);
    EXPECT_DOUBLE_EQ(detailScore(12, id), 2.5) << "only the first set is updated";
}

TEST_P(QuestionSaverTest, QuestionDeletedMeanwhileIsReportedAndNothingWritten)
{
    const int id = save(newRequest()).questionId;
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    // Another connection deletes the question before the change is saved.
    other->exec(QStringLiteral("DELETE FROM ") + bank->stid + QStringLiteral(" WHERE ST_ID = ?"), {id});

    QuestionSaver::Request r = newRequest();
    r.mode = EditMode::Change;
    r.questionId = id;
    const auto result = save(r);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, QuestionSaver::QuestionGoneText);
    // A count of 0 shows that the change did not insert the missing row again.
    EXPECT_EQ(bank->count(bank->stid), 0);
}

TEST_P(QuestionSaverTest, CatalogueDeletedMeanwhileWritesNothing)
{
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    other->exec(QStringLiteral("DELETE FROM ") + bank->mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                {catalogue});

    const auto result = save(newRequest());
    EXPECT_FALSE(result.saved);
    // The catalogue is already gone, so the new question is refused and neither table gets a row.
    EXPECT_EQ(result.error, QuestionSaver::NewFailedText);
    EXPECT_EQ(bank->count(bank->stid), 0);
    EXPECT_EQ(bank->count(QStringLiteral("GameDetails")), 0);

    // A catalogue that got sub-catalogues meanwhile takes no questions either.
    const int parent = bank->addCatalogue(QStringLiteral("第二章"));
    // The parent now has a child catalogue, so a question saved into it must be refused.
    bank->addCatalogue(QStringLiteral("2.1"), parent);
    QuestionSaver::Request r = newRequest();
    r.muluId = parent;
    EXPECT_FALSE(save(r).saved);
    EXPECT_EQ(bank->count(bank->stid), 0);
}

TEST_P(QuestionSaverTest, ANewQuestionMeetingTheDeletionOfItsCatalogueIsRefusedOrGoesWithIt)
{
    const int course = bank->course;
    const QuestionSaver::Request request = newRequest();
    // Counts question rows whose catalogue no longer exists.
    const auto orphans = [&] {
        return bank->count(bank->stid, QStringLiteral("MULU_ID NOT IN (SELECT MULU_ID FROM ") + bank->mulu +
                                           QStringLiteral(")"));
    };

    // The deletion comes first and is not finished yet: the save waits for it, then refuses.
    {
        // The deleter's transaction stays open until release, so the catalogue deletion is
        // pending.
        test::BlockingClient deleter(scratch(), QStringLiteral("deleter"));
        deleter.db().exec(QStringLiteral("DELETE FROM ") + bank->mulu + QStringLiteral(" WHERE MULU_ID = ?"),
                          {catalogue});
        std::optional<QuestionSaver::Result> result;
        test::OtherClient saver(scratch(), QStringLiteral("saver"),
                                [&](db::Database& d) { result = QuestionSaver(d).save(request); });
        // Exactly one client, the saver, must be waiting on the deleter's lock before the deletion
        // is let through.
        EXPECT_TRUE(deleter.waitForWaiting(1));
        deleter.release();
        // result is read only after the saver's join has returned.
        ASSERT_EQ(saver.join(), std::nullopt);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->saved);
        EXPECT_EQ(result->error, QStringLiteral("写入新试题失败！"));
    }
    EXPECT_EQ(bank->count(bank->stid), 0);
    EXPECT_EQ(bank->count(QStringLiteral("GameDetails")), 0);

    // Both start while a third client holds the catalogue: whichever goes first, nothing is left over.
    catalogue = bank->addCatalogue(QStringLiteral("第二章"));
    QuestionSaver::Request second = request;
    second.muluId = catalogue;
    auto holder = std::make_unique<test::BlockingClient>(scratch(), QStringLiteral("holder"));
    // The holder locks the catalogue row, so both the deleter and the saver queue behind it, which
    // is why two waiters are expected.
    db::CatalogueRows(holder->db(), db::CatalogueKind::Question, course).lockRow(catalogue);
    std::optional<QuestionSaver::Result> result;
    test::OtherClient deleter(scratch(), QStringLiteral("deleter"), [&](db::Database& d) {
        questionbank::QuestionCatalogueStore(d, course, 0).deleteCatalogue(catalogue, 0);
    });
    test::OtherClient saver(scratch(), QStringLiteral("saver"),
                            [&](db::Database& d) { result = QuestionSaver(d).save(second); });
    EXPECT_TRUE(holder->waitForWaiting(2));
    holder->release();
    ASSERT_EQ(deleter.join(), std::nullopt);
    ASSERT_EQ(saver.join(), std::nullopt);
    ASSERT_TRUE(result);
    // Which client goes first is not fixed. If the saver went second it was refused with the
    // new-question message. If it went first, its question was removed along with the catalogue.
    if (!result->saved) {
        EXPECT_EQ(result->error, QStringLiteral("写入新试题失败！"));
    }
    EXPECT_EQ(bank->count(bank->mulu, QStringLiteral("MULU_ID = ?"), {catalogue}), 0);
    EXPECT_EQ(bank->count(bank->stid), 0) << "saved first, the question went with its catalogue";
    EXPECT_EQ(orphans(), 0);
}

TEST_P(QuestionSaverTest, ASaveBlockedByAnotherClientsLockEndsWithTheMessage)
{
    const int id = save(newRequest()).questionId;
    QuestionSaver::Request change = newRequest();
    change.mode = EditMode::Change;
    change.questionId = id;
    change.values.Fenzhi = 9;

    // A command timeout of 1 makes a save that is blocked on the held locks give up quickly
    // instead of waiting.
    db().setCommandTimeout(1);
    auto other = scratch().connectAgain(QStringLiteral("other-user"));
    {
        // Another client holds the question and its catalogue in a transaction it does not end.
        db::Transaction held(*other);
        // These no-op updates take write locks on the question row and the catalogue row inside a
        // transaction that stays open.
        other->exec(QStringLiteral("UPDATE ") + bank->stid +
                        QStringLiteral(" SET FENZHI = FENZHI WHERE ST_ID = ?"),
                    {id});
        other->exec(QStringLiteral("UPDATE ") + bank->mulu +
                        QStringLiteral(" SET CHILD = CHILD WHERE MULU_ID = ?"),
                    {catalogue});

        // The change fails with its own message, and the new save fails too because it also needs
        // the catalogue row.
        auto result = save(change);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.error, QStringLiteral("写入试题失败！"));
        result = save(newRequest());
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.error, QStringLiteral("写入新试题失败！"));
    }
    // Nothing was lost: once the other client is done the same save goes through.
    ASSERT_TRUE(save(change).saved);
    EXPECT_DOUBLE_EQ(value(id, "FENZHI").toDouble(), 9);
    EXPECT_EQ(bank->questionsIn(catalogue), 1);
}

TEST_P(QuestionSaverTest, FailureInsideTheTransactionLeavesNoHalfWrittenQuestion)
{
    // The exercise-set write fails after the question row went in: the row must go too.
    db().execDdl(QStringLiteral("DROP TABLE GameDetails"));
    const auto result = save(newRequest());
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, QuestionSaver::NewFailedText);
    EXPECT_EQ(bank->count(bank->stid), 0);

    // An unreadable document is refused before anything is written.
    QuestionSaver::Request r = newRequest();
    r.mode = EditMode::Change;
    // addQuestion stores "question" as ST_NR, which the last check expects to be unchanged.
    r.questionId = bank->addQuestion(catalogue);
    r.questionDocx = "not a document";
    EXPECT_EQ(save(r).error, QuestionSaver::ChangeFailedText);
    EXPECT_EQ(value(r.questionId, "ST_NR").toByteArray(), QByteArray("question"));
}

TEST_P(QuestionSaverTest, MediaIsRecordedOnlyWhenTheUploadSucceeds)
{
    QuestionSaver::Request r = newRequest();
    r.values.HasMedia = true;
    r.mediaLocalPath = mediaFile;
    auto result = save(r);
    ASSERT_TRUE(result.saved);
    int id = result.questionId;
    // The stored name is course id, underscore and question id with the local file's extension;
    // for example, course 7 and question 12 give 7_12.avi.
    const QString name = QStringLiteral("%1_%2.avi").arg(bank->course).arg(id);
    EXPECT_EQ(uploader.sent, QStringList{name});
    EXPECT_TRUE(value(id, "HAVEMEDIA").toBool());
    EXPECT_EQ(value(id, "MediaFileName").toString(), name);
    EXPECT_TRUE(result.warnings.isEmpty());

    // A failed upload is reported; the question is saved without media.
    uploader.next = Result::ConnectFailed;
    result = save(r);
    ASSERT_TRUE(result.saved);
    // A failed connection gives two warnings in this order, and the save still goes through
    // without media.
    EXPECT_EQ(result.warnings,
              (QStringList{QStringLiteral("上传时建立链接出错！"), QStringLiteral("上传失败！")}));
    EXPECT_FALSE(value(result.questionId, "HAVEMEDIA").toBool());
    EXPECT_TRUE(value(result.questionId, "MediaFileName").isNull());
    EXPECT_FALSE(result.values.HasMedia);

    // A change whose new media cannot be sent keeps the media it had.
    QuestionSaver::Request change = r;
    change.mode = EditMode::Change;
    change.questionId = id;
    // This change points at a different file and marks it newly chosen, so an upload is attempted.
    change.mediaLocalPath = media.filePath(QStringLiteral("other.mp3"));
    change.mediaNewlyChosen = true;
    uploader.next = Result::TransferFailed;
    result = save(change);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(result.warnings.first(), QStringLiteral("上传时出错！"));
    // The failed transfer leaves the earlier media flag and name on the row.
    EXPECT_TRUE(value(id, "HAVEMEDIA").toBool());
    EXPECT_EQ(value(id, "MediaFileName").toString(), name);

    // Clearing the media keeps the stored name.
    change.mediaNewlyChosen = false;
    // HasMedia is turned off without a new file, so no upload is needed; only the flag is cleared.
    change.values.HasMedia = false;
    uploader.next = Result::Ok;
    ASSERT_TRUE(save(change).saved);
    EXPECT_FALSE(value(id, "HAVEMEDIA").toBool());
    EXPECT_EQ(value(id, "MediaFileName").toString(), name);
    // The sent count stays at one through the failed uploads and the clearing save.
    EXPECT_EQ(uploader.sent.size(), 1) << "media that was not newly chosen is not sent again";
}

// Registers the parameterised saver fixture with the database test suite macro.
KORVO_DB_TEST_SUITE(QuestionSaverTest);

} // namespace
