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
    // Element nesting of one XML part. Word's own documents stay far below it (a paragraph in a
    // text box in a table cell inside ten nested tables, each in a content control, is about 80
    // deep); the walkers that copy and render content may recurse per level, and stay well inside
    // a thread's stack at this depth.
    int maxXmlDepth = 256;
};

} // namespace korvo::word
