#pragma once

#include <QString>

namespace korvo::archive {

// Turns the name stored in an archive into a path below the destination folder. Archives come from
// outside: a name may be absolute, carry a drive letter, use backslashes or "..", and none of that
// may lead out of the destination.
class RestorePath
{
public:
    // The relative path an entry is restored to: only the file name, or with `keepFolders` the stored
    // folders as well (drive letter, root and "." dropped). Empty when the name is unsafe: a ".."
    // component, a control character, a colon inside a component, or nothing left.
    static QString relative(const QString& storedName, bool keepFolders);
    // `relative()` joined to the destination folder (made absolute and clean); empty when unsafe.
    static QString target(const QString& destination, const QString& storedName, bool keepFolders);
    // Whether `path` is `folder` itself or lies below it; both are compared as given (clean, absolute).
    static bool isInside(const QString& folder, const QString& path);
};

} // namespace korvo::archive
