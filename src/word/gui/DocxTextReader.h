#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QTextDocument;

namespace korvo::word {

class DocxPackage;

// Builds the editor's rich text from a document's body: paragraphs (alignment, spacing, indents),
// runs (fonts, size, bold, italic, underline, strike-through, sub/superscript, colours), pictures,
// simple tables and lists. What it cannot show as rich text (equations, text boxes, fields, embedded
// objects, complex tables ...) becomes an opaque object that keeps the original XML. Every format
// carries the original properties so that DocxTextWriter can write back only what was changed.
class DocxTextReader
{
public:
    // Replaces the content of `document`. Throws WordError when a part is damaged.
    static void read(DocxPackage& package, QTextDocument* document);

    // The resource name of a picture. Pictures are named by their content, so that the same picture in
    // two documents has one name and two different ones never share a name when content moves between
    // editors.
    static QUrl mediaName(const QByteArray& bytes, const QString& suffix);
};

} // namespace korvo::word
