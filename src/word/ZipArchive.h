#pragma once

#include "word/PackageLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct zip_error;
struct zip_source;

namespace korvo::word {

// One file of a zip archive.
struct ZipEntry
{
    QString name;
    QByteArray data;
    bool compress = true;
};

// Reading and writing whole zip archives in memory. Reading (with libzip) is bounded by PackageLimits
// and refuses entry names that would leave the archive (`../x`, absolute paths, drive letters,
// backslashes) or hold control characters. Writing deflates with zlib and compresses a part that
// earlier archives of the same thread held too only once.
class ZipArchive
{
public:
    // Throws WordError.
    static QList<ZipEntry> read(const QByteArray& archive, const PackageLimits& limits);
    // The same from a file, read in place.
    static QList<ZipEntry> readFile(const QString& path, const PackageLimits& limits);
    static QByteArray write(const QList<ZipEntry>& entries);

    // True when the name is a relative path of plain segments that cannot leave the archive.
    static bool isSafeEntryName(const QString& name);

private:
    // Takes the source (null when it could not be made, error then says why).
    static QList<ZipEntry> readSource(zip_source* source, zip_error& error, const PackageLimits& limits);
};

} // namespace korvo::word
