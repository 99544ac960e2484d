#pragma once

#include <array>

namespace korvo::exchange {

// The answer key an import reads from a question's answer paragraphs: the true/false answer of type 1,
// the right letters A to F of types 2 and 3.
struct AnswerKey
{
    bool trueOrFalse = false;
    std::array<bool, 6> letters{};

    bool operator==(const AnswerKey&) const = default;
};

} // namespace korvo::exchange
