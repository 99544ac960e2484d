#pragma once

#include <QString>
#include <pugixml.hpp>

namespace korvo::word {

// Plain text of WordprocessingML content as a word processor shows it: w:t and math text, tabs as
// "\t", line breaks as "\v", page and column breaks as "\f"; field codes, deleted and moved-away
// text and the VML fallback copies of drawings are skipped. Content controls and custom XML are read
// through wherever they sit (around rows or cells, in cells, in text boxes). The walk does not
// recurse, whatever the nesting.
class TextExtractor
{
public:
    enum class TextBoxes
    {
        Skip,
        Include
    };

    // Characters of a paragraph without its closing mark.
    static QString paragraphCharacters(pugi::xml_node paragraph, TextBoxes boxes = TextBoxes::Skip);
    // A paragraph's text ends in "\r"; a table's text holds each cell's paragraphs, cells ending in
    // "\r\a" like a word processor's range text, rows ending in "\r\a".
    static QString unitText(pugi::xml_node unit, TextBoxes boxes = TextBoxes::Skip);
};

} // namespace korvo::word
