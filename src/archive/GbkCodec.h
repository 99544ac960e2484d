#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvo::archive {

// The GBK encoding (code page 936), in which archives keep their title, stored names and file list, as
// the archives' other readers and writers do. Qt hands the conversion to ICU; without ICU only ASCII,
// which GBK keeps as it is, can be converted.
class GbkCodec
{
public:
    // True when the real converter is there.
    static bool available();
    // The text in GBK, or nothing when a character has no GBK form (or it is not ASCII and there is
    // no converter): such a text would come back as another text.
    static std::optional<QByteArray> encode(const QString& text);
    // GBK bytes as text; a byte sequence that is no GBK becomes U+FFFD.
    static QString decode(const QByteArray& bytes);
};

} // namespace korvo::archive
