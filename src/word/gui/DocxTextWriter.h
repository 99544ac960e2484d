#pragma once

#include <QByteArray>

class QTextDocument;

namespace korvo::word {

class DocxPackage;

// Writes the editor's rich text back as DOCX. The body is rebuilt from the text, starting from the
// original properties of every paragraph, run, table and cell and changing only what differs from
// them (so unknown properties, styles and list definitions survive); opaque objects are written back
// as the XML they hold, with their pictures and embedded parts. Everything outside the body (styles,
// numbering, headers and footers, the last section's page setup) comes from the original package.
class DocxTextWriter
{
public:
    // `original` is the loaded DOCX; empty means a new document. Throws WordError when it cannot be
    // read.
    static QByteArray write(const QTextDocument* document, const QByteArray& original);
    static DocxPackage writePackage(const QTextDocument* document, const QByteArray& original);
};

} // namespace korvo::word
