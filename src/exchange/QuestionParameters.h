#pragma once

namespace korvo::exchange {

// The four parameter ids of a question and its number of options, as a parameter line gives them.
struct QuestionParameters
{
    int tx = 0;       // question type
    int nandu = 0;    // difficulty
    int zhishi = 0;   // ability level
    int zhongyao = 0; // teaching-requirement degree
    int answerCount = 0;

    bool operator==(const QuestionParameters&) const = default;
};

} // namespace korvo::exchange
