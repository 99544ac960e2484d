#pragma once

#include <QList>
#include <QString>
#include <pugixml.hpp>

namespace korvo::word {

// The units of a document body: each paragraph (w:p) and each whole table (w:tbl), in order,
// including those wrapped in block-level content controls (w:sdt) or custom XML. The body's closing
// w:sectPr and other markers (bookmarks at body level) are not units.
class BodyUnits
{
public:
    enum class Kind
    {
        Paragraph,
        Table
    };

    static QList<pugi::xml_node> units(pugi::xml_node body);
    static pugi::xml_node first(pugi::xml_node body);
    static int count(pugi::xml_node body);
    static pugi::xml_node at(pugi::xml_node body, int index);
    static Kind kind(pugi::xml_node unit);
    static bool isUnit(pugi::xml_node node);

    // Text as a word processor's range shows it; a paragraph's ends in "\r".
    static QString text(pugi::xml_node unit);
    // Blank: a paragraph without characters — no text (spaces count), no tab or break, no picture,
    // drawing, text box, equation, embedded object, field or note reference. A table is never blank.
    static bool isBlank(pugi::xml_node unit);
    // True when the paragraph ends a section (carries w:pPr/w:sectPr).
    static bool endsSection(pugi::xml_node paragraph);

    // Removes a unit, and a content-control wrapper left empty by it.
    static void remove(pugi::xml_node unit);
};

} // namespace korvo::word
