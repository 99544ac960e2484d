#pragma once

#include "layout/PaperGeometry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace korvo::word {
class DocxPackage;
class OfficeBridge;
} // namespace korvo::word

namespace korvo::layout {

// Page numbers of a paper with two columns on each sheet: sheet j of N shows "第2j−1页 共2N页" under
// its left column and "第2j页 共2N页" under its right one. No field of a word processor computes these,
// so the paper is laid out once by LibreOffice to learn how many sheets it has and which paragraph
// begins each of them; the two numbers of a sheet are text boxes placed at the foot of the page and
// anchored in that paragraph. Boxes do not take part in the text flow, so they change nothing of the
// layout they were measured on.
//
// Without LibreOffice the footer gets formula fields ({= {PAGE}*2-1} …), which a word processor that
// computes formula fields shows right.
//
// The steps are apart so that a window can run the slow one (layOut) in a worker thread.
class SheetNumbering
{
public:
    struct Layout
    {
        int sheets = 0;
        // The sheet (1-based) each paragraph begins on, by the paragraph's place in document order.
        QHash<int, int> sheetOf;
    };

    // A copy of the paper with a bookmark at the start of every paragraph, for layOut.
    static QByteArray markedCopy(word::DocxPackage& paper);
    // Lays the marked copy out; nothing when LibreOffice or poppler's pdfinfo is missing or fails.
    static std::optional<Layout> layOut(const QByteArray& markedDocx, const word::OfficeBridge& office,
                                        QString* error = nullptr);
    // Places the numbers of every sheet.
    static void place(word::DocxPackage& paper, const Layout& layout, const PaperGeometry& geometry);
    // The footer with formula fields, for when the paper could not be laid out.
    static void placeFields(word::DocxPackage& paper, const PaperGeometry& geometry);

    // The page-number texts of one half: "第3页 共8页".
    static QString pageText(int page, int pages);
};

} // namespace korvo::layout
