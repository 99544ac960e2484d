/*
 * Derives texts to store beside a document from its body units. The first paragraph is searched
 * depth-first inside the table when the body opens with one, and the plain text joins every unit's
 * text, text boxes included.
 */
#include "word/DocumentText.h"

#include "word/BodyUnits.h"
#include "word/DocxPackage.h"
#include "word/TextExtractor.h"

#include <cstring>

namespace korvo::word {

QString DocumentText::firstParagraph(DocxPackage& document)
{
    pugi::xml_node unit = BodyUnits::first(document.body());
    if (unit && BodyUnits::kind(unit) == BodyUnits::Kind::Table)
        unit = unit.find_node([](pugi::xml_node n) { return !std::strcmp(n.name(), "w:p"); });
    // An empty body, or a leading table with no paragraph, still yields a lone paragraph mark.
    if (!unit)
        return QStringLiteral("\r");
    return TextExtractor::unitText(unit);
}

QString DocumentText::plainText(DocxPackage& document)
{
    QString out;
    for (pugi::xml_node unit : BodyUnits::units(document.body()))
        out += TextExtractor::unitText(unit, TextExtractor::TextBoxes::Include);
    return out;
}

} // namespace korvo::word
