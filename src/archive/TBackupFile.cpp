/*
 * Writes and reads the chunked archive format: a header of title, total size and file count, then
 * for each entry its GBK name, DOS date and one segment per volume it spans, and a zero length at
 * the end. backupItems builds the optional file list first, then writeSegment compresses each
 * source chunk by chunk, inserting a volume record and moving to the next volume whenever the size
 * limit cuts a segment short. restoreInto reads the header, then readEntries walks the entries and
 * feeds decodeSegment's output to a RestoreSink, which is committed only when the run ends without
 * failure or stop. Every public run starts with startRun(), and the one-chunk buffers m_plain and
 * m_packed are shared by all segment code.
 */
#include "archive/TBackupFile.h"

#include "archive/ArchiveFailure.h"
#include "archive/ArchiveInput.h"
#include "archive/ArchiveOutput.h"
#include "archive/ChunkDeflater.h"
#include "archive/ChunkInflater.h"
#include "archive/DosDateTime.h"
#include "archive/FileListBuilder.h"
#include "archive/FolderRestore.h"
#include "archive/GbkCodec.h"
#include "archive/MemoryRestore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <limits>

namespace korvo::archive {

namespace {

// A file list is text a few dozen bytes a file; anything near this is not one.
constexpr qint64 kMaxFileListSize = 64 << 20;

// Reads up to `size` bytes, fewer only at the end of the source; -1 on a read error.
qint64 readFull(QIODevice& source, char* data, qint64 size)
{
    // A single read() may return fewer bytes than asked before the end, so reads repeat until
    // `size` bytes are in or a read gives 0; chunk boundaries thus depend only on the source's
    // length.
    qint64 got = 0;
    while (got < size) {
        const qint64 n = source.read(data + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// "NEXT:DISK" followed by exactly three digits gives the disk number, anything else -1.
int volumeRecordDisk(const QByteArray& name)
{
    // The record is the fixed prefix plus three digits, so any other length is refused before a
    // digit is read.
    if (name.size() != format::kVolumeRecordLength)
        return -1;
    int disk = 0;
    // The last three characters are read as a decimal number: "…002" builds 0, 0, then 2; "…120"
    // builds 1, 12, then 120.
    for (qsizetype i = name.size() - 3; i < name.size(); ++i) {
        const char c = name.at(i);
        if (c < '0' || c > '9')
            return -1;
        disk = disk * 10 + (c - '0');
    }
    return disk;
}

// Titles, stored names and the file list are GBK text. A name that has no GBK form would come back
// as another name, so it is refused rather than written.
QByteArray gbk(const QString& text, const QString& what)
{
    const std::optional<QByteArray> bytes = GbkCodec::encode(text);
    if (!bytes)
        throw ArchiveFailure{CannotWriteArchive,
                             QStringLiteral("%1 \"%2\" cannot be written in GBK").arg(what, text)};
    return *bytes;
}

// One line per item, "name<TAB>date=size" plus CR LF, with the date printed as a signed 32-bit
// number; `sizes` must run parallel to `items`, so a 10-byte item named a.txt gives
// "a.txt<TAB>date=10".
QByteArray fileListText(const QList<BackupItem>& items, const QList<qint64>& sizes)
{
    QByteArray text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const BackupItem& item = items.at(i);
        // A file's date is taken from the file now; an in-memory item carries its own.
        const quint32 age = item.isFile() ? DosDateTime::fileAge(item.sourcePath) : item.dosDate;
        text += gbk(item.storedName, QStringLiteral("the name")) + '\t' + QByteArray::number(qint32(age)) +
                '=' + QByteArray::number(sizes.at(i)) + "\r\n";
    }
    return text;
}

} // namespace

// Both buffers are one chunk long, and every read, compression and inflation in this class is
// bounded by that size.
TBackupFile::TBackupFile() : m_inflater(std::make_unique<ChunkInflater>())
{
    m_plain.resize(format::kChunkSize);
    m_packed.resize(format::kChunkSize);
}

TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(BackupMode mode)
{
    // Choosing bmIncremental turns the archive flag on; other modes leave the flag as it was.
    m_backupMode = mode;
    if (mode == BackupMode::bmIncremental)
        m_setArchiveFlag = true;
}

void TBackupFile::startRun()
{
    // Clears the previous run's error and stop state; every public entry point calls this first,
    // so lastError() reflects only the latest run.
    m_error = NoError;
    m_errorDetail.clear();
    m_stopped = false;
}

void TBackupFile::fail(int error, const QString& detail)
{
    // Only the first failure of a run is kept; later ones, often consequences of it, do not
    // overwrite it.
    if (m_error != NoError)
        return;
    m_error = error;
    m_errorDetail = detail;
}

void TBackupFile::reportError()
{
    // The handler gets the generic text for the error number; the detail stays available through
    // errorDetail().
    if (m_error != NoError && m_onError)
        m_onError(m_error, backupErrorText(m_error));
}

bool TBackupFile::reportProgress(const QString& fileName, qint64 done, qint64 total)
{
    // Without a handler the run always proceeds. The percentage is done * 100 / total capped at
    // 100: done 50 of total 200 gives 25, and with total 0 a done of 0 gives 100.
    if (!m_onProgress)
        return true;
    // A run over nothing but empty files is complete once it is done.
    const int percent =
        total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : (done >= total ? 100 : 0);
    bool proceed = true;
    m_onProgress(fileName, percent, proceed);
    // A handler that clears `proceed` stops the run; m_stopped is what the backup and restore
    // loops check.
    if (!proceed)
        m_stopped = true;
    return proceed;
}

std::function<bool(quint16)> TBackupFile::diskRequest()
{
    // With no handler the volume code receives an empty function rather than one that always
    // agrees.
    if (!m_onNeedDisk)
        return {};
    return [this](quint16 disk) {
        bool proceed = true;
        m_onNeedDisk(disk, proceed);
        return proceed;
    };
}

// ---- writing

bool TBackupFile::backup(const QStringList& fileMasks, const QString& archiveName)
{
    // The archive's own path is excluded from the expansion so a mask matching it does not pack
    // the archive into itself; the stream name has no file to exclude.
    const QString self = archiveName == QLatin1String(format::kStreamName)
                             ? QString()
                             : QFileInfo(archiveName).absoluteFilePath();
    QList<BackupItem> items;
    for (const QString& path : FileListBuilder::expand(fileMasks, self))
        items << BackupItem::fromFile(path);
    // There is no archive attribute on the file systems this runs on: every file counts as changed,
    // so bmIncremental archives every matching file and clearing the flag has nothing to do.
    return backupItems(items, archiveName);
}

bool TBackupFile::backupItems(const QList<BackupItem>& requested, const QString& archiveName)
{
    startRun();
    try {
        // Files that do not exist (any more) are left out; the total only drives progress.
        QList<BackupItem> items;
        // `sizes` stays parallel to `items`: index i of both describes the same entry.
        QList<qint64> sizes;
        qint64 total = 0;
        for (const BackupItem& item : requested) {
            qint64 size = item.data.size();
            if (item.isFile()) {
                const QFileInfo info(item.sourcePath);
                if (!info.isFile())
                    continue;
                // A file's size comes from the file system here and feeds both the file list and
                // the progress total.
                size = info.size();
            }
            items << item;
            sizes << size;
            total += size;
        }
        // The count written to the header is taken before the file list is prepended, so it counts
        // only the requested items that existed.
        const qint32 fileCount = qint32(items.size());
        if (m_saveFileId) {
            const QByteArray list = fileListText(items, sizes);
            total += list.size();
            // The file list goes first so readArchiveInfo can find it by reading only the first
            // entry; its own size is added to the total.
            items.prepend(BackupItem::fromData(QString::fromLatin1(format::kFileListName), list));
        }

        ArchiveOutput out(archiveName, [this] { return m_stream.data(); });
        out.open();
        const QByteArray title = gbk(m_backupTitle, QStringLiteral("the title"));
        // Header order is title length, GBK title, capped total, file count; readHeader reads them
        // back in the same order.
        out.writeInt32(qint32(title.size()));
        out.write(title.constData(), title.size());
        // The field is 32 bits; a larger total is capped (it only scales progress).
        out.writeInt32(qint32(std::min<qint64>(total, std::numeric_limits<qint32>::max())));
        out.writeInt32(fileCount);

        ChunkDeflater deflater(format::zlibLevel(m_compressionLevel));
        if (!deflater.isValid())
            throw ArchiveFailure{CompressionError, QStringLiteral("cannot start the compressor")};

        qint64 done = 0;
        // Volumes are numbered from 1, and each continuation record names the number of the next
        // one.
        int disk = 1;
        for (const BackupItem& item : items) {
            QFile file;
            QBuffer buffer;
            QIODevice* source = &buffer;
            quint32 date = item.dosDate;
            if (item.isFile()) {
                // The file is checked again because it may have gone since the first pass.
                if (!QFileInfo(item.sourcePath).isFile())
                    continue;
                file.setFileName(item.sourcePath);
                if (!file.open(QIODevice::ReadOnly))
                    throw ArchiveFailure{
                        CannotReadFile,
                        QStringLiteral("cannot open %1: %2").arg(item.sourcePath, file.errorString())};
                date = DosDateTime::fileAge(item.sourcePath);
                source = &file;
            } else {
                buffer.setData(item.data);
                buffer.open(QIODevice::ReadOnly);
            }

            const QByteArray name = gbk(item.storedName, QStringLiteral("the name"));
            // An empty name would be written as length 0, which readEntries takes as the end of
            // the archive.
            if (name.isEmpty())
                throw ArchiveFailure{CannotWriteArchive, QStringLiteral("a file to archive has no name")};
            out.writeInt32(qint32(name.size()));
            out.write(name.constData(), name.size());
            // The DOS date is stored as its 32-bit pattern; readEntries turns it back into
            // quint32.
            out.writeInt32(qint32(date));

            bool freshVolume = false;
            // Each pass writes one segment; while it reports that data remains, a volume record is
            // written, the output moves to the next disk and the following segment is marked fresh
            // so at least one chunk fits.
            while (writeSegment(out, *source, deflater, freshVolume, item.storedName, done, total)) {
                // The file goes on in the next volume.
                ++disk;
                const QByteArray record =
                    format::kVolumeRecord + QByteArray::number(disk).rightJustified(3, '0');
                out.writeInt32(qint32(record.size()));
                out.write(record.constData(), record.size());
                // A refused disk request counts as a stop, not as an error.
                if (!out.nextVolume(disk, diskRequest())) {
                    m_stopped = true;
                    break;
                }
                freshVolume = true;
            }
            // A stopped run returns before commit(), so the archive is never completed.
            if (m_stopped)
                return false;
        }
        // A zero name length ends the entry list.
        out.writeInt32(0);
        out.commit();
        // Reporting total of total gives 100 percent under the archive's name.
        reportProgress(archiveName, total, total);
        return true;
    } catch (const ArchiveFailure& failure) {
        fail(failure.error, failure.detail);
        reportError();
        return false;
    }
}

// Writes one segment: "EC2\0", chunks, 0. Gives true when the volume limit cut it short and data of
// the file remains for the next volume.
bool TBackupFile::writeSegment(ArchiveOutput& out, QIODevice& source, ChunkDeflater& deflater,
                               bool freshVolume, const QString& name, qint64& done, qint64 total)
{
    // Each segment opens with the magic so decodeSegment can tell a segment start from misplaced
    // data.
    out.write(format::kSegmentMagic, sizeof format::kSegmentMagic);
    // The limit keeps kVolumeReserve bytes below m_maxSize for what is written after the position
    // check; with no maximum it is not consulted.
    const qint64 limit = m_maxSize > 0 ? qint64(m_maxSize) - format::kVolumeReserve : 0;
    int chunks = 0;
    while (!source.atEnd()) {
        // A volume holds at least one chunk of a file that starts it, so a tiny limit still ends.
        if (m_maxSize > 0 && out.position() >= limit && !(freshVolume && chunks == 0))
            break;
        // A full chunk is read unless the source ends, so every chunk but a file's last one is
        // exactly kChunkSize bytes.
        const qint64 n = readFull(source, m_plain.data(), format::kChunkSize);
        if (n < 0)
            throw ArchiveFailure{CannotReadFile, QStringLiteral("cannot read %1").arg(name)};
        if (n == 0)
            break;
        // A positive result is stored under its length; a zero result stores the plain bytes under
        // a negative length (4096 plain bytes give -4096), and decodeSegment tells the two apart
        // by the sign.
        const int packed =
            deflater.compress(m_plain.constData(), int(n), m_packed.data(), format::kChunkSize);
        if (packed < 0)
            throw ArchiveFailure{CompressionError, QStringLiteral("compressing %1 failed").arg(name)};
        if (packed > 0) {
            out.writeInt32(packed);
            out.write(m_packed.constData(), packed);
        } else {
            out.writeInt32(-qint32(n));
            out.write(m_plain.constData(), n);
        }
        ++chunks;
        done += n;
        // A stop from the progress handler ends the segment, but its terminating 0 is still
        // written.
        if (!reportProgress(name, done, total))
            break;
    }
    out.writeInt32(0);
    // True only when the volume limit, not the end of data or a stop, ended the loop.
    return !m_stopped && !source.atEnd();
}

// ---- reading

ArchiveInfo TBackupFile::readHeader(ArchiveInput& in)
{
    ArchiveInfo info;
    // The title length is checked before any bytes are read, so a damaged header cannot request a
    // huge read.
    const qint32 titleLength = in.readInt32();
    if (titleLength < 0 || titleLength > format::kMaxTitleLength)
        throw ArchiveFailure{InvalidArchiveType,
                             QStringLiteral("title length %1 is out of range").arg(titleLength)};
    info.title = GbkCodec::decode(in.readBytes(titleLength));
    // The total is only a progress scale and is not checked.
    info.totalSize = in.readInt32();
    info.fileCount = in.readInt32();
    if (info.fileCount < 0)
        throw ArchiveFailure{InvalidArchiveType,
                             QStringLiteral("file count %1 is negative").arg(info.fileCount)};
    return info;
}

// Reads one segment; chunks go to `write`, or are skipped unread when it is null. False when the
// writer stopped the run.
bool TBackupFile::decodeSegment(ArchiveInput& in, const ChunkWriter* write)
{
    char magic[sizeof format::kSegmentMagic];
    in.read(magic, sizeof magic);
    // The magic is compared byte by byte; offset - 4 in the message points at its start.
    if (std::memcmp(magic, format::kSegmentMagic, sizeof magic) != 0)
        throw ArchiveFailure{
            InvalidArchiveType,
            QStringLiteral("no segment at offset %1 of volume %2").arg(in.offset() - 4).arg(in.disk())};
    // The inflater is made once in the constructor; a failed one is reported here, on first use.
    if (!m_inflater->isValid())
        throw ArchiveFailure{CompressionError, QStringLiteral("cannot start the decompressor")};
    for (;;) {
        const qint32 length = in.readInt32();
        if (length == 0)
            return true;
        // Neither form can be longer than a chunk: a compressed chunk had to fit the same area.
        if (length > format::kChunkSize || length < -format::kChunkSize)
            throw ArchiveFailure{InvalidArchiveType,
                                 QStringLiteral("chunk length %1 at offset %2 is out of range")
                                     .arg(length)
                                     .arg(in.offset() - 4)};
        // The sign picks the form: positive is zlib data, negative is stored bytes of that length.
        const int n = length > 0 ? length : -length;
        // Without a writer the bytes are skipped, so unwanted entries cost no decompression.
        if (!write) {
            in.skip(n);
            continue;
        }
        in.read(m_packed.data(), n);
        if (length < 0) {
            // Stored chunks are passed on straight from the read buffer.
            if (!(*write)(m_packed.constData(), n))
                return false;
            continue;
        }
        // Output is bounded to one chunk, so a chunk that inflates past kChunkSize fails instead
        // of growing anything.
        const int plain = m_inflater->inflate(m_packed.constData(), n, m_plain.data(), format::kChunkSize);
        if (plain < 0)
            throw ArchiveFailure{
                CompressionError,
                QStringLiteral(
                    "damaged chunk at offset %1 of volume %2 (not one zlib stream of at most %3 bytes)")
                    .arg(in.offset() - n)
                    .arg(in.disk())
                    .arg(format::kChunkSize)};
        // The writer's false, a stop from progress, ends decoding; readEntries then returns
        // without ending the entry.
        if (!(*write)(m_plain.constData(), plain))
            return false;
    }
}

void TBackupFile::readEntries(ArchiveInput& in, RestoreSink& sink, qint64 total)
{
    // State of the entry whose segments are being read; a volume record continues it, so this
    // decides where continued chunks go.
    enum class Current
    {
        None,
        Write,
        Skip
    };
    Current current = Current::None;
    qint64 restored = 0;
    int entries = 0;
    // Every decoded byte passes through here: it counts against m_maxRestoredSize across all
    // entries before reaching the sink, then progress is reported under the current entry's name.
    const ChunkWriter write = [&](const char* data, int size) {
        restored += size;
        if (restored > m_maxRestoredSize)
            throw ArchiveFailure{
                InvalidArchiveType,
                QStringLiteral("the archive unpacks to more than %1 bytes").arg(m_maxRestoredSize)};
        sink.write(data, size);
        return reportProgress(sink.currentName(), restored, total);
    };

    for (;;) {
        const qint32 nameLength = in.readInt32();
        // A zero length is the end marker that backupItems writes.
        if (nameLength == 0)
            break;
        if (nameLength < 0 || nameLength > format::kMaxNameLength)
            throw ArchiveFailure{InvalidArchiveType,
                                 QStringLiteral("name length %1 at offset %2 is out of range")
                                     .arg(nameLength)
                                     .arg(in.offset() - 4)};
        const QByteArray name = in.readBytes(nameLength);

        if (name.startsWith(format::kVolumeRecord)) {
            // The current file goes on in the next volume.
            const int disk = volumeRecordDisk(name);
            // A record is accepted only inside an entry and only for the disk right after the
            // current one: on disk 1 only "…002" is valid.
            if (disk < 0 || current == Current::None || disk != in.disk() + 1)
                throw ArchiveFailure{
                    InvalidArchiveType,
                    QStringLiteral("unexpected volume record \"%1\"").arg(QString::fromLatin1(name))};
            // A refused disk stops the run; restoreInto then rolls back.
            if (!in.nextVolume(disk, diskRequest())) {
                m_stopped = true;
                return;
            }
            if (!decodeSegment(in, current == Current::Write ? &write : nullptr))
                return;
            continue;
        }

        // A new name closes the previous written entry before anything of the new one is read.
        if (current == Current::Write)
            sink.end();
        current = Current::None;
        // The count includes the file list and skipped entries.
        if (++entries > m_maxEntries)
            throw ArchiveFailure{InvalidArchiveType,
                                 QStringLiteral("more than %1 entries").arg(m_maxEntries)};
        // The date follows the name and is read even for entries that will be skipped.
        const quint32 date = quint32(in.readInt32());
        // The file list describes the archive; it is never restored as a file.
        const bool wanted = name != format::kFileListName && sink.begin(GbkCodec::decode(name), date);
        // Skipped entries are still walked, without a writer, to reach the next name.
        current = wanted ? Current::Write : Current::Skip;
        if (!decodeSegment(in, wanted ? &write : nullptr))
            return;
    }
    // The last entry is closed here, after the end marker.
    if (current == Current::Write)
        sink.end();
}

bool TBackupFile::restoreInto(const QString& archiveName, RestoreSink& sink)
{
    startRun();
    ArchiveInput in(archiveName, [this] { return m_stream.data(); });
    if (!in.open()) {
        // A missing archive ends the run quietly; the caller knows which file it asked for.
        m_error = CannotReadArchive;
        m_errorDetail = QStringLiteral("cannot open %1").arg(archiveName);
        return false;
    }
    try {
        ArchiveInfo info;
        try {
            // Header damage is reported as CannotReadArchive; later damage keeps its own error
            // number.
            info = readHeader(in);
        } catch (const ArchiveFailure& failure) {
            throw ArchiveFailure{CannotReadArchive, failure.detail};
        }
        readEntries(in, sink, info.totalSize);
        // A stop from a handler or a refused disk rolls back like a failure but sets no error.
        if (m_stopped) {
            sink.rollback();
            return false;
        }
        sink.commit();
        // Reporting 1 of 1 gives 100 percent once the sink is committed.
        reportProgress(archiveName, 1, 1);
        return true;
    } catch (const ArchiveFailure& failure) {
        sink.rollback();
        fail(failure.error, failure.detail);
        reportError();
        return false;
    }
}

bool TBackupFile::restore(const QString& archiveName, const QString& destination)
{
    // An empty destination means the current folder; the sink gets the restore mode, the full-path
    // setting and the per-file handlers.
    FolderRestore sink(destination.isEmpty() ? QDir::currentPath() : destination, m_restoreMode,
                       m_restoreFullPath, m_onRestoreFile, m_onFileRestored);
    return restoreInto(archiveName, sink);
}

bool TBackupFile::restoreToMemory(const QString& archiveName, QList<ArchiveFile>& files)
{
    // `files` is cleared first, before the archive is even opened.
    files.clear();
    MemoryRestore sink(files, m_restoreFullPath, m_onRestoreFile, m_onFileRestored);
    return restoreInto(archiveName, sink);
}

std::optional<ArchiveInfo> TBackupFile::readArchiveInfo(const QString& archiveName, QStringList* fileList)
{
    startRun();
    // The list is cleared first so a run that finds no file list leaves it empty.
    if (fileList)
        fileList->clear();
    ArchiveInput in(archiveName, [this] { return m_stream.data(); });
    if (!in.open()) {
        fail(CannotReadArchive, QStringLiteral("cannot open %1").arg(archiveName));
        reportError();
        return std::nullopt;
    }
    try {
        const ArchiveInfo info = readHeader(in);
        if (fileList) {
            const qint32 nameLength = in.readInt32();
            // Only a first entry whose name has exactly the file list's length and bytes is read;
            // any other archive leaves `fileList` empty and only the header is returned.
            if (nameLength == qint32(sizeof format::kFileListName - 1) &&
                in.readBytes(nameLength) == format::kFileListName) {
                in.readInt32(); // date
                QByteArray text;
                const ChunkWriter append = [&](const char* data, int size) {
                    // The size is checked before each append, so a damaged archive cannot grow the
                    // list past kMaxFileListSize.
                    if (text.size() + size > kMaxFileListSize)
                        throw ArchiveFailure{InvalidArchiveType,
                                             QStringLiteral("the file list is too large")};
                    text.append(data, size);
                    return true;
                };
                // The result is not checked because `append` never returns false.
                decodeSegment(in, &append);
                for (const QByteArray& line : text.split('\n')) {
                    // Splitting on LF and dropping a trailing CR reads the CR LF lines
                    // fileListText writes, and bare LF too; empty lines are skipped.
                    const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
                    if (!trimmed.isEmpty())
                        fileList->append(GbkCodec::decode(trimmed));
                }
            }
        }
        return info;
    } catch (const ArchiveFailure& failure) {
        // A failure leaves no partial list, and every failure here, header or list, is reported as
        // InvalidArchiveType.
        if (fileList)
            fileList->clear();
        fail(InvalidArchiveType, failure.detail);
        reportError();
        return std::nullopt;
    }
}

} // namespace korvo::archive
