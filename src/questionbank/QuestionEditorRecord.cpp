/*
 * Lets the six option flags be addressed by index through a table of member pointers.
 */
#include "questionbank/QuestionEditorRecord.h"

namespace korvo::questionbank {

namespace {
// Index 0..5 maps to ChoiceA..ChoiceF. choice() returns false for any index outside that range,
// and setChoice() ignores it.
bool QuestionEditorRecord::*const Choices[6] = {
    &QuestionEditorRecord::ChoiceA, &QuestionEditorRecord::ChoiceB, &QuestionEditorRecord::ChoiceC,
    &QuestionEditorRecord::ChoiceD, &QuestionEditorRecord::ChoiceE, &QuestionEditorRecord::ChoiceF};
} // namespace

bool QuestionEditorRecord::choice(int index) const
{
    return index >= 0 && index < 6 && this->*Choices[index];
}

void QuestionEditorRecord::setChoice(int index, bool on)
{
    if (index >= 0 && index < 6)
        this->*Choices[index] = on;
}

void QuestionEditorRecord::clearChoices()
{
    for (auto member : Choices)
        this->*member = false;
}

} // namespace korvo::questionbank
