/*
 * Picks the reader by the file's first eight bytes. An OLE header goes through OfficeBridge's
 * conversion to DOCX bytes after a size check. A zip header is read as a DOCX package, and
 * anything else throws UnknownFormat. The file is opened only to peek at its head and read its
 * size, and is closed before either reader runs.
 */
#include "exchange/ImportDocumentLoader.h"

#include "word/OfficeBridge.h"
#include "word/WordError.h"

#include <QFile>

namespace korvo::exchange {

namespace {

// The compound-file signature of Word 97-2003 documents.
const QByteArray OleSignature = QByteArray::fromHex("d0cf11e0a1b11ae1");
// A zip archive starts with a local file header (or, empty, with its end record).
const QByteArray ZipSignature = QByteArrayLiteral("PK\x03\x04");
const QByteArray EmptyZipSignature = QByteArrayLiteral("PK\x05\x06");

} // namespace

word::DocxPackage ImportDocumentLoader::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw word::WordError(word::WordError::Code::Io,
                              QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    // peek does not move the position. A head shorter than a signature cannot match it.
    const QByteArray head = file.peek(8);
    const qint64 size = file.size();
    file.close();
    if (head.startsWith(OleSignature)) {
        // The bound is checked before conversion, so an oversized legacy file never reaches the
        // converter.
        if (size > maxLegacySize())
            throw word::WordError(
                word::WordError::Code::TooLarge,
                QStringLiteral("%1 has %2 bytes, more than %3").arg(path).arg(size).arg(maxLegacySize()));
        const QByteArray docx = word::OfficeBridge().docToDocx(path);
        return word::DocxPackage::fromBytes(docx);
    }
    if (head.startsWith(ZipSignature) || head.startsWith(EmptyZipSignature))
        return word::DocxPackage::fromFile(path);
    throw UnknownFormat{QStringLiteral("%1 is neither a DOCX package nor a Word 97-2003 document").arg(path)};
}

} // namespace korvo::exchange
