/*
 * Encodes the line to GBK and reads it at fixed 1-based byte positions, stopping at the first bad
 * field with its message. For example "x[21344]" gives type 2, difficulty 1, ability 3, degree 4
 * and answer count 4 with the one-digit layout, and "x[021344]" the same with the two-digit one.
 */
#include "exchange/ParameterLineParser.h"

#include "exchange/GbkText.h"
#include "exchange/ImportTexts.h"

namespace korvo::exchange {

namespace {

// The decimal value of the bytes at 1-based positions [from, from + width), or -1 when any of them is
// missing or not a digit.
int digitsAt(const QByteArray& bytes, int from, int width)
{
    int value = 0;
    for (int i = from; i < from + width; ++i) {
        // Positions are 1-based, so position i sits at index i - 1 and exists only while i <=
        // size.
        if (i > bytes.size())
            return -1;
        const char c = bytes.at(i - 1);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool byteAt(const QByteArray& bytes, int position, char expected)
{
    return position <= bytes.size() && bytes.at(position - 1) == expected;
}

} // namespace

ParameterLineParser::Result ParameterLineParser::parse(const QString& lineText, Layout layout,
                                                       const CourseParameterIds& ids)
{
    using namespace ImportTexts;
    Result result;
    // Adds the stopping message and returns with parameters still empty.
    auto stop = [&result](const QString& text) {
        result.messages.append(ImportMessage::reminder(text));
        return result;
    };

    const QByteArray bytes = GbkText::encode(lineText);
    const int typeWidth = layout == Layout::TwoDigitType ? 2 : 1;
    const int minCount = layout == Layout::TwoDigitType ? 3 : 2;

    if (!byteAt(bytes, 2, '['))
        return stop(FormatWrong);
    QuestionParameters p;
    int pos = 3;
    if ((p.tx = digitsAt(bytes, pos, typeWidth)) < 0)
        return stop(TypeWrong);
    pos += typeWidth;
    if ((p.nandu = digitsAt(bytes, pos++, 1)) < 0)
        return stop(DifficultyWrong);
    if ((p.zhishi = digitsAt(bytes, pos++, 1)) < 0)
        return stop(AbilityWrong);
    if ((p.zhongyao = digitsAt(bytes, pos++, 1)) < 0)
        return stop(DegreeWrong);
    if ((p.answerCount = digitsAt(bytes, pos++, 1)) < 0)
        return stop(AnswerCountWrong);

    const bool choice = p.tx == 2 || p.tx == 3;
    if ((p.tx == 1 || p.tx > 3) && p.answerCount != 0)
        return stop(AnswerCountWrong);
    // Only a warning: the message is kept and reading goes on.
    if (choice && (p.answerCount < minCount || p.answerCount > 6))
        result.messages.append(ImportMessage::reminder(AnswerCountWrong));
    if (!choice)
        p.answerCount = 0;

    // After the four one-byte fields pos is 8 with a one-digit type and 9 with a two-digit one.
    if (!byteAt(bytes, pos, ']'))
        return stop(FormatWrong);
    // The range check against the course's ids comes last, once the format is known to be right.
    if (!ids.contains(p))
        return stop(OutOfRange);
    result.parameters = p;
    return result;
}

} // namespace korvo::exchange
