#pragma once

#include "exchange/AnswerKey.h"

#include <QString>

namespace korvo::exchange {

// The rule each answer paragraph of an imported question must meet, by question type, and what it
// adds to the answer key. Lengths count GBK bytes before the closing paragraph mark.
//
//   1 true/false:      starts with "√" (true) or "×" (false); the last paragraph decides
//   2 single choice:   exactly one byte, a letter "A" to "F"
//   3 multiple choice: two to six bytes, at least two of them letters "A" to "F" (repeats count,
//                      other characters are skipped)
//   other types:       anything
//
// With 3, 4 or 5 options the letters beyond them are wrong; other option counts set no limit.
class AnswerChecker
{
public:
    // True when the paragraph is a valid answer of the type; the key is updated then.
    static bool apply(const QString& unitText, int type, int answerCount, AnswerKey& key);
    // The message for a wrong answer of the type ("" for types without a rule).
    static QString wrongAnswerText(int type);
};

} // namespace korvo::exchange
