#pragma once

#include <QString>

namespace korvo::exams {

// The single-choice radio group has three columns and fills them column by column; its items are loaded
// in an order that makes the letters read alphabetically row by row. The order turns the chosen item into
// its letter and a stored letter back into the item.
class OptionOrder
{
public:
    enum class Variant
    {
        Online,  // option counts 2 to 6
        Offline, // option counts 3 to 6
    };

    // The letters of the items in item order ("ACBD" for four options); empty for a count the table
    // does not have.
    static QString items(int optionCount, Variant variant = Variant::Online);
    // The letter (0 = A … 5 = F) of an item, or -1.
    static int letterOfItem(int optionCount, int item, Variant variant = Variant::Online);
    // The item showing a letter (0 = A … 5 = F), or -1.
    static int itemOfLetter(int optionCount, int letter, Variant variant = Variant::Online);

    static QChar letter(int index) { return QChar(u'A' + index); }
};

} // namespace korvo::exams
