/*
 * Parses an MHTML multipart message in tests into parts, each with lower-cased headers and a
 * decoded body. The boundary is taken from the message headers, which end at the first blank line.
 * Each part is the text between one boundary line and the next. Its body is decoded as base64 or
 * quoted-printable according to its Content-Transfer-Encoding, and left as it is otherwise.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>

namespace korvo::word::test {

// A part of a multipart (MHTML) message with its body decoded.
struct MimePart
{
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;                      // decoded
};

// A "=" followed by CRLF is a soft line break and is dropped. Any other "=" takes the next two
// characters as hex, so "=41" becomes the byte 0x41. All other bytes are copied unchanged.
inline QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '=' && i + 2 < in.size() && in.at(i + 1) == '\r' && in.at(i + 2) == '\n') {
            i += 2;
        } else if (in.at(i) == '=' && i + 2 < in.size()) {
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(in.at(i));
        }
    }
    return out;
}

inline QList<MimePart> parseMultipart(const QByteArray& message, QByteArray* boundaryOut = nullptr)
{
    const QRegularExpression re(QStringLiteral("boundary=\"([^\"]+)\""));
    const auto m = re.match(QString::fromLatin1(message.left(message.indexOf("\r\n\r\n"))));
    if (!m.hasMatch())
        return {};
    // Boundary lines in the body carry two leading dashes in front of the declared value.
    const QByteArray boundary = "--" + m.captured(1).toLatin1();
    if (boundaryOut)
        *boundaryOut = boundary;
    QList<MimePart> parts;
    // Only a boundary followed directly by CRLF opens a part. The closing boundary has "--" after
    // it, so the next search fails there and the loop stops.
    int pos = message.indexOf(boundary + "\r\n");
    while (pos >= 0) {
        const int start = pos + boundary.size() + 2;
        // The CRLF in front of the next boundary belongs to the boundary, so it is left out of the
        // part.
        int end = message.indexOf("\r\n" + boundary, start);
        if (end < 0)
            break;
        const QByteArray raw = message.mid(start, end - start);
        const int split = raw.indexOf("\r\n\r\n");
        MimePart part;
        // The header block is split on '\n' and the trailing '\r' is removed by trimmed().
        for (const QByteArray& line : raw.left(split).split('\n')) {
            const int colon = line.indexOf(':');
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const QByteArray body = raw.mid(split + 4);
        const QByteArray enc = part.headers.value("content-transfer-encoding");
        part.body = enc == "base64"             ? QByteArray::fromBase64(body)
                    : enc == "quoted-printable" ? decodeQuotedPrintable(body)
                                                : body;
        parts.append(part);
        // The search resumes at end+2, the start of the boundary that closed this part, so that
        // boundary can open the next part.
        pos = message.indexOf(boundary + "\r\n", end + 2);
    }
    return parts;
}

} // namespace korvo::word::test
