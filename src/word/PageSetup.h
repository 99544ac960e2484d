#pragma once

#include <QList>

#include <optional>

namespace korvo::word {

enum class Orientation
{
    Portrait,
    Landscape
};

// Page setup of a section, in centimetres. Unset members stay as they are.
struct PageSetup
{
    std::optional<double> pageWidth; // as the page is seen: a landscape page is wider than high
    std::optional<double> pageHeight;
    std::optional<Orientation> orientation;
    std::optional<double> topMargin;
    std::optional<double> bottomMargin;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> headerDistance;
    std::optional<double> footerDistance;
    // Text columns: count 1 removes them. Widths (one per column) make them unequal; spacing is
    // the gap between columns.
    std::optional<int> columnCount;
    QList<double> columnWidths;
    std::optional<double> columnSpacing;
    bool columnSeparator = false;
};

} // namespace korvo::word
