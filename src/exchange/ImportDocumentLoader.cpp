#include "exchange/ImportDocumentLoader.h"

#include "word/OfficeBridge.h"
#include "word/WordError.h"

#include <QFile>

namespace korvo::exchange {

namespace {

// The compound-file signature of Word 97-2003 documents.
const QByteArray OleSignature = QByteArray::fromHex("d0cf11e0a1b11ae1");

} // namespace

word::DocxPackage ImportDocumentLoader::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw word::WordError(word::WordError::Code::Io,
                              QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray head = file.peek(8);
    file.close();
    if (head.startsWith(OleSignature) ||
        (!head.startsWith("PK") && path.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive))) {
        const QByteArray docx = word::OfficeBridge().docToDocx(path);
        return word::DocxPackage::fromBytes(docx);
    }
    return word::DocxPackage::fromFile(path);
}

} // namespace korvo::exchange
