#pragma once

#include <QDir>
#include <QString>

namespace korvo::app {

// Names for the temporary document files of a window ("NS_", "ND_", "TMP_", "Ti_" ...).
class TempFiles
{
public:
    // A new name in dir (the system's temporary folder by default) that starts with prefix. The system
    // makes a unique file with that prefix; the file itself is removed again, only the name is kept.
    // Returns an empty string when no file can be made there.
    static QString uniqueName(const QString& prefix, const QString& dir = QDir::tempPath());

    // path with its extension replaced by suffix (".DOC", ".mht"); a name without one gets it added.
    static QString withSuffix(const QString& path, const QString& suffix);

    // A unique name with the given suffix: uniqueName(prefix) changed to suffix, taken again while a
    // file of that name already exists.
    static QString uniqueFile(const QString& prefix, const QString& suffix,
                              const QString& dir = QDir::tempPath());
};

} // namespace korvo::app
