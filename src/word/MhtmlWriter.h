#pragma once

#include "word/HtmlWriter.h"

#include <QByteArray>
#include <QString>

namespace korvo::word {

class DocxPackage;

// The single-file web copy of a document: a multipart/related message with the HTML (quoted-
// printable, UTF-8) first and each picture as a base64 part with a Content-ID that the HTML refers to
// by cid: (browsers resolve those, unlike file:// locations). Windows metafile pictures are carried as
// PNG or as a placeholder picture (see HtmlWriter).
class MhtmlWriter
{
public:
    // Throws WordError when the document cannot be read, or a picture's content type or name is not
    // fit for a MIME header (a line break in it would start a header of its own).
    static QByteArray write(DocxPackage& document, const QString& title = QString(),
                            HtmlWriter::Metafiles metafiles = HtmlWriter::Metafiles::Convert);
    static QByteArray quotedPrintable(const QByteArray& data);
};

} // namespace korvo::word
