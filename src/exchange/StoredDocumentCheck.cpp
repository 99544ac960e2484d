#include "exchange/StoredDocumentCheck.h"

#include "word/DocxPackage.h"
#include "word/WordError.h"

namespace korvo::exchange {

std::optional<QString> StoredDocumentCheck::problem(const QByteArray& docx)
{
    if (docx.isEmpty())
        return std::nullopt;
    // Every XML part parsed within the engine's limits: what any later reader of the document may open.
    if (const std::optional<word::WordError> e = word::DocxPackage::check(docx))
        return e->message();
    return std::nullopt;
}

} // namespace korvo::exchange
