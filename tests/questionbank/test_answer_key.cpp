/*
 * Tests the question editor's answer-key rules, its question-text trimming and its parameter
 * dialog, mostly as tables of cases run through one function. Small builders turn a letter index,
 * a string of letters or an optional truth value into a WindowInput of type 2, 3 or 1, so each
 * case starts from a complete input. An empty expected refusal means the input is accepted;
 * otherwise the message of the first rule that fails must come back, which fixes the order in
 * which the rules are checked.
 */
#include "questionbank/AnswerKeyRules.h"
#include "questionbank/NrText.h"
#include "questionbank/ParameterInput.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korvo::questionbank;
using Opener = AnswerKeyRules::Opener;

namespace {

// Builds a single-choice input (type 2); letter is a zero-based index, so 1 means B and -1 means
// no choice was made.
AnswerKeyRules::WindowInput single(int letter, const char* count)
{
    AnswerKeyRules::WindowInput in;
    in.type = 2;
    in.singleChoice = letter;
    in.countText = QString::fromLatin1(count);
    return in;
}

// Builds a multiple-choice input (type 3) from capital letters; 'A' maps to index 0, so "AE" ticks
// indices 0 and 4. Only letters A to F fit the array.
AnswerKeyRules::WindowInput multiple(const char* letters, const char* count)
{
    AnswerKeyRules::WindowInput in;
    in.type = 3;
    for (const char* p = letters; *p; ++p)
        in.multiple[size_t(*p - 'A')] = true;
    in.countText = QString::fromLatin1(count);
    return in;
}

// Builds a true/false input (type 1) with count "0"; std::nullopt stands for a window where
// neither answer was picked.
AnswerKeyRules::WindowInput trueFalse(std::optional<bool> answer)
{
    AnswerKeyRules::WindowInput in;
    in.type = 1;
    in.trueFalse = answer;
    in.countText = QStringLiteral("0");
    return in;
}

struct CheckCase
{
    const char* what;
    AnswerKeyRules::WindowInput input;
    Opener opener;
    QString refusal; // empty: accepted
};

} // namespace

// The order of cases matters: a bad count must win over a missing choice, so count is checked
// first. The opener changes the count rule, since 2 passes from the bank but is refused from the
// search, while 3 passes from both.
TEST(AnswerKeyWindow, RulesInTheirOrder)
{
    const QString count = QStringLiteral("请填入正确答案个数！");
    const QString contradiction = QStringLiteral("答案个数和答案设置矛盾！");
    const CheckCase cases[] = {
        {"single B of 4", single(1, "4"), Opener::QuestionBank, {}},
        {"single A of 2 from the bank", single(0, "2"), Opener::QuestionBank, {}},
        {"single A of 2 from the search", single(0, "2"), Opener::Search, count},
        {"single A of 3 from the search", single(0, "3"), Opener::Search, {}},
        {"count not a number", single(0, "x"), Opener::QuestionBank, count},
        {"count 7", single(0, "7"), Opener::QuestionBank, count},
        {"count checked before the choice", single(-1, "1"), Opener::QuestionBank, count},
        {"single without a choice", single(-1, "4"), Opener::QuestionBank,
         QStringLiteral("请为单项选择题确定答案！")},
        {"single D of 3", single(3, "3"), Opener::QuestionBank, contradiction},
        {"single F of 6", single(5, "6"), Opener::QuestionBank, {}},
        {"multiple A E of 4", multiple("AE", "4"), Opener::QuestionBank, contradiction},
        {"multiple A E of 5", multiple("AE", "5"), Opener::QuestionBank, {}},
        {"multiple C alone", multiple("C", "4"), Opener::QuestionBank,
         QStringLiteral("请为多项选择题确定答案！")},
        {"multiple none", multiple("", "4"), Opener::QuestionBank,
         QStringLiteral("请为多项选择题确定答案！")},
        {"true/false without a choice", trueFalse(std::nullopt), Opener::QuestionBank,
         QStringLiteral("请为判断题确定答案！")},
        {"true/false ignores the count", trueFalse(false), Opener::Search, {}},
    };
    // Each case carries its own label so a failing row can be told apart in the output.
    for (const CheckCase& c : cases)
        EXPECT_EQ(AnswerKeyRules::check(c.input, c.opener), c.refusal) << c.what;
}

// One record is reused across three stores to show that each store clears the letters of other
// keys: ChoiceF is set beforehand and must come out false, and the ACD ticks must not show up in
// the later single-choice text.
TEST(AnswerKeyWindow, StoresOnlyTheQuestionTypesKey)
{
    QuestionEditorRecord r;
    r.Tx = 3;
    r.ChoiceF = true;
    AnswerKeyRules::store(multiple("ACD", "5"), r);
    EXPECT_TRUE(r.ChoiceA && r.ChoiceC && r.ChoiceD);
    EXPECT_FALSE(r.ChoiceB || r.ChoiceE || r.ChoiceF);
    EXPECT_EQ(r.AnswerCount, 5);

    // After the multiple-choice store, a single-choice store of index 4 must give the text "E"
    // alone, so the earlier A, C and D are gone.
    r.Tx = 2;
    AnswerKeyRules::store(single(4, "6"), r);
    EXPECT_EQ(AnswerKeyRules::answerText(r), QStringLiteral("E"));
    EXPECT_EQ(r.AnswerCount, 6);

    // A true/false store takes its count from the input's "0", so AnswerCount falls from 6 to 0.
    r.Tx = 1;
    AnswerKeyRules::store(trueFalse(false), r);
    EXPECT_FALSE(r.TorFAnswer);
    EXPECT_EQ(r.AnswerCount, 0);
}

// Each row gives the ticks and count before completeForSave and the key and count after it. The
// letters are read back both from the choice flags and from answerText, so the stored flags and
// the written text must agree.
TEST(AnswerKeySave, CompletesTheKeyAndWritesItsText)
{
    struct Case
    {
        int type;
        const char* ticked;
        int count;
        const char* letters; // expected key after completion
        int expectedCount;
    };
    const Case cases[] = {
        {2, "", 0, "A", 4},   // a new single-choice question saved without a key: A alone
        {2, "AC", 4, "A", 4}, // several letters: A alone
        {2, "C", 3, "C", 3},  // one letter stays
        {2, "E", 3, "E", 5},  // never fewer options than the highest right letter
        {3, "C", 4, "AB", 4}, // one letter: A and B alone
        {3, "", 6, "AB", 6},  // none: A and B
        {3, "ACD", 4, "ACD", 4}, {3, "BF", 9, "BF", 6}, // a count outside 2..6 becomes 4, then at least F
    };
    for (const Case& c : cases) {
        QuestionEditorRecord r;
        r.Tx = c.type;
        for (const char* p = c.ticked; *p; ++p)
            r.setChoice(*p - 'A', true);
        r.AnswerCount = c.count;
        AnswerKeyRules::completeForSave(r);
        QString letters;
        for (int i = 0; i < 6; ++i)
            if (r.choice(i))
                letters += QChar(u'A' + i);
        EXPECT_EQ(letters, QString::fromLatin1(c.letters)) << c.type << c.ticked;
        EXPECT_EQ(AnswerKeyRules::answerText(r), QString::fromLatin1(c.letters)) << c.type << c.ticked;
        EXPECT_EQ(r.AnswerCount, c.expectedCount) << c.type << c.ticked;
    }

    // A fresh true/false record yields "√", so its default answer counts as true; setting it false
    // yields "×".
    QuestionEditorRecord tf;
    tf.Tx = 1;
    EXPECT_EQ(AnswerKeyRules::answerText(tf), QStringLiteral("√"));
    tf.TorFAnswer = false;
    EXPECT_EQ(AnswerKeyRules::answerText(tf), QStringLiteral("×"));
    // Type 5 is neither choice nor true/false, so completion leaves its ticks untouched and its
    // answer text is empty.
    QuestionEditorRecord written;
    written.Tx = 5;
    written.ChoiceC = true;
    AnswerKeyRules::completeForSave(written);
    EXPECT_TRUE(written.ChoiceC);
    EXPECT_EQ(AnswerKeyRules::answerText(written), QString());
}

// fromFirstParagraph keeps the paragraph mark and never shortens the text. forFormatConversion
// cuts to 100 characters, and a cut drops the mark too: 150 characters plus "\r" become 100
// characters with no "\r", while "短\r" stays whole.
TEST(NrText, WholeFirstParagraphWithItsMarkAndHundredCharactersOnlyForTheFormatConversion)
{
    EXPECT_EQ(NrText::fromFirstParagraph(QStringLiteral("电压的单位是什么？\r")),
              QStringLiteral("电压的单位是什么？\r"));
    EXPECT_EQ(NrText::fromFirstParagraph(QStringLiteral("\r")), QStringLiteral("\r"));
    // A content control holding two paragraphs gives both; the first ends at the first mark.
    EXPECT_EQ(NrText::fromFirstParagraph(QStringLiteral("甲\r乙\r")), QStringLiteral("甲\r"));
    const QString longText = QString(150, QChar(u'电')) + QLatin1Char('\r');
    EXPECT_EQ(NrText::fromFirstParagraph(longText), longText);
    EXPECT_EQ(NrText::forFormatConversion(longText), QString(100, QChar(u'电')));
    EXPECT_EQ(NrText::forFormatConversion(QStringLiteral("短\r")), QStringLiteral("短\r"));
}

// The base input passes every check. Each case copies it and changes one or two fields, so the
// expected refusal comes from that change alone.
TEST(ParameterDialog, ChecksInOrderAndStores)
{
    ParameterInput in;
    in.tx = 2;
    in.nandu = 3;
    in.zhishi = 4;
    in.zhongyao = 5;
    in.fenzhi = QStringLiteral("2.5");
    in.timeOver = QStringLiteral("10");
    in.zjTimes = QStringLiteral("1");
    EXPECT_EQ(in.check(), QString());

    // Each case holds a function that changes a copy, so it can reset an optional, tick a box or
    // set batch mode together.
    struct Case
    {
        const char* what;
        std::function<void(ParameterInput&)> change;
        QString refusal;
    };
    const Case cases[] = {
        {"type unticked never fails", [](ParameterInput& p) { p.tx.reset(); }, {}},
        {"type ticked and empty",
         [](ParameterInput& p) {
             p.tx.reset();
             p.ticks.tx = true;
         },
         QStringLiteral("请输入“题型”参数")},
        {"type ticked and empty in a batch",
         [](ParameterInput& p) {
             p.tx.reset();
             p.ticks.tx = true;
             p.batch = true;
         },
         {}},
        {"difficulty", [](ParameterInput& p) { p.nandu.reset(); }, QStringLiteral("请输入“难度”参数")},
        {"difficulty unticked",
         [](ParameterInput& p) {
             p.nandu.reset();
             p.ticks.nandu = false;
         },
         {}},
        {"level before knowledge type",
         [](ParameterInput& p) {
             p.zhishi.reset();
             p.zhongyao.reset();
         },
         QStringLiteral("请输入“级别”参数")},
        {"knowledge type", [](ParameterInput& p) { p.zhishi.reset(); },
         QStringLiteral("请输入“知识类型”参数")},
        {"score", [](ParameterInput& p) { p.fenzhi = QStringLiteral("五"); },
         QStringLiteral("请输入“正确分值”参数")},
        {"time", [](ParameterInput& p) { p.timeOver = QStringLiteral("1.5"); },
         QStringLiteral("请输入正确“答题时间”参数")},
        {"usage", [](ParameterInput& p) { p.zjTimes.clear(); }, QStringLiteral("请输入正确“使用次数”参数")},
    };
    // p is a fresh copy each time, so changes from one case never carry into the next.
    for (const Case& c : cases) {
        ParameterInput p = in;
        c.change(p);
        EXPECT_EQ(p.check(), c.refusal) << c.what;
    }

    // store parses the text fields: "2.5" becomes a double and "10" and "1" become integers.
    QuestionEditorRecord r;
    in.store(r);
    EXPECT_EQ(r.Tx, 2);
    EXPECT_EQ(r.Nandu, 3);
    EXPECT_EQ(r.Zhishi, 4);
    EXPECT_EQ(r.Zhongyao, 5);
    EXPECT_DOUBLE_EQ(r.Fenzhi, 2.5);
    EXPECT_EQ(r.TimeOver, 10);
    EXPECT_EQ(r.ZjTimes, 1);
    // In batch mode store leaves Tx alone, so a new type of 7 is dropped and the earlier 2
    // remains.
    in.batch = true;
    in.tx = 7;
    in.store(r);
    EXPECT_EQ(r.Tx, 2) << "a batch never changes the type";
}
