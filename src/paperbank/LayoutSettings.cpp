/*
 * Maps the stored layout values onto the five seal-line and column choices of the settings window
 * and back, and supplies the sheet and choice captions. choice reads sealLine, sealLocation and
 * singleColumn against the sheet size, and applyChoice writes those three fields. effective and
 * bothSides both build on choice. A combination that choice rejects is therefore typeset as octavo
 * with a left seal line and two columns, and it is never printed on both sides.
 */
#include "paperbank/LayoutSettings.h"

namespace korvo::paperbank {

std::optional<SealAndColumns> LayoutSettings::choice() const
{
    // On large sheets without a seal line, the column flag alone decides and sealLocation is
    // ignored. With a seal line, only top with one column and left with two columns are
    // recognised, so top with two columns yields nothing.
    if (isLargeSheet()) {
        if (!sealLine)
            return singleColumn ? SealAndColumns::NoSealOneColumn : SealAndColumns::NoSealTwoColumns;
        if (sealLocation == SealLocation::Top && singleColumn)
            return SealAndColumns::TopOneColumn;
        if (sealLocation == SealLocation::Left && !singleColumn)
            return SealAndColumns::LeftTwoColumns;
        return std::nullopt;
    }
    // Small sheets offer only single-column choices, so any two-column value falls outside the
    // window's set.
    if (!singleColumn)
        return std::nullopt;
    if (!sealLine)
        return SealAndColumns::NoSealOneColumn;
    // A left seal line on a small sheet is the imposed layout. A top seal line on a small sheet
    // matches nothing.
    if (sealLocation == SealLocation::Left)
        return SealAndColumns::LeftImposed;
    return std::nullopt;
}

void LayoutSettings::applyChoice(SealAndColumns c)
{
    switch (c) {
    case SealAndColumns::TopOneColumn:
        sealLine = true;
        sealLocation = SealLocation::Top;
        singleColumn = true;
        break;
    // sealLocation is left untouched for the choices without a seal line, so the stored Location
    // survives them.
    case SealAndColumns::NoSealOneColumn:
        sealLine = false;
        singleColumn = true;
        break;
    case SealAndColumns::LeftTwoColumns:
        sealLine = true;
        sealLocation = SealLocation::Left;
        singleColumn = false;
        break;
    case SealAndColumns::NoSealTwoColumns:
        sealLine = false;
        singleColumn = false;
        break;
    case SealAndColumns::LeftImposed:
        sealLine = true;
        sealLocation = SealLocation::Left;
        singleColumn = true;
        break;
    }
}

LayoutSettings LayoutSettings::effective() const
{
    // Recognised combinations pass through unchanged. For any other combination, the copy keeps
    // scoreBox, frontOnly and the texts, and only the sheet, seal line and columns are replaced.
    if (choice())
        return *this;
    LayoutSettings s = *this;
    s.sheet = Sheet::Octavo;
    s.applyChoice(SealAndColumns::LeftTwoColumns);
    return s;
}

bool LayoutSettings::bothSides() const
{
    const std::optional<SealAndColumns> c = choice();
    // All three conditions are needed. For example, NoSealTwoColumns with frontOnly false still
    // prints one side, because that choice asks for no sides.
    return !frontOnly && c && asksForSides(*c);
}

QString LayoutSettings::sheetText(Sheet sheet)
{
    switch (sheet) {
    case Sheet::Octavo:
        return QStringLiteral("8开");
    case Sheet::A3:
        return QStringLiteral("A3");
    case Sheet::Sixteenmo:
        return QStringLiteral("16开");
    case Sheet::A4:
        return QStringLiteral("A4");
    }
    // This is reached only for a value outside the enumerators, and it falls back to the octavo
    // text.
    return QStringLiteral("8开");
}

std::optional<Sheet> LayoutSettings::sheetFromText(const QString& text)
{
    // Matching trims surrounding spaces and ignores case, so " a4 " gives A4. Text naming no sheet
    // gives nothing.
    for (Sheet s : {Sheet::Octavo, Sheet::A3, Sheet::Sixteenmo, Sheet::A4}) {
        if (text.trimmed().compare(sheetText(s), Qt::CaseInsensitive) == 0)
            return s;
    }
    return std::nullopt;
}

QString LayoutSettings::sheetCaption(Sheet sheet)
{
    switch (sheet) {
    case Sheet::Octavo:
        return QStringLiteral("8开(26厘米X36.8厘米)");
    case Sheet::A3:
        return QStringLiteral("A3(29.7厘米X42厘米)");
    case Sheet::Sixteenmo:
        return QStringLiteral("16开(18.4厘米X26厘米)");
    case Sheet::A4:
        return QStringLiteral("A4(21厘米X29.7厘米)");
    }
    return {};
}

QString LayoutSettings::choiceCaption(SealAndColumns c)
{
    switch (c) {
    case SealAndColumns::TopOneColumn:
        return QStringLiteral("封装线在上,单栏");
    case SealAndColumns::NoSealOneColumn:
        return QStringLiteral("无封装线,单栏");
    case SealAndColumns::LeftTwoColumns:
        return QStringLiteral("封装线在左,双栏");
    case SealAndColumns::NoSealTwoColumns:
        return QStringLiteral("无封装线,双栏");
    case SealAndColumns::LeftImposed:
        return QStringLiteral("封装线在左,单栏拼版");
    }
    return {};
}

QList<SealAndColumns> LayoutSettings::choicesFor(Sheet sheet)
{
    if (isLarge(sheet))
        return {SealAndColumns::TopOneColumn, SealAndColumns::NoSealOneColumn, SealAndColumns::LeftTwoColumns,
                SealAndColumns::NoSealTwoColumns};
    // Small sheets list the imposed layout first; large sheets list four choices and never the
    // imposed one.
    return {SealAndColumns::LeftImposed, SealAndColumns::NoSealOneColumn};
}

} // namespace korvo::paperbank
