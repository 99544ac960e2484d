#pragma once

#include "word/DocxPackage.h"

#include <QString>

namespace korvo::exchange {

// Opens an import document from its file without changing it: a DOCX package directly, a legacy Word
// file (.doc) through LibreOffice. The content decides, not the file name. Failures throw
// word::WordError with the text for the user (a missing LibreOffice included).
class ImportDocumentLoader
{
public:
    static word::DocxPackage load(const QString& path);
};

} // namespace korvo::exchange
