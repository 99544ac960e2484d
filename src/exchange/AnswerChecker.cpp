/*
 * Checks one answer paragraph of an imported question against its type and merges it into an
 * AnswerKey. Type 1 reads a leading √ or ×. Types 2 and 3 count the letters A to F in the GBK
 * bytes, up to the option limit, and test the length. wrongAnswerText gives the message for each
 * type that can be refused.
 */
#include "exchange/AnswerChecker.h"

#include "exchange/GbkText.h"
#include "exchange/ImportTexts.h"

namespace korvo::exchange {

namespace {

int letterLimit(int answerCount)
{
    // Only 3, 4 or 5 options narrow the letters: 4 options give limit 4, so E (index 4) is
    // refused.
    return answerCount >= 3 && answerCount <= 5 ? answerCount : 6;
}

int letterIndex(char c)
{
    return c >= 'A' && c <= 'F' ? c - 'A' : -1;
}

} // namespace

bool AnswerChecker::apply(const QString& unitText, int type, int answerCount, AnswerKey& key)
{
    if (type == 1) {
        if (unitText.startsWith(QStringLiteral("√")))
            key.trueOrFalse = true;
        else if (unitText.startsWith(QStringLiteral("×")))
            key.trueOrFalse = false;
        else
            return false;
        return true;
    }
    if (type != 2 && type != 3)
        return true;

    QByteArray bytes = GbkText::encode(unitText);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    const int limit = letterLimit(answerCount);
    std::array<bool, 6> found{};
    int letters = 0;
    for (char c : bytes) {
        const int i = letterIndex(c);
        if (i < 0)
            continue;
        if (i >= limit)
            return false;
        found[i] = true;
        ++letters;
    }
    // Example: "A" passes type 2, and "A,C" passes type 3 with 3 bytes and 2 letters.
    const bool shapeOk = type == 2 ? bytes.size() == 1 && letters == 1
                                   : bytes.size() >= 2 && bytes.size() <= 6 && letters >= 2;
    if (!shapeOk)
        return false;
    // Letters are ORed into the key, so the letters of several paragraphs add up.
    for (int i = 0; i < 6; ++i)
        key.letters[i] = key.letters[i] || found[i];
    return true;
}

QString AnswerChecker::wrongAnswerText(int type)
{
    switch (type) {
    case 1:
        return ImportTexts::TrueFalseWrong;
    case 2:
        return ImportTexts::SingleChoiceWrong;
    case 3:
        return ImportTexts::MultipleChoiceWrong;
    default:
        return {};
    }
}

} // namespace korvo::exchange
