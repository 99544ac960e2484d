#include "exchange/GbkText.h"

#include "archive/GbkCodec.h"

#include <QStringEncoder>

namespace korvo::exchange {

namespace {

bool haveGbk()
{
    return archive::GbkCodec::available();
}

} // namespace

QByteArray GbkText::encode(const QString& text)
{
    if (haveGbk()) {
        QStringEncoder encoder("GBK");
        return encoder.encode(text);
    }
    QByteArray out;
    out.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        // A surrogate pair is one character and takes two bytes, not four. For example, "a" plus
        // an emoji encodes to three bytes.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append("\x80\x80", 2);
    }
    return out;
}

QString GbkText::afterBytes(const QString& text, int count)
{
    if (haveGbk()) {
        // The first count bytes are dropped and the rest decoded, so a character split at the cut
        // is lost in decoding.
        return archive::GbkCodec::decode(encode(text).mid(count));
    }
    int bytes = 0;
    int i = 0;
    while (i < text.size() && bytes < count) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // For example, "$中x" with count 2 gives "x": '$' brings 1 byte, '中' brings the total to 3,
        // and the straddling character is skipped.
        bytes += text.at(i).unicode() < 0x80 ? 1 : 2;
        i += pair ? 2 : 1;
    }
    return text.mid(i);
}

bool GbkText::exact()
{
    return haveGbk();
}

} // namespace korvo::exchange
