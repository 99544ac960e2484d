#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::exchange {

// Import documents are examined byte by byte in the GBK encoding (code page 936): positions in a
// parameter line and answer lengths count bytes of that encoding, as the documents' authors count them.
//
// Qt hands GBK to ICU. Where ICU is missing, a stand-in keeps the byte lengths right: ASCII is one byte,
// every other character two bytes (0x80 0x80, which matches no ASCII test). Characters GBK cannot
// represent become "?" (one byte) with ICU.
class GbkText
{
public:
    static QByteArray encode(const QString& text);
    // The text that follows the first `count` bytes (a character cut in two is lost).
    static QString afterBytes(const QString& text, int count);
    // True when the real GBK converter is in use.
    static bool exact();
};

} // namespace korvo::exchange
