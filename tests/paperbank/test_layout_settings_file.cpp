/*
 * Checks how LayoutSettingsFile reads and writes layout settings kept in an ini-style file, and
 * how LayoutSettings maps its fields to the choices of the settings window. Reading gives fixed
 * defaults for a missing, damaged or unreadable file, and writing updates its own keys while
 * keeping unrelated sections. A combination outside the window's choices has no choice and becomes
 * the default layout when made effective.
 */
#include "paperbank/LayoutSettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvo::paperbank;

namespace {

// Writes raw bytes, replacing earlier content; a failed open records a failure and returns from
// this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(LayoutSettingsFileTest, MissingOrDamagedFileGivesTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tkpb.ini"));
    // No file exists at this path yet, so this read gives the defaults.
    const LayoutSettings defaults = LayoutSettingsFile(path).read();
    EXPECT_EQ(defaults.sheet, Sheet::Octavo);
    EXPECT_TRUE(defaults.sealLine);
    EXPECT_EQ(defaults.sealLocation, SealLocation::Left);
    EXPECT_FALSE(defaults.singleColumn);
    EXPECT_TRUE(defaults.scoreBox);
    EXPECT_TRUE(defaults.frontOnly);
    EXPECT_EQ(defaults.sealContentForPrinting(),
              QStringLiteral("学校___________   班级_________   姓名__________   学号__________"));
    EXPECT_EQ(defaults.sealContentForDialog(), QStringLiteral("班级_________  学号__________"));
    EXPECT_EQ(defaults.choice(), SealAndColumns::LeftTwoColumns);

    // Three kinds of damage: binary noise with broken section headers, readable sections holding
    // values the reader does not accept, and a long run of one non-text byte.
    const QByteArray damaged[] = {
        QByteArray("\x00\xff\xfe[PageSetup\nPage=\x01\x02\n\n[[[", 24),
        QByteArray(
            "[PageSetup]\nPage=B5\n[FZSetup]\nSelected=maybe\nLocation=Middle\n[LanSetup]\nSingleLan=2\n"
            "[KuangSetup]\nChecked=\n[Zhengfan]\nOnlyZheng=ja\n"),
        QByteArray(5000, '\xee'),
    };
    for (const QByteArray& bytes : damaged) {
        writeFile(path, bytes);
        // On failure, prints the first 40 bytes in hex to tell the cases apart.
        EXPECT_EQ(LayoutSettingsFile(path).read(), defaults) << bytes.left(40).toHex().toStdString();
    }
    // A folder where the file should be.
    EXPECT_EQ(LayoutSettingsFile(dir.path()).read(), defaults);
}

TEST(LayoutSettingsFileTest, WritesItsKeysAndKeepsTheOthers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tkpb.ini"));
    // Older writers kept booleans as 1 and 0, and the paper bank writes the seal-line text.
    writeFile(path, "[FZSetup]\nContent=班级__ 姓名__\nSelected=0\n[Other]\nKey=kept\n");
    LayoutSettingsFile store(path);
    LayoutSettings s = store.read();
    EXPECT_FALSE(s.sealLine);
    EXPECT_EQ(s.sealContentForPrinting(), QStringLiteral("班级__ 姓名__"));

    s.sheet = Sheet::A4;
    // applyChoice sets the seal and column fields together from a single window choice.
    s.applyChoice(SealAndColumns::LeftImposed);
    s.scoreBox = false;
    s.frontOnly = false;
    s.organisation = QStringLiteral("第一中学");
    ASSERT_TRUE(store.writeLayout(s));
    EXPECT_EQ(store.read(), s);
    // The seal-line content is written by its own call and read back as the printing seal text.
    ASSERT_TRUE(store.setBindingLineContent(QStringLiteral("考号______")));
    EXPECT_EQ(store.read().sealContentForPrinting(), QStringLiteral("考号______"));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Booleans are written back as words rather than 1 and 0, and the unrelated Other section
    // keeps its key.
    EXPECT_TRUE(text.contains(QStringLiteral("Page=A4"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Key=kept")));
    EXPECT_TRUE(text.contains(QStringLiteral("Location=Left")));
    EXPECT_TRUE(text.contains(QStringLiteral("OnlyZheng=false")));
}

TEST(LayoutSettingsTest, ChoicesOfTheSettingsWindowAndWhatLiesOutsideThem)
{
    struct Case
    {
        Sheet sheet;
        bool seal;
        SealLocation location;
        bool single;
        std::optional<SealAndColumns> choice;
    };
    // Each combination of sheet, seal, seal location and columns maps either to one window choice
    // or to none.
    const Case cases[] = {
        {Sheet::Octavo, true, SealLocation::Top, true, SealAndColumns::TopOneColumn},
        {Sheet::A3, false, SealLocation::Top, true, SealAndColumns::NoSealOneColumn},
        {Sheet::A3, true, SealLocation::Left, false, SealAndColumns::LeftTwoColumns},
        {Sheet::Octavo, false, SealLocation::Left, false, SealAndColumns::NoSealTwoColumns},
        {Sheet::A4, true, SealLocation::Left, true, SealAndColumns::LeftImposed},
        {Sheet::Sixteenmo, false, SealLocation::Top, true, SealAndColumns::NoSealOneColumn},
        {Sheet::Octavo, true, SealLocation::Left, true, std::nullopt},
        {Sheet::A3, true, SealLocation::Top, false, std::nullopt},
        {Sheet::A4, true, SealLocation::Top, true, std::nullopt},
        {Sheet::Sixteenmo, false, SealLocation::Left, false, std::nullopt},
    };
    for (const Case& c : cases) {
        LayoutSettings s;
        s.sheet = c.sheet;
        s.sealLine = c.seal;
        s.sealLocation = c.location;
        s.singleColumn = c.single;
        EXPECT_EQ(s.choice(), c.choice) << int(c.sheet) << c.seal << int(c.location) << c.single;
        const LayoutSettings e = s.effective();
        // A combination that has a choice is already effective; one without falls back to octavo
        // with a left seal line and two columns.
        if (c.choice) {
            EXPECT_EQ(e, s);
        } else {
            EXPECT_EQ(e.sheet, Sheet::Octavo);
            EXPECT_EQ(e.choice(), SealAndColumns::LeftTwoColumns);
        }
    }
}

} // namespace
