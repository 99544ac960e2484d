/*
 * Lists CUPS printers, sets the default one, converts a .docx to PDF through OfficeBridge, and
 * sends a page range of that PDF to a CUPS queue. Printer names take the form "queue" or
 * "queue/instance": splitName takes them apart and printers builds them. Destinations owns the
 * array from cupsGetDests2 for the length of one call. print instead fetches a single named
 * destination and frees it itself. render and pageCount give the PDF and its length, which
 * isValidRange can check a range against.
 */
#include "paperbank/PaperPrinter.h"

#include "word/OfficeBridge.h"

#include <QFile>
#include <QTemporaryDir>

#include <cups/cups.h>

namespace korvo::paperbank {

namespace {

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// "queue/instance" as CUPS names them apart.
struct DestName
{
    QByteArray queue;
    QByteArray instance;
    const char* instanceOrNull() const { return instance.isEmpty() ? nullptr : instance.constData(); }
};

DestName splitName(const QString& printer)
{
    // Only the first slash splits the name, so "lab/a/b" gives queue "lab" and instance "a/b". A
    // name without a slash has no instance.
    const qsizetype slash = printer.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {printer.toUtf8(), {}};
    return {printer.left(slash).toUtf8(), printer.mid(slash + 1).toUtf8()};
}

// The destinations of CUPS, freed with the object.
class Destinations
{
public:
    Destinations() { m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests); }
    ~Destinations() { cupsFreeDests(m_count, m_dests); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    int count() const { return m_count; }
    cups_dest_t* at(int i) const { return m_dests + i; }
    cups_dest_t* find(const DestName& name) const
    {
        return cupsGetDest(name.queue.constData(), name.instanceOrNull(), m_count, m_dests);
    }
    // Stores the default flags in the user's lpoptions.
    bool store() const { return cupsSetDests2(CUPS_HTTP_DEFAULT, m_count, m_dests) == 0; }

private:
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

} // namespace

PaperPrinter::PaperPrinter(int conversionTimeoutMs) : m_timeoutMs(conversionTimeoutMs) {}

QList<PrinterInfo> PaperPrinter::printers(QString* error)
{
    const Destinations dests;
    QList<PrinterInfo> result;
    for (int i = 0; i < dests.count(); ++i) {
        const cups_dest_t* d = dests.at(i);
        PrinterInfo info;
        info.name = QString::fromUtf8(d->name);
        if (d->instance)
            info.name += QLatin1Char('/') + QString::fromUtf8(d->instance);
        // printer-info is the queue's description. When it is empty the name stands in, so no
        // entry is shown blank.
        info.description = QString::fromUtf8(cupsGetOption("printer-info", d->num_options, d->options));
        if (info.description.isEmpty())
            info.description = info.name;
        info.isDefault = d->is_default != 0;
        result.push_back(info);
    }
    // An empty list is also what a CUPS failure produces, so in that case the last CUPS error is
    // passed out. When printers are found, error is left untouched.
    if (result.isEmpty() && error)
        *error = lastCupsError();
    return result;
}

bool PaperPrinter::makeDefault(const QString& printer, QString* error)
{
    const Destinations dests;
    const cups_dest_t* chosen = dests.find(splitName(printer));
    if (!chosen) {
        if (error)
            *error = QStringLiteral("打印机“%1”不存在。").arg(printer);
        return false;
    }
    // Pointers into the same array are compared, so only the chosen destination gets is_default
    // and all others are cleared. The whole list is then written back.
    for (int i = 0; i < dests.count(); ++i)
        dests.at(i)->is_default = dests.at(i) == chosen;
    if (!dests.store()) {
        if (error)
            *error = lastCupsError();
        return false;
    }
    return true;
}

QByteArray PaperPrinter::render(const QByteArray& docx) const
{
    return word::OfficeBridge(m_timeoutMs).docxToPdf(docx);
}

int PaperPrinter::pageCount(const QByteArray& pdf)
{
    return word::OfficeBridge::pdfPageCount(pdf);
}

bool PaperPrinter::isValidRange(int firstPage, int lastPage, int pageCount)
{
    return firstPage >= 1 && firstPage <= lastPage && lastPage <= pageCount;
}

int PaperPrinter::print(const QByteArray& pdf, const QString& printer, int firstPage, int lastPage,
                        const QString& title)
{
    const DestName name = splitName(printer);
    cups_dest_t* dest = cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.queue.isEmpty() ? nullptr : name.queue.constData(), name.instanceOrNull());
    if (!dest)
        throw PrintError(printer.isEmpty() ? QStringLiteral("没有默认打印机。")
                                           : QStringLiteral("打印机“%1”不存在。").arg(printer));

    // The folder and the PDF in it are removed with work when print returns.
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("paper.pdf"));
    QFile file(path);
    // A short write also counts as a failure, since the written byte count must equal the PDF
    // size.
    if (!work.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        cupsFreeDests(1, dest);
        throw PrintError(QStringLiteral("无法写入打印文件：%1").arg(file.errorString()));
    }
    file.close();

    // The asked range, then the queue's own options and the user's lpoptions for it, as lp sends them.
    cups_option_t* options = nullptr;
    int optionCount = 0;
    // A firstPage of 0 or less prints all pages. For example, first 3 and last 1 give "3-3",
    // because the end is raised to at least firstPage.
    if (firstPage > 0) {
        const QByteArray range =
            QByteArray::number(firstPage) + '-' + QByteArray::number(qMax(firstPage, lastPage));
        optionCount = cupsAddOption("page-ranges", range.constData(), optionCount, &options);
    }
    // A queue option is added only when its name is not set yet, so the asked range wins over a
    // stored page-ranges.
    for (int i = 0; i < dest->num_options; ++i)
        if (!cupsGetOption(dest->options[i].name, optionCount, options))
            optionCount = cupsAddOption(dest->options[i].name, dest->options[i].value, optionCount, &options);

    // The queue name comes from dest rather than from the argument, so an empty argument prints to
    // the default queue.
    const QByteArray queue = dest->name;
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(path).constData(),
                                   title.toUtf8().constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    cupsFreeDests(1, dest);
    // A job id of 0 or below is thrown as an error. A positive job id goes back to the caller.
    if (job <= 0)
        throw PrintError(QStringLiteral("打印失败：%1").arg(lastCupsError()));
    return job;
}

} // namespace korvo::paperbank
