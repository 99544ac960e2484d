/*
 * Maps a run's error numbers to the texts shown for them, names the later volumes of a split
 * archive from the archive's name, and maps the archive's compression levels onto zlib's levels.
 */
#include "archive/ArchiveFormat.h"

#include <QFileInfo>
#include <zlib.h>

namespace korvo::archive {

QString backupErrorText(int error)
{
    switch (error) {
    case NoError:
        return {};
    case CannotReadFile:
        return QStringLiteral("Cannot read file");
    case OverwritingFailed:
        return QStringLiteral("Overwriting file failed");
    case CannotReadArchive:
        return QStringLiteral("Cannot read archive");
    case CannotWriteArchive:
        return QStringLiteral("Cannot write to archive");
    case InvalidArchiveType:
        return QStringLiteral("Invalid archive type");
    case CompressionError:
        return QStringLiteral("Compression error");
    case CannotSaveFileIds:
        return QStringLiteral("Cannot create temporary file to save the file IDs");
    case UnsafeEntryName:
        return QStringLiteral("Archive entry points outside the destination folder");
    }
    // A number outside the enum, for example 12, gives "Unknown error 12".
    return QStringLiteral("Unknown error %1").arg(error);
}

namespace format {

QString volumeFileName(const QString& archiveName, int disk)
{
    // The disk number is padded to three digits, so 2 gives "002".
    const QString digits = QStringLiteral("%1").arg(disk, 3, 10, QLatin1Char('0'));
    // Only the last extension of the file name is replaced; a dot in a folder name is no extension.
    const qsizetype slash = archiveName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = archiveName.lastIndexOf(QLatin1Char('.'));
    // Example: "/data/x.v1/backup.bck" and disk 2 give "/data/x.v1/backup.002"; in
    // "/data/x.v1/backup" the last dot comes before the last slash, so the whole name is kept and
    // ".002" appended.
    const QString base = dot > slash ? archiveName.left(dot) : archiveName;
    return base + QLatin1Char('.') + digits;
}

int zlibLevel(CompressionLevel level)
{
    switch (level) {
    case CompressionLevel::clFastest:
        return Z_BEST_SPEED;
    case CompressionLevel::clNone:
        return Z_NO_COMPRESSION;
    case CompressionLevel::clDefault:
        return Z_DEFAULT_COMPRESSION;
    case CompressionLevel::clMax:
        return Z_BEST_COMPRESSION;
    }
    // Reached only for a value outside the four enumerators.
    return Z_DEFAULT_COMPRESSION;
}

} // namespace format
} // namespace korvo::archive
