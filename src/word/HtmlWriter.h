#pragma once

#include "word/HtmlImage.h"

#include <QList>
#include <QString>

namespace korvo::word {

class DocxPackage;

// Renders a document as HTML: paragraphs with alignment and list numbers, runs with font, size,
// bold, italic, underline, colour, sub/superscript, tables with spans, pictures, equations as text
// with sub/superscripts, text boxes once, external hyperlinks.
class HtmlWriter
{
public:
    enum class ImageMode
    {
        DataUri,   // pictures inline as data: URIs (one self-contained HTML file)
        ContentId, // cid: references to parts of a multipart message (MHTML)
    };

    struct Result
    {
        QString html;
        QList<HtmlImage> images; // filled for ContentId
    };

    static Result write(DocxPackage& document, ImageMode mode, const QString& idDomain = QString());
    // A self-contained HTML page for viewing.
    static QString toHtml(DocxPackage& document);
};

} // namespace korvo::word
