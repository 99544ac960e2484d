/*
 * Checks layout geometry and heading text without a database or windows. One test walks every
 * sheet, each seal and column choice offered for that sheet, and both printing modes. For each it
 * checks that any seal box lies inside the page and exists exactly when there is a seal line. It
 * also checks that even pages are laid out apart only for two-sided printing of a choice that asks
 * for sides. The other test pins down Chinese numerals and the format of score numbers.
 */
#include "layout/PaperGeometry.h"
#include "layout/SectionHeading.h"
#include "paperbank/LayoutSettings.h"

#include <gtest/gtest.h>

using namespace korvo;
using namespace korvo::layout;

namespace {

TEST(PaperGeometry, SealLineBoxesStayOnTheSheet)
{
    for (paperbank::Sheet sheet : {paperbank::Sheet::Octavo, paperbank::Sheet::A3,
                                   paperbank::Sheet::Sixteenmo, paperbank::Sheet::A4}) {
        for (paperbank::SealAndColumns c : paperbank::LayoutSettings::choicesFor(sheet)) {
            for (bool front : {true, false}) {
                paperbank::LayoutSettings s;
                s.sheet = sheet;
                s.applyChoice(c);
                s.frontOnly = front;
                const PaperGeometry g = PaperGeometry::of(s);
                // Either box may be absent; evenSealBox is checked only when it exists.
                for (const auto& box : {g.sealBox, g.evenSealBox}) {
                    if (!box)
                        continue;
                    EXPECT_GE(box->left, 0);
                    // The 0.01 tolerance absorbs floating-point rounding in the computed widths
                    // and heights.
                    EXPECT_LE(box->left + box->width, g.pageWidth + 0.01) << int(sheet) << int(c) << front;
                    EXPECT_LE(box->top + box->height, g.pageHeight + 0.01) << int(sheet) << int(c) << front;
                }
                EXPECT_EQ(bool(g.sealBox), s.sealLine);
                EXPECT_EQ(g.separateEvenPages, !front && paperbank::LayoutSettings::asksForSides(c));
            }
        }
    }
}

TEST(SectionHeading, NumeralsAndNumbers)
{
    // The cases cover a dropped leading "一" (10 → 十), an inserted "零" for a gap (105 → 一百零五, 1001
    // → 一千零一), and a "一十" kept after a hundred (110 → 一百一十).
    const std::pair<int, const char*> numerals[] = {{1, "一"},         {9, "九"},         {10, "十"},
                                                    {11, "十一"},      {20, "二十"},      {25, "二十五"},
                                                    {26, "二十六"},    {99, "九十九"},    {100, "一百"},
                                                    {105, "一百零五"}, {110, "一百一十"}, {1001, "一千零一"}};
    for (const auto& [n, text] : numerals)
        EXPECT_EQ(SectionHeading::numeral(n), QString::fromUtf8(text)) << n;
    EXPECT_EQ(SectionHeading::number(5), QStringLiteral("5"));
    EXPECT_EQ(SectionHeading::number(2.5), QStringLiteral("2.5"));
    // In binary 0.1 + 0.2 is slightly above 0.3, so number must round before it prints "0.3".
    EXPECT_EQ(SectionHeading::number(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(SectionHeading::number(100), QStringLiteral("100"));
}

} // namespace
