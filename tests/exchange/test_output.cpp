// Writing a catalogue's questions into a document, and reading such a document back into the same
// questions.
#include "ExchangeTestSupport.h"

#include "exchange/CatalogueOutline.h"
#include "exchange/ImportTexts.h"
#include "exchange/QuestionOutput.h"
#include "exchange/WordImport.h"

using namespace korvo;
using namespace korvo::exchange;
using namespace korvo::exchange::test;

namespace {

// Fixture for the output tests; importParams fills a catalogue from the params.docx fixture
// through the Parameters import, so a test can first import, then write the same questions back
// out.
class QuestionOutputTest : public ExchangeDbTest
{
protected:
    void importParams(int mulu)
    {
        // The import's result is not checked here; each caller checks the stored questions or the
        // built document afterwards.
        WordImport(db(), course, ImportVariant::Parameters)
            .importFile(mulu, importFixture(QStringLiteral("params.docx")));
    }
};

// Each parameter is written as its decimal digits, one after another, after a space and inside
// brackets. For example, {5, 12, 1, 2, 0} gives "5", "12", "1", "2", "0", so " [512120]". The
// Corrected layout writes the type in two digits, so type 2 becomes "02" and the line is one
// character longer than with Parameters.
TEST(QuestionOutputLine, ValuesWrittenInFullWithALeadingSpace)
{
    // One case: the layout, the five parameters in the order type, difficulty, level, requirement
    // and option count, and the exact line expected, as Latin-1.
    struct Case
    {
        OutputLayout layout;
        QuestionParameters p;
        const char* line;
    };
    const Case cases[] = {
        {OutputLayout::Parameters, {2, 3, 1, 2, 4}, " [23124]"},
        {OutputLayout::Parameters, {5, 12, 1, 2, 0}, " [512120]"}, // values above 9 without separators
        {OutputLayout::Parameters, {4, 1, 1, 1, 4}, " [41110]"},   // type 4 never carries a count
        {OutputLayout::Corrected, {2, 3, 1, 2, 4}, " [023124]"},
        {OutputLayout::Corrected, {12, 3, 1, 2, 4}, " [123120]"},
        {OutputLayout::Corrected2, {12, 3, 1, 2, 0}, " [1231020]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuestionOutput::parameterLine(c.layout, c.p), QString::fromLatin1(c.line));
}

// Round trip: import the fixture, write it out with the Parameters layout, save it, import the
// saved file into a second catalogue, and compare the two sets of stored questions index by index.
TEST_P(QuestionOutputTest, ADocumentWithParametersReadsBackIntoTheSameQuestions)
{
    importParams(catalogue);
    const QList<StoredQuestion> original = stored();
    ASSERT_EQ(original.size(), 6);

    std::optional<word::DocxPackage> doc =
        QuestionOutput(db(), course).build(catalogue, OutputLayout::Parameters);
    ASSERT_TRUE(doc);
    const QStringList texts = unitTexts(*doc);
    // The written document starts the way the reader expects: start marker, blank paragraph,
    // parameter line, blank paragraph, then the question's own text.
    EXPECT_EQ(texts.mid(0, 5),
              (QStringList{QStringLiteral("$TEXT$BEGIN$"), QString(), QStringLiteral(" [11110]"), QString(),
                           QStringLiteral("电流的单位是安培。")}));
    EXPECT_EQ(texts.last(), QStringLiteral("$TEXT$END$"));

    // The directory and the saved file are removed when dir goes out of scope, at the end of the
    // test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    doc->saveToFile(path);
    // A separate catalogue keeps the re-imported questions apart from the originals, so
    // stored(copy) returns only the round-tripped ones.
    const int copy = addCatalogue(QStringLiteral("copy"));
    // Dialogs from the first import are dropped, so only the messages of the second import are
    // compared below.
    dialogs.clear();
    EXPECT_TRUE(WordImport(db(), course, ImportVariant::Parameters).importFile(copy, path).completed);
    // The fixture holds a question with seven options. The reader keeps such a line with a
    // warning, so the same single warning comes back.
    EXPECT_EQ(messages(dialogs), QStringList{ImportTexts::AnswerCountWrong}); // seven options, as before
    const QList<StoredQuestion> back = stored(copy);
    ASSERT_EQ(back.size(), original.size());
    // The comparison is made by index, so the output must keep the questions in their stored
    // order.
    for (int i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        const StoredQuestion& a = original[i];
        const StoredQuestion& b = back[i];
        EXPECT_EQ((QList<int>{a.tx, a.nandu, a.zhishi, a.zhongyao, a.answerCount}),
                  (QList<int>{b.tx, b.nandu, b.zhishi, b.zhongyao, b.answerCount}));
        EXPECT_EQ(a.torf, b.torf);
        EXPECT_EQ(a.letterString(), b.letterString());
        EXPECT_EQ(a.nrText, b.nrText);
        EXPECT_EQ(a.questionPlain, b.questionPlain);
        EXPECT_EQ(a.answerPlain, b.answerPlain);
        word::DocxPackage qa = word::DocxPackage::fromBytes(a.questionDocx);
        word::DocxPackage qb = word::DocxPackage::fromBytes(b.questionDocx);
        // Images and tables are compared by count of elements in each body, not byte for byte.
        EXPECT_EQ(countElements(qa.body(), "w:drawing"), countElements(qb.body(), "w:drawing"));
        EXPECT_EQ(countElements(qa.body(), "w:tbl"), countElements(qb.body(), "w:tbl"));
        word::DocxPackage aa = word::DocxPackage::fromBytes(a.answerDocx);
        word::DocxPackage ab = word::DocxPackage::fromBytes(b.answerDocx);
        EXPECT_EQ(countElements(aa.body(), "w:drawing"), countElements(ab.body(), "w:drawing"));
    }
}

TEST_P(QuestionOutputTest, TwoDigitTypesReadBackWithTheCorrectedImport)
{
    // Type 12 must exist in the course, or the Corrected import would reject the two-digit type as
    // out of range.
    addQuestionTypes(12);
    WordImport(db(), course, ImportVariant::Corrected)
        .importFile(catalogue, importFixture(QStringLiteral("corrected.docx")));
    ASSERT_EQ(stored().size(), 3);
    QuestionOutput output(db(), course);
    std::optional<word::DocxPackage> doc = output.build(catalogue, OutputLayout::Corrected);
    ASSERT_TRUE(doc);
    QTemporaryDir dir;
    doc->saveToFile(dir.filePath(QStringLiteral("c.docx")));
    const int copy = addCatalogue(QStringLiteral("copy"));
    EXPECT_TRUE(WordImport(db(), course, ImportVariant::Corrected)
                    .importFile(copy, dir.filePath(QStringLiteral("c.docx")))
                    .completed);
    const QList<StoredQuestion> back = stored(copy);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].tx, 12);
    EXPECT_EQ(back[1].answerCount, 2);
    EXPECT_EQ(back[2].letterString(), QStringLiteral("A"));
}

// With the Plain layout there is no parameter line. Each question's text is followed by an answer
// paragraph: √ for the true/false question and the letters for choices. There is one such
// paragraph for each of the six questions, and the two images of the fixture remain.
TEST_P(QuestionOutputTest, PlainLayoutMarksTheAnswers)
{
    importParams(catalogue);
    std::optional<word::DocxPackage> doc = QuestionOutput(db(), course).build(catalogue, OutputLayout::Plain);
    ASSERT_TRUE(doc);
    const QStringList texts = unitTexts(*doc);
    EXPECT_EQ(texts.mid(0, 4),
              (QStringList{QStringLiteral("$TEXT$BEGIN$"), QString(), QStringLiteral("电流的单位是安培。"),
                           QStringLiteral("答案：√")}));
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^答案："))).size(), 6);
    EXPECT_TRUE(texts.contains(QStringLiteral("答案：BCD")));
    EXPECT_EQ(texts.last(), QStringLiteral("$TEXT$END$"));
    EXPECT_EQ(countElements(doc->body(), "w:drawing"), 2);
}

// refusal returns an empty string when a layout may be used. A single type digit cannot hold ten
// types, so Parameters is refused once ten exist; the Corrected layouts are refused while there
// are only nine.
TEST_P(QuestionOutputTest, TheNumberOfQuestionTypesChoosesTheLayout)
{
    QuestionOutput output(db(), course);
    addQuestionTypes(9);
    EXPECT_EQ(output.refusal(OutputLayout::Parameters), QString());
    EXPECT_EQ(output.refusal(OutputLayout::Corrected), QuestionOutput::TooFewTypesText);
    EXPECT_EQ(output.refusal(OutputLayout::Corrected2), QuestionOutput::TooFewTypesText);
    addQuestionTypes(10);
    EXPECT_EQ(output.refusal(OutputLayout::Parameters), QuestionOutput::TooManyTypesText);
    EXPECT_EQ(output.refusal(OutputLayout::Corrected), QString());
    EXPECT_EQ(output.refusal(OutputLayout::Plain), QString());
    // A catalogue without questions gives no document.
    EXPECT_FALSE(output.build(catalogue, OutputLayout::Plain));
}

// Each outline line's level becomes that many leading tabs. In the document, a line break inside a
// name becomes a space, as the fourth line shows.
TEST(CatalogueOutline, OneTabPerLevel)
{
    const QList<CatalogueOutline::Line> lines = {{0, QStringLiteral("电工")},
                                                 {1, QStringLiteral("第一章")},
                                                 {2, QStringLiteral("第一节")},
                                                 {0, QStringLiteral("钳工\n基础")}};
    EXPECT_EQ(CatalogueOutline::text(lines).split(QLatin1Char('\n'))[2], QStringLiteral("\t\t第一节"));
    word::DocxPackage doc = CatalogueOutline::document(lines);
    EXPECT_EQ(unitTexts(doc), (QStringList{QStringLiteral("电工"), QStringLiteral("\t第一章"),
                                           QStringLiteral("\t\t第一节"), QStringLiteral("钳工 基础")}));
}

// Instantiates the TEST_P cases of this fixture; without it they would not run.
KORVO_DB_TEST_SUITE(QuestionOutputTest);

} // namespace
