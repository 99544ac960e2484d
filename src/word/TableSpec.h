#pragma once

#include "word/ParagraphFormat.h"
#include "word/RunFormat.h"

#include <QList>

namespace korvo::word {

// A new table: size, column widths (cm; empty = the text width shared evenly), borders and the
// formatting of the paragraphs in its cells.
struct TableSpec
{
    int rows = 1;
    int columns = 1;
    QList<double> columnWidths;
    double textWidth = 0;     // cm available when widths are not given; 0 = the section's
    double borderWidth = 0.5; // points; 0 = no borders
    QString borderColor = QStringLiteral("000000");
    Alignment tableAlignment = Alignment::Center;
    RunFormat cellFont;
    ParagraphFormat cellParagraph;
};

} // namespace korvo::word
