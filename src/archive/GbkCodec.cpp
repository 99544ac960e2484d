/*
 * Converts between QString and GBK bytes through Qt's string codecs when a GBK converter exists,
 * and handles only ASCII otherwise. Whether one exists is checked once and kept in a
 * function-local static.
 */
#include "archive/GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvo::archive {

namespace {

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool GbkCodec::available()
{
    static const bool valid = QStringEncoder("GBK").isValid() && QStringDecoder("GBK").isValid();
    return valid;
}

std::optional<QByteArray> GbkCodec::encode(const QString& text)
{
    if (!available()) {
        const QByteArray latin = text.toLatin1();
        if (!isAscii(latin) || latin.size() != text.size())
            return std::nullopt;
        return latin;
    }
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text);
    // ICU puts a substitute in place of a character GBK lacks without flagging an error: only the
    // way back shows it.
    if (encoder.hasError() || decode(bytes) != text)
        return std::nullopt;
    return bytes;
}

QString GbkCodec::decode(const QByteArray& bytes)
{
    // ASCII is the same in GBK, so it converts without needing the converter.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (!available()) {
        QString text;
        for (const char c : bytes)
            text += uchar(c) < 0x80 ? QChar(QLatin1Char(c)) : QChar(QChar::ReplacementCharacter);
        return text;
    }
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

} // namespace korvo::archive
