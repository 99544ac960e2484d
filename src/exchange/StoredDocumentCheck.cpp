#include "exchange/StoredDocumentCheck.h"

#include "word/DocxPackage.h"
#include "word/WordError.h"

namespace korvo::exchange {

std::optional<QString> StoredDocumentCheck::problem(const QByteArray& docx)
{
    if (docx.isEmpty())
        return std::nullopt;
    try {
        // The path every later reader takes: the package, its main part and the parts that inserting
        // the document into another one reads.
        word::DocxPackage doc = word::DocxPackage::fromBytes(docx);
        doc.body();
        doc.styles(false);
        doc.numbering(false);
    } catch (const word::WordError& e) {
        return e.message();
    } catch (const std::exception&) {
        return word::WordError::userText(word::WordError::Code::Corrupt);
    }
    return std::nullopt;
}

} // namespace korvo::exchange
