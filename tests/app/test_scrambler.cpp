/*
 * Tests Scrambler, which turns text into a string of decimal digits: a 39-digit key header
 * followed by three digits for each UTF-8 byte, each group a byte value 0 to 255. Anything not in
 * that shape reads back as empty. The byte-level cipher with an explicit three-number Key is
 * tested separately on 16-bit arithmetic.
 */
#include "app/Scrambler.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using korvo::app::Scrambler;

namespace {

// Anchored at both ends, and * also accepts the empty string; static so the pattern is compiled
// once.
bool allDigits(const QString& s)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    return digits.match(s).hasMatch();
}

TEST(Scrambler, EmptyTextIsTheKeyHeaderAlone)
{
    const QString digits = Scrambler::scramble(QString());
    // An empty text still carries the full 39-digit header.
    EXPECT_EQ(digits.size(), 39);
    EXPECT_TRUE(allDigits(digits));
    EXPECT_TRUE(Scrambler::unscramble(digits).isEmpty());
}

TEST(Scrambler, EveryWriteOfTheSameTextDiffersAndReadsBack)
{
    QStringList written;
    for (int i = 0; i < 5; ++i)
        written << Scrambler::scramble(QStringLiteral("ZELTKUSER"));
    for (int i = 0; i < written.size(); ++i) {
        // Nine ASCII letters give 9 bytes, so 39 + 27 = 66 digits; the header differs per call, so
        // each write differs.
        EXPECT_EQ(written[i].size(), 39 + 9 * 3);
        EXPECT_TRUE(allDigits(written[i]));
        EXPECT_EQ(Scrambler::unscramble(written[i]), QStringLiteral("ZELTKUSER"));
        for (int j = 0; j < i; ++j)
            EXPECT_NE(written[i], written[j]);
    }
}

TEST(Scrambler, ChineseTextTravelsAsUtf8)
{
    const QString text = QStringLiteral("考试培训 管理员·密码Ω");
    const QString digits = Scrambler::scramble(text);
    // Length comes from the UTF-8 size: each Chinese character here is three bytes, nine digits.
    EXPECT_EQ(digits.size(), 39 + text.toUtf8().size() * 3);
    EXPECT_EQ(Scrambler::unscramble(digits), text);
}

TEST(Scrambler, MalformedValuesReadAsEmpty)
{
    const QString good = Scrambler::scramble(QStringLiteral("KVORBDQEM"));
    ASSERT_EQ(Scrambler::unscramble(good), QStringLiteral("KVORBDQEM"));
    // The good value is 66 digits, so 65 leaves 26 digits after the header, not whole groups.
    EXPECT_TRUE(Scrambler::unscramble(good.chopped(1)).isEmpty()) << "not whole groups of three";
    EXPECT_TRUE(Scrambler::unscramble(good + QLatin1Char('7')).isEmpty());
    EXPECT_TRUE(Scrambler::unscramble(good.left(36)).isEmpty()) << "shorter than the key header";
    QString letter = good;
    // Position 45 is the first digit of the third byte group (groups start at 39, 42, 45).
    letter[45] = QLatin1Char('a');
    EXPECT_TRUE(Scrambler::unscramble(letter).isEmpty());
    QString overflow = good;
    // Digits 42 to 44 are the second byte group.
    overflow.replace(42, 3, QStringLiteral("256"));
    EXPECT_TRUE(Scrambler::unscramble(overflow).isEmpty()) << "a group above 255 is no byte";
    EXPECT_TRUE(Scrambler::unscramble(QStringLiteral("12")).isEmpty());
}

TEST(Scrambler, ByteScramblerWorksOnSixteenBits)
{
    // Worked by hand: 0x41 ^ 0x12 = 0x53, S = (0x53 + 0x1234) * 2 + 3 = 0x2511, 0x42 ^ 0x25 = 0x67.
    const Scrambler::Key small{0x1234, 2, 3};
    EXPECT_EQ(Scrambler::scrambleBytes("AB", small), QByteArray("\x53\x67"));
    EXPECT_EQ(Scrambler::unscrambleBytes("\x53\x67", small), QByteArray("AB"));

    // The product overflows 16 bits (and a signed int): (0x90 + 0x8000) * 0xFFFF + 1 = 0x7F71 on 16 bits.
    const Scrambler::Key wide{0x8000, 0xFFFF, 1};
    EXPECT_EQ(Scrambler::scrambleBytes(QByteArray("\x10\x10", 2), wide), QByteArray("\x90\x6F", 2));
    EXPECT_EQ(Scrambler::unscrambleBytes(QByteArray("\x90\x6F", 2), wide), QByteArray("\x10\x10", 2));
}

TEST(Scrambler, StoredValuesStayReadableAcrossVersions)
{
    // Installations share stored values: the fixed key and the format must never change. (K3 = 99999 is
    // used as 34463, its 16-bit value.)
    const QString stored = Scrambler::scramble(QStringLiteral("ZELTKUSER"), 256, 0, 99999);
    // With the key given explicitly the output is fixed, 66 digits as for any nine-byte text, so
    // it can be compared digit for digit.
    EXPECT_EQ(stored, QStringLiteral("147193096083185122065111002122237108023091195202210205211213195212"));
    EXPECT_EQ(Scrambler::unscramble(stored), QStringLiteral("ZELTKUSER"));
}

} // namespace
