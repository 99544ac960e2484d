#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::word {

// LibreOffice run headless for what needs a real word processor: legacy .doc import, PDF rendering,
// page counts (pages of the PDF) and printing (the PDF handed to CUPS). Every conversion runs in its
// own temporary folder with its own LibreOffice profile and a time limit; a hung process is killed.
// Failures, including a missing LibreOffice, throw WordError with a message for the user.
class OfficeBridge
{
public:
    explicit OfficeBridge(int timeoutMs = 120000);

    // The soffice program ($KORVO_SOFFICE, else soffice or libreoffice on PATH), or "".
    static QString sofficePath();
    static bool isAvailable();

    // Converts a document held in memory; `inputSuffix` names its format ("doc", "docx"),
    // `targetFormat` is LibreOffice's --convert-to argument ("docx:MS Word 2007 XML", "pdf").
    QByteArray convert(const QByteArray& input, const QString& inputSuffix,
                       const QString& targetFormat) const;

    // A legacy Word file as DOCX bytes.
    QByteArray docToDocx(const QString& docPath) const;
    QByteArray docToDocx(const QByteArray& doc) const;
    // True for the bytes of a Word 97-2003 document (the compound-file signature), or for a file named
    // *.doc that is not a zip package (older Word versions, RTF saved as .doc).
    static bool isLegacyWord(const QByteArray& bytes, const QString& fileName = QString());
    QByteArray docxToPdf(const QByteArray& docx) const;
    // Pages of the document as LibreOffice lays it out.
    int pageCount(const QByteArray& docx) const;
    // Pages of a PDF (poppler's pdfinfo; a scan of the page tree when it is missing).
    static int pdfPageCount(const QByteArray& pdf);

    // Prints pages firstPage..lastPage (1-based, 0 = all) of a PDF on a CUPS printer with lp.
    void printPdf(const QByteArray& pdf, const QString& printer, int firstPage = 0, int lastPage = 0) const;

private:
    int m_timeoutMs;
};

} // namespace korvo::word
