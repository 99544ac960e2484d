#pragma once

#include "word/HtmlImage.h"

#include <QList>
#include <QString>

namespace korvo::word {

class DocxPackage;

// Renders a document as HTML: paragraphs with alignment and list numbers, runs with font, size,
// bold, italic, underline, colour, sub/superscript, right-to-left runs, ruby text, tables with spans
// (also rows and cells in content controls), pictures, equations as text with sub/superscripts, text
// boxes once (also in groups, also holding pictures), external hyperlinks; inserted and moved-here
// text is shown, deleted and moved-away text is not. Windows metafile pictures, which browsers do not
// show, become PNG or a placeholder naming the object (MetafilePictures). The walk does not recurse.
//
// Throws WordError when a part is damaged or a picture's content type is no MIME type.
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

    enum class Metafiles
    {
        Convert,     // through LibreOffice when it is installed (one run per document)
        Placeholder, // never start LibreOffice: earlier conversions, else placeholders
    };

    static Result write(DocxPackage& document, ImageMode mode, const QString& idDomain = QString(),
                        Metafiles metafiles = Metafiles::Convert);
    // A self-contained HTML page for viewing.
    static QString toHtml(DocxPackage& document, Metafiles metafiles = Metafiles::Convert);
};

} // namespace korvo::word
