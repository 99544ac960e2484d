#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::word {

class DocxPackage;

// The single-file web copy of a document: a multipart/related message with the HTML (quoted-
// printable, UTF-8) first and each picture as a base64 part with a Content-ID that the HTML refers to
// by cid: (browsers resolve those, unlike file:// locations).
class MhtmlWriter
{
public:
    static QByteArray write(DocxPackage& document, const QString& title = QString());
    static QByteArray quotedPrintable(const QByteArray& data);
};

} // namespace korvo::word
