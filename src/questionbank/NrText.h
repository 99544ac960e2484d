#pragma once

#include <QString>

namespace korvo::questionbank {

// The text kept in a question's NrText column: its first paragraph as a word processor gives it.
class NrText
{
public:
    // What the question editor and the Word import store: the whole first paragraph, however long,
    // with its closing carriage return.
    static QString fromFirstParagraph(const QString& firstParagraph);

    // What the format conversion of a bank from before the column stores: the same text cut to its
    // first FormatConversionLength characters.
    static QString forFormatConversion(const QString& firstParagraph);
    static constexpr int FormatConversionLength = 100;
};

} // namespace korvo::questionbank
