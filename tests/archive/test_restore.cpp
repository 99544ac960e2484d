// Writing and reading archives back: contents, restore modes, names and dates, masks, stops.
#include "ArchiveTestUtil.h"

#include "archive/DosDateTime.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace korvo::archive;
using namespace korvo::archive::test;

// Chunk boundaries sit at multiples of 16384 bytes, so each boundary is tested one byte under, on
// and one byte over, and 3 * 16384 + 7 = 49159 leaves three full chunks plus a 7-byte tail; size 0
// checks an empty entry.
TEST(ArchiveRoundTrip, SizesAroundChunkBoundaries)
{
    const QList<int> sizes = {0, 1, 100, 16383, 16384, 16385, 32767, 32768, 32769, 3 * 16384 + 7, 200000};
    const QList<CompressionLevel> levels = {CompressionLevel::clFastest, CompressionLevel::clNone,
                                            CompressionLevel::clDefault, CompressionLevel::clMax};
    for (const CompressionLevel level : levels) {
        for (const int size : sizes) {
            // Every level and size shares the same assertions, so the trace is what tells which
            // pair failed.
            SCOPED_TRACE(testing::Message() << "level " << int(level) << " size " << size);
            // Mixed content: a compressible half and a random half, so chunks take both forms.
            const QByteArray data =
                markupBytes(size / 2, unsigned(size)) + randomBytes(size - size / 2, unsigned(size));
            TBackupFile backup;
            backup.setCompressionLevel(level);
            bool ok = false;
            // The second entry comes after the variable-sized one, so it fails if the first
            // entry's end is misread.
            const QByteArray archive = packToMemory(
                backup, {BackupItem::fromData("one", data, fixedTime()), BackupItem::fromData("two", "tail")},
                &ok);
            ASSERT_TRUE(ok);
            QList<ArchiveFile> files;
            ASSERT_TRUE(unpackFromMemory(backup, archive, files)) << backup.errorDetail().toStdString();
            ASSERT_EQ(files.size(), 2);
            EXPECT_EQ(files[0].name, "one");
            EXPECT_EQ(files[0].data, data);
            // The date is compared in the packed form the archive stores, not as a QDateTime.
            EXPECT_EQ(files[0].dosDate, DosDateTime::pack(fixedTime()));
            EXPECT_EQ(files[1].data, "tail");
        }
    }
}

TEST(ArchiveRoundTrip, FilesOnDiskIntoFolder)
{
    QTemporaryDir source, target;
    const QByteArray big = randomBytes(100000, 1);
    writeFile(source.filePath("zel.bck"), big);
    writeFile(source.filePath("zelmulu.bck"), markupBytes(5000, 2));
    setModified(source.filePath("zel.bck"), fixedTime());

    TBackupFile backup;
    backup.setBackupTitle("webpart");
    backup.setCompressionLevel(CompressionLevel::clFastest);
    const QString archive = source.filePath("export.bck");
    ASSERT_TRUE(backup.backup({source.filePath("zel.bck"), source.filePath("zelmulu.bck")}, archive));

    const auto info = backup.readArchiveInfo(archive);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->title, "webpart");
    EXPECT_EQ(info->fileCount, 2);
    // 100000 + 5000 = 105000: the total counts the files' own sizes, not the compressed bytes in
    // the archive.
    EXPECT_EQ(info->totalSize, 105000);

    backup.setRestoreMode(RestoreMode::rmAll);
    ASSERT_TRUE(backup.restore(archive, target.path()));
    EXPECT_EQ(listFiles(target.path()), QStringList({"zel.bck", "zelmulu.bck"}));
    EXPECT_EQ(readAll(target.filePath("zel.bck")), big);
    EXPECT_EQ(readAll(target.filePath("zelmulu.bck")), markupBytes(5000, 2));
    // The restored file carries the archived date.
    EXPECT_EQ(QFileInfo(target.filePath("zel.bck")).lastModified(), fixedTime());
}

TEST(ArchiveRestore, RestoreModes)
{
    const QDateTime archived = fixedTime();
    enum class Target
    {
        Missing,
        Older,
        Newer
    };
    struct Case
    {
        RestoreMode mode;
        Target target;
        bool restored;
    };
    // Each row gives a mode, the state of the file already on disk, and whether the archived copy
    // should replace or create it.
    const QList<Case> cases = {
        {RestoreMode::rmAll, Target::Missing, true},
        {RestoreMode::rmAll, Target::Older, true},
        {RestoreMode::rmAll, Target::Newer, true},
        {RestoreMode::rmNoOverwrite, Target::Missing, true},
        {RestoreMode::rmNoOverwrite, Target::Older, false},
        {RestoreMode::rmNewer, Target::Missing, true},
        {RestoreMode::rmNewer, Target::Older, true},
        {RestoreMode::rmNewer, Target::Newer, false},
        {RestoreMode::rmExisting, Target::Missing, false},
        {RestoreMode::rmExisting, Target::Older, true},
        {RestoreMode::rmExisting, Target::Newer, true},
        {RestoreMode::rmExistingNewer, Target::Missing, false},
        {RestoreMode::rmExistingNewer, Target::Older, true},
        {RestoreMode::rmExistingNewer, Target::Newer, false},
    };
    TBackupFile writer;
    // The stored name carries folders, yet the target is dir/f.txt, because full paths are not
    // restored unless asked for.
    const QByteArray archive =
        packToMemory(writer, {BackupItem::fromData("/old/place/f.txt", "archived", archived)});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " target " << int(c.target));
        QTemporaryDir dir;
        const QString target = dir.filePath("f.txt");
        if (c.target != Target::Missing) {
            writeFile(target, "on disk");
            // An older or newer file is dated one hour before or after the archived date.
            setModified(target, archived.addSecs(c.target == Target::Older ? -3600 : 3600));
        }
        // A fresh buffer for each case, because a restore reads its stream to the end.
        QBuffer buffer;
        buffer.setData(archive);
        buffer.open(QIODevice::ReadOnly);
        TBackupFile backup;
        backup.setStream(&buffer);
        backup.setRestoreMode(c.mode);
        // The name ":STREAM" makes the restore read from the device given to setStream rather than
        // from a file.
        ASSERT_TRUE(backup.restore(":STREAM", dir.path()));
        // A file that was not restored keeps "on disk" if it was there; otherwise readAll of the
        // missing file yields empty bytes.
        const QByteArray expected = c.restored                    ? QByteArray("archived")
                                    : c.target == Target::Missing ? QByteArray()
                                                                  : QByteArray("on disk");
        EXPECT_EQ(readAll(target), expected);
        // The folder is empty only when nothing was there and nothing was restored.
        EXPECT_EQ(listFiles(dir.path()).size(), c.target == Target::Missing && !c.restored ? 0 : 1);
    }
}

// The question-bank window's default mode restores nothing into an empty folder, and says so by
// succeeding without files.
TEST(ArchiveRestore, ExistingModeIntoEmptyFolder)
{
    QTemporaryDir dir;
    TBackupFile backup;
    const QByteArray archive = packToMemory(
        backup, {BackupItem::fromData("zel.bck", "x"), BackupItem::fromData("zelmulu.bck", "y")});
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    backup.setStream(&buffer);
    backup.setRestoreMode(RestoreMode::rmExisting);
    // Success is the expected result even though no file matched.
    EXPECT_TRUE(backup.restore(":STREAM", dir.path()));
    EXPECT_TRUE(listFiles(dir.path()).isEmpty());
}

TEST(ArchiveRestore, StoredNamesBecomeTargets)
{
    struct Case
    {
        QString stored;
        bool fullPath;
        QString target;
    };
    // Drive letters, a leading slash and "." or doubled separators drop out of full paths; without
    // full paths only the last name is kept, so "../" cannot climb out of the folder.
    const QList<Case> cases = {
        {"c:\\program files\\korvo\\zel.bck", false, "zel.bck"},
        {"c:\\program files\\korvo\\zel.bck", true, "program files/korvo/zel.bck"},
        {"/home/user/data/zel.bck", false, "zel.bck"},
        {"/home/user/data/zel.bck", true, "home/user/data/zel.bck"},
        {"d:zel.bck", false, "zel.bck"},
        {"plain.txt", true, "plain.txt"},
        {"a/./b//c.txt", true, "a/b/c.txt"},
        {"../../up.txt", false, "up.txt"}, // only the file name is taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QTemporaryDir dir;
        TBackupFile backup;
        const QByteArray archive = packToMemory(backup, {BackupItem::fromData(c.stored, "content")});
        QBuffer buffer;
        buffer.setData(archive);
        buffer.open(QIODevice::ReadOnly);
        backup.setStream(&buffer);
        backup.setRestoreFullPath(c.fullPath);
        ASSERT_TRUE(backup.restore(":STREAM", dir.path())) << backup.errorDetail().toStdString();
        // Exactly one file, at the expected place relative to the folder.
        EXPECT_EQ(listFiles(dir.path()), QStringList({c.target}));
    }
}

TEST(ArchiveRestore, RestoreFileHandlerRenamesAndVetoes)
{
    QTemporaryDir dir;
    TBackupFile backup;
    const QByteArray archive =
        packToMemory(backup, {BackupItem::fromData("keep.txt", "k"), BackupItem::fromData("drop.txt", "d")});
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    backup.setStream(&buffer);
    QStringList restored;
    // The handler gets the name by reference, so it can rename the target or clear doRestore to
    // skip the entry; the quint32 argument is ignored here.
    backup.setOnRestoreFile([](QString& name, quint32, bool& doRestore) {
        if (name.endsWith("drop.txt"))
            doRestore = false;
        else
            name = "renamed.txt";
    });
    // Called after a file is written, with a stream that reads back its contents, so "k" is the
    // restored data.
    backup.setOnFileRestored([&](const QString& name, QIODevice& stream) {
        restored << QFileInfo(name).fileName() + "=" + stream.readAll();
    });
    ASSERT_TRUE(backup.restore(":STREAM", dir.path()));
    EXPECT_EQ(listFiles(dir.path()), QStringList({"renamed.txt"}));
    // The vetoed entry never reaches this handler, and the renamed one reports its new name.
    EXPECT_EQ(restored, QStringList({"renamed.txt=k"}));
}

TEST(ArchiveRestore, ProgressReachesFullAndCanStop)
{
    QTemporaryDir dir;
    TBackupFile backup;
    const QList<BackupItem> items = {BackupItem::fromData("a", randomBytes(50000, 4)),
                                     BackupItem::fromData("b", randomBytes(50000, 5))};
    QList<int> percents;
    // Progress is collected while the archive is being written.
    backup.setOnProgress([&](const QString&, int percent, bool&) { percents << percent; });
    const QByteArray archive = packToMemory(backup, items);
    ASSERT_FALSE(percents.isEmpty());
    // Percentages never go down, and the last one reaches 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.last(), 100);

    // Stopping a restore half way writes nothing; stopping a backup leaves no archive.
    backup.setOnProgress([](const QString& name, int, bool& proceed) { proceed = !name.endsWith("b"); });
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    backup.setStream(&buffer);
    EXPECT_FALSE(backup.restore(":STREAM", dir.path()));
    // A stop requested by the handler fails the run without setting an error.
    EXPECT_EQ(backup.lastError(), NoError);
    // Item "a" came before the stop, yet it is not left in the folder.
    EXPECT_TRUE(listFiles(dir.path()).isEmpty());
    // Clearing the stream makes backupItems write to the path it is given.
    backup.setStream(nullptr);
    EXPECT_FALSE(backup.backupItems(items, dir.filePath("stopped.bck")));
    // The same handler stops the backup at "b", and no partial archive remains.
    EXPECT_TRUE(listFiles(dir.path()).isEmpty());
}

TEST(ArchiveBackup, MasksSelectFiles)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.TXT"), "a");
    writeFile(dir.filePath(".hidden.txt"), "h");
    writeFile(dir.filePath("b.doc"), "b");
    writeFile(dir.filePath("sub/c.txt"), "c");
    writeFile(dir.filePath("sub/deeper/d.txt"), "d");
    writeFile(dir.filePath("out.txt"), "old archive");

    TBackupFile backup;
    backup.setSaveFileId(true);
    const QString archive = dir.filePath("out.txt");
    // The second mask repeats files of the first; the archive itself is never taken.
    ASSERT_TRUE(backup.backup({dir.filePath("*.txt"), dir.filePath("*.txt") + " /S"}, archive));
    QStringList list;
    ASSERT_TRUE(backup.readArchiveInfo(archive, &list).has_value());
    QStringList names;
    // Each line's first tab-separated field is a full path; cutting the folder and its slash
    // leaves the relative name.
    for (const QString& line : list)
        names << line.section('\t', 0, 0).mid(dir.path().size() + 1);
    // Every file appears once despite the two overlapping masks, and out.txt, though it matches,
    // is absent.
    EXPECT_EQ(names, QStringList({".hidden.txt", "a.TXT", "sub/c.txt", "sub/deeper/d.txt"}));
}

TEST(ArchiveBackup, FailuresReportTheirErrors)
{
    QTemporaryDir dir;
    TBackupFile backup;
    QList<int> errors;
    // Each reported code must come with the same text that backupErrorText gives for it.
    backup.setOnError([&](int error, const QString& text) {
        errors << error;
        EXPECT_EQ(text, backupErrorText(error));
    });
    // A folder that is not there cannot take the archive.
    EXPECT_FALSE(backup.backupItems({BackupItem::fromData("f", "x")}, dir.filePath("no/such/folder/x.bck")));
    EXPECT_EQ(backup.lastError(), CannotWriteArchive);
    EXPECT_EQ(backup.lastErrorText(), "Cannot write to archive");
    // A missing archive ends a restore quietly.
    EXPECT_FALSE(backup.restore(dir.filePath("missing.bck"), dir.path()));
    EXPECT_EQ(errors, QList<int>({CannotWriteArchive}));
    // Reading the header of a missing archive is error 3.
    EXPECT_FALSE(backup.readArchiveInfo(dir.filePath("missing.bck")).has_value());
    EXPECT_EQ(errors, QList<int>({CannotWriteArchive, CannotReadArchive}));
}

TEST(ArchiveBackup, FailedBackupKeepsOlderArchive)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("bank.bck");
    writeFile(archive, "older archive");
    TBackupFile backup;
    // Proceed is cleared at the first progress call, so the backup stops at once.
    backup.setOnProgress([](const QString&, int, bool& proceed) { proceed = false; });
    EXPECT_FALSE(backup.backupItems({BackupItem::fromData("f", randomBytes(40000, 9))}, archive));
    // The older archive keeps its bytes, and no other file is left beside it.
    EXPECT_EQ(readAll(archive), "older archive");
    EXPECT_EQ(listFiles(dir.path()), QStringList({"bank.bck"}));
}

// A target that is a folder fails the restore before any file has been put in place.
TEST(ArchiveRestore, FolderInTheWayWritesNothing)
{
    QTemporaryDir dir;
    // The folder has the same name as the archive's second entry.
    QDir().mkpath(dir.filePath("sub"));
    TBackupFile backup;
    const QByteArray archive =
        packToMemory(backup, {BackupItem::fromData("a.txt", "a"), BackupItem::fromData("sub", "s")});
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    backup.setStream(&buffer);
    EXPECT_FALSE(backup.restore(":STREAM", dir.path()));
    // Although a.txt comes first in the archive, it is not in the folder either: nothing is put in
    // place once any target fails.
    EXPECT_EQ(backup.lastError(), OverwritingFailed);
    EXPECT_EQ(listFiles(dir.path()), QStringList());
    // The folder in the way is left as it was.
    EXPECT_TRUE(QFileInfo(dir.filePath("sub")).isDir());
}

// An archive goes to a regular file only, readable by its owner: a folder, a device or a pipe of the
// name stays as it is.
TEST(ArchiveBackup, TargetMustBeARegularFile)
{
    QTemporaryDir dir;
    TBackupFile backup;
    const QList<BackupItem> items = {BackupItem::fromData("f", "x")};

    QDir(dir.path()).mkdir("folder.bck");
    const QString fifo = dir.filePath("pipe.bck");
    // A named pipe readable and writable by its owner only; the test cannot go on without it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A folder, a pipe and a device: each must be refused with the same error.
    for (const QString& target : {dir.filePath("folder.bck"), fifo, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(backup.backupItems(items, target));
        EXPECT_EQ(backup.lastError(), CannotWriteArchive);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.bck")).isDir());
    // The pipe still exists and was not replaced by a regular file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo(fifo).exists());
    EXPECT_FALSE(QFileInfo("/dev/null").isFile());

    const QString archive = dir.filePath("bank.bck");
    writeFile(archive, "older");
    // The older archive starts out readable by others.
    QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(backup.backupItems(items, archive));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // After the backup no group or other permission bit is left set.
    EXPECT_EQ(QFile::permissions(archive) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(archive) & QFile::ReadOwner);
}
