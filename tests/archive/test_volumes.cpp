// Archives spread over several volumes.
#include "ArchiveTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvo::archive;
using namespace korvo::archive::test;

namespace {

class ArchiveVolumes : public testing::Test
{
protected:
    void SetUp() override
    {
        big = randomBytes(100000, 11); // stored chunks: 16388 archive bytes each
        archive = dir.filePath("exam.bck");
    }

    bool writeVolumes(TBackupFile& backup, qint32 maxSize = 40000)
    {
        backup.setMaxSize(maxSize);
        backup.setCompressionLevel(CompressionLevel::clFastest);
        return backup.backupItems(
            {BackupItem::fromData("big.bin", big), BackupItem::fromData("small.txt", "after")}, archive);
    }

    QTemporaryDir dir;
    QTemporaryDir target;
    QByteArray big;
    QString archive;
};

} // namespace

// A segment ends once the volume reaches MaxSize - 16484; two chunks fit each 40000-byte volume.
TEST_F(ArchiveVolumes, LayoutAcrossVolumes)
{
    TBackupFile backup;
    QList<int> asked;
    backup.setOnNeedDisk([&](quint16 disk, bool&) { asked << disk; });
    ASSERT_TRUE(writeVolumes(backup)) << backup.errorDetail().toStdString();
    EXPECT_EQ(asked, QList<int>({2, 3, 4}));
    EXPECT_EQ(listFiles(dir.path()), QStringList({"exam.002", "exam.003", "exam.004", "exam.bck"}));

    const QByteArray first = readAll(archive);
    const QByteArray chunk = le32(-16384);
    // header, entry head, segment of two stored chunks, its 0, the volume record, nothing more
    const qsizetype head = 12 + 4 + 7 + 4;
    EXPECT_EQ(first.mid(head, 8), segmentMagic() + chunk);
    EXPECT_EQ(first.mid(head + 4, 2 * 16388), chunk + big.left(16384) + chunk + big.mid(16384, 16384));
    EXPECT_EQ(first.mid(head + 4 + 2 * 16388), le32(0) + text("NEXT:DISK002"));
    EXPECT_LE(first.size(), 40000);

    // The next volume goes straight on with a segment of the same file.
    const QByteArray second = readAll(dir.filePath("exam.002"));
    EXPECT_EQ(second.left(8 + 16384), segmentMagic() + chunk + big.mid(32768, 16384));
    EXPECT_TRUE(second.endsWith(le32(0) + text("NEXT:DISK003")));

    // The last volume ends the big file, holds the small one, and closes the archive.
    const QByteArray last = readAll(dir.filePath("exam.004"));
    EXPECT_TRUE(last.startsWith(segmentMagic()));
    EXPECT_TRUE(last.contains(le32(0) + text("small.txt")));
    EXPECT_TRUE(last.endsWith(le32(0) + le32(0)));
}

TEST_F(ArchiveVolumes, RestoreReadsEveryVolume)
{
    TBackupFile backup;
    ASSERT_TRUE(writeVolumes(backup));
    QList<int> asked;
    backup.setOnNeedDisk([&](quint16 disk, bool&) { asked << disk; });
    ASSERT_TRUE(backup.restore(archive, target.path())) << backup.errorDetail().toStdString();
    EXPECT_EQ(asked, QList<int>({2, 3, 4}));
    EXPECT_EQ(readAll(target.filePath("big.bin")), big);
    EXPECT_EQ(readAll(target.filePath("small.txt")), "after");
}

TEST_F(ArchiveVolumes, MissingOrRefusedVolumeWritesNothing)
{
    TBackupFile backup;
    ASSERT_TRUE(writeVolumes(backup));

    // Refusing the next disk stops the run without an error.
    backup.setOnNeedDisk([](quint16 disk, bool& proceed) { proceed = disk < 3; });
    EXPECT_FALSE(backup.restore(archive, target.path()));
    EXPECT_EQ(backup.lastError(), NoError);
    EXPECT_TRUE(listFiles(target.path()).isEmpty());

    // Without a handler nobody is asked, so the volumes beside the archive are not read at all.
    backup.setOnNeedDisk({});
    EXPECT_FALSE(backup.restore(archive, target.path()));
    EXPECT_EQ(backup.lastError(), CannotReadArchive);
    EXPECT_TRUE(listFiles(target.path()).isEmpty());

    backup.setOnNeedDisk([](quint16, bool&) {});
    QFile::remove(dir.filePath("exam.003"));
    EXPECT_FALSE(backup.restore(archive, target.path()));
    EXPECT_EQ(backup.lastError(), CannotReadArchive);
    EXPECT_TRUE(listFiles(target.path()).isEmpty());
}

// The request for a volume is repeated until the volume is there, as with a disk to be inserted.
TEST_F(ArchiveVolumes, AskedAgainUntilTheVolumeIsThere)
{
    TBackupFile backup;
    ASSERT_TRUE(writeVolumes(backup));
    const QString third = dir.filePath("exam.003");
    const QByteArray saved = readAll(third);
    QFile::remove(third);
    QList<int> asked;
    backup.setOnNeedDisk([&](quint16 disk, bool&) {
        if (disk == 3 && asked.contains(3))
            writeFile(third, saved);
        asked << disk;
    });
    ASSERT_TRUE(backup.restore(archive, target.path())) << backup.errorDetail().toStdString();
    EXPECT_EQ(asked, QList<int>({2, 3, 3, 4}));
    EXPECT_EQ(readAll(target.filePath("big.bin")), big);
}

TEST_F(ArchiveVolumes, StreamVolumesComeFromTheHandler)
{
    QList<QBuffer*> volumes;
    auto nextBuffer = [&](TBackupFile& backup, QIODevice::OpenMode mode, const QByteArray& data = {}) {
        auto* buffer = new QBuffer;
        buffer->setData(data);
        buffer->open(mode);
        volumes << buffer;
        backup.setStream(buffer);
    };
    TBackupFile backup;
    backup.setMaxSize(40000);
    nextBuffer(backup, QIODevice::WriteOnly);
    backup.setOnNeedDisk([&](quint16, bool&) { nextBuffer(backup, QIODevice::WriteOnly); });
    ASSERT_TRUE(backup.backupItems({BackupItem::fromData("big.bin", big)}, ":STREAM"));
    ASSERT_EQ(volumes.size(), 4);

    QList<QByteArray> written;
    for (QBuffer* buffer : volumes)
        written << buffer->data();
    qDeleteAll(volumes);
    volumes.clear();
    nextBuffer(backup, QIODevice::ReadOnly, written[0]);
    backup.setOnNeedDisk(
        [&](quint16 disk, bool&) { nextBuffer(backup, QIODevice::ReadOnly, written[disk - 1]); });
    QList<ArchiveFile> files;
    ASSERT_TRUE(backup.restoreToMemory(":STREAM", files)) << backup.errorDetail().toStdString();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].data, big);
    qDeleteAll(volumes);
}

// However small the limit, every volume takes at least one chunk, so the run ends.
TEST_F(ArchiveVolumes, TinyLimitStillEnds)
{
    TBackupFile backup;
    ASSERT_TRUE(writeVolumes(backup, 100));
    // The header fills the first volume: the big file starts with an empty segment, then takes one
    // chunk a volume (7 chunks, volumes 2 to 8); the small file starts with an empty segment in
    // volume 8 and goes on in volume 9.
    EXPECT_EQ(listFiles(dir.path()).size(), 9);
    backup.setOnNeedDisk([](quint16, bool&) {});
    ASSERT_TRUE(backup.restore(archive, target.path()));
    EXPECT_EQ(readAll(target.filePath("big.bin")), big);
}
