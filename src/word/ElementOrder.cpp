/*
 * Keeps the children of WordprocessingML property elements (w:pPr, w:rPr, w:sectPr, w:tblPr,
 * w:tcPr, w:trPr and w:settings) in a fixed sequence as they are created. Each parent name has a
 * table listing its child names in order. orderFor picks the table from the parent's qualified
 * name, rank turns a child name into its index, and insertOrdered puts a new element before the
 * first existing element sibling that ranks higher. The public child and replaceChild reuse an
 * existing child or create one through insertOrdered, while properties always prepends. Parents
 * without a table, and names missing from a table, fall back to appending.
 */
#include "word/ElementOrder.h"

#include <cstring>
#include <initializer_list>

namespace korvo::word {

namespace {

using List = std::initializer_list<const char*>;

// Sequence for children of w:pPr, where rank is the index in this list. For example, w:spacing
// ranks 21, w:jc 26 and w:rPr 33, so a w:jc added to a w:pPr holding w:spacing and w:rPr lands
// between them.
const List pPrOrder = {"w:pStyle",
                       "w:keepNext",
                       "w:keepLines",
                       "w:pageBreakBefore",
                       "w:framePr",
                       "w:widowControl",
                       "w:numPr",
                       "w:suppressLineNumbers",
                       "w:pBdr",
                       "w:shd",
                       "w:tabs",
                       "w:suppressAutoHyphens",
                       "w:kinsoku",
                       "w:wordWrap",
                       "w:overflowPunct",
                       "w:topLinePunct",
                       "w:autoSpaceDE",
                       "w:autoSpaceDN",
                       "w:bidi",
                       "w:adjustRightInd",
                       "w:snapToGrid",
                       "w:spacing",
                       "w:ind",
                       "w:contextualSpacing",
                       "w:mirrorIndents",
                       "w:suppressOverlap",
                       "w:jc",
                       "w:textDirection",
                       "w:textAlignment",
                       "w:textboxTightWrap",
                       "w:outlineLvl",
                       "w:divId",
                       "w:cnfStyle",
                       "w:rPr",
                       "w:sectPr",
                       "w:pPrChange"};
// Sequence for children of w:rPr, such as w:b at 2, w:color at 18, w:sz at 23 and w:lang at 35.
// Names such as w:spacing, w:shd and w:snapToGrid also appear in other tables at other ranks.
// Lookup is always per parent, so these ranks never mix.
const List rPrOrder = {"w:rStyle",
                       "w:rFonts",
                       "w:b",
                       "w:bCs",
                       "w:i",
                       "w:iCs",
                       "w:caps",
                       "w:smallCaps",
                       "w:strike",
                       "w:dstrike",
                       "w:outline",
                       "w:shadow",
                       "w:emboss",
                       "w:imprint",
                       "w:noProof",
                       "w:snapToGrid",
                       "w:vanish",
                       "w:webHidden",
                       "w:color",
                       "w:spacing",
                       "w:w",
                       "w:kern",
                       "w:position",
                       "w:sz",
                       "w:szCs",
                       "w:highlight",
                       "w:u",
                       "w:effect",
                       "w:bdr",
                       "w:shd",
                       "w:fitText",
                       "w:vertAlign",
                       "w:rtl",
                       "w:cs",
                       "w:em",
                       "w:lang",
                       "w:eastAsianLayout",
                       "w:specVanish",
                       "w:oMath"};
// Sequence for children of w:sectPr. Header and footer references rank first, and w:pgSz and
// w:pgMar follow the section type.
const List sectPrOrder = {"w:headerReference",
                          "w:footerReference",
                          "w:footnotePr",
                          "w:endnotePr",
                          "w:type",
                          "w:pgSz",
                          "w:pgMar",
                          "w:paperSrc",
                          "w:pgBorders",
                          "w:lnNumType",
                          "w:pgNumType",
                          "w:cols",
                          "w:formProt",
                          "w:vAlign",
                          "w:noEndnote",
                          "w:titlePg",
                          "w:textDirection",
                          "w:bidi",
                          "w:rtlGutter",
                          "w:docGrid",
                          "w:printerSettings",
                          "w:sectPrChange"};
// Sequence for children of w:tblPr.
const List tblPrOrder = {"w:tblStyle",
                         "w:tblpPr",
                         "w:tblOverlap",
                         "w:bidiVisual",
                         "w:tblStyleRowBandSize",
                         "w:tblStyleColBandSize",
                         "w:tblW",
                         "w:jc",
                         "w:tblCellSpacing",
                         "w:tblInd",
                         "w:tblBorders",
                         "w:shd",
                         "w:tblLayout",
                         "w:tblCellMar",
                         "w:tblLook"};
// Sequence for children of w:tcPr. w:tcW ranks 1 and w:vMerge ranks 4, so a width added later
// still goes ahead of an existing merge mark.
const List tcPrOrder = {"w:cnfStyle",  "w:tcW",    "w:gridSpan", "w:hMerge", "w:vMerge",
                        "w:tcBorders", "w:shd",    "w:noWrap",   "w:tcMar",  "w:textDirection",
                        "w:tcFitText", "w:vAlign", "w:hideMark"};
// Sequence for children of w:trPr.
const List trPrOrder = {"w:cnfStyle",  "w:divId",          "w:gridBefore", "w:gridAfter",
                        "w:wBefore",   "w:wAfter",         "w:cantSplit",  "w:trHeight",
                        "w:tblHeader", "w:tblCellSpacing", "w:jc",         "w:hidden"};
// Sequence for children of w:settings. It holds a few names with other prefixes (m:mathPr,
// sl:schemaLibrary). Matching is on the whole qualified name, so the same element written with a
// different prefix ranks as unknown.
const List settingsOrder = {"w:writeProtection",
                            "w:view",
                            "w:zoom",
                            "w:removePersonalInformation",
                            "w:removeDateAndTime",
                            "w:doNotDisplayPageBoundaries",
                            "w:displayBackgroundShape",
                            "w:printPostScriptOverText",
                            "w:printFractionalCharacterWidth",
                            "w:printFormsData",
                            "w:embedTrueTypeFonts",
                            "w:embedSystemFonts",
                            "w:saveSubsetFonts",
                            "w:saveFormsData",
                            "w:mirrorMargins",
                            "w:alignBordersAndEdges",
                            "w:bordersDoNotSurroundHeader",
                            "w:bordersDoNotSurroundFooter",
                            "w:gutterAtTop",
                            "w:hideSpellingErrors",
                            "w:hideGrammaticalErrors",
                            "w:activeWritingStyle",
                            "w:proofState",
                            "w:formsDesign",
                            "w:attachedTemplate",
                            "w:linkStyles",
                            "w:stylePaneFormatFilter",
                            "w:stylePaneSortMethod",
                            "w:documentType",
                            "w:mailMerge",
                            "w:revisionView",
                            "w:trackRevisions",
                            "w:doNotTrackMoves",
                            "w:doNotTrackFormatting",
                            "w:documentProtection",
                            "w:autoFormatOverride",
                            "w:styleLockTheme",
                            "w:styleLockQFSet",
                            "w:defaultTabStop",
                            "w:autoHyphenation",
                            "w:consecutiveHyphenLimit",
                            "w:hyphenationZone",
                            "w:doNotHyphenateCaps",
                            "w:showEnvelope",
                            "w:summaryLength",
                            "w:clickAndTypeStyle",
                            "w:defaultTableStyle",
                            "w:evenAndOddHeaders",
                            "w:bookFoldRevPrinting",
                            "w:bookFoldPrinting",
                            "w:bookFoldPrintingSheets",
                            "w:drawingGridHorizontalSpacing",
                            "w:drawingGridVerticalSpacing",
                            "w:displayHorizontalDrawingGridEvery",
                            "w:displayVerticalDrawingGridEvery",
                            "w:doNotUseMarginsForDrawingGridOrigin",
                            "w:drawingGridHorizontalOrigin",
                            "w:drawingGridVerticalOrigin",
                            "w:doNotShadeFormData",
                            "w:noPunctuationKerning",
                            "w:characterSpacingControl",
                            "w:printTwoOnOne",
                            "w:strictFirstAndLastChars",
                            "w:noLineBreaksAfter",
                            "w:noLineBreaksBefore",
                            "w:savePreviewPicture",
                            "w:doNotValidateAgainstSchema",
                            "w:saveInvalidXml",
                            "w:ignoreMixedContent",
                            "w:alwaysShowPlaceholderText",
                            "w:doNotDemarcateInvalidXml",
                            "w:saveXmlDataOnly",
                            "w:useXSLTWhenSaving",
                            "w:saveThroughXslt",
                            "w:showXMLTags",
                            "w:alwaysMergeEmptyNamespace",
                            "w:updateFields",
                            "w:hdrShapeDefaults",
                            "w:footnotePr",
                            "w:endnotePr",
                            "w:compat",
                            "w:docVars",
                            "w:rsids",
                            "m:mathPr",
                            "w:attachedSchema",
                            "w:themeFontLang",
                            "w:clrSchemeMapping",
                            "w:doNotIncludeSubdocsInStats",
                            "w:doNotAutoCompressPictures",
                            "w:forceUpgrade",
                            "w:captions",
                            "w:readModeInkLockDown",
                            "w:smartTagType",
                            "sl:schemaLibrary",
                            "w:shapeDefaults",
                            "w:doNotEmbedSmartTags",
                            "w:decimalSymbol",
                            "w:listSeparator"};

// Exact string match on the parent's qualified name. A parent written with another prefix, or any
// element not listed here, gets nullptr, which makes insertOrdered simply append. The returned
// pointer refers to one of the static lists above.
const List* orderFor(const char* parent)
{
    if (!std::strcmp(parent, "w:pPr"))
        return &pPrOrder;
    if (!std::strcmp(parent, "w:rPr"))
        return &rPrOrder;
    if (!std::strcmp(parent, "w:sectPr"))
        return &sectPrOrder;
    if (!std::strcmp(parent, "w:tblPr"))
        return &tblPrOrder;
    if (!std::strcmp(parent, "w:tcPr"))
        return &tcPrOrder;
    if (!std::strcmp(parent, "w:trPr"))
        return &trPrOrder;
    if (!std::strcmp(parent, "w:settings"))
        return &settingsOrder;
    return nullptr;
}

// Linear scan with strcmp that returns the zero-based index. An unknown name returns 1000, which
// is above every index in these lists (the longest has about a hundred entries), so unknown names
// sort after all known ones.
int rank(const List& order, const char* name)
{
    int i = 0;
    for (const char* n : order) {
        if (!std::strcmp(n, name))
            return i;
        ++i;
    }
    return 1000;
}

// Finds the first element child whose rank is strictly greater than the new name's rank and
// inserts before it. Equal ranks therefore keep insertion order, and text or comment nodes are
// ignored. Existing children are not reordered, so this only keeps a list in order if it already
// was. Example: a w:rPr holding w:sz (23) then w:lang (35) gets a new w:color (18) placed before
// w:sz. An unknown name (1000) is never outranked, so it is appended.
pugi::xml_node insertOrdered(pugi::xml_node parent, const char* name)
{
    const List* order = orderFor(parent.name());
    if (!order)
        return parent.append_child(name);
    const int r = rank(*order, name);
    // Only element nodes are compared. Text and other node types never cause the new child to be
    // placed ahead of them.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && rank(*order, c.name()) > r)
            return parent.insert_child_before(name, c);
    }
    return parent.append_child(name);
}

} // namespace

// Idempotent find-or-create. The first child with this exact name is returned wherever it
// currently sits, and only when none exists is a new, empty one placed by rank.
pugi::xml_node ElementOrder::child(pugi::xml_node parent, const char* name)
{
    if (pugi::xml_node c = parent.child(name))
        return c;
    return insertOrdered(parent, name);
}

// Inserts the empty replacement directly before the old element and then removes the old one. The
// replacement therefore takes the old element's position rather than a recomputed one, and it
// loses the old attributes and children. Only the first child of that name is replaced; any later
// duplicates stay.
pugi::xml_node ElementOrder::replaceChild(pugi::xml_node parent, const char* name)
{
    if (pugi::xml_node c = parent.child(name)) {
        pugi::xml_node fresh = parent.insert_child_before(name, c);
        parent.remove_child(c);
        return fresh;
    }
    return insertOrdered(parent, name);
}

// Does not consult the order tables, because a property element belongs at the very front of its
// owner. An existing one is returned even if it is not first.
pugi::xml_node ElementOrder::properties(pugi::xml_node owner, const char* name)
{
    if (pugi::xml_node c = owner.child(name))
        return c;
    return owner.prepend_child(name);
}

} // namespace korvo::word
