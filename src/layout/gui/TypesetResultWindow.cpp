/*
 * Shows one of a paper's three typeset documents at a time in a DocumentView, with menu actions to
 * switch between them and a print action. showDocument records the shown document in m_shown, and
 * N1Click uses it to choose what to print. Printing converts that document to PDF, then sends a
 * chosen page range to a printer. Both steps run in a worker thread so the window keeps painting.
 */
#include "layout/gui/TypesetResultWindow.h"

#include "layout/gui/TPackMessageForm.h"
#include "layout/gui/TPrintsetupForm.h"
#include "layout/gui/WorkerRun.h"
#include "ui/DialogService.h"
#include "word/OfficeBridge.h"
#include "word/WordError.h"
#include "word/gui/DocumentView.h"

#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace korvo::layout {

TypesetResultWindow::TypesetResultWindow(const PaperSummary& paper, PaperDocuments documents,
                                         bool freshlyTypeset, QWidget* parent)
    : QDialog(parent), m_paper(paper), m_documents(std::move(documents)), m_announce(freshlyTypeset)
{
    setObjectName(QStringLiteral("SjEditForm"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* file = menu->addMenu(QStringLiteral("文件"));
    QAction* print = file->addAction(QStringLiteral("打印当前试卷"));
    print->setObjectName(QStringLiteral("N1"));
    QAction* close = file->addAction(QStringLiteral("退出"));
    close->setObjectName(QStringLiteral("CancelExit"));
    m_paperItem = menu->addAction(QStringLiteral("试卷"));
    m_paperItem->setObjectName(QStringLiteral("ShitiEdit"));
    m_answersItem = menu->addAction(QStringLiteral("答案卷"));
    m_answersItem->setObjectName(QStringLiteral("DaanEdit"));
    m_reviewItem = menu->addAction(QStringLiteral("复习卷"));
    m_reviewItem->setObjectName(QStringLiteral("FxEdit"));

    m_view = new word::DocumentView(this);
    m_view->setObjectName(QStringLiteral("OleContainer1"));
    m_view->setMode(word::DocumentView::Mode::Paper);
    layout->addWidget(m_view);

    connect(print, &QAction::triggered, this, &TypesetResultWindow::N1Click);
    connect(close, &QAction::triggered, this, &QDialog::accept);
    // Each menu item selects its document; showDocument disables the item of the document already
    // shown.
    connect(m_paperItem, &QAction::triggered, this, [this] { showDocument(Shown::Paper); });
    connect(m_answersItem, &QAction::triggered, this, [this] { showDocument(Shown::Answers); });
    connect(m_reviewItem, &QAction::triggered, this, [this] { showDocument(Shown::Review); });
    // Starts on the paper itself, matching the default value of m_shown.
    showDocument(Shown::Paper);
}

const QByteArray& TypesetResultWindow::document(Shown which) const
{
    // Paper falls out of the switch to the final return, so every enum value yields a document.
    switch (which) {
    case Shown::Answers:
        return m_documents.answers;
    case Shown::Review:
        return m_documents.review;
    case Shown::Paper:
        break;
    }
    return m_documents.paper;
}

void TypesetResultWindow::showDocument(Shown which)
{
    m_shown = which;
    static const QString parts[] = {QStringLiteral("试卷正文"), QStringLiteral("答案卷正文"),
                                    QStringLiteral("复习卷正文")};
    // The array is indexed by the enum's value, so its entries must follow the order Paper,
    // Answers, Review.
    setWindowTitle(QStringLiteral("试卷排版打印:") + parts[int(which)]);
    m_paperItem->setEnabled(which != Shown::Paper);
    m_answersItem->setEnabled(which != Shown::Answers);
    m_reviewItem->setEnabled(which != Shown::Review);
    QString error;
    // An empty document clears the view instead of loading. A load failure reports the view's
    // error text.
    if (document(which).isEmpty())
        m_view->clear();
    else if (!m_view->loadDocx(document(which), &error))
        ui::error(error);
}

void TypesetResultWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Cleared first so the notice appears only on the first show, not each time the window is
    // shown again.
    if (m_announce) {
        m_announce = false;
        // Posted with a zero delay so the message box opens after the window has appeared, not
        // from inside the show event.
        QTimer::singleShot(0, this, [] { ui::inform(DoneText); });
    }
}

void TypesetResultWindow::N1Click()
{
    const QByteArray docx = document(m_shown);
    // An empty document has nothing to print, so neither the wait message nor the print setup
    // appears.
    if (docx.isEmpty())
        return;
    try {
        QByteArray pdf;
        {
            TPackMessageForm wait(this);
            wait.setText(QStringLiteral("等待文档自动分页，请稍等..."));
            wait.showAndPaint();
            pdf = runInWorker([docx] { return word::OfficeBridge().docxToPdf(docx); });
        }
        // The page count bounds the range the user can choose in the setup form.
        const int pages = word::OfficeBridge::pdfPageCount(pdf);
        TPrintsetupForm setup(pages, this);
        if (setup.exec() != QDialog::Accepted)
            return;
        const QString printer = setup.printer();
        const int first = setup.firstPage(), last = setup.lastPage();
        runInWorker([pdf, printer, first, last] {
            word::OfficeBridge().printPdf(pdf, printer, first, last);
            // runInWorker needs a value to return, so the print work returns a dummy true.
            return true;
        });
    } catch (const word::WordError& e) {
        ui::error(e.message());
    }
}

} // namespace korvo::layout
