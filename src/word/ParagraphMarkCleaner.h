#pragma once

#include <pugixml.hpp>

namespace korvo::word {

class DocxPackage;

// Replaces each pair of paragraph marks by one, until none is left: removes every blank paragraph
// that directly follows another paragraph. Kept: a paragraph that ends a section, the last paragraph
// of a table cell, a paragraph after a table or at the start of its container. Bookmarks of a removed
// paragraph move to the paragraph before it.
class ParagraphMarkCleaner
{
public:
    // Returns the number of paragraphs removed.
    static int removeDoubleParagraphMarks(DocxPackage& document);
    static int removeDoubleParagraphMarks(pugi::xml_node container);
};

} // namespace korvo::word
