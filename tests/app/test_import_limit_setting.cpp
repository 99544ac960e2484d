// The stored-size limit of Word imports, kept in megabytes with the other settings.
#include "app/Settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvo::app;

// The limit is stored in megabytes and read in bytes: with no file it is 512 MB, 512 << 20 =
// 536870912 bytes.
TEST(ImportLimitSetting, DefaultWrittenAndUnusableValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KorvoDb.ini"));
    Settings settings(path);
    EXPECT_EQ(settings.importLimit(), qint64(512) << 20);

    // The written 64 is read back by a new Settings on the same file and lies under the
    // MaxStoredMB key as a plain number.
    ASSERT_TRUE(settings.writeImportLimitMB(64));
    EXPECT_EQ(Settings(path).importLimit(), qint64(64) << 20);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat)
                  .value(QStringLiteral("software/KorvoDb/Import/MaxStoredMB"))
                  .toInt(),
              64);

    // Zero, negative, non-numeric and far too large values (2^40 MB) each fall back to the 512 MB
    // default.
    for (const QVariant& bad :
         {QVariant(0), QVariant(-5), QVariant(QStringLiteral("lots")), QVariant(qint64(1) << 40)}) {
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue(QStringLiteral("software/KorvoDb/Import/MaxStoredMB"), bad);
        // sync writes the raw value to the file before the next Settings reads it.
        raw.sync();
        EXPECT_EQ(Settings(path).importLimit(), qint64(512) << 20) << bad.toString().toStdString();
    }
}
