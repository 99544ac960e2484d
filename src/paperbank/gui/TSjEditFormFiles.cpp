/*
 * Reads a Word file into the shown document, writes the view out to a Word file, and prints the
 * shown document. Both file dialogs start in one process-wide folder that follows the last file
 * chosen. Printing first takes the view's document into the paper. PaperPrinter then lays it out
 * as PDF behind a wait panel, and TPrintsetupForm picks a printer and a page range before
 * printing. The last layout is kept for reuse.
 */
#include "paperbank/gui/TSjEditForm.h"

#include "paperbank/PaperPrinter.h"
#include "paperbank/gui/BackgroundWork.h"
#include "paperbank/gui/TPrintsetupForm.h"
#include "ui/DialogService.h"
#include "word/WordError.h"
#include "word/gui/DocumentView.h"

#include <QDir>
#include <QFileInfo>

// The paper editor's Word files and printing.

namespace korvo::paperbank {

namespace {

const QString fileDialogTitle = QStringLiteral("请输入WORD文档名");

// The folder of the last Word file read or written, for the next dialog.
QString& lastFolder()
{
    // Starts at the home folder and lives for the whole process, shared by reading and writing.
    static QString folder = QDir::homePath();
    return folder;
}

void rememberFolder(const QString& path)
{
    lastFolder() = QFileInfo(path).absolutePath();
}

} // namespace

void TSjEditForm::WORD2Click()
{
    const QString path = ui::DialogService::instance().openFile(
        fileDialogTitle, lastFolder(), QStringLiteral("Word文档 (*.docx *.doc);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    // What is shown now stays in the paper, so that a file that cannot be read changes nothing.
    if (!takeShownDocument())
        return;
    // On a failed read the view is reloaded from the paper, which takeShownDocument has just
    // brought up to date, so the document shown before comes back unchanged.
    QString error;
    if (!m_view->loadFile(path, &error)) {
        ui::error(error);
        loadShown();
        return;
    }
    // The read file now stands for the shown document: it counts as a change, and a stored
    // document the view could not read is no longer kept as stored.
    m_view->setModified(true);
    m_unreadable[m_shown] = false;
}

void TSjEditForm::WORD1Click()
{
    if (m_view->isEmpty()) {
        ui::remind(QStringLiteral("没有可保存的文档。"));
        return;
    }
    QString path = ui::DialogService::instance().saveFile(fileDialogTitle, lastFolder(),
                                                          QStringLiteral("Word文档 (*.docx)"));
    if (path.isEmpty())
        return;
    // Only a name with no suffix gets one: "exam" becomes "exam.docx", while "exam.v2" is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".docx");
    rememberFolder(path);
    QString error;
    if (!m_view->saveToFile(path, &error))
        ui::error(error);
}

void TSjEditForm::N1Click()
{
    if (!takeShownDocument())
        return;
    const QByteArray docx = m_paper.document(m_shown);
    if (docx.isEmpty()) {
        ui::remind(QStringLiteral("没有可打印的文档。"));
        return;
    }

    // LibreOffice lays the pages out as they will be printed; the page count and the printers come
    // with it, so that the window waits once.
    QByteArray pdf = docx == m_printedDocx ? m_printedPdf : QByteArray();
    int pages = 0;
    QList<PrinterInfo> printers;
    QString cupsError;
    try {
        runWithWaitPanel(this, QStringLiteral("等待WORD文档自动分页，请稍等..."), [&] {
            if (pdf.isEmpty())
                pdf = PaperPrinter().render(docx);
            pages = PaperPrinter::pageCount(pdf);
            printers = PaperPrinter::printers(&cupsError);
        });
    } catch (const word::WordError& e) {
        ui::error(e.message());
        return;
    } catch (const std::exception& e) {
        ui::error(QString::fromUtf8(e.what()));
        return;
    }
    // The PDF is reused on the next print when the document's bytes are equal. It is stored once
    // layout has succeeded, even if no printer is then found.
    m_printedDocx = docx;
    m_printedPdf = pdf;
    if (printers.isEmpty()) {
        ui::remind(
            QStringLiteral("没有找到打印机，请先在系统中添加打印机。") +
            (cupsError.isEmpty() ? QString() : QStringLiteral("（") + cupsError + QStringLiteral("）")));
        return;
    }

    TPrintsetupForm setup(printers, pages, this);
    if (setup.exec() != QDialog::Accepted)
        return;
    // The full range goes out as 0 and 0. With 5 pages, choosing 1 to 5 sends 0, 0, while 2 to 3
    // sends 2, 3.
    const bool whole = setup.firstPage() == 1 && setup.lastPage() == pages;
    const int first = whole ? 0 : setup.firstPage();
    const int last = whole ? 0 : setup.lastPage();
    const QString printer = setup.printerName();
    const QString title = m_paper.values().name + QLatin1Char(' ') + documentTitle();
    try {
        runWithWaitPanel(this, QStringLiteral("正在打印，请稍等..."),
                         [&] { PaperPrinter::print(pdf, printer, first, last, title); });
    } catch (const PrintError& e) {
        ui::error(e.message());
    }
}

} // namespace korvo::paperbank
