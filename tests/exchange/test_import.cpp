// Importing prepared documents made with a word processor, on both engines: what is stored, the
// messages in order, documents keeping their pictures and tables, and what stays after a failure.
#include "ExchangeTestSupport.h"

#include "exchange/CourseParameterIds.h"
#include "exchange/ImportPlanner.h"
#include "exchange/ImportTexts.h"
#include "exchange/ImportedQuestionBuilder.h"
#include "exchange/QuestionBuildThread.h"
#include "exchange/WordImport.h"
#include "word/DocumentBuilder.h"
#include "word/DocumentText.h"
#include "word/OfficeBridge.h"
#include "word/PackageLimits.h"
#include "word/WordError.h"

using namespace korvo;
using namespace korvo::exchange;
using namespace korvo::exchange::test;
namespace T = korvo::exchange::ImportTexts;

namespace {

// Fixture for importing prepared documents. The suite parameter is the database engine, so every
// test runs once per engine against that engine's scratch database.
class WordImportTest : public ExchangeDbTest
{
protected:
    // Imports a fixture file into catalogue mulu. When mulu is zero it uses the fixture's own
    // catalogue, so catalogue id 0 can never be targeted through this helper. The variant defaults
    // to Parameters.
    WordImport::Outcome import(const QString& fixture, ImportVariant variant = ImportVariant::Parameters,
                               int mulu = 0)
    {
        WordImport w(db(), course, variant);
        return w.importFile(mulu ? mulu : catalogue, importFixture(fixture));
    }
};

// Imports params.docx into the default catalogue. It checks each of the six questions against a
// table, then the pictures and tables inside three of them, and finally the exercise-set rows
// written for game 7.
TEST_P(WordImportTest, StoresEachQuestionWithItsDocumentsAndAnswerKey)
{
    // An exercise set of the catalogue gets every imported question.
    db().exec(QStringLiteral("INSERT INTO Game (Game_id, mulu_id, course_id) VALUES (?, ?, ?)"),
              {7, catalogue, course});
    // The source file's hash is taken before the import and compared afterwards, showing that
    // importing leaves the prepared document on disk unchanged.
    const QByteArray before = fileHash(importFixture(QStringLiteral("params.docx")));

    const WordImport::Outcome outcome = import(QStringLiteral("params.docx"));

    EXPECT_TRUE(outcome.completed);
    // This is the only message. The question with seven options raises AnswerCountWrong, yet the
    // import still completes and stores that question with answerCount 7 (row 5 below).
    EXPECT_EQ(messages(dialogs), QStringList{T::AnswerCountWrong}); // the question with seven options
    EXPECT_EQ(fileHash(importFixture(QStringLiteral("params.docx"))), before);
    const QList<StoredQuestion> q = stored();
    // The expected table is indexed in the order stored() returns the questions, which must match
    // their order in the document.
    ASSERT_EQ(q.size(), 6);
    EXPECT_EQ(outcome.questionIds.size(), 6);

    // tx is the question type and count the number of options. torf is the true/false answer,
    // checked only for type 1. letters are the answer letters, and nrText is the first paragraph
    // of the question with its trailing paragraph mark.
    struct Expected
    {
        int tx, count;
        bool torf;
        const char* letters;
        const char* nrText;
    };
    // Row 3 shows the nrText rule: the question opens with a table whose first cell is empty, so
    // nrText is just "\r". Row 5 is the seven-option single choice whose answer is B.
    const Expected expected[] = {
        {1, 0, true, "", "电流的单位是安培。\r"},
        {2, 4, false, "C", "下图中的元件是：\r"},
        {3, 4, false, "BCD", "\r"}, // the empty first cell of a table
        {4, 0, false, "", "简述欧姆定律。\r"},
        {2, 7, false, "B", "七个选项的单选题\r"},
        {1, 0, false, "", "绝缘体不导电。\r"},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q[i].tx, expected[i].tx);
        EXPECT_EQ(q[i].nandu, 1);
        EXPECT_EQ(q[i].zhishi, 1);
        EXPECT_EQ(q[i].zhongyao, 1);
        EXPECT_EQ(q[i].answerCount, expected[i].count);
        EXPECT_DOUBLE_EQ(q[i].score, 5.0);
        EXPECT_EQ(q[i].timeLimit, 5);
        EXPECT_TRUE(q[i].hasModifyTime);
        // The torf column is only checked for type 1 questions. For the others its stored value is
        // not compared.
        if (q[i].tx == 1) {
            EXPECT_EQ(q[i].torf.toBool(), expected[i].torf);
        }
        EXPECT_EQ(q[i].letterString(), QString::fromLatin1(expected[i].letters));
        EXPECT_EQ(q[i].nrText, QString::fromUtf8(expected[i].nrText));
        // The web copy is a MIME document: it either begins with a MIME-Version header or contains
        // a multipart/related part.
        EXPECT_TRUE(q[i].questionWeb.startsWith("MIME-Version") ||
                    q[i].questionWeb.contains("multipart/related"));
        EXPECT_FALSE(q[i].answerWeb.isEmpty());
    }

    // Question 2: text, a picture, text; the web copy carries the picture.
    word::DocxPackage q2 = word::DocxPackage::fromBytes(q[1].questionDocx);
    // The first three body units of question 2 are the question text, the picture's caption
    // paragraph and the options line.
    EXPECT_EQ(unitTexts(q2).mid(0, 3).join(QLatin1Char('|')),
              QStringLiteral("下图中的元件是：|图1：|A. 电阻  B. 电容  C. 电感  D. 二极管"));
    EXPECT_EQ(countElements(q2.body(), "w:drawing"), 1);
    // Exactly one media part is expected, so the picture is carried once in the question's own
    // package.
    EXPECT_TRUE(q2.partNames().filter(QStringLiteral("media/")).size() == 1);
    EXPECT_TRUE(q[1].questionWeb.contains("image/png"));
    EXPECT_TRUE(q[1].questionPlain.contains(QStringLiteral("二极管")));

    // Question 3 starts with a table whose first cell is empty; the answer is the letters.
    word::DocxPackage q3 = word::DocxPackage::fromBytes(q[2].questionDocx);
    // The table counts as a single unit, so units3[1] is the first paragraph after it. With the
    // table's first cell empty, that paragraph's text does not become nrText (row 3 above).
    const QList<pugi::xml_node> units3 = word::BodyUnits::units(q3.body());
    ASSERT_GE(units3.size(), 2);
    EXPECT_EQ(word::BodyUnits::kind(units3[0]), word::BodyUnits::Kind::Table);
    EXPECT_EQ(countElements(units3[0], "w:tc"), 4);
    EXPECT_EQ(unitTexts(q3)[1], QStringLiteral("表中哪些格子有字？"));
    word::DocxPackage a3 = word::DocxPackage::fromBytes(q[2].answerDocx);
    EXPECT_EQ(unitTexts(a3).first(), QStringLiteral("BCD"));

    // Question 4: a table in the question, a picture in the answer.
    EXPECT_EQ(countElements(word::DocxPackage::fromBytes(q[3].questionDocx).body(), "w:tbl"), 1);
    word::DocxPackage a4 = word::DocxPackage::fromBytes(q[3].answerDocx);
    EXPECT_EQ(countElements(a4.body(), "w:drawing"), 1);
    EXPECT_TRUE(q[3].answerPlain.contains(QStringLiteral("U = I × R")));

    // Exercise-set entries with each question's own type, score and time.
    QSqlQuery sets =
        db().exec(QStringLiteral("SELECT st_id, Tx, FENZHI, Timeover FROM GameDetails WHERE Game_id = 7 "
                                 "ORDER BY st_id"));
    // The loop pairs the n-th GameDetails row, ordered by st_id, with q[n]. This assumes stored()
    // lists questions in ascending id order.
    int n = 0;
    while (sets.next()) {
        EXPECT_EQ(sets.value(0).toInt(), q[n].id);
        EXPECT_EQ(sets.value(1).toInt(), q[n].tx);
        EXPECT_DOUBLE_EQ(sets.value(2).toDouble(), 5.0);
        EXPECT_EQ(sets.value(3).toInt(), 5);
        ++n;
    }
    // Game 7 was inserted before the import, and one entry per imported question is expected in
    // it.
    EXPECT_EQ(n, 6);
}

// Builds a document in memory and imports it with importDocument, skipping the file path. It
// checks that nrText is not shortened for a long opening paragraph.
TEST_P(WordImportTest, NrTextKeepsALongFirstParagraphWholeWithItsMark)
{
    // 300 copies of one character, far longer than a short heading, to show nrText keeps the
    // paragraph whole.
    const QString first = QString(300, QChar(u'电'));
    word::DocxPackage document = word::DocxPackage::createEmpty();
    // In typeText, "\r" separates paragraphs. The text gives the begin marker, a blank line, the
    // bracketed parameter line, a blank line, the long paragraph, a second paragraph, a blank
    // line, the answer, a blank line and the end marker.
    word::DocumentBuilder(document).typeText(QStringLiteral("$TEXT$BEGIN$\r\r [41110]\r\r") + first +
                                             QStringLiteral("\r第二段\r\r答案\r\r$TEXT$END$"));
    EXPECT_TRUE(
        WordImport(db(), course, ImportVariant::Parameters).importDocument(catalogue, document).completed);
    const QList<StoredQuestion> q = stored();
    ASSERT_EQ(q.size(), 1);
    // nrText is the whole 300-character paragraph plus its mark. The second paragraph is not
    // appended.
    EXPECT_EQ(q[0].nrText, first + QLatin1Char('\r'));
}

// One damaged or borderline document: the messages expected in order, how many questions end up in
// its catalogue, and whether the import counts as completed.
struct DocumentCase
{
    const char* fixture;
    QStringList messages;
    int stored;
    bool completed;
};

TEST_P(WordImportTest, DocumentsThatStopKeepTheQuestionsBeforeTheFault)
{
    // The blank-line cases mark a boundary. Ten blank lines after the begin marker are accepted
    // and the question is stored, while eleven stop the import before any question is stored.
    // Eleven after an answer keep the one question read before the fault, and so does the wrong
    // option count for type 4.
    const DocumentCase cases[] = {
        {"begin-not-first.docx", {T::NotAnImportDocument}, 0, false},
        {"begin-with-text.docx", {T::NotAnImportDocument}, 0, false},
        {"begin-blank-end.docx", {T::FormatWrong}, 0, false},
        {"bracket-first.docx", {T::FormatWrong}, 0, false},
        {"ten-after-begin.docx", {}, 1, true},
        {"eleven-after-begin.docx", {T::BlankLinesA}, 0, false},
        {"eleven-after-answer.docx", {T::BlankLinesB}, 1, false},
        {"type4-count1.docx", {T::AnswerCountWrong}, 1, false},
        {"letters.docx", {T::SingleChoiceWrong}, 3, false},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Each case gets its own catalogue and a cleared dialog log, so the stored count and the
        // messages belong to that case alone.
        const int mulu = addCatalogue(QString::fromLatin1(c.fixture));
        dialogs.clear();
        const WordImport::Outcome outcome =
            import(QString::fromLatin1(c.fixture), ImportVariant::Parameters, mulu);
        EXPECT_EQ(messages(dialogs), c.messages);
        EXPECT_EQ(stored(mulu).size(), c.stored);
        EXPECT_EQ(outcome.completed, c.completed);
    }
    // The letters against the option count: C of three, D of two, A and C of four.
    const int mulu = addCatalogue(QStringLiteral("letters"));
    import(QStringLiteral("letters.docx"), ImportVariant::Parameters, mulu);
    const QList<StoredQuestion> q = stored(mulu);
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[0].letterString(), QStringLiteral("C"));
    EXPECT_EQ(q[1].letterString(), QStringLiteral("D"));
    EXPECT_EQ(q[2].letterString(), QStringLiteral("AC"));
    // The third question of letters.docx keeps its picture even though the import stopped after
    // it.
    EXPECT_EQ(countElements(word::DocxPackage::fromBytes(q[2].questionDocx).body(), "w:drawing"), 1);
}

// The Corrected variant reads two-digit type numbers. addQuestionTypes(12) makes type 12 exist in
// the course, so the first question keeps type 12, difficulty 3, knowledge 1, importance 2 and no
// options.
TEST_P(WordImportTest, CorrectedImportReadsTwoDigitTypes)
{
    addQuestionTypes(12);
    const WordImport::Outcome outcome = import(QStringLiteral("corrected.docx"), ImportVariant::Corrected);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(messages(dialogs), QStringList{T::AnswerCountWrong}); // two options
    const QList<StoredQuestion> q = stored();
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ((QList<int>{q[0].tx, q[0].nandu, q[0].zhishi, q[0].zhongyao, q[0].answerCount}),
              (QList<int>{12, 3, 1, 2, 0}));
    EXPECT_EQ(q[1].tx, 2);
    EXPECT_EQ(q[1].answerCount, 2);
    EXPECT_EQ(q[1].letterString(), QStringLiteral("B"));
    EXPECT_EQ(q[2].letterString(), QStringLiteral("A"));
    EXPECT_EQ(countElements(word::DocxPackage::fromBytes(q[0].questionDocx).body(), "w:drawing"), 1);
}

// The Plain variant carries no parameters. Each question gets type 2, ones for the three
// parameters, six options and a score of 1.0, so the answer F is the last of the six letters.
TEST_P(WordImportTest, ImportWithoutParametersTakesTheNamedType)
{
    const WordImport::Outcome outcome = import(QStringLiteral("plain.docx"), ImportVariant::Plain);
    EXPECT_TRUE(outcome.completed);
    EXPECT_TRUE(messages(dialogs).isEmpty());
    const QList<StoredQuestion> q = stored();
    ASSERT_EQ(q.size(), 2);
    for (const StoredQuestion& s : q) {
        EXPECT_EQ((QList<int>{s.tx, s.nandu, s.zhishi, s.zhongyao, s.answerCount}),
                  (QList<int>{2, 1, 1, 1, 6}));
        EXPECT_DOUBLE_EQ(s.score, 1.0);
    }
    EXPECT_EQ(q[0].letterString(), QStringLiteral("F"));
    EXPECT_EQ(q[1].letterString(), QStringLiteral("A"));
    EXPECT_EQ(
        word::BodyUnits::kind(word::BodyUnits::first(word::DocxPackage::fromBytes(q[1].questionDocx).body())),
        word::BodyUnits::Kind::Table);

    // A type the course does not have: nothing is stored.
    db().exec(QStringLiteral("UPDATE ") + db::courseTable(db::CourseTable::Tx, course) +
                  QStringLiteral(" SET TX_NAME = ? WHERE TX_ID = 2"),
              {QStringLiteral("单选")});
    // A fresh catalogue is used, so an empty stored(other) shows that nothing at all landed once
    // type 2 was renamed and no longer matched the type named in the document.
    const int other = addCatalogue(QStringLiteral("other"));
    dialogs.clear();
    EXPECT_FALSE(import(QStringLiteral("plain.docx"), ImportVariant::Plain, other).completed);
    EXPECT_EQ(messages(dialogs), QStringList{T::TypeNotSet});
    EXPECT_TRUE(stored(other).isEmpty());
}

// checkLeafCatalogue accepts a catalogue without sub-catalogues. After a child is added, the child
// passes and the parent fails with HasSubCatalogues. checkParameterTables fails once the course's
// Zhishi table is emptied, and its last message names that table.
TEST_P(WordImportTest, PreparationChecksAndUnreadableFiles)
{
    WordImport w(db(), course, ImportVariant::Parameters);
    EXPECT_TRUE(w.checkLeafCatalogue(catalogue));
    const int child = addCatalogue(QStringLiteral("子目录"), catalogue);
    EXPECT_TRUE(w.checkLeafCatalogue(child));
    EXPECT_FALSE(w.checkLeafCatalogue(catalogue));
    EXPECT_EQ(messages(dialogs), QStringList{T::HasSubCatalogues});
    EXPECT_TRUE(w.checkParameterTables());
    db().exec(QStringLiteral("DELETE FROM ") + db::courseTable(db::CourseTable::Zhishi, course));
    EXPECT_FALSE(w.checkParameterTables());
    EXPECT_TRUE(messages(dialogs).last().contains(QStringLiteral("能力层次")));

    // What is neither a DOCX package nor a Word 97-2003 file is no import document, whatever its name
    // says; it never reaches LibreOffice.
    QTemporaryDir dir;
    // Each file begins with the begin marker but is not a ZIP, so the extension is ignored. All
    // three, including .txt, get the same single warning and store nothing.
    for (const char* name : {"not-a-document.docx", "not-a-document.doc", "notes.txt"}) {
        SCOPED_TRACE(name);
        dialogs.clear();
        const QString bogus = dir.filePath(QString::fromLatin1(name));
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("$TEXT$BEGIN$\r\nthis is not a zip file");
        f.close();
        EXPECT_FALSE(w.importFile(child, bogus).completed);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("警告"));
        EXPECT_EQ(dialogs.shown().first().text, QStringLiteral("不是外部读入文档！"));
        EXPECT_TRUE(stored(child).isEmpty());
    }

    // A damaged package says what is wrong with it.
    dialogs.clear();
    const QString broken = dir.filePath(QStringLiteral("broken.docx"));
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The file starts with the ZIP local-file signature but is truncated. It passes the format
    // check and fails while being read, which is reported under an error title rather than the
    // warning above.
    b.write("PK\x03\x04 cut short");
    b.close();
    EXPECT_FALSE(w.importFile(child, broken).completed);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("错误！"));

    // A Word 97-2003 file beyond the size bound is refused before LibreOffice sees it (a sparse file:
    // no disk space is used).
    dialogs.clear();
    const QString huge = dir.filePath(QStringLiteral("huge.doc"));
    QFile h(huge);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    // This is the compound-file signature of Word 97-2003 files. Resizing to maxPackageSize + 1
    // puts the file exactly one byte over the bound, and the dialog text starts with the TooLarge
    // text.
    h.write(QByteArray::fromHex("d0cf11e0a1b11ae1"));
    ASSERT_TRUE(h.resize(word::PackageLimits().maxPackageSize + 1));
    h.close();
    EXPECT_FALSE(w.importFile(child, huge).completed);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(
        dialogs.shown().first().text.startsWith(word::WordError::userText(word::WordError::Code::TooLarge)));
}

// One picture in every question, small in the document, large in every question's documents and web
// copies: an import that would store more than the limit stores nothing at all.
TEST_P(WordImportTest, ImportBeyondTheStoredSizeLimitWritesNothing)
{
    WordImport w(db(), course, ImportVariant::Parameters);
    // The limit is 1 << 20 = 1,048,576 bytes, shown to the user as 1MB.
    w.setStoredSizeLimit(qint64(1) << 20);
    // Batches of one: the questions made before the limit is passed have been written, and are taken
    // back.
    w.setBatchSize(1);
    const WordImport::Outcome outcome =
        w.importFile(catalogue, importFixture(QStringLiteral("repeated-picture.docx")));
    EXPECT_FALSE(outcome.completed);
    // questionIds is empty as well as the table, so the questions written in earlier batches are
    // removed from both the outcome and the database.
    EXPECT_TRUE(outcome.questionIds.isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("提醒！"));
    EXPECT_EQ(dialogs.shown().first().text,
              QStringLiteral("导入的试题文档及其网页副本将超过1MB的上限，没有导入任何试题。"
                             "请拆分文档或减少重复的图片后再导入。"));

    // The same document within a limit that holds it arrives whole.
    dialogs.clear();
    // With 512 << 20 bytes allowed and batches of three, all ten questions arrive. The last one's
    // nrText confirms the tenth question was built.
    w.setStoredSizeLimit(qint64(512) << 20);
    w.setBatchSize(3);
    EXPECT_TRUE(w.importFile(catalogue, importFixture(QStringLiteral("repeated-picture.docx"))).completed);
    EXPECT_TRUE(messages(dialogs).isEmpty());
    const QList<StoredQuestion> questions = stored();
    ASSERT_EQ(questions.size(), 10);
    EXPECT_EQ(questions[9].nrText, QStringLiteral("第10题：看图回答。\r"));
}

// Drives QuestionBuildThread directly. It plans the ten questions of repeated-picture.docx from
// the course's parameter ids, then takes built questions one at a time.
TEST_P(WordImportTest, BuildThreadHandsOutQuestionsInOrderAndStopsWhenLeftEarly)
{
    word::DocxPackage document = word::DocxPackage::fromFile(importFixture(QStringLiteral("repeated-picture.docx")));
    ImportedQuestionBuilder builder(document);
    ImportPlanner::Settings settings;
    settings.ids = CourseParameterIds::load(db(), course);
    const ImportPlan plan = ImportPlanner::plan(builder.units(), settings);
    ASSERT_EQ(plan.questions.size(), 10);
    // Calls next with 1000 again and again until the state is anything but Waiting. It returns
    // Built with a question, or Finished.
    const auto next = [](QuestionBuildThread& thread) {
        QuestionBuildThread::Next n;
        do
            n = thread.next(1000);
        while (n.state == QuestionBuildThread::State::Waiting);
        return n;
    };
    {
        // One question ahead at most: the thread waits for each to be taken, and is left waiting.
        QuestionBuildThread thread(builder, plan.questions, 5.0, 5, 1);
        for (int i = 1; i <= 3; ++i) {
            const QuestionBuildThread::Next n = next(thread);
            ASSERT_EQ(n.state, QuestionBuildThread::State::Built);
            // Questions come out in plan order: the i-th has nrText "第i题：看图回答。" with its mark.
            EXPECT_EQ(n.question.nrText, QStringLiteral("第%1题：看图回答。\r").arg(i));
        }
    }
    // With a bound of 1 << 30, all ten questions are built.
    QuestionBuildThread thread(builder, plan.questions, 5.0, 5, qint64(1) << 30);
    int built = 0;
    while (next(thread).state == QuestionBuildThread::State::Built)
        ++built;
    EXPECT_EQ(built, 10);
    // Once all ten are taken, next reports Finished, and a further call still reports Finished.
    EXPECT_EQ(next(thread).state, QuestionBuildThread::State::Finished);
}

TEST_P(WordImportTest, AWriteFailureKeepsTheBatchesWrittenBefore)
{
    WordImport w(db(), course, ImportVariant::Parameters);
    // With batches of two, the callback's done == 2 fires right after the first batch is written.
    w.setBatchSize(2);
    // Another user gives the catalogue a sub-catalogue after the first two questions were written.
    const WordImport::Outcome outcome =
        w.importFile(catalogue, importFixture(QStringLiteral("params.docx")), [this](int done, int total) {
            // Setting CHILD on the target catalogue in mid-import makes the next batch's write
            // fail. Only the first two questions remain, and the outcome lists only their ids.
            if (done == 2 && total == 6)
                db().exec(QStringLiteral("UPDATE ") + db::courseTable(db::CourseTable::Mulu, course) +
                              QStringLiteral(" SET CHILD = ? WHERE MULU_ID = ?"),
                          {true, catalogue});
        });
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(messages(dialogs), QStringList{T::WriteFailed});
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(outcome.questionIds.size(), 2);
}

// Records each progress call with batches of four over six questions.
TEST_P(WordImportTest, ProgressCountsTheQuestions)
{
    QList<QPair<int, int>> calls;
    WordImport w(db(), course, ImportVariant::Parameters);
    w.setBatchSize(4);
    w.importFile(catalogue, importFixture(QStringLiteral("params.docx")), [&calls](int done, int total) {
        calls.append({done, total});
    });
    ASSERT_FALSE(calls.isEmpty());
    // The first call is (0, 0), made before the total is known. The last is (6, 6). In between,
    // the done count never decreases.
    EXPECT_EQ(calls.first(), qMakePair(0, 0));
    EXPECT_EQ(calls.last(), qMakePair(6, 6));
    for (int i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].first, calls[i].first);
}

TEST_P(WordImportTest, LegacyWordFilesGoThroughLibreOffice)
{
    // The .doc conversion runs only on SQLite, because the engine has no part in it.
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "the conversion is the same on every engine";
    // Without LibreOffice, a .doc import fails and its first message mentions LibreOffice.
    if (!word::OfficeBridge::isAvailable()) {
        EXPECT_FALSE(import(QStringLiteral("params.doc")).completed);
        EXPECT_TRUE(messages(dialogs).first().contains(QStringLiteral("LibreOffice")));
        return;
    }
    EXPECT_TRUE(import(QStringLiteral("params.doc")).completed);
    const QList<StoredQuestion> q = stored();
    ASSERT_EQ(q.size(), 6);
    // The converted .doc keeps question 2's text and its single picture, matching the .docx
    // result.
    EXPECT_EQ(q[1].nrText, QStringLiteral("下图中的元件是：\r"));
    EXPECT_EQ(countElements(word::DocxPackage::fromBytes(q[1].questionDocx).body(), "w:drawing"), 1);
}

KORVO_DB_TEST_SUITE(WordImportTest);

} // namespace
