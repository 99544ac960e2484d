/*
 * Validates the answer key typed into the answer-key window, stores it, repairs the keys of
 * objective questions before saving, and renders them for the answer document. check() must accept
 * an input before store() copies it into the record. completeForSave() works on the record alone,
 * so it also covers keys that never went through the window. Letters are indexed 0..5 for A..F
 * throughout, and highestLetter() ties the right letters to the option count.
 */
#include "questionbank/AnswerKeyRules.h"

#include <algorithm>

namespace korvo::questionbank {

namespace {
using R = QuestionEditorRecord;
} // namespace

QString AnswerKeyRules::check(const WindowInput& in, Opener opener)
{
    const bool choice = in.type == R::SingleChoice || in.type == R::MultipleChoice;
    int count = 0;
    if (choice) {
        bool ok = false;
        count = in.countText.trimmed().toInt(&ok);
        // The search opener needs 3 to 6 options and the other opener needs 2 to 6, so "2" is
        // refused only from search; text that is not a whole number after trimming leaves ok
        // false.
        const int lowest = opener == Opener::Search ? 3 : 2;
        if (!ok || count < lowest || count > 6)
            return QStringLiteral("请填入正确答案个数！");
    }
    int highest = 0;
    if (in.type == R::TrueFalse) {
        if (!in.trueFalse)
            return QStringLiteral("请为判断题确定答案！");
    } else if (in.type == R::SingleChoice) {
        if (in.singleChoice < 0 || in.singleChoice > 5)
            return QStringLiteral("请为单项选择题确定答案！");
        // highest is the 1-based letter position, so choosing C (index 2) needs at least 3
        // options.
        highest = in.singleChoice + 1;
    } else if (in.type == R::MultipleChoice) {
        int ticked = 0;
        for (int i = 0; i < 6; ++i) {
            if (in.multiple[i]) {
                ++ticked;
                // Holds the last ticked box met, which is the highest one; with A and D ticked,
                // highest ends as 4.
                highest = i + 1;
            }
        }
        if (ticked < 2)
            return QStringLiteral("请为多项选择题确定答案！");
    }
    // For example, 4 options with E ticked (highest 5) are refused; true/false skips this test
    // because choice is false.
    if (choice && count < highest)
        return QStringLiteral("答案个数和答案设置矛盾！");
    return {};
}

void AnswerKeyRules::store(const WindowInput& in, QuestionEditorRecord& r)
{
    if (in.type == R::TrueFalse) {
        // value_or(true) applies only to input that check() did not see, since check() refuses a
        // missing true/false answer.
        r.TorFAnswer = in.trueFalse.value_or(true);
        r.AnswerCount = 0;
        return;
    }
    if (in.type != R::SingleChoice && in.type != R::MultipleChoice)
        return;
    // Cleared first so letters from an earlier key do not stay set; for single choice only the
    // chosen index ends up true.
    r.clearChoices();
    if (in.type == R::SingleChoice) {
        r.setChoice(in.singleChoice, true);
    } else {
        for (int i = 0; i < 6; ++i)
            r.setChoice(i, in.multiple[i]);
    }
    // toInt gives 0 for text that does not parse; check() refuses such text beforehand.
    r.AnswerCount = in.countText.trimmed().toInt();
}

void AnswerKeyRules::completeForSave(QuestionEditorRecord& r)
{
    int ticked = 0;
    for (int i = 0; i < 6; ++i)
        ticked += r.choice(i) ? 1 : 0;
    // Ticks are counted over all six letters, so a single-choice key with, say, B and D ticked is
    // reset to A alone.
    if (r.Tx == R::SingleChoice && ticked != 1) {
        r.clearChoices();
        r.ChoiceA = true;
    } else if (r.Tx == R::MultipleChoice && ticked <= 1) {
        r.clearChoices();
        r.ChoiceA = r.ChoiceB = true;
    }
    // A key saved without visiting the answer-key window has no option count; give it the window's
    // default so that the exam shows the options, and never fewer than the highest right letter.
    if (r.Tx == R::SingleChoice || r.Tx == R::MultipleChoice) {
        // For example, a count of 0 becomes 4, and if F is ticked the max below raises it to 6.
        if (r.AnswerCount < 2 || r.AnswerCount > 6)
            r.AnswerCount = DefaultOptionCount;
        r.AnswerCount = std::max(r.AnswerCount, highestLetter(r));
    }
}

QString AnswerKeyRules::answerText(const QuestionEditorRecord& r)
{
    if (r.Tx == R::TrueFalse)
        return r.TorFAnswer ? QStringLiteral("√") : QStringLiteral("×");
    if (r.Tx == R::SingleChoice) {
        // The last ticked letter, as the key is read from A to F.
        QString text;
        for (int i = 0; i < 6; ++i) {
            if (r.choice(i))
                text = letter(i);
        }
        return text;
    }
    if (r.Tx == R::MultipleChoice) {
        QString text;
        for (int i = 0; i < 6; ++i) {
            if (r.choice(i))
                text += letter(i);
        }
        return text;
    }
    return {};
}

int AnswerKeyRules::highestLetter(const QuestionEditorRecord& r)
{
    // Scanning down from F makes the first ticked letter found the highest one.
    for (int i = 5; i >= 0; --i) {
        if (r.choice(i))
            return i + 1;
    }
    return 0;
}

} // namespace korvo::questionbank
