/*
 * Checks that TempFiles gives distinct names with the prefix in the chosen folder without creating
 * any file. It falls back to the system temporary folder, returns an empty name for a folder that
 * does not exist, and withSuffix and uniqueFile put the requested extension on such a name.
 */
#include "app/TempFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using korvo::app::TempFiles;

namespace {

TEST(TempFiles, UniqueNamesWithThePrefixLeaveNoFileBehind)
{
    QTemporaryDir dir;
    const QString a = TempFiles::uniqueName(QStringLiteral("NS_"), dir.path());
    const QString b = TempFiles::uniqueName(QStringLiteral("NS_"), dir.path());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("NS_")));
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(a));
    // Only a name is produced and the folder stays empty, so a caller must create the file itself.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // The default folder is the system's temporary folder.
    EXPECT_EQ(QFileInfo(TempFiles::uniqueName(QStringLiteral("TMP_"))).absolutePath(),
              QFileInfo(QDir::tempPath()).absoluteFilePath());

    // A folder that does not exist gives an empty string rather than a path inside it.
    EXPECT_TRUE(
        TempFiles::uniqueName(QStringLiteral("NS_"), dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(TempFiles, SuffixReplacesTheExtension)
{
    // A dot in a parent folder is not taken as an extension, so the suffix is appended here;
    // below, an existing .tmp is replaced.
    EXPECT_EQ(TempFiles::withSuffix(QStringLiteral("/tmp/x.y/NS_abc123"), QStringLiteral(".DOC")),
              QStringLiteral("/tmp/x.y/NS_abc123.DOC"));
    EXPECT_EQ(TempFiles::withSuffix(QStringLiteral("/tmp/NS_abc.tmp"), QStringLiteral(".mht")),
              QStringLiteral("/tmp/NS_abc.mht"));

    QTemporaryDir dir;
    const QString doc = TempFiles::uniqueFile(QStringLiteral("Ti_"), QStringLiteral(".DOC"), dir.path());
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_TRUE(doc.endsWith(QStringLiteral(".DOC")));
    EXPECT_TRUE(QFileInfo(doc).fileName().startsWith(QStringLiteral("Ti_")));
    EXPECT_FALSE(QFileInfo::exists(doc));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
