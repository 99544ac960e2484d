#pragma once

#include <QString>
#include <QtGlobal>

namespace korvo::archive {

// The header of an archive.
struct ArchiveInfo
{
    QString title;
    // Sum of the archived files' sizes as the writer counted it; only good for progress.
    qint32 totalSize = 0;
    // Number of files, a file list not counted.
    qint32 fileCount = 0;
};

} // namespace korvo::archive
