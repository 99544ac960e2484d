/*
 * Turns a DOCX package into one MHTML message. HtmlWriter renders the document with its pictures
 * referenced by content ID. write() then wraps that HTML as a quoted-printable UTF-8 part and each
 * picture as a base64 part, all under one boundary. A fresh UUID names the boundary, is passed to
 * HtmlWriter and prefixes every Content-Location, so every part of one message shares it. Each
 * picture's header values pass through headerValue first.
 */
#include "word/MhtmlWriter.h"

#include "word/DocxPackage.h"
#include "word/WordError.h"

#include <QUuid>

namespace korvo::word {

// Lone CR bytes are dropped and each LF becomes CRLF. Printable ASCII other than '=' passes
// through, and so do space and tab unless they end a line. Every other byte becomes =XX with
// uppercase hex.
QByteArray MhtmlWriter::quotedPrintable(const QByteArray& data)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // A size guess only; the buffer still grows if most bytes need the three-byte form.
    out.reserve(data.size() * 3 / 2);
    int lineLength = 0;
    // Adds a soft break "=\r\n" before any token that would take the line past 75 characters, so
    // with its '=' a line stays within 76 and an =XX token is never split. Example: at length 74,
    // adding "=C3" gives 77 > 75, so the break comes first.
    auto put = [&](const char* s, int n) {
        if (lineLength + n > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out.append(s, n);
        lineLength += n;
    };
    for (int i = 0; i < data.size(); ++i) {
        const unsigned char c = uchar(data.at(i));
        if (c == '\n') {
            out += "\r\n";
            lineLength = 0;
            continue;
        }
        if (c == '\r')
            continue;
        // Whitespace at the end of a line or of the data is encoded, so "a \n" becomes "a=20\r\n"
        // and the space cannot be lost as trailing blank.
        const bool atLineEnd = i + 1 >= data.size() || data.at(i + 1) == '\n' || data.at(i + 1) == '\r';
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd)) {
            const char ch = char(c);
            put(&ch, 1);
        } else {
            // High nibble then low nibble: byte 0xC3 becomes "=C3".
            const char enc[3] = {'=', hex[c >> 4], hex[c & 15]};
            put(enc, 3);
        }
    }
    return out;
}

namespace {

// A header value: printable ASCII only, so that nothing in it can end the header line.
QByteArray headerValue(const QString& value)
{
    // Checks each UTF-16 unit against 0x20..0x7e, which also makes the toLatin1 conversion below
    // lossless.
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            throw WordError(WordError::Code::Corrupt,
                            QStringLiteral("not fit for a MIME header: %1").arg(value.toHtmlEscaped()));
    }
    return value.toLatin1();
}

} // namespace

QByteArray MhtmlWriter::write(DocxPackage& document, const QString& title, HtmlWriter::Metafiles metafiles)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray boundary = "----=_NextPart_korvo_" + id.toLatin1();
    HtmlWriter::Result r = HtmlWriter::write(document, HtmlWriter::ImageMode::ContentId, id, metafiles);
    // The title goes in only where the exact tag <meta charset="utf-8"> occurs in the HTML; if it
    // is absent, no title is added.
    if (!title.isEmpty())
        r.html.replace(
            QStringLiteral("<meta charset=\"utf-8\">"),
            QStringLiteral("<meta charset=\"utf-8\"><title>%1</title>").arg(title.toHtmlEscaped()));

    QByteArray out;
    out.reserve(r.html.size() * 2);
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/related; boundary=\"" + boundary + "\"; type=\"text/html\"\r\n\r\n";
    // Preamble before the first boundary, which MIME readers skip.
    out += "This is a single-file web page (MHTML).\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/html; charset=\"utf-8\"\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The HTML and every picture get locations under the same id folder.
    out += "Content-Location: http://localhost/" + id.toLatin1() + "/document.htm\r\n\r\n";
    out += quotedPrintable(r.html.toUtf8());
    // The next delimiter must start on a line of its own.
    out += "\r\n";
    for (const HtmlImage& img : r.images) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + headerValue(img.contentType) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-ID: <" + headerValue(img.contentId) + ">\r\n";
        out += "Content-Location: http://localhost/" + id.toLatin1() + "/document.files/" +
               headerValue(img.fileName) + "\r\n\r\n";
        const QByteArray b64 = img.data.toBase64();
        // Base64 is cut into lines of 76 characters, the last one shorter. An empty picture yields
        // no data lines.
        for (int i = 0; i < b64.size(); i += 76) {
            out += b64.mid(i, 76);
            out += "\r\n";
        }
    }
    // The closing delimiter carries the trailing "--".
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace korvo::word
