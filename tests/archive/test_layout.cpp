// The byte layout of written archives.
#include "ArchiveTestUtil.h"

#include "archive/DosDateTime.h"

#include <gtest/gtest.h>

using namespace korvo::archive;
using namespace korvo::archive::test;

namespace {

// The zlib form of a chunk written without compression: header 78 01, one final stored block
// (01, length, its complement), the bytes, Adler-32 big-endian.
QByteArray storedZlib(const QByteArray& data)
{
    const quint16 len = quint16(data.size());
    QByteArray out("\x78\x01\x01", 3);
    out += char(len & 0xFF);
    out += char(len >> 8);
    out += char(~len & 0xFF);
    out += char((~len >> 8) & 0xFF);
    out += data;
    const uLong sum =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    QByteArray tail(4, '\0');
    qToBigEndian(quint32(sum), tail.data());
    return out + tail;
}

QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

} // namespace

TEST(ArchiveLayout, DosDatePacksLocalTime)
{
    // 2023-05-17 14:30:20: date (43 << 9 | 5 << 5 | 17), time (14 << 11 | 30 << 5 | 20 / 2).
    EXPECT_EQ(DosDateTime::pack(fixedTime()), 0x56B173CAu);
    EXPECT_EQ(DosDateTime::unpack(0x56B173CAu), fixedTime());
    EXPECT_EQ(DosDateTime::pack(QDateTime(QDate(1979, 12, 31), QTime(23, 59), Qt::LocalTime)), 0u);
    EXPECT_FALSE(DosDateTime::unpack(0).isValid()); // month 0
}

// A small archive written without compression, byte for byte: a short file as one zlib stream, an
// empty file as a segment without chunks, a file of exactly one chunk stored as it is (its zlib
// form would not fit the chunk area) and then the 0 length.
TEST(ArchiveLayout, SmallArchiveBytes)
{
    TBackupFile backup;
    backup.setBackupTitle("webpart");
    backup.setCompressionLevel(CompressionLevel::clNone);
    const QByteArray chunk = patternBytes(16384);
    bool ok = false;
    const QByteArray archive = packToMemory(backup,
                                            {BackupItem::fromData("a.txt", "abc", fixedTime()),
                                             BackupItem::fromData("e", "", fixedTime()),
                                             BackupItem::fromData("x.bin", chunk, fixedTime())},
                                            &ok);
    ASSERT_TRUE(ok) << backup.errorDetail().toStdString();

    const QByteArray date("\xCA\x73\xB1\x56", 4);
    QByteArray expected;
    expected += QByteArray("\x07\0\0\0webpart", 11);     // title
    expected += QByteArray("\x03\x40\0\0", 4);           // total size 3 + 0 + 16384
    expected += QByteArray("\x03\0\0\0", 4);             // file count
    expected += QByteArray("\x05\0\0\0a.txt", 9) + date; // entry "a.txt"
    expected += QByteArray("EC2\0", 4);
    expected += QByteArray("\x0E\0\0\0", 4); // a 14-byte zlib stream
    expected += QByteArray("\x78\x01\x01\x03\x00\xFC\xFF"
                           "abc"
                           "\x02\x4D\x01\x27",
                           14);
    expected += QByteArray("\0\0\0\0", 4);           // end of segment
    expected += QByteArray("\x01\0\0\0e", 5) + date; // entry "e": no chunk
    expected += QByteArray("EC2\0\0\0\0\0", 8);
    expected += QByteArray("\x05\0\0\0x.bin", 9) + date; // entry "x.bin"
    expected += QByteArray("EC2\0", 4);
    expected += QByteArray("\x00\xC0\xFF\xFF", 4); // -16384: stored
    expected += chunk;
    expected += QByteArray("\0\0\0\0", 4); // end of segment
    expected += QByteArray("\0\0\0\0", 4); // end of archive
    EXPECT_EQ(archive.toHex(), expected.toHex());
}

// Without compression a chunk is a zlib stream only while its stored form (11 bytes more) fits the
// 16384-byte area; every longer chunk, and every full one, is stored with a negative length.
TEST(ArchiveLayout, UncompressedChunkForms)
{
    struct Case
    {
        int size;
        QList<qint32> chunkLengths;
    };
    const QList<Case> cases = {
        {1, {12}},         {16373, {16384}},      {16374, {-16374}},
        {16384, {-16384}}, {16385, {-16384, 12}}, {2 * 16384 + 100, {-16384, -16384, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TBackupFile backup;
        backup.setCompressionLevel(CompressionLevel::clNone);
        const QByteArray data = randomBytes(c.size, 7);
        const QByteArray archive = packToMemory(backup, {BackupItem::fromData("f", data, fixedTime())});
        // header (4 + 0 + 4 + 4), entry head (4 + 1 + 4), "EC2\0"
        qsizetype at = 12 + 9 + 4;
        qint64 restoredBytes = 0;
        QList<qint32> lengths;
        for (;;) {
            const qint32 length = qFromLittleEndian<qint32>(archive.constData() + at);
            at += 4;
            if (length == 0)
                break;
            lengths << length;
            const int n = length > 0 ? length : -length;
            if (length < 0)
                EXPECT_EQ(archive.mid(at, n), data.mid(restoredBytes, n));
            else
                EXPECT_EQ(archive.mid(at, n), storedZlib(data.mid(restoredBytes, n - 11)));
            restoredBytes += length > 0 ? n - 11 : n;
            at += n;
        }
        EXPECT_EQ(lengths, c.chunkLengths);
        EXPECT_EQ(archive.mid(at), le32(0)); // the archive's closing 0
    }
}

TEST(ArchiveLayout, CompressionLevelsGiveTheirZlibStreams)
{
    const QByteArray data = markupBytes(40000, 3);
    struct Case
    {
        CompressionLevel level;
        int zlibLevel;
    };
    for (const Case c : {Case{CompressionLevel::clFastest, 1}, Case{CompressionLevel::clDefault, 6},
                         Case{CompressionLevel::clMax, 9}}) {
        SCOPED_TRACE(c.zlibLevel);
        TBackupFile backup;
        backup.setCompressionLevel(c.level);
        const QByteArray archive = packToMemory(backup, {BackupItem::fromData("f", data, fixedTime())});
        // Each chunk is exactly what zlib makes of that chunk on its own at the level.
        qsizetype at = 12 + 9 + 4;
        for (qsizetype offset = 0; offset < data.size(); offset += 16384) {
            const QByteArray piece = data.mid(offset, 16384);
            QByteArray expected(int(compressBound(uLong(piece.size()))), '\0');
            uLongf size = uLongf(expected.size());
            ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &size,
                                reinterpret_cast<const Bytef*>(piece.constData()), uLong(piece.size()),
                                c.zlibLevel),
                      Z_OK);
            expected.truncate(qsizetype(size));
            ASSERT_EQ(archive.mid(at, 4), le32(qint32(size)));
            EXPECT_EQ(archive.mid(at + 4, qsizetype(size)), expected);
            at += 4 + qsizetype(size);
        }
        EXPECT_EQ(archive.mid(at), le32(0) + le32(0));
    }
}

// The file list comes first under "FILE:LIST": not counted as a file, its length added to the total.
TEST(ArchiveLayout, FileListEntry)
{
    TBackupFile backup;
    backup.setBackupTitle("t");
    backup.setCompressionLevel(CompressionLevel::clNone);
    backup.setSaveFileId(true);
    const QByteArray archive = packToMemory(backup, {BackupItem::fromData("zel.bck", "12345", fixedTime()),
                                                     BackupItem::fromData("zelmulu.bck", "", fixedTime())});
    const QByteArray list = "zel.bck\t1454470090=5\r\nzelmulu.bck\t1454470090=0\r\n";
    ASSERT_EQ(qint32(0x56B173CA), 1454470090);
    QByteArray expected = text("t") + le32(qint32(5 + list.size())) + le32(2);
    ASSERT_EQ(archive.left(expected.size()), expected);
    expected = text("FILE:LIST");
    const qsizetype at = 12 + 1;
    EXPECT_EQ(archive.mid(at, expected.size()), expected);
    const qsizetype segment = at + expected.size() + 4;
    EXPECT_EQ(archive.mid(segment, 8 + list.size() + 11 + 4),
              segmentMagic() + le32(qint32(list.size() + 11)) + storedZlib(list) + le32(0));

    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    backup.setStream(&buffer);
    QStringList files;
    const auto info = backup.readArchiveInfo(":STREAM", &files);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->title, "t");
    EXPECT_EQ(info->fileCount, 2);
    EXPECT_EQ(files, QStringList({"zel.bck\t1454470090=5", "zelmulu.bck\t1454470090=0"}));
}
