/*
 * Counts the pages of PDF bytes by loading them into QPdfDocument from an in-memory buffer, giving
 * -1 unless loading reaches Ready.
 */
#include "word/pdf/PdfPageCounter.h"

#include <QBuffer>
#include <QPdfDocument>

namespace korvo::word {

int PdfPageCounter::pageCount(const QByteArray& pdf)
{
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    if (doc.status() != QPdfDocument::Status::Ready)
        return -1;
    return doc.pageCount();
}

} // namespace korvo::word
