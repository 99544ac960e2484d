#pragma once

#include <QString>
#include <QStringList>

namespace korvo::archive {

// Expands the file masks of a backup into the files to archive.
class FileListBuilder
{
public:
    // Each mask is a path whose file name may hold wildcards ("/data/*.bck"); a mask followed by
    // " /s" is searched in every subfolder of its folder as well. Matching ignores case; hidden and
    // system files are included, folders are not, linked folders are not entered. Gives absolute
    // paths in order of the masks, each once, without `exclude` (the archive itself).
    static QStringList expand(const QStringList& masks, const QString& exclude);
};

} // namespace korvo::archive
