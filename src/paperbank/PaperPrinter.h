#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace korvo::paperbank {

// A printer as CUPS offers it: a queue, or a queue's instance written "queue/instance".
struct PrinterInfo
{
    QString name;
    QString description; // printer-info, else the name
    bool isDefault = false;
};

// Printing failed; message() is the text for the user.
class PrintError : public std::runtime_error
{
public:
    explicit PrintError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Prints a paper's document: LibreOffice lays the DOCX out as PDF (the pages as they will come out of
// the printer), and CUPS prints the asked range of pages. The printers come from CUPS itself through
// libcups (the server of CUPS_SERVER or the client configuration, with the user's lpoptions
// defaults). Every call blocks: windows run them in a worker thread.
class PaperPrinter
{
public:
    explicit PaperPrinter(int conversionTimeoutMs = 120000);

    // The printers, in CUPS's order; empty with a reason in error when there are none or CUPS cannot
    // be reached.
    static QList<PrinterInfo> printers(QString* error = nullptr);
    // Makes the printer the user's default (what `lpoptions -d` does); false when it is not known.
    static bool makeDefault(const QString& printer, QString* error = nullptr);

    // The document as LibreOffice prints it. Throws word::WordError (LibreOffice missing or failing).
    QByteArray render(const QByteArray& docx) const;
    // Pages of a rendered document. Throws word::WordError.
    static int pageCount(const QByteArray& pdf);

    // Whether firstPage..lastPage is a range of a document of pageCount pages.
    static bool isValidRange(int firstPage, int lastPage, int pageCount);

    // Sends pages firstPage..lastPage (1-based; 0 and 0 for all) of a PDF to the printer ("" for the
    // default) as one job named title. Returns the CUPS job number. Throws PrintError.
    static int print(const QByteArray& pdf, const QString& printer, int firstPage, int lastPage,
                     const QString& title);

private:
    int m_timeoutMs;
};

} // namespace korvo::paperbank
