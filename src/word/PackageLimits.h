#pragma once

#include <QtGlobal>

namespace korvo::word {

// Bounds for reading a package from outside. A document that exceeds one is refused before the
// memory is spent.
struct PackageLimits
{
    qint64 maxPackageSize = 256LL * 1024 * 1024; // compressed file
    int maxEntries = 4000;                       // zip entries
    qint64 maxEntrySize = 128LL * 1024 * 1024;   // one inflated entry
    qint64 maxTotalSize = 512LL * 1024 * 1024;   // all inflated entries
    qint64 maxXmlPartSize = 64LL * 1024 * 1024;  // one XML part handed to the parser
};

} // namespace korvo::word
