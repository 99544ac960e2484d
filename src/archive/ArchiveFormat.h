#pragma once

#include <QString>
#include <QtGlobal>

// The .bck archive: a header (title, total size, file count), then per file an entry head (name,
// DOS date) and one or more segments ("EC2\0", chunks, 0), then a name length of 0. Every chunk
// covers at most kChunkSize bytes of a file: a positive length is a complete zlib stream, a negative
// length is that many bytes stored as they are. A file that does not fit into a volume continues in
// the next volume after a "NEXT:DISKnnn" record. All integers are 32-bit little-endian.
namespace korvo::archive {

enum class BackupMode
{
    bmAll,
    bmIncremental
};
enum class CompressionLevel
{
    clFastest,
    clNone,
    clDefault,
    clMax
};
enum class RestoreMode
{
    rmAll,
    rmNoOverwrite,
    rmNewer,
    rmExisting,
    rmExistingNewer
};

// Error numbers of a run; backupErrorText() gives the text shown for each.
enum BackupError : int
{
    NoError = 0,
    CannotReadFile = 1,
    OverwritingFailed = 2,
    CannotReadArchive = 3,
    CannotWriteArchive = 4,
    InvalidArchiveType = 5,
    CompressionError = 6,
    CannotSaveFileIds = 7,
    // Our own addition: an entry whose stored name would land outside the destination folder.
    UnsafeEntryName = 8,
};

QString backupErrorText(int error);

namespace format {

inline constexpr int kChunkSize = 16384;
// A segment ends when the volume position reaches MaxSize minus this reserve: room for one more
// chunk and the records that close the volume.
inline constexpr int kVolumeReserve = 16484;
inline constexpr char kSegmentMagic[4] = {'E', 'C', '2', '\0'};
inline constexpr char kFileListName[] = "FILE:LIST";
inline constexpr char kVolumeRecord[] = "NEXT:DISK";
inline constexpr int kVolumeRecordLength = 12; // "NEXT:DISK" and three digits
inline constexpr int kMaxVolumes = 999;
inline constexpr char kStreamName[] = ":STREAM";
inline constexpr char kVersion[] = "5.10";

// Limits for reading archives from outside: lengths beyond them cannot come from a sound writer.
inline constexpr qint32 kMaxTitleLength = 65536;
inline constexpr qint32 kMaxNameLength = 4096;

// The file name of volume `disk` (2 and up): the archive's extension replaced by three digits.
QString volumeFileName(const QString& archiveName, int disk);

int zlibLevel(CompressionLevel level);

} // namespace format
} // namespace korvo::archive
