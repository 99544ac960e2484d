/*
 * Turns text into a string of decimal digits and back. scramble builds a 13-byte header from the
 * per-value key: K1 as three digits, K2 and K3 as five each. The header is scrambled with FixedKey
 * and the UTF-8 text with the per-value key, and each byte is written as three digits. unscramble
 * reverses these steps, returning an empty text on any malformed input. run is the one byte
 * routine for both directions, and clockKey supplies the keys for the one-argument scramble.
 */
#include "app/Scrambler.h"

#include <QDateTime>
#include <atomic>
#include <optional>

namespace korvo::app {
namespace {

// The state s starts at key.start, and each output byte is the input XOR the high byte of s; for
// example, a start of 0x1234 XORs the first byte with 0x12.
QByteArray run(const QByteArray& in, Scrambler::Key key, bool forward)
{
    QByteArray out(in.size(), Qt::Uninitialized);
    quint32 s = key.start;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const quint8 b = static_cast<quint8>(in[i]);
        const quint8 o = b ^ static_cast<quint8>(s >> 8);
        out[i] = static_cast<char>(o);
        // Both directions feed the scrambled byte into the state, so the two states stay in step
        // and unscrambleBytes(scrambleBytes(x, k), k) gives back x.
        const quint32 c = forward ? o : b;
        // 32-bit arithmetic cut to 16 bits: the same result as unsigned 16-bit wrap-around.
        s = (((c + s) & 0xFFFF) * key.multiplier + key.addend) & 0xFFFF;
    }
    return out;
}

// Each byte is taken as 0..255 and zero-padded to three digits, so 7 becomes "007" and 200 stays
// "200". The output is always three times the byte count, which fromDigits relies on.
QString toDigits(const QByteArray& bytes)
{
    QString digits;
    digits.reserve(bytes.size() * 3);
    for (char ch : bytes)
        digits += QStringLiteral("%1").arg(static_cast<quint8>(ch), 3, 10, QLatin1Char('0'));
    return digits;
}

// The bytes of a digit string, or nothing when it is not whole groups of three digits below 256.
std::optional<QByteArray> fromDigits(const QString& digits)
{
    if (digits.size() % 3 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); i += 3) {
        int value = 0;
        for (qsizetype j = i; j < i + 3; ++j) {
            const QChar ch = digits[j];
            // Only ASCII '0'..'9' pass; any other character, including non-ASCII digits, rejects
            // the whole string.
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (ch.unicode() - '0');
        }
        // A group such as "256" or "999" cannot be a byte.
        if (value > 255)
            return std::nullopt;
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// Parses ASCII decimal digits, and an empty text gives 0. Here it only receives 3 or 5 bytes, so
// the value stays below 100000.
std::optional<int> decimal(const QByteArray& text)
{
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

} // namespace

QByteArray Scrambler::scrambleBytes(const QByteArray& clear, Key key)
{
    return run(clear, key, true);
}

QByteArray Scrambler::unscrambleBytes(const QByteArray& scrambled, Key key)
{
    return run(scrambled, key, false);
}

QString Scrambler::scramble(const QString& text)
{
    int k1 = 0, k2 = 0, k3 = 0;
    clockKey(&k1, &k2, &k3);
    return scramble(text, k1, k2, k3);
}

// K1 must be 256..999 so that it takes exactly three digits and the header is 13 bytes. For
// example, 512, 42 and 7 give "5120004200007".
QString Scrambler::scramble(const QString& text, int k1, int k2, int k3)
{
    Q_ASSERT(k1 >= 256 && k1 <= 999 && k2 >= 0 && k2 < 100000 && k3 >= 0 && k3 < 100000);
    const QByteArray header = QByteArray::number(k1) + QByteArray::number(k2).rightJustified(5, '0') +
                              QByteArray::number(k3).rightJustified(5, '0');
    // K2 and K3 above 65535 are cut to 16 bits, and unscramble casts the decimals it reads the
    // same way, so both sides use the same key.
    const Key own{static_cast<quint16>(k1), static_cast<quint16>(k2), static_cast<quint16>(k3)};
    return toDigits(scrambleBytes(header, FixedKey)) + toDigits(scrambleBytes(text.toUtf8(), own));
}

QString Scrambler::unscramble(const QString& digits)
{
    // Fewer than 39 digits cannot hold the header. The empty result matches what an empty text
    // scrambles back to.
    if (digits.size() < HeaderDigits)
        return {};
    const auto bytes = fromDigits(digits);
    if (!bytes)
        return {};
    // The first 13 bytes are the 39 header digits.
    const QByteArray header = unscrambleBytes(bytes->left(13), FixedKey);
    const auto k1 = decimal(header.left(3));
    const auto k2 = decimal(header.mid(3, 5));
    const auto k3 = decimal(header.mid(8, 5));
    // A header byte that is not a digit, for example from corrupted digits, yields an empty text.
    if (!k1 || !k2 || !k3)
        return {};
    const Key own{static_cast<quint16>(*k1), static_cast<quint16>(*k2), static_cast<quint16>(*k3)};
    return QString::fromUtf8(unscrambleBytes(bytes->mid(13), own));
}

void Scrambler::clockKey(int* k1, int* k2, int* k3)
{
    // Counts the keys drawn, so that writes within the same millisecond still get different keys.
    static std::atomic<qint64> drawn{0};

    const QDateTime now = QDateTime::currentDateTime();
    *k1 = now.time().msec();
    if (*k1 < 256)
        *k1 += 256;
    *k2 = static_cast<int>((now.date().toJulianDay() * 37 + now.time().second()) % 100000);
    *k3 = static_cast<int>((now.time().msecsSinceStartOfDay() + drawn++) % 100000);
}

} // namespace korvo::app
