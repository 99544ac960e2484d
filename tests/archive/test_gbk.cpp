// Titles, stored names and file lists are GBK text, as the archives of the format's other writers and
// readers have them. bck_tool.py beside this file writes and reads archives on its own (Python's gbk
// codec and zlib), so both directions are checked against a second implementation.
#include "ArchiveTestUtil.h"

#include "archive/GbkCodec.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvo::archive;
using namespace korvo::archive::test;

namespace {

// The system's Python when there is one: a version manager's wrapper on PATH can take seconds to start.
QString python()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system
                                            : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

const QString Tool = QStringLiteral(KORVO_SOURCE_DIR "/tests/archive/bck_tool.py");

// Runs the tool; its standard output, or nothing when it failed.
std::optional<QByteArray> runTool(const QStringList& args)
{
    QProcess p;
    p.start(python(), QStringList{Tool} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "bck_tool.py failed: " << p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

class ArchiveGbk : public testing::Test
{
protected:
    void SetUp() override
    {
        if (python().isEmpty())
            GTEST_SKIP() << "python3 is not installed";
        if (!GbkCodec::available())
            GTEST_SKIP() << "Qt has no GBK converter (ICU missing)";
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ArchiveGbk, ArchiveOfAnotherWriterRestoresChineseNames)
{
    const QString archive = dir.filePath("bank.bck");
    ASSERT_TRUE(runTool({"write", archive, QStringLiteral("题库备份"),
                         QStringLiteral("c:\\题库\\第一章\\试题.doc=第一题"),
                         QStringLiteral("c:\\题库\\答案.txt=")}));

    TBackupFile backup;
    const std::optional<ArchiveInfo> info = backup.readArchiveInfo(archive);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, QStringLiteral("题库备份"));

    // The full path makes real folders below the destination, not mojibake.
    QTemporaryDir target;
    backup.setRestoreFullPath(true);
    ASSERT_TRUE(backup.restore(archive, target.path())) << backup.errorDetail().toStdString();
    EXPECT_EQ(listFiles(target.path()),
              QStringList({QStringLiteral("题库/第一章/试题.doc"), QStringLiteral("题库/答案.txt")}));
    EXPECT_EQ(QString::fromUtf8(readAll(target.filePath(QStringLiteral("题库/第一章/试题.doc")))),
              QStringLiteral("第一题"));

    QList<ArchiveFile> files;
    backup.setRestoreFullPath(false);
    ASSERT_TRUE(backup.restoreToMemory(archive, files));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, QStringLiteral("试题.doc"));
}

TEST_F(ArchiveGbk, OurArchiveReadsBackElsewhere)
{
    const QString archive = dir.filePath("out.bck");
    TBackupFile backup;
    backup.setBackupTitle(QStringLiteral("期末考试"));
    backup.setSaveFileId(true);
    ASSERT_TRUE(backup.backupItems({BackupItem::fromData(QStringLiteral("d:\\考试\\名单.txt"), "张三"),
                                    BackupItem::fromData(QStringLiteral("plain.txt"), "x")},
                                   archive));
    const std::optional<QByteArray> listed = runTool({"list", archive});
    ASSERT_TRUE(listed);
    const QJsonObject json = QJsonDocument::fromJson(*listed).object();
    EXPECT_EQ(json.value("title").toString(), QStringLiteral("期末考试"));
    const QJsonObject files = json.value("files").toObject();
    EXPECT_EQ(files.value(QStringLiteral("d:\\考试\\名单.txt")).toString(), QStringLiteral("张三"));
    EXPECT_TRUE(files.value("FILE:LIST").toString().startsWith(QStringLiteral("d:\\考试\\名单.txt\t")));

    QStringList fileList;
    ASSERT_TRUE(backup.readArchiveInfo(archive, &fileList));
    ASSERT_EQ(fileList.size(), 2);
    EXPECT_TRUE(fileList[0].startsWith(QStringLiteral("d:\\考试\\名单.txt\t")));
}

// A name GBK cannot hold would come back as another name: the archive is not written.
TEST_F(ArchiveGbk, NameWithoutGbkFormIsRefused)
{
    const QString archive = dir.filePath("emoji.bck");
    TBackupFile backup;
    EXPECT_FALSE(
        backup.backupItems({BackupItem::fromData(QStringLiteral("smile\U0001F600.txt"), "x")}, archive));
    EXPECT_EQ(backup.lastError(), CannotWriteArchive);
    EXPECT_FALSE(QFile::exists(archive));
}

// A run over nothing but empty files still ends at 100 %.
TEST(ArchiveProgress, EmptyFilesEndAtFull)
{
    QTemporaryDir dir;
    TBackupFile backup;
    QList<int> percents;
    backup.setOnProgress([&](const QString&, int percent, bool&) { percents << percent; });
    const QString archive = dir.filePath("empty.bck");
    ASSERT_TRUE(backup.backupItems({BackupItem::fromData("a", {}), BackupItem::fromData("b", {})}, archive));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);

    percents.clear();
    QTemporaryDir target;
    ASSERT_TRUE(backup.restore(archive, target.path()));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_EQ(listFiles(target.path()), QStringList({"a", "b"}));
}
