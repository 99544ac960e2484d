#pragma once

#include "paperbank/LayoutSettings.h"
#include "word/PageSetup.h"
#include "word/TextBoxSpec.h"

#include <optional>

namespace korvo::layout {

// Where things go on the sheets of a printed paper, from its layout settings: the page setup, the
// seal-line text boxes of odd and even pages, and the form of the page numbers.
//
// The seal line is drawn by text boxes placed relative to the page and anchored in the page headers,
// so that it is on every page however the text flows: one header for every page when printing on the
// front only, an odd-page and an even-page header when printing on both sides.
struct PaperGeometry
{
    enum class PageNumbers
    {
        None,     // no seal line: no page numbers
        Footer,   // one page per sheet: "第X页 共Y页" in the footer
        PerSheet, // two columns per sheet: each half numbered ("第1页 共4页", "第2页 共4页" on sheet 1)
    };

    word::PageSetup pageSetup;
    double pageWidth = 0; // points, as the sheet lies
    double pageHeight = 0;
    bool twoColumns = false;
    bool mirrorMargins = false;     // odd pages keep the wide margin on the left, even pages on the right
    bool separateEvenPages = false; // even pages get headers and footers of their own
    std::optional<word::TextBoxSpec> sealBox;     // every page, or the odd pages when separateEvenPages
    std::optional<word::TextBoxSpec> evenSealBox; // even pages (separateEvenPages only)
    bool sealDetailsInText = false; // no seal line: the seal-line content is a line of the paper itself
    PageNumbers pageNumbers = PageNumbers::None;

    // Two columns: the left edge and width of each column, in points from the page's left edge.
    double columnLeft[2] = {0, 0};
    double columnWidth = 0;
    // The top of the page-number line, in points from the page's top edge.
    double pageNumberTop = 0;

    static PaperGeometry of(const paperbank::LayoutSettings& settings);

    // The text of the seal-line boxes.
    static inline const QString SealLineText =
        QStringLiteral("-------------封-----------装------------线--------------");
};

} // namespace korvo::layout
