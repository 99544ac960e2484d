#pragma once

#include <QString>

namespace korvo::word {

class DocxPackage;

// Texts of a document for storing beside it.
class DocumentText
{
public:
    // The first paragraph with its closing "\r" (a document starting with a table: the first
    // paragraph of its first cell).
    static QString firstParagraph(DocxPackage& document);
    // Everything, for full-text search: paragraphs end in "\r", cells in "\r\a", text boxes once.
    static QString plainText(DocxPackage& document);
};

} // namespace korvo::word
