/*
 * Reads the sheet, column and seal-line settings from the layout INI file and turns them into a
 * Word page setup. Large sheets with two columns lie landscape with fixed margins; every other
 * case is portrait, with margins set by the seal line. blankDocument writes that setup into an
 * empty DOCX.
 */
#include "paperbank/HandEnteredPageLayout.h"

#include "paperbank/LayoutSettingsFile.h"
#include "word/DocumentBuilder.h"
#include "word/DocxPackage.h"

#include <QSettings>

namespace korvo::paperbank {

namespace {

struct Sheet
{
    const char16_t* name;
    double width; // portrait, cm
    double height;
    bool large; // takes two columns, landscape
    double columnSpacing;
};

// Sizes as the typesetting uses them.
constexpr Sheet sheets[] = {
    {u"8开", 27, 39, true, 3},
    {u"A3", 29.7, 42, true, 3.5},
    {u"16开", 19.5, 27, false, 0},
    {u"A4", 21, 29.7, false, 0},
};

// An unknown name gives the first sheet, "8开", so read only ever stores one of the four names.
const Sheet& sheetNamed(const QString& name)
{
    for (const Sheet& s : sheets)
        if (name == QStringView(s.name))
            return s;
    return sheets[0];
}

} // namespace

HandEnteredPageLayout HandEnteredPageLayout::read(const LayoutSettingsFile& file)
{
    const QSettings ini(file.filePath(), QSettings::IniFormat);
    HandEnteredPageLayout layout;
    const QString sheet = ini.value(SheetKey, DefaultSheet).toString().trimmed();
    // Storing the matched sheet's own name turns an unknown value into the default instead of
    // keeping it.
    layout.sheet = QStringView(sheetNamed(sheet).name).toString();
    layout.singleColumn = ini.value(SingleColumnKey, false).toBool();
    layout.sealLine = ini.value(SealLineKey, true).toBool();
    // A missing Location, or any value other than Top, leaves the seal line on the left.
    layout.sealLineOnTop = ini.value(SealLineLocationKey)
                               .toString()
                               .trimmed()
                               .compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0;
    return layout;
}

word::PageSetup HandEnteredPageLayout::pageSetup() const
{
    const Sheet& s = sheetNamed(sheet);
    word::PageSetup setup;
    setup.bottomMargin = 2.5;
    setup.topMargin = 2;
    // Landscape swaps the portrait sizes: A3 becomes 42 by 29.7 cm, with two columns 3.5 cm apart.
    if (s.large && !singleColumn) {
        setup.orientation = word::Orientation::Landscape;
        setup.pageWidth = s.height;
        setup.pageHeight = s.width;
        setup.leftMargin = 3.5;
        setup.rightMargin = 3;
        setup.columnCount = 2;
        setup.columnSpacing = s.columnSpacing;
        return setup;
    }
    setup.orientation = word::Orientation::Portrait;
    setup.pageWidth = s.width;
    setup.pageHeight = s.height;
    setup.columnCount = 1;
    // On a one-column large sheet, a seal line on the left changes no margin.
    if (s.large) {
        // The seal line of a one-column large sheet runs along the top.
        if (sealLine && sealLineOnTop)
            setup.topMargin = 3.5;
        setup.leftMargin = 2.5;
        setup.rightMargin = 2.5;
    } else {
        // The small sheets keep their seal line on the left.
        setup.leftMargin = sealLine ? 3.5 : 2.5;
        setup.rightMargin = sealLine ? 1.7 : 2.5;
    }
    return setup;
}

QByteArray HandEnteredPageLayout::blankDocument() const
{
    word::DocxPackage document = word::DocxPackage::createEmpty();
    word::DocumentBuilder(document).setPageSetup(pageSetup());
    return document.toBytes();
}

} // namespace korvo::paperbank
