/*
 * Finds the block-level units of a WordprocessingML body, paragraphs and tables, with pugixml,
 * descending into content-control and custom-XML wrappers but never into a unit. units, first,
 * count and at all run one walker and differ only in when their callback stops it. Further helpers
 * classify a unit, test whether a paragraph shows any character, and remove a unit together with
 * the wrappers it leaves empty.
 */
#include "word/BodyUnits.h"

#include "word/TextExtractor.h"
#include "word/XmlTree.h"
#include "word/XmlWalk.h"

#include <cstring>

namespace korvo::word {

namespace {

// The block wrappers that are looked through; their content is searched for more units.
bool isWrapper(const char* name)
{
    return !std::strcmp(name, "w:sdt") || !std::strcmp(name, "w:customXml");
}

// Calls f on each unit of the container in order, looking through content controls and custom XML;
// f returns false to stop.
template <typename F> void visit(pugi::xml_node container, F&& f)
{
    // The container itself is entered; a unit goes to f and its inside is skipped, so paragraphs
    // in table cells are never units of their own; wrappers are entered; anything else, such as
    // w:sectPr or a bookmark, is skipped whole.
    XmlWalk::elements(container, [&](pugi::xml_node c) {
        if (c == container)
            return XmlWalk::Step::Continue;
        const char* n = c.name();
        if (!std::strcmp(n, "w:p") || !std::strcmp(n, "w:tbl"))
            return f(c) ? XmlWalk::Step::SkipChildren : XmlWalk::Step::Stop;
        // w:sdtContent is entered only directly under a block w:sdt, the one wrapper whose units
        // sit a level deeper.
        if (isWrapper(n) || (!std::strcmp(n, "w:sdtContent") && !std::strcmp(c.parent().name(), "w:sdt")))
            return XmlWalk::Step::Continue;
        return XmlWalk::Step::SkipChildren;
    });
}

// Elements that make a paragraph non-blank even when it has no text at all.
bool isMark(const char* n)
{
    static const char* const marks[] = {"w:drawing",
                                        "w:pict",
                                        "w:object",
                                        "m:oMath",
                                        "m:oMathPara",
                                        "w:sym",
                                        "w:tab",
                                        "w:ptab",
                                        "w:br",
                                        "w:cr",
                                        "w:fldSimple",
                                        "w:fldChar",
                                        "mc:AlternateContent",
                                        "w:footnoteReference",
                                        "w:endnoteReference",
                                        "w:noBreakHyphen",
                                        "w:softHyphen",
                                        "w:ruby",
                                        "w:control",
                                        "w:embedObject"};
    for (const char* m : marks) {
        if (!std::strcmp(n, m))
            return true;
    }
    return false;
}

bool hasContent(pugi::xml_node paragraph)
{
    bool found = false;
    XmlWalk::elements(paragraph, [&](pugi::xml_node c) {
        if (c == paragraph)
            return XmlWalk::Step::Continue;
        const char* n = c.name();
        // Property blocks, deleted or moved-away content, field instructions and deleted text do
        // not show, so their inside is never searched.
        if (!std::strcmp(n, "w:pPr") || !std::strcmp(n, "w:rPr") || !std::strcmp(n, "w:del") ||
            !std::strcmp(n, "w:moveFrom") || !std::strcmp(n, "w:instrText") || !std::strcmp(n, "w:delText"))
            return XmlWalk::Step::SkipChildren;
        if (!std::strcmp(n, "w:t") || !std::strcmp(n, "m:t")) {
            // An empty w:t counts for nothing and the search goes on; one character, a space
            // included, ends it.
            found = *c.child_value() != 0;
            return found ? XmlWalk::Step::Stop : XmlWalk::Step::SkipChildren;
        }
        // A mark ends the search; any other element, such as a run or a hyperlink, is searched
        // inside.
        found = isMark(n);
        return found ? XmlWalk::Step::Stop : XmlWalk::Step::Continue;
    });
    return found;
}

} // namespace

QList<pugi::xml_node> BodyUnits::units(pugi::xml_node body)
{
    QList<pugi::xml_node> out;
    visit(body, [&](pugi::xml_node n) {
        out.append(n);
        return true;
    });
    return out;
}

pugi::xml_node BodyUnits::first(pugi::xml_node body)
{
    pugi::xml_node found;
    visit(body, [&](pugi::xml_node n) {
        found = n;
        return false;
    });
    return found;
}

int BodyUnits::count(pugi::xml_node body)
{
    int n = 0;
    visit(body, [&](pugi::xml_node) {
        ++n;
        return true;
    });
    return n;
}

// A negative or too large index matches no unit and yields a null node.
pugi::xml_node BodyUnits::at(pugi::xml_node body, int index)
{
    pugi::xml_node found;
    int i = 0;
    visit(body, [&](pugi::xml_node n) {
        if (i++ == index) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

BodyUnits::Kind BodyUnits::kind(pugi::xml_node unit)
{
    // Anything that is not a table, including a node that is no unit at all, is reported as a
    // paragraph.
    return !std::strcmp(unit.name(), "w:tbl") ? Kind::Table : Kind::Paragraph;
}

bool BodyUnits::isUnit(pugi::xml_node node)
{
    return !std::strcmp(node.name(), "w:p") || !std::strcmp(node.name(), "w:tbl");
}

QString BodyUnits::text(pugi::xml_node unit)
{
    return TextExtractor::unitText(unit);
}

bool BodyUnits::isBlank(pugi::xml_node unit)
{
    if (std::strcmp(unit.name(), "w:p") != 0)
        return false;
    return !hasContent(unit);
}

bool BodyUnits::endsSection(pugi::xml_node paragraph)
{
    // A missing w:pPr gives a null node whose child is null too, which converts to false.
    return paragraph.child("w:pPr").child("w:sectPr");
}

void BodyUnits::remove(pugi::xml_node unit)
{
    // XmlTree removes deepest first: pugixml frees a removed subtree recursively.
    pugi::xml_node parent = unit.parent();
    // The parent was taken first because the unit's node is freed by this call.
    XmlTree::remove(unit);
    // Drop wrappers that no longer hold a block.
    while (parent && (!std::strcmp(parent.name(), "w:sdtContent") || isWrapper(parent.name()))) {
        bool hasBlock = false;
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
            // Only units and nested wrappers count as blocks; leftover bookmarks or properties go
            // with the wrapper.
            if (isUnit(c) || isWrapper(c.name())) {
                hasBlock = true;
                break;
            }
        }
        if (hasBlock)
            break;
        // An emptied w:sdtContent is removed through its w:sdt, so no content control stays behind
        // without content.
        pugi::xml_node wrapper = !std::strcmp(parent.name(), "w:sdtContent") ? parent.parent() : parent;
        pugi::xml_node up = wrapper.parent();
        XmlTree::remove(wrapper);
        parent = up;
    }
}

} // namespace korvo::word
