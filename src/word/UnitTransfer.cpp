/*
 * Moves body units between two packages. A ContentImporter copies each unit into the target before
 * an insertion point. The cut and remove paths then delete the unit from the source, adding one
 * empty paragraph when the body has no units left. Every "append at the end" path goes through
 * endInsertionPoint, so pasted content lands before a trailing empty paragraph or the closing
 * section properties.
 */
#include "word/UnitTransfer.h"

#include "word/BodyUnits.h"
#include "word/ContentImporter.h"
#include "word/DocxPackage.h"
#include "word/XmlTree.h"

#include <cstring>

namespace korvo::word {

namespace {

// True only for a w:p that does not end a section and whose element children are all w:pPr;
// non-element children such as whitespace text are ignored, so a paragraph holding just w:pPr
// counts as empty.
bool isEmptyParagraph(pugi::xml_node p)
{
    if (std::strcmp(p.name(), "w:p") != 0 || BodyUnits::endsSection(p))
        return false;
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && std::strcmp(c.name(), "w:pPr") != 0)
            return false;
    }
    return true;
}

pugi::xml_node lastBodyBlock(pugi::xml_node body)
{
    for (pugi::xml_node c = body.last_child(); c; c = c.previous_sibling()) {
        if (c.type() == pugi::node_element && std::strcmp(c.name(), "w:sectPr") != 0)
            return c;
    }
    return {};
}

// The body's closing section properties; looked up from the end, since bodies get long.
pugi::xml_node closingSectPr(pugi::xml_node body)
{
    for (pugi::xml_node c = body.last_child(); c; c = c.previous_sibling()) {
        if (c.type() == pugi::node_element)
            return std::strcmp(c.name(), "w:sectPr") == 0 ? c : pugi::xml_node();
    }
    return {};
}

void removeUnitKeepingOneParagraph(DocxPackage& document, pugi::xml_node unit)
{
    pugi::xml_node body = document.body();
    XmlTree::removeChildren(unit); // deepest first: a unit may nest elements very deeply
    BodyUnits::remove(unit);
    // A body with no units left gets one bare w:p, put before the closing section properties so
    // those stay last.
    if (!BodyUnits::first(body)) {
        pugi::xml_node sectPr = closingSectPr(body);
        if (sectPr)
            body.insert_child_before("w:p", sectPr);
        else
            body.append_child("w:p");
    }
}

} // namespace

// Example: a body ending in a paragraph with text, an empty w:p and w:sectPr yields the empty
// paragraph, so pastes go above it; one ending in w:tbl and w:sectPr yields the w:sectPr; a body
// with neither yields null, which means append.
pugi::xml_node UnitTransfer::endInsertionPoint(pugi::xml_node body)
{
    pugi::xml_node last = lastBodyBlock(body);
    if (last && isEmptyParagraph(last))
        return last;
    return closingSectPr(body);
}

pugi::xml_node UnitTransfer::appendUnit(DocxPackage& source, pugi::xml_node unit, DocxPackage& target)
{
    ContentImporter importer(source, target);
    pugi::xml_node body = target.body();
    return importer.importNode(unit, body, endInsertionPoint(body));
}

pugi::xml_node UnitTransfer::cutFirstUnit(DocxPackage& source, DocxPackage& target)
{
    pugi::xml_node unit = BodyUnits::first(source.body());
    if (!unit)
        return {};
    // The copy is made before the removal, while the unit is still in the source tree.
    pugi::xml_node copy = appendUnit(source, unit, target);
    removeUnitKeepingOneParagraph(source, unit);
    return copy;
}

void UnitTransfer::removeFirstUnit(DocxPackage& document)
{
    if (pugi::xml_node unit = BodyUnits::first(document.body()))
        removeUnitKeepingOneParagraph(document, unit);
}

QList<pugi::xml_node> UnitTransfer::insertDocument(DocxPackage& target, DocxPackage& source, int unitIndex)
{
    pugi::xml_node body = target.body();
    // A negative index, or one BodyUnits::at finds nothing for, falls back to the end position;
    // copies go into the found unit's parent so they become its siblings.
    pugi::xml_node before = unitIndex >= 0 ? BodyUnits::at(body, unitIndex) : pugi::xml_node();
    pugi::xml_node parent = before ? before.parent() : body;
    if (!before)
        before = endInsertionPoint(body);
    ContentImporter importer(source, target);
    QList<pugi::xml_node> out;
    // Every copy is inserted before the same node, so the source's unit order is kept.
    for (pugi::xml_node unit : BodyUnits::units(source.body()))
        out.append(importer.importNode(unit, parent, before));
    return out;
}

} // namespace korvo::word
