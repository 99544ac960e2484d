#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace korvo::app {

// The scrambled form in which the database login is stored in the settings: decimal digits, three per
// byte. Digits 1-9 hold the value's own start K1 (as three characters), 10-24 the multiplier K2 and
// 25-39 the addend K3 (five characters each), all scrambled with the fixed key; the rest is the UTF-8
// text scrambled with (K1, K2, K3). This keeps the login out of plain sight; it is not encryption, which
// is why the settings file is also readable by its owner only.
class Scrambler
{
public:
    struct Key
    {
        quint16 start = 0;
        quint16 multiplier = 0;
        quint16 addend = 0;
        bool operator==(const Key&) const = default;
    };

    // Shared by every installation that reads the same stored values: never change it.
    static constexpr Key FixedKey{41273, 30497, 17839};
    // Length of the key header in digits: an empty text scrambles to exactly this many.
    static constexpr int HeaderDigits = 39;

    // Scrambles text with a fresh per-value key, so writing the same text twice gives different digits.
    static QString scramble(const QString& text);
    // Scrambles text with the given per-value key (K1 must be 256..999, K2 and K3 below 100000).
    static QString scramble(const QString& text, int k1, int k2, int k3);
    // The clear text, or an empty text when digits is not a well-formed scrambled value.
    static QString unscramble(const QString& digits);

    // The byte scrambler: out = b XOR (S >> 8), then S = (c + S) * M + A on 16 bits, where c is the
    // scrambled byte (the output when scrambling, the input when unscrambling).
    static QByteArray scrambleBytes(const QByteArray& clear, Key key);
    static QByteArray unscrambleBytes(const QByteArray& scrambled, Key key);

    // A per-value key from the clock: K1 from the milliseconds (raised by 256 below 256), K2 from the
    // date and K3 from the time of day (plus a count of the keys drawn, so that calls in quick succession
    // still differ).
    static void clockKey(int* k1, int* k2, int* k3);
};

} // namespace korvo::app
