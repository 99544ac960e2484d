#pragma once

#include <QByteArray>

namespace korvo::word {

// Pages of a PDF with Qt PDF (the preview library), for callers that already link it.
class PdfPageCounter
{
public:
    // -1 when the data is not a readable PDF.
    static int pageCount(const QByteArray& pdf);
};

} // namespace korvo::word
