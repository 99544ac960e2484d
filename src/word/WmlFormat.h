#pragma once

#include "word/ParagraphFormat.h"
#include "word/RunFormat.h"

#include <QString>
#include <pugixml.hpp>

namespace korvo::word {

// Writes formatting and runs as WordprocessingML.
class WmlFormat
{
public:
    static void applyRunFormat(pugi::xml_node rPr, const RunFormat& format);
    static void applyParagraphFormat(pugi::xml_node paragraph, const ParagraphFormat& format);
    // Appends runs for `text` ("\t" tab, "\v" line break) to a paragraph; returns the last run.
    static pugi::xml_node appendText(pugi::xml_node paragraph, const QString& text, const RunFormat& format);
    // A complex field (PAGE, NUMPAGES ...) with a cached result.
    static void appendField(pugi::xml_node paragraph, const QString& instruction, const QString& cachedResult,
                            const RunFormat& format);
    static const char* alignmentValue(Alignment alignment);
    static QString escape(const QString& text);
    // Declares on a part's root the standard prefixes this engine writes, where missing.
    static void ensureNamespaces(pugi::xml_node root);
};

} // namespace korvo::word
