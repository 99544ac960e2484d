#pragma once

#include <pugixml.hpp>

namespace korvo::word {

// Word refuses property elements out of schema order: these helpers find or insert a child of
// w:pPr, w:rPr, w:sectPr, w:tblPr or w:tcPr at its proper place.
class ElementOrder
{
public:
    // The child `name` of `parent`, created at its schema position when missing.
    static pugi::xml_node child(pugi::xml_node parent, const char* name);
    // A fresh child `name` (an existing one is replaced), at its schema position.
    static pugi::xml_node replaceChild(pugi::xml_node parent, const char* name);
    // The property element (w:pPr of a paragraph, w:rPr of a run, ...) as the first child.
    static pugi::xml_node properties(pugi::xml_node owner, const char* name);
};

} // namespace korvo::word
