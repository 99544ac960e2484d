/*
 * These functions decide which answer controls a question shows from its type and answer count.
 * They convert between on-screen item positions and the six stored letter flags through
 * OptionOrder, in both directions. A CandidateAnswer starts from a Target and is filled by one
 * form builder. stored() turns it into the StoredAnswer shape, which trueFalseItem,
 * singleChoiceItem, ticks and countsAsAnswered read back.
 */
#include "exams/AnswerForms.h"

#include "exams/ExamRows.h"

namespace korvo::exams {

AnswerControls AnswerControls::forQuestion(int type, std::optional<int> answerCount,
                                           OptionOrder::Variant variant)
{
    AnswerControls c;
    const int count = answerCount.value_or(0);
    switch (type) {
    case TrueFalseType:
        c.group = Group::TrueFalse;
        break;
    case SingleChoiceType: {
        c.group = Group::SingleChoice;
        // The Online variant accepts two options, while the others need three or more. For
        // example, a count of 2 passes Online but disables the control otherwise.
        const int least = variant == OptionOrder::Variant::Online ? 1 : 2;
        if (!answerCount || count <= least) {
            c.messages << WrongSingleCountText;
            c.enabled = false;
        }
        // The items are built even after a count warning. An empty list means OptionOrder has no
        // layout for that count, which adds the second message.
        c.singleChoiceItems = OptionOrder::items(count, variant);
        if (c.singleChoiceItems.isEmpty()) {
            c.messages << SingleCountOutOfRangeText;
            c.enabled = false;
        }
        break;
    }
    case MultipleChoiceType:
        c.group = Group::MultipleChoice;
        if (!answerCount || count <= 2) {
            c.messages << WrongMultipleCountText;
            c.enabled = false;
        }
        // Counts of 4 to 6 show that many boxes, and any other count, flagged or 7, shows 3.
        c.multipleChoiceBoxes = count >= 4 && count <= 6 ? count : 3;
        break;
    default:
        c.group = Group::Written;
        break;
    }
    return c;
}

namespace AnswerForms {

namespace {
CandidateAnswer start(const Target& t)
{
    CandidateAnswer a;
    a.answerRowId = t.answerRowId;
    a.questionId = t.questionId;
    a.type = t.type;
    return a;
}
} // namespace

CandidateAnswer trueFalse(const Target& target, int item)
{
    CandidateAnswer a = start(target);
    // Item 0 is true and item 1 is false. Any other item leaves trueFalse unset, which reads as
    // unanswered.
    if (item == 0 || item == 1)
        a.trueFalse = item == 0;
    return a;
}

CandidateAnswer singleChoice(const Target& target, std::optional<int> answerCount, int item,
                             OptionOrder::Variant variant)
{
    CandidateAnswer a = start(target);
    const int letter = OptionOrder::letterOfItem(answerCount.value_or(0), item, variant);
    // A negative letter means the item maps to no letter, so nothing is chosen.
    if (letter >= 0)
        a.chosen[letter] = true;
    return a;
}

CandidateAnswer multipleChoice(const Target& target, const std::array<bool, 6>& ticked)
{
    CandidateAnswer a = start(target);
    a.chosen = ticked;
    return a;
}

CandidateAnswer written(const Target& target, const QByteArray& document)
{
    CandidateAnswer a = start(target);
    a.document = document;
    return a;
}

CandidateAnswer blank(const Target& target, const QByteArray& emptyDocument)
{
    CandidateAnswer a = start(target);
    // Only written questions get the empty document; the other types stay with no choice made.
    if (a.isWritten())
        a.document = emptyDocument;
    return a;
}

int trueFalseItem(const StoredAnswer& answer)
{
    if (!answer.trueFalse)
        return -1;
    return *answer.trueFalse ? 0 : 1;
}

int singleChoiceItem(const StoredAnswer& answer, std::optional<int> answerCount, OptionOrder::Variant variant)
{
    int item = -1;
    for (int letter = 0; letter < 6; ++letter) {
        // When several letters are set, the last one that maps to an item wins. For example, with
        // A and C both set, the item of C is returned.
        if (answer.letters[letter].value_or(false)) {
            const int i = OptionOrder::itemOfLetter(answerCount.value_or(0), letter, variant);
            if (i >= 0)
                item = i;
        }
    }
    return item;
}

std::array<bool, 6> ticks(const StoredAnswer& answer)
{
    std::array<bool, 6> t{};
    for (int letter = 0; letter < 6; ++letter)
        t[letter] = answer.letters[letter].value_or(false);
    return t;
}

StoredAnswer stored(const CandidateAnswer& answer)
{
    StoredAnswer s;
    s.answerRowId = answer.answerRowId;
    s.questionId = answer.questionId;
    s.trueFalse = answer.trueFalse;
    for (int letter = 0; letter < 6; ++letter) {
        // Unticked letters stay empty rather than false, so a stored row carries only the letters
        // that were chosen.
        if (answer.chosen[letter])
            s.letters[letter] = true;
    }
    s.hasDocument = !answer.document.isEmpty();
    return s;
}

bool countsAsAnswered(int type, const StoredAnswer& answer)
{
    // Written answers never count here. A choice question counts once any letter is true.
    if (type == TrueFalseType)
        return answer.trueFalse.has_value();
    if (type == SingleChoiceType || type == MultipleChoiceType) {
        for (const auto& letter : answer.letters) {
            if (letter.value_or(false))
                return true;
        }
    }
    return false;
}

} // namespace AnswerForms
} // namespace korvo::exams
