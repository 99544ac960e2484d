#pragma once

#include "word/DocxPackage.h"

#include <QString>

namespace korvo::exchange {

// Opens an import document from its file without changing it: a DOCX package directly, a legacy Word
// file (.doc, an OLE compound file) through LibreOffice. The content decides, not the file name; any
// other content is refused before anything reads it. Failures throw word::WordError with the text
// for the user (a missing LibreOffice included), or UnknownFormat.
class ImportDocumentLoader
{
public:
    // The file is neither a DOCX package nor a legacy Word file.
    struct UnknownFormat
    {
        QString detail;
    };

    // The largest legacy Word file handed to LibreOffice: the same bound as for a DOCX package.
    static qint64 maxLegacySize() { return word::PackageLimits().maxPackageSize; }

    static word::DocxPackage load(const QString& path);
};

} // namespace korvo::exchange
