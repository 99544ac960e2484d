#include "layout/PaperGeometry.h"

#include "word/Length.h"

#include <algorithm>

namespace korvo::layout {

namespace {

using word::Length;
using word::Orientation;
using word::TextBoxSpec;

// The left and right margins of a new document, which one-column sheets without a seal line keep.
constexpr double DefaultLeftCm = 3.175;
// The footer's distance from the page's bottom edge (a new document's).
constexpr double FooterDistanceCm = 1.75;
constexpr double PageNumberHeightPt = 16;
// The seal-line content and its line stand side by side in the upward box, centred across it. A box as
// wide as the two lines, at the left edge of the seal-line strip, keeps them clear of the text that
// begins at the 3.5 cm margin (in a box of the strip's full 80.25 points the line would touch it).
constexpr double UpwardFullBoxWidth = 44;

struct SheetSize
{
    double widthCm;
    double heightCm;
};

SheetSize portraitSize(paperbank::Sheet sheet)
{
    switch (sheet) {
    case paperbank::Sheet::Octavo:
        return {27, 39};
    case paperbank::Sheet::A3:
        return {29.7, 42};
    case paperbank::Sheet::Sixteenmo:
        return {19.5, 27};
    case paperbank::Sheet::A4:
        return {21, 29.7};
    }
    return {21, 29.7};
}

TextBoxSpec box(double left, double top, double width, double height, TextBoxSpec::Direction direction,
                QStringList paragraphs)
{
    TextBoxSpec b;
    b.left = left;
    b.top = top;
    b.width = width;
    b.height = height;
    b.direction = direction;
    b.paragraphs = std::move(paragraphs);
    b.alignment = word::Alignment::Center;
    return b;
}

// Keeps a box on the sheet: a box reaching past an edge is cut at it.
void clip(TextBoxSpec& b, double pageWidth, double pageHeight)
{
    b.left = std::clamp(b.left, 0.0, pageWidth);
    b.top = std::clamp(b.top, 0.0, pageHeight);
    b.width = std::min(b.width, pageWidth - b.left);
    b.height = std::min(b.height, pageHeight - b.top);
}

} // namespace

PaperGeometry PaperGeometry::of(const paperbank::LayoutSettings& requested)
{
    const paperbank::LayoutSettings s = requested.effective();
    const paperbank::SealAndColumns choice = *s.choice();
    const bool bothSides = s.bothSides();
    const QStringList full = {s.sealContentForPrinting(), SealLineText};
    const QStringList lineOnly = {SealLineText};

    PaperGeometry g;
    g.twoColumns = !s.singleColumn;
    const SheetSize size = portraitSize(s.sheet);
    word::PageSetup& p = g.pageSetup;
    if (g.twoColumns) {
        p.pageWidth = size.heightCm;
        p.pageHeight = size.widthCm;
        p.orientation = Orientation::Landscape;
        p.topMargin = 2;
        p.bottomMargin = 2.5;
        p.leftMargin = 3.5;
        p.rightMargin = 3;
        p.columnCount = 2;
        p.columnSpacing = s.sheet == paperbank::Sheet::A3 ? 3.5 : 3;
    } else {
        p.pageWidth = size.widthCm;
        p.pageHeight = size.heightCm;
        p.orientation = Orientation::Portrait;
        if (choice == paperbank::SealAndColumns::LeftImposed) {
            p.topMargin = 2;
            p.bottomMargin = 2.5;
            p.leftMargin = 3.5;
            p.rightMargin = 1.7;
        } else if (choice == paperbank::SealAndColumns::TopOneColumn) {
            p.topMargin = 3.5;
        }
    }
    g.pageWidth = Length::pointsFromCm(*p.pageWidth);
    g.pageHeight = Length::pointsFromCm(*p.pageHeight);

    const auto up = TextBoxSpec::Direction::Upward;
    switch (choice) {
    case paperbank::SealAndColumns::TopOneColumn:
        g.sealBox = box(69.75, 40.25, 650.5, 71.25, TextBoxSpec::Direction::Horizontal, full);
        g.pageNumbers = PageNumbers::Footer;
        break;
    case paperbank::SealAndColumns::LeftImposed:
        g.sealBox = box(48, 80.75, UpwardFullBoxWidth, 628.95, up, full);
        g.pageNumbers = PageNumbers::Footer;
        if (bothSides) {
            // The line-only box of the back pages keeps the front box's distance from the A4 sheet's
            // right edge; on "16开" the same distance keeps it on the narrower sheet.
            const double fromRight = Length::pointsFromCm(21) - 480;
            g.separateEvenPages = true;
            g.mirrorMargins = true;
            g.evenSealBox = box(s.sheet == paperbank::Sheet::A4 ? 480 : g.pageWidth - fromRight, 80.75, 80.25,
                                628.95, up, lineOnly);
        }
        break;
    case paperbank::SealAndColumns::LeftTwoColumns:
        g.pageNumbers = PageNumbers::PerSheet;
        if (bothSides) {
            g.separateEvenPages = true;
            g.sealBox = box(48, 63.75, UpwardFullBoxWidth, 728.8, up, full);
            if (s.sheet == paperbank::Sheet::A3)
                g.evenSealBox = box(1100, 63.75, 80.25, 728.8, up, lineOnly);
        } else {
            g.sealBox = box(48, 63.75, UpwardFullBoxWidth, 628.95, up, full);
        }
        break;
    case paperbank::SealAndColumns::NoSealOneColumn:
    case paperbank::SealAndColumns::NoSealTwoColumns:
        g.sealDetailsInText = true;
        break;
    }
    if (g.sealBox)
        clip(*g.sealBox, g.pageWidth, g.pageHeight);
    if (g.evenSealBox)
        clip(*g.evenSealBox, g.pageWidth, g.pageHeight);

    const double left = Length::pointsFromCm(p.leftMargin.value_or(DefaultLeftCm));
    const double right = Length::pointsFromCm(p.rightMargin.value_or(DefaultLeftCm));
    const double gap = Length::pointsFromCm(p.columnSpacing.value_or(0));
    g.columnWidth = g.twoColumns ? (g.pageWidth - left - right - gap) / 2 : g.pageWidth - left - right;
    g.columnLeft[0] = left;
    g.columnLeft[1] = left + g.columnWidth + gap;
    g.pageNumberTop = g.pageHeight - Length::pointsFromCm(FooterDistanceCm) - PageNumberHeightPt;
    return g;
}

} // namespace korvo::layout
