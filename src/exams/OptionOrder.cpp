/*
 * Maps between radio items and option letters through one fixed table per option count. Both
 * lookups read the string that items() returns.
 */
#include "exams/OptionOrder.h"

namespace korvo::exams {

QString OptionOrder::items(int optionCount, Variant variant)
{
    switch (optionCount) {
    case 2:
        return variant == Variant::Online ? QStringLiteral("AB") : QString();
    case 3:
        return QStringLiteral("ABC");
    case 4:
        return QStringLiteral("ACBD");
    case 5:
        return QStringLiteral("ADBEC");
    case 6:
        return QStringLiteral("ADBECF");
    default:
        return {};
    }
}

int OptionOrder::letterOfItem(int optionCount, int item, Variant variant)
{
    const QString order = items(optionCount, variant);
    // For example, four options give "ACBD", so item 1 is 'C', letter 2. A count with no table
    // gives an empty string, so every item yields -1.
    if (item < 0 || item >= order.size())
        return -1;
    return order.at(item).unicode() - u'A';
}

int OptionOrder::itemOfLetter(int optionCount, int letterIndex, Variant variant)
{
    if (letterIndex < 0 || letterIndex > 5)
        return -1;
    // indexOf gives -1 when the letter is not in the table, e.g. E with four options.
    return int(items(optionCount, variant).indexOf(letter(letterIndex)));
}

} // namespace korvo::exams
