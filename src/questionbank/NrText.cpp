#include "questionbank/NrText.h"

namespace korvo::questionbank {

QString NrText::fromFirstParagraph(const QString& firstParagraph)
{
    // A unit that wraps several paragraphs (a content control) gives them all: its first one ends at
    // the first carriage return.
    const qsizetype end = firstParagraph.indexOf(QLatin1Char('\r'));
    if (end < 0)
        return firstParagraph + QLatin1Char('\r');
    return firstParagraph.left(end + 1);
}

QString NrText::forFormatConversion(const QString& firstParagraph)
{
    return fromFirstParagraph(firstParagraph).left(FormatConversionLength);
}

} // namespace korvo::questionbank
