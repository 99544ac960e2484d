#pragma once

#include "questionbank/QuestionEditorRecord.h"

#include <QString>
#include <array>
#include <optional>

namespace korvo::questionbank {

// The rules of the answer key of the objective question types (1 true/false, 2 single choice,
// 3 multiple choice): what the answer-key window accepts, how a key is completed when the question is
// saved, and the text of the generated answer document.
class AnswerKeyRules
{
public:
    // Which window opened the answer-key window: the search window asks for at least three options.
    enum class Opener
    {
        QuestionBank,
        Search,
    };

    // What the answer-key window holds when it is closed.
    struct WindowInput
    {
        int type = 0;
        std::optional<bool> trueFalse;  // "对" true, "错" false, nothing chosen
        int singleChoice = -1;          // letter index 0..5 (A..F), -1 none
        std::array<bool, 6> multiple{}; // the ticked boxes A..F
        QString countText;              // the number-of-options edit
    };

    // The first refusal of the input in the window's order, or an empty text when it is accepted.
    static QString check(const WindowInput& input, Opener opener);
    // Stores an accepted input into the record (TorFAnswer, ChoiceA..F, AnswerCount).
    static void store(const WindowInput& input, QuestionEditorRecord& record);

    // Completes the key of an objective question before it is written: a single-choice question with
    // no or several letters gets A alone, a multiple-choice question with at most one letter gets A and
    // B alone; an option count outside 2..6 becomes DefaultOptionCount, and never less than the highest
    // right letter. Other types are left as they are.
    static void completeForSave(QuestionEditorRecord& record);
    // The text of the generated answer document: "√"/"×", the letter, or the letters in A-to-F order.
    // Empty for the other types.
    static QString answerText(const QuestionEditorRecord& record);

    // The position (1 for A .. 6 for F) of the highest right letter, 0 when none.
    static int highestLetter(const QuestionEditorRecord& record);

    static constexpr int DefaultOptionCount = 4;

    static QString letter(int index) { return QString(QChar(u'A' + index)); }
};

} // namespace korvo::questionbank
