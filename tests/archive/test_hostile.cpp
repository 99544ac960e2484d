// Archives from outside: damaged, truncated or built to escape. Each fails with its error number
// and leaves the destination as it was.
#include "ArchiveTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace korvo::archive;
using namespace korvo::archive::test;

namespace {

// Compresses at zlib level 6 into a buffer sized by compressBound, the most compress2 can need,
// then trims it to the length compress2 reports.
QByteArray zlibOf(const QByteArray& data)
{
    QByteArray out(int(compressBound(uLong(data.size()))), '\0');
    uLongf size = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 6);
    out.truncate(qsizetype(size));
    return out;
}

// Archive head in reader order: title, total size, file count. The count defaults to 2 so that a
// case made of one good entry and one broken entry matches it.
QByteArray header(qint32 files = 2)
{
    return text("t") + le32(100) + le32(files);
}

// Entry head: the length-prefixed name followed by its four-byte packed date.
QByteArray entry(const QByteArray& name)
{
    return text(name) + le32(0x56B173CA);
}

// A compressed chunk: its positive length, then the zlib bytes. Stored chunks, which take a
// negative length, are built by hand in the cases below.
QByteArray chunk(const QByteArray& zlib)
{
    return le32(qint32(zlib.size())) + zlib;
}

// A sound first file, so that a failure later on shows that nothing at all is written.
QByteArray goodEntry()
{
    // The zero after the chunk closes this entry's segment; the archive's own closing zero is left
    // to the caller.
    return entry("good.txt") + segmentMagic() + chunk(zlibOf("good content")) + le32(0);
}

// Result of one restore: whether it succeeded, the lastError code, and the names that ended up in
// the destination or in memory.
struct Outcome
{
    bool ok;
    int error;
    QStringList written;
};

Outcome restoreToFolder(const QByteArray& archive, bool fullPath = false, const QString& folder = {})
{
    QTemporaryDir dir;
    // A fresh temporary folder is used unless a destination is given.
    const QString destination = folder.isEmpty() ? dir.path() : folder;
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    TBackupFile backup;
    backup.setStream(&buffer);
    backup.setRestoreMode(RestoreMode::rmAll);
    backup.setRestoreFullPath(fullPath);
    const bool ok = backup.restore(":STREAM", destination);
    // listFiles runs inside the return expression, before dir goes out of scope, so the written
    // files are seen before the temporary folder is removed.
    return {ok, backup.lastError(), listFiles(destination)};
}

Outcome restoreToMemory(const QByteArray& archive, bool fullPath = false)
{
    TBackupFile backup;
    backup.setRestoreFullPath(fullPath);
    QList<ArchiveFile> files;
    const bool ok = unpackFromMemory(backup, archive, files);
    QStringList names;
    for (const ArchiveFile& f : files)
        names << f.name;
    return {ok, backup.lastError(), names};
}

} // namespace

// Each prefix of a sound three-file archive, from zero bytes up to one byte short, must fail
// without producing any file.
TEST(ArchiveHostile, TruncatedAtEveryOffset)
{
    TBackupFile writer;
    writer.setBackupTitle("webpart");
    const QByteArray archive = packToMemory(
        writer, {BackupItem::fromData("zel.bck", markupBytes(300, 1)), BackupItem::fromData("empty", ""),
                 BackupItem::fromData("zelmulu.bck", randomBytes(40, 2))});
    // The whole archive is restored first, so each failure below comes from the cut alone.
    ASSERT_TRUE(restoreToMemory(archive).ok);
    for (qsizetype size = 0; size < archive.size(); ++size) {
        SCOPED_TRACE(size);
        const QByteArray cut = archive.left(size);
        const Outcome memory = restoreToMemory(cut);
        EXPECT_FALSE(memory.ok);
        // In memory every cut reports CannotReadArchive. The folder restore need only report some
        // error, and neither restore may leave a file.
        EXPECT_EQ(memory.error, CannotReadArchive);
        EXPECT_TRUE(memory.written.isEmpty());
        const Outcome folder = restoreToFolder(cut);
        EXPECT_FALSE(folder.ok);
        EXPECT_NE(folder.error, NoError);
        EXPECT_TRUE(folder.written.isEmpty()) << folder.written.join(", ").toStdString();
    }
}

TEST(ArchiveHostile, DamagedArchives)
{
    const QByteArray good = goodEntry();
    // 17000 zero bytes compress to a small chunk that inflates past the 16384-byte chunk limit.
    const QByteArray bombData(17000, '\0');
    QByteArray badSum = zlibOf("abc");
    // Flipping the lowest bit of the last byte damages the Adler-32 checksum that ends a zlib
    // stream and leaves the deflate data intact.
    badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) ^ 1);
    struct Case
    {
        const char* what;
        QByteArray archive;
        int error;
    };
    // Most cases put a sound entry before the broken one, so an empty destination shows the good
    // file was not written either. A positive chunk length marks a zlib stream and a negative one
    // stored bytes; either over 16384 gives InvalidArchiveType, while a length running past the
    // data gives CannotReadArchive.
    const QList<Case> cases = {
        {"first segment is not EC2", header() + entry("f") + QByteArray("EC3", 4) + le32(0) + le32(0),
         InvalidArchiveType},
        {"later segment is not EC2",
         header() + good + entry("f") + QByteArray("ZIP\0", 4) + le32(0) + le32(0), InvalidArchiveType},
        {"chunk inflates past 16384",
         header() + good + entry("f") + segmentMagic() + chunk(zlibOf(bombData)) + le32(0) + le32(0),
         CompressionError},
        {"chunk inflates to a megabyte",
         header() + good + entry("f") + segmentMagic() + chunk(zlibOf(QByteArray(1 << 20, 'a'))) + le32(0) +
             le32(0),
         CompressionError},
        {"chunk with bytes after its stream",
         header() + good + entry("f") + segmentMagic() + chunk(zlibOf("abc") + "xy") + le32(0) + le32(0),
         CompressionError},
        {"chunk with a wrong checksum",
         header() + good + entry("f") + segmentMagic() + chunk(badSum) + le32(0) + le32(0), CompressionError},
        {"chunk that is not zlib",
         header() + good + entry("f") + segmentMagic() + chunk("not zlib at all") + le32(0) + le32(0),
         CompressionError},
        {"chunk longer than the file",
         header() + good + entry("f") + segmentMagic() + le32(16000) + QByteArray(10, 'x'),
         CannotReadArchive},
        {"stored chunk longer than the file",
         header() + good + entry("f") + segmentMagic() + le32(-100) + QByteArray(10, 'x'), CannotReadArchive},
        {"most negative length",
         header() + good + entry("f") + segmentMagic() + le32(std::numeric_limits<qint32>::min()) + le32(0),
         InvalidArchiveType},
        {"stored chunk over 16384",
         header() + good + entry("f") + segmentMagic() + le32(-16385) + QByteArray(16385, 'x') + le32(0) +
             le32(0),
         InvalidArchiveType},
        {"compressed chunk over 16384",
         header() + good + entry("f") + segmentMagic() + le32(16385) + QByteArray(16385, 'x') + le32(0) +
             le32(0),
         InvalidArchiveType},
        {"huge name length", header() + good + le32(std::numeric_limits<qint32>::max()) + "abc",
         InvalidArchiveType},
        {"negative name length", header() + good + le32(-5) + "abc", InvalidArchiveType},
        {"huge title length", le32(std::numeric_limits<qint32>::max()) + "title", CannotReadArchive},
        {"negative file count", text("t") + le32(0) + le32(-1) + le32(0), CannotReadArchive},
        {"volume record without a file", header() + text("NEXT:DISK002") + segmentMagic() + le32(0) + le32(0),
         InvalidArchiveType},
        {"volume record skipping disks",
         header() + good + text("NEXT:DISK009") + segmentMagic() + le32(0) + le32(0), InvalidArchiveType},
        {"volume record without digits",
         header() + good + text("NEXT:DISKabc") + segmentMagic() + le32(0) + le32(0), InvalidArchiveType},
        {"no closing zero", header() + good, CannotReadArchive},
    };
    // Each case runs through both the folder restore and the in-memory restore, and both must
    // report the case's error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome folder = restoreToFolder(c.archive);
        EXPECT_FALSE(folder.ok);
        EXPECT_EQ(folder.error, c.error);
        EXPECT_TRUE(folder.written.isEmpty()) << folder.written.join(", ").toStdString();
        const Outcome memory = restoreToMemory(c.archive);
        EXPECT_FALSE(memory.ok);
        EXPECT_EQ(memory.error, c.error);
    }
    // The sound part alone restores.
    EXPECT_EQ(restoreToFolder(header(1) + good + le32(0)).written, QStringList({"good.txt"}));
}

TEST(ArchiveHostile, InvalidArchiveTypeIsReported)
{
    QBuffer buffer;
    // A four-byte tag other than EC2 where the first segment should start.
    buffer.setData(header(1) + entry("f") + QByteArray("PK\3\4", 4) + le32(0) + le32(0));
    buffer.open(QIODevice::ReadOnly);
    TBackupFile backup;
    backup.setStream(&buffer);
    QStringList messages;
    backup.setOnError(
        [&](int error, const QString& text) { messages << QString::number(error) + " " + text; });
    // The error callback must be called exactly once, with the error number and its text.
    EXPECT_FALSE(backup.restore(":STREAM", QString()));
    EXPECT_EQ(messages, QStringList({"5 Invalid archive type"}));

    // Reading the header of a damaged archive is error 5 as well.
    buffer.close();
    // A negative title length alone: readArchiveInfo fails and reports through the same callback.
    buffer.setData(le32(-3));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(backup.readArchiveInfo(":STREAM").has_value());
    EXPECT_EQ(messages.last(), "5 Invalid archive type");
}

TEST(ArchiveHostile, NamesLeavingTheDestination)
{
    struct Case
    {
        QByteArray name;
        bool fullPath;
    };
    // With the full path kept, the names climb above the destination, are a bare drive or root,
    // carry a colon inside a folder name, or hold a control byte. Without it, the names reduce to
    // nothing or to a folder, are a bare drive, or hold a newline.
    const QList<Case> cases = {
        {"../evil.txt", true},
        {"a/../../evil.txt", true},
        {"c:\\..\\evil.txt", true},
        {"sub\\..\\..\\evil.txt", true},
        {"/..", true},
        {"c:", true},
        {"/", true},
        {"dir/x:y/evil.txt", true},
        {"evil\x01.txt", true},
        {"..", false},
        {"c:\\dir\\..", false},
        {"dir/", false},
        {"dir\\.", false},
        {"c:", false},
        {"evil\n.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.toStdString() << (c.fullPath ? " full path" : ""));
        const QByteArray archive = header() + goodEntry() + entry(c.name) + segmentMagic() +
                                   chunk(zlibOf("evil")) + le32(0) + le32(0);
        // The destination sits two folders deep and the whole of outer is listed, so a file
        // written beside or above the destination is caught too.
        QTemporaryDir outer;
        const QString destination = outer.filePath("a/b/dest");
        QDir().mkpath(destination);
        const Outcome folder = restoreToFolder(archive, c.fullPath, destination);
        EXPECT_FALSE(folder.ok);
        EXPECT_EQ(folder.error, UnsafeEntryName);
        EXPECT_EQ(listFiles(outer.path()), QStringList()) << listFiles(outer.path()).join(", ").toStdString();
        const Outcome memory = restoreToMemory(archive, c.fullPath);
        EXPECT_FALSE(memory.ok);
        EXPECT_EQ(memory.error, UnsafeEntryName);
    }
}

TEST(ArchiveHostile, LinksInsideTheDestination)
{
    QTemporaryDir outside, dest;
    // A folder of the destination that links elsewhere is not followed.
    QFile::link(outside.path(), dest.filePath("link"));
    // With the full path kept, this name would reach the outside folder through the link, so it
    // must be refused with UnsafeEntryName.
    const QByteArray viaFolder =
        header(1) + entry("c:\\link\\x.txt") + segmentMagic() + chunk(zlibOf("x")) + le32(0) + le32(0);
    const Outcome folder = restoreToFolder(viaFolder, true, dest.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.error, UnsafeEntryName);
    EXPECT_TRUE(listFiles(outside.path()).isEmpty());

    // A target that is a link is replaced, never written through.
    writeFile(outside.filePath("victim.txt"), "untouched");
    QFile::link(outside.filePath("victim.txt"), dest.filePath("f.txt"));
    const QByteArray overLink =
        header(1) + entry("f.txt") + segmentMagic() + chunk(zlibOf("new")) + le32(0) + le32(0);
    // The restore succeeds, but the link is replaced by a regular file, so victim.txt keeps its
    // content.
    EXPECT_TRUE(restoreToFolder(overLink, false, dest.path()).ok);
    EXPECT_EQ(readAll(outside.filePath("victim.txt")), "untouched");
    EXPECT_FALSE(QFileInfo(dest.filePath("f.txt")).isSymLink());
    EXPECT_EQ(readAll(dest.filePath("f.txt")), "new");
}

TEST(ArchiveHostile, EntryAndSizeLimits)
{
    TBackupFile writer;
    // Three entries of 3000, 1 and 1 bytes exercise both reader limits.
    const QByteArray archive =
        packToMemory(writer, {BackupItem::fromData("a", QByteArray(3000, 'a')),
                              BackupItem::fromData("b", "b"), BackupItem::fromData("c", "c")});
    TBackupFile backup;
    QList<ArchiveFile> files;
    // A limit of two entries against three stored: the reader fails with InvalidArchiveType and
    // hands back no file.
    backup.setMaxEntries(2);
    EXPECT_FALSE(unpackFromMemory(backup, archive, files));
    EXPECT_EQ(backup.lastError(), InvalidArchiveType);
    EXPECT_TRUE(files.isEmpty());

    backup.setMaxEntries(3);
    // 2000 is below the 3000 + 1 + 1 = 3002 bytes the archive holds, so the restore is refused.
    backup.setMaxRestoredSize(2000);
    EXPECT_FALSE(unpackFromMemory(backup, archive, files));
    EXPECT_EQ(backup.lastError(), InvalidArchiveType);

    // A limit equal to the total passes, so the check refuses only a size above it.
    backup.setMaxRestoredSize(3002);
    EXPECT_TRUE(unpackFromMemory(backup, archive, files));
    EXPECT_EQ(files.size(), 3);
}
