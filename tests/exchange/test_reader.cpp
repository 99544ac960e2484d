// The import document's reading rules on unit texts: parameter lines by GBK byte position, the start and
// end markers, runs of blank paragraphs, the answer rules per type, and the order of messages.
#include "exchange/AnswerChecker.h"
#include "exchange/GbkText.h"
#include "exchange/ImportPlanner.h"
#include "exchange/ImportTexts.h"
#include "exchange/ParameterLineParser.h"

#include <gtest/gtest.h>

using namespace korvo::exchange;
namespace T = korvo::exchange::ImportTexts;

namespace {

// "" is a blank paragraph, "#table" a table unit; every other string a paragraph with that text.
QList<ImportUnit> units(const QStringList& lines)
{
    // A table unit carries the table text with the blank flag false; a paragraph gets the trailing
    // '\r' and is blank exactly when its text is empty.
    QList<ImportUnit> out;
    for (const QString& l : lines) {
        if (l == QLatin1String("#table"))
            out.append({QStringLiteral("\r\a甲\r\a"), false});
        else
            out.append({l + QLatin1Char('\r'), l.isEmpty()});
    }
    return out;
}

QStringList blanks(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString();
    return out;
}

// The allowed ids per field: types 1 to 8, difficulty 1 to 5, level 1 to 7, requirement 1 to 9.
// The range cases below rest on these. " [91110]" fails on type 9, " [21814]" on level 8, and "
// [21104]" on requirement 0.
CourseParameterIds defaultIds()
{
    CourseParameterIds ids;
    for (int i = 1; i <= 8; ++i)
        ids.tx.insert(i);
    for (int i = 1; i <= 5; ++i)
        ids.nandu.insert(i);
    for (int i = 1; i <= 7; ++i)
        ids.zhishi.insert(i);
    for (int i = 1; i <= 9; ++i)
        ids.zhongyao.insert(i);
    return ids;
}

// Adds types 9 to 12, so two-digit types pass in the Corrected variant. typeByName knows two names
// only; any other name gives nullopt, which the Plain variant reports as TypeNotSet.
ImportPlan plan(const QStringList& lines, ImportVariant variant = ImportVariant::Parameters)
{
    ImportPlanner::Settings s;
    s.variant = variant;
    s.ids = defaultIds();
    for (int i = 9; i <= 12; ++i)
        s.ids.tx.insert(i);
    s.typeByName = [](const QString& name) -> std::optional<int> {
        if (name == QStringLiteral("单项选择题"))
            return 2;
        if (name == QStringLiteral("判断题"))
            return 1;
        return std::nullopt;
    };
    return ImportPlanner::plan(units(lines), s);
}

// Keeps only the message texts, so order and count can be compared as a list.
QStringList texts(const QList<ImportMessage>& messages)
{
    QStringList out;
    for (const ImportMessage& m : messages)
        out << m.text;
    return out;
}

// One question of the given parameter line and answer, in a well-formed document.
QStringList document(const QString& parameterLine, const QString& answer)
{
    // Start marker, parameter line, question and answer, each followed by a blank paragraph, then
    // the end marker.
    return {QStringLiteral("$TEXT$BEGIN$"), "", parameterLine, "", QStringLiteral("题目"), "", answer, "",
            QStringLiteral("$TEXT$END$")};
}

TEST(GbkText, CountsBytesOfTheChineseCodePage)
{
    // A Chinese character takes two bytes and an ASCII character one, so "中[A" is 4 bytes; √ and ×
    // take two bytes each.
    EXPECT_EQ(GbkText::encode(QStringLiteral("中[A")).size(), 4);
    EXPECT_EQ(GbkText::encode(QStringLiteral("√×")).size(), 4);
    // The start marker is twelve ASCII bytes, so skipping 12 bytes leaves the type name and its
    // '\r'.
    EXPECT_EQ(GbkText::afterBytes(QStringLiteral("$TEXT$BEGIN$单项选择题\r"), 12),
              QStringLiteral("单项选择题\r"));
    // The exact bytes are checked only when GbkText::exact() is true; the counts above are checked
    // either way.
    if (GbkText::exact()) {
        EXPECT_EQ(GbkText::encode(QStringLiteral("√")), QByteArray("\xA1\xCC"));
    }
}

// warning means one extra AnswerCountWrong message comes before the result, whether the line is
// accepted or refused.
struct LineCase
{
    const char* line;
    const char* message; // nullptr: accepted
    QuestionParameters parameters;
    bool warning;
};

// Positions are counted in GBK bytes. Byte 1 may be any single-byte character, byte 2 must be '[',
// bytes 3 to 7 are type, difficulty, level, requirement and count, and byte 8 must be ']'. A
// two-byte first character moves '[' to byte 3, so the format is wrong. Types 1 and 4 need count
// 0. Type 2 with 7 or 0 options and type 3 with 1 are kept with a warning. The range check comes
// last, after any warning.
TEST(ParameterLine, ChecksEachPositionInOrder)
{
    const LineCase cases[] = {
        {" [21114]", nullptr, {2, 1, 1, 1, 4}, false},
        {"x[31235]rest is not read", nullptr, {3, 1, 2, 3, 5}, false},
        {" [11110]", nullptr, {1, 1, 1, 1, 0}, false},
        {" [41110]", nullptr, {4, 1, 1, 1, 0}, false},
        {"[21114]", "参数格式有误！", {}, false},   // "[" in the first position
        {"中[21114]", "参数格式有误！", {}, false}, // a two-byte first character
        {"  [21114]", "参数格式有误！", {}, false},
        {" [x1114]", "题型参数有误！", {}, false},
        {" [2x114]", "难度参数有误！", {}, false},
        {" [21x14]", "能力层次参数有误！", {}, false},
        {" [211x4]", "教学要求度参数有误！", {}, false},
        {" [2111x]", "答案个数参数有误！", {}, false},
        {" [2111", "答案个数参数有误！", {}, false}, // too short
        {" [21114)", "参数格式有误！", {}, false},   // position 8
        {" [21114", "参数格式有误！", {}, false},
        {" [41111]", "答案个数参数有误！", {}, false}, // written answers take no options
        {" [11112]", "答案个数参数有误！", {}, false},
        {" [21117]", nullptr, {2, 1, 1, 1, 7}, true}, // unusual, said and kept
        {" [31111]", nullptr, {3, 1, 1, 1, 1}, true},
        {" [21110]", nullptr, {2, 1, 1, 1, 0}, true},
        {" [91110]", "参数不在指定范围内！", {}, false}, // no question type 9
        {" [26110]", "参数不在指定范围内！", {}, true},  // warning first, then the range
        {" [21814]", "参数不在指定范围内！", {}, false},
        {" [21104]", "参数不在指定范围内！", {}, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // '\r' is appended because paragraph texts end with it.
        const auto r = ParameterLineParser::parse(QString::fromUtf8(c.line) + QLatin1Char('\r'),
                                                  ParameterLineParser::Layout::OneDigitType, defaultIds());
        if (c.message) {
            ASSERT_FALSE(r.parameters);
            EXPECT_EQ(r.messages.last().text, QString::fromUtf8(c.message));
            // A refused line has its failing message last, preceded by the warning when there is
            // one.
            EXPECT_EQ(r.messages.size(), c.warning ? 2 : 1);
        } else {
            ASSERT_TRUE(r.parameters);
            EXPECT_EQ(*r.parameters, c.parameters);
            EXPECT_EQ(texts(r.messages), c.warning ? QStringList{T::AnswerCountWrong} : QStringList{});
        }
    }
}

// Here the type takes two positions, so every later field moves one byte right and ']' is at byte
// 9. " [123120]" reads as type 12 with 3, 1, 2 and count 0.
TEST(ParameterLine, TwoDigitTypesShiftTheLaterPositions)
{
    CourseParameterIds ids = defaultIds();
    for (int i = 9; i <= 12; ++i)
        ids.tx.insert(i);
    const auto parse = [&ids](const char* line) {
        return ParameterLineParser::parse(QString::fromUtf8(line) + QLatin1Char('\r'),
                                          ParameterLineParser::Layout::TwoDigitType, ids);
    };
    auto r = parse(" [123120]");
    ASSERT_TRUE(r.parameters);
    EXPECT_EQ(*r.parameters, (QuestionParameters{12, 3, 1, 2, 0}));
    // Nine characters with four options: the layout is right, but a written answer takes no options.
    r = parse(" [123124]");
    EXPECT_FALSE(r.parameters);
    EXPECT_EQ(texts(r.messages), QStringList{T::AnswerCountWrong});
    // Type 2 with two options is kept with a warning, while three options give no message at all.
    r = parse(" [021112]");
    ASSERT_TRUE(r.parameters); // two options: a warning with two-digit types
    EXPECT_EQ(r.parameters->answerCount, 2);
    EXPECT_EQ(texts(r.messages), QStringList{T::AnswerCountWrong});
    EXPECT_TRUE(parse(" [021113]").messages.isEmpty());
    // A space in the second type position fails the type check before any later position.
    EXPECT_EQ(parse(" [2 3124]").messages.last().text, T::TypeWrong);
    // A wrong character in place of the closing bracket is a format error.
    EXPECT_EQ(parse(" [0211240").messages.last().text, T::FormatWrong);
}

// ok is whether apply accepts the answer text; letters is the key it should leave, empty when
// refused.
struct AnswerCase
{
    int type;
    int count;
    const char* text;
    bool ok;
    const char* letters; // resulting key for types 2 and 3
};

// A single-choice answer must be exactly one ASCII capital A to F. With 3, 4, 5 or 6 options it
// must lie among the first that many letters, so with 3 options D fails and with 5 options F
// fails. Lowercase, full-width, trailing space and two letters are refused. For multiple choice,
// commas are skipped and repeats collapse ("AA" keeps A only). A single letter, a letter past the
// option count, any other character, or seven letters is refused.
TEST(AnswerRules, PerTypeAndOptionCount)
{
    const AnswerCase cases[] = {
        {2, 3, "C", true, "C"},       {2, 3, "D", false, ""},    {2, 2, "D", true, "D"},
        {2, 4, "E", false, ""},       {2, 5, "E", true, "E"},    {2, 5, "F", false, ""},
        {2, 6, "F", true, "F"},       {2, 7, "F", true, "F"},    {2, 4, "G", false, ""},
        {2, 4, "a", false, ""},       {2, 4, "AB", false, ""},   {2, 4, "Ａ", false, ""},
        {2, 4, "A ", false, ""},      {3, 4, "AC", true, "AC"},  {3, 4, "A", false, ""},
        {3, 4, "AA", true, "A"},      {3, 4, "A,C", true, "AC"}, {3, 6, "ABCDEF", true, "ABCDEF"},
        {3, 6, "ABCDEFA", false, ""}, {3, 4, "AE", false, ""},   {3, 4, "A中", false, ""},
        {3, 2, "EF", true, "EF"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.count << " " << c.text);
        AnswerKey key;
        EXPECT_EQ(AnswerChecker::apply(QString::fromUtf8(c.text) + QLatin1Char('\r'), c.type, c.count, key),
                  c.ok);
        QString letters;
        for (int i = 0; i < 6; ++i)
            if (key.letters[i])
                letters += QChar('A' + i);
        EXPECT_EQ(letters, QString::fromLatin1(c.letters));
    }
    // True/false must start with √ or ×; text after the sign is allowed. A leading space or any
    // other first character is refused.
    AnswerKey key;
    EXPECT_TRUE(AnswerChecker::apply(QStringLiteral("√\r"), 1, 0, key));
    EXPECT_TRUE(key.trueOrFalse);
    EXPECT_TRUE(AnswerChecker::apply(QStringLiteral("×  错误\r"), 1, 0, key));
    EXPECT_FALSE(key.trueOrFalse);
    EXPECT_FALSE(AnswerChecker::apply(QStringLiteral(" √\r"), 1, 0, key));
    EXPECT_FALSE(AnswerChecker::apply(QStringLiteral("对\r"), 1, 0, key));
    // Type 4 takes any answer, and type 12 even a table unit.
    EXPECT_TRUE(AnswerChecker::apply(QStringLiteral("anything\r"), 4, 0, key));
    EXPECT_TRUE(AnswerChecker::apply(QStringLiteral("\r\a甲\r\a"), 12, 0, key));
    // The trailing "\a" makes the text a table unit, which is never a letter answer.
    EXPECT_FALSE(AnswerChecker::apply(QStringLiteral("A\r\a"), 2, 4, key)); // a table is no letter
}

TEST(ImportPlanner, ReadsQuestionsWithTheirContentRanges)
{
    // Unit indices: 0 start marker, 1 blank, 2 parameter line, 3 blank, 4 Q1, 5 table, 6 blank, 7
    // √. That gives question units 4 to 5 and answer unit 7.
    const ImportPlan p = plan({"$TEXT$BEGIN$", "", " [11110]", "", "Q1", "#table", "", "√", "", "",
                               " [31114]", "", "Q2", "", "AC", "BD", "", "$TEXT$END$"});
    ASSERT_TRUE(p.complete());
    ASSERT_EQ(p.questions.size(), 2);
    EXPECT_EQ(p.questions[0].questionFirst, 4);
    EXPECT_EQ(p.questions[0].questionCount, 2); // a table does not end the question
    EXPECT_EQ(p.questions[0].answerFirst, 7);
    EXPECT_EQ(p.questions[0].answerCount, 1);
    EXPECT_TRUE(p.questions[0].key.trueOrFalse);
    EXPECT_EQ(p.questions[1].answerCount, 2);
    // The end marker right after an answer, without a blank paragraph, is read as part of the answer.
    EXPECT_EQ(texts(plan({"$TEXT$BEGIN$", " [31114]", "", "Q", "", "AC", "$TEXT$END$"}).closing),
              QStringList{T::MultipleChoiceWrong});
    // The two answer paragraphs "AC" and "BD" are joined into one key, A to D.
    EXPECT_EQ(p.questions[1].key.letters, (std::array<bool, 6>{true, true, true, true, false, false}));
}

TEST(ImportPlanner, StartAndEndMarkers)
{
    // The start marker must be the whole paragraph text: a prefix, trailing text or an empty
    // document each give NotAnImportDocument.
    EXPECT_EQ(texts(plan({"x$TEXT$BEGIN$", "", "$TEXT$END$"}).closing), QStringList{T::NotAnImportDocument});
    EXPECT_EQ(texts(plan({"$TEXT$BEGIN$ 试题", "", "$TEXT$END$"}).closing),
              QStringList{T::NotAnImportDocument});
    EXPECT_EQ(texts(plan({}).closing), QStringList{T::NotAnImportDocument});
    // Directly after the start marker the end marker ends an empty document ...
    const ImportPlan empty = plan({"$TEXT$BEGIN$", "$TEXT$END$"});
    EXPECT_TRUE(empty.complete());
    EXPECT_TRUE(empty.questions.isEmpty());
    // ... after blank paragraphs it is read as a parameter line.
    EXPECT_EQ(texts(plan({"$TEXT$BEGIN$", "", "$TEXT$END$"}).closing), QStringList{T::FormatWrong});
    // Without an end marker the document runs out into blank paragraphs: the question stays.
    const ImportPlan open = plan({"$TEXT$BEGIN$", " [11110]", "", "Q", "", "√"});
    // The question is kept, but the closing message says the blank paragraphs ran out.
    EXPECT_EQ(open.questions.size(), 1);
    EXPECT_EQ(texts(open.closing), QStringList{T::BlankLinesB});
    // Whatever follows the end marker is not read.
    EXPECT_TRUE(plan({"$TEXT$BEGIN$", "$TEXT$END$", "rubbish", "", "", ""}).complete());
}

// Ten blank paragraphs in a row are allowed anywhere. Eleven before the first question give
// BlankLinesA and no question. Eleven after an answer give BlankLinesB, but the question is kept.
// Eleven between the parameter line and the question, or between question and answer, drop that
// question.
TEST(ImportPlanner, TenBlankParagraphsInARowAreTheMost)
{
    const QString begin = QStringLiteral("$TEXT$BEGIN$");
    const QString end = QStringLiteral("$TEXT$END$");
    const QStringList question = {" [11110]", "", "Q", "", "√"};
    struct Case
    {
        QStringList lines;
        QString message; // "" = complete
        int stored;
    };
    const Case cases[] = {
        {QStringList{begin} + blanks(10) + question + QStringList{"", end}, {}, 1},
        {QStringList{begin} + blanks(11) + question + QStringList{"", end}, T::BlankLinesA, 0},
        {QStringList{begin} + question + blanks(10) + QStringList{end}, {}, 1},
        {QStringList{begin} + question + blanks(11) + QStringList{end}, T::BlankLinesB, 1},
        {QStringList{begin, " [11110]"} + blanks(10) + QStringList{"Q", "", "√", "", end}, {}, 1},
        {QStringList{begin, " [11110]"} + blanks(11) + QStringList{"Q", "", "√", "", end}, T::BlankLinesB, 0},
        {QStringList{begin, " [11110]", "", "Q"} + blanks(10) + QStringList{"√", "", end}, {}, 1},
        // Between question and answer: the question is not kept.
        {QStringList{begin, " [11110]", "", "Q"} + blanks(11) + QStringList{"√", "", end}, T::BlankLinesB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString());
        const ImportPlan p = plan(c.lines);
        EXPECT_EQ(texts(p.closing), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(p.questions.size(), c.stored);
    }
    // The eleven-blanks message before the first question has the title checked here.
    EXPECT_EQ(plan(QStringList{begin} + blanks(11) + question).closing.first().title, QStringLiteral("提醒"));
}

TEST(ImportPlanner, StopsAtTheFirstWrongAnswerKeepingEarlierQuestions)
{
    // The first question's C is within 3 options and the second's D is accepted with 2. The
    // third's D is beyond 3 options, so reading stops there, keeping the first two.
    const ImportPlan p =
        plan({"$TEXT$BEGIN$", " [21113]", "",  "Q", "",  "C", "",          " [21112]", "", "Q", "", "D", "",
              " [21113]",     "",         "Q", "",  "D", "",  "$TEXT$END$"});
    EXPECT_EQ(p.questions.size(), 2);
    EXPECT_EQ(texts(p.closing), QStringList{T::SingleChoiceWrong});
    // A true/false answer that does not start with √ or ×, and a multiple choice of one letter,
    // each stop reading with their own message.
    EXPECT_EQ(texts(plan(document(" [11110]", "对")).closing), QStringList{T::TrueFalseWrong});
    EXPECT_EQ(texts(plan(document(" [31114]", "A")).closing), QStringList{T::MultipleChoiceWrong});
}

TEST(ImportPlanner, WarningsComeBeforeTheQuestionOrTheMessageThatStopsIt)
{
    // A warning of a kept question is stored with that question, not in the closing messages.
    ImportPlan p = plan(document(" [21117]", "B"));
    ASSERT_EQ(p.questions.size(), 1);
    EXPECT_EQ(p.questions[0].parameters.answerCount, 7);
    EXPECT_EQ(texts(p.questions[0].warnings), QStringList{T::AnswerCountWrong});
    EXPECT_TRUE(p.complete());

    // When the answer then fails, the warning moves into the closing messages ahead of the message
    // that stopped the reading.
    p = plan(document(" [21117]", "G"));
    EXPECT_TRUE(p.questions.isEmpty());
    EXPECT_EQ(texts(p.closing), (QStringList{T::AnswerCountWrong, T::SingleChoiceWrong}));

    // A second parameter line replaces the first; the warning about the first was said.
    p = plan({"$TEXT$BEGIN$", " [21110]", " [41110]", "", "Q", "", "anything", "", "$TEXT$END$"});
    // The second line's type 4 is the one kept, while the first line's warning stays with the
    // question.
    ASSERT_EQ(p.questions.size(), 1);
    EXPECT_EQ(p.questions[0].parameters.tx, 4);
    EXPECT_EQ(texts(p.questions[0].warnings), QStringList{T::AnswerCountWrong});

    // Type 4 with one option is an error, not a warning, so the question stops with this message
    // alone.
    EXPECT_EQ(texts(plan(document(" [41111]", "x")).closing), QStringList{T::AnswerCountWrong});
}

TEST(ImportPlanner, VariantsWithTwoDigitTypesAndWithoutParameterLines)
{
    // The Corrected variant reads the two-digit type 12 from the same document shape.
    ImportPlan p = plan(document(" [123120]", "答案"), ImportVariant::Corrected);
    ASSERT_EQ(p.questions.size(), 1);
    EXPECT_EQ(p.questions[0].parameters, (QuestionParameters{12, 3, 1, 2, 0}));

    // The Plain variant takes the type from the name right after the start marker and has no
    // parameter lines. Each question gets parameters {type, 1, 1, 1} with six options for single
    // choice, so F is a valid answer.
    p = plan({"$TEXT$BEGIN$单项选择题", "", "Q1", "", "F", "", "Q2", "", "A", "", "$TEXT$END$"},
             ImportVariant::Plain);
    ASSERT_TRUE(p.complete());
    ASSERT_EQ(p.questions.size(), 2);
    EXPECT_EQ(p.questions[0].parameters, (QuestionParameters{2, 1, 1, 1, 6}));
    EXPECT_TRUE(p.questions[0].key.letters[5]);

    p = plan({"$TEXT$BEGIN$判断题", "Q1", "", "√", "", "$TEXT$END$"}, ImportVariant::Plain);
    ASSERT_EQ(p.questions.size(), 1);
    // A true/false type gets option count 0. The first question may follow the marker without a
    // blank paragraph.
    EXPECT_EQ(p.questions[0].parameters.answerCount, 0);

    // The type is looked up first, then the marker checked.
    EXPECT_EQ(texts(plan({"$TEXT$BEGIN$综合题", "Q", "", "A", "$TEXT$END$"}, ImportVariant::Plain).closing),
              QStringList{T::TypeNotSet});
    // The twelve letters are skipped as the marker's length, and the name after them is a known
    // type. The marker check then fails, giving NotAnImportDocument rather than TypeNotSet.
    EXPECT_EQ(
        texts(plan({"abcdefghijkl单项选择题", "Q", "", "A", "$TEXT$END$"}, ImportVariant::Plain).closing),
        QStringList{T::NotAnImportDocument});
    // An unknown type name gives a closing message with the title checked here, even with no
    // further paragraphs.
    EXPECT_EQ(plan({"$TEXT$BEGIN$综合题"}, ImportVariant::Plain).closing.first().title,
              QStringLiteral("警告"));
}

} // namespace
