/*
 * Scans the body and nested containers, holding the containers still to be scanned in a vector.
 * Within each container it first collects the blank paragraphs whose previous block is a
 * paragraph, then removes them. Collecting first keeps the sibling loop from stepping onto a node
 * that was removed under it. Bookmarks of a removed paragraph move to the paragraph before it.
 */
#include "word/ParagraphMarkCleaner.h"

#include "word/BodyUnits.h"
#include "word/DocxPackage.h"
#include "word/XmlIo.h"
#include "word/XmlTree.h"

#include <cstring>
#include <vector>

namespace korvo::word {

namespace {

// Skips non-elements, bookmarks and proofing marks. Returns an empty node when nothing precedes,
// so a paragraph first in its container is never removed.
pugi::xml_node previousBlock(pugi::xml_node n)
{
    for (pugi::xml_node c = n.previous_sibling(); c; c = c.previous_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (is(c, "w:bookmarkStart") || is(c, "w:bookmarkEnd") || is(c, "w:proofErr"))
            continue;
        return c;
    }
    return {};
}

// Only a direct child of w:tc counts. It is the last paragraph when no w:p or w:tbl follows it,
// and a cell must keep one.
bool isLastParagraphOfCell(pugi::xml_node p)
{
    if (!is(p.parent(), "w:tc"))
        return false;
    for (pugi::xml_node c = p.next_sibling(); c; c = c.next_sibling()) {
        if (is(c, "w:p") || is(c, "w:tbl"))
            return false;
    }
    return true;
}

} // namespace

int ParagraphMarkCleaner::removeDoubleParagraphMarks(DocxPackage& document)
{
    return removeDoubleParagraphMarks(document.body());
}

int ParagraphMarkCleaner::removeDoubleParagraphMarks(pugi::xml_node top)
{
    int removed = 0;
    // Table cells and content controls nest: they wait on a list instead of the call stack.
    std::vector<pugi::xml_node> containers{top};
    while (!containers.empty()) {
        const pugi::xml_node container = containers.back();
        containers.pop_back();
        std::vector<pugi::xml_node> doomed;
        for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
            if (is(c, "w:tbl")) {
                for (pugi::xml_node tr : c.children("w:tr"))
                    for (pugi::xml_node tc : tr.children("w:tc"))
                        containers.push_back(tc);
            } else if (is(c, "w:sdt")) {
                // A w:sdt without w:sdtContent gives an empty node, whose child loop does nothing.
                containers.push_back(c.child("w:sdtContent"));
            } else if (is(c, "w:p") && BodyUnits::isBlank(c) && !BodyUnits::endsSection(c) &&
                       !isLastParagraphOfCell(c)) {
                // Tested before any removal, so in P, blank1, blank2 both blanks are doomed:
                // blank2's previous block is blank1, still a paragraph.
                pugi::xml_node prev = previousBlock(c);
                if (prev && is(prev, "w:p"))
                    doomed.push_back(c);
            }
        }
        for (pugi::xml_node p : doomed) {
            // Doomed paragraphs are handled in document order, so earlier doomed ones are already
            // gone and prev is a kept paragraph.
            pugi::xml_node prev = previousBlock(p);
            // A paragraph before it may be doomed as well; bookmarks travel to the nearest kept one.
            for (pugi::xml_node c = p.first_child(); c;) {
                pugi::xml_node next = c.next_sibling();
                if (is(c, "w:bookmarkStart") || is(c, "w:bookmarkEnd"))
                    prev.append_move(c);
                c = next;
            }
            XmlTree::remove(p);
            ++removed;
        }
    }
    return removed;
}

} // namespace korvo::word
