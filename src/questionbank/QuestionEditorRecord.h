#pragma once

#include <QString>

namespace korvo::questionbank {

// What the bank window (or the search window) keeps of the question being edited: its parameters, the
// answer key of the objective types and its media. Defaults are those of a new question.
struct QuestionEditorRecord
{
    int Tx = 1;       // question type id
    int Nandu = 1;    // difficulty id
    int Zhishi = 1;   // knowledge type id
    int Zhongyao = 1; // level id
    double Fenzhi = 5.0;
    int TimeOver = 5;
    int ZjTimes = 0;

    bool TorFAnswer = true;
    bool ChoiceA = false;
    bool ChoiceB = false;
    bool ChoiceC = false;
    bool ChoiceD = false;
    bool ChoiceE = false;
    bool ChoiceF = false;
    int AnswerCount = 0;

    bool HasMedia = false;
    QString MediaFileName;

    // The option letters A..F by index 0..5.
    bool choice(int index) const;
    void setChoice(int index, bool on);
    void clearChoices();

    // The types with an answer key that is scored automatically.
    static bool isObjectiveType(int tx) { return tx >= 1 && tx <= 3; }
    static constexpr int TrueFalse = 1;
    static constexpr int SingleChoice = 2;
    static constexpr int MultipleChoice = 3;

    bool operator==(const QuestionEditorRecord&) const = default;
};

// EditMode of the windows that start an edit.
enum class EditMode
{
    None = 0,
    New = 1,
    Change = 2,
};

} // namespace korvo::questionbank
