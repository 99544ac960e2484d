/*
 * Shows a DOCX as printed pages. setDocx converts it to PDF through OfficeBridge on a separate
 * thread and queues the result back to the GUI thread. setPdf then loads the bytes through a
 * QBuffer into a QPdfDocument that the QPdfView displays. A stacked widget switches between the
 * status label and the page view. A generation counter, raised by clear and so by every setDocx,
 * makes converted drop results from conversions that were superseded or cleared in the meantime.
 */
#include "word/gui/PaperView.h"

#include "word/OfficeBridge.h"
#include "word/WordError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

namespace korvo::word {

PaperView::PaperView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaperView"));
    m_stack = new QStackedWidget(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PaperStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_pdf = new QPdfDocument(this);
    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("PaperPages"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_pdf);
    m_stack->addWidget(m_status);
    m_stack->addWidget(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

PaperView::~PaperView()
{
    // Releases the loaded PDF before the child objects, including the buffer it reads from, are
    // destroyed.
    m_pdf->close();
}

bool PaperView::isAvailable()
{
    return OfficeBridge::isAvailable();
}

void PaperView::clear()
{
    // Raising the generation invalidates every conversion still running.
    ++m_generation;
    m_pdf->close();
    // The buffer is deleted only after close, because the PDF document reads from it.
    delete m_buffer;
    m_buffer = nullptr;
    m_status->clear();
    m_stack->setCurrentWidget(m_status);
}

int PaperView::pageCount() const
{
    return m_pdf->pageCount();
}

void PaperView::setDocx(const QByteArray& docx)
{
    clear();
    // Read after clear, so only the conversion started by this call can match it.
    const quint64 generation = m_generation;
    if (!isAvailable()) {
        const QString message = WordError::userText(WordError::Code::OfficeMissing);
        m_status->setText(message);
        Q_EMIT failed(message);
        return;
    }
    m_status->setText(QStringLiteral("正在生成版面……"));
    // The QPointer is only tested in the queued lambda on the GUI thread, so a result that arrives
    // after the view is destroyed is dropped.
    QPointer<PaperView> self(this);
    QThread* worker = QThread::create([self, generation, docx] {
        QByteArray pdf;
        QString error;
        try {
            // Conversion failures are carried as a message string and not as an exception, so the
            // GUI thread receives either PDF bytes or an error.
            pdf = OfficeBridge().docxToPdf(docx);
        } catch (const WordError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // qApp as the context queues the lambda on the application thread's event loop, so
        // converted and the widget updates run there.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, pdf, error] {
                if (self)
                    self->converted(generation, pdf, error);
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once the conversion lambda returns.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void PaperView::converted(quint64 generation, const QByteArray& pdf, const QString& error)
{
    if (generation != m_generation)
        return;
    // A conversion error message takes precedence. Without one, an unreadable PDF shows a fixed
    // message instead.
    if (!error.isEmpty() || !setPdf(pdf)) {
        const QString message = error.isEmpty() ? QStringLiteral("LibreOffice生成的版面无法显示。") : error;
        m_status->setText(message);
        Q_EMIT failed(message);
    }
}

bool PaperView::setPdf(const QByteArray& pdf)
{
    m_pdf->close();
    delete m_buffer;
    // The buffer is parented to the view and kept until the next clear or setPdf, because the PDF
    // document keeps reading from it after load.
    m_buffer = new QBuffer(this);
    m_buffer->setData(pdf);
    m_buffer->open(QIODevice::ReadOnly);
    m_pdf->load(m_buffer);
    // A PDF that is not Ready or has no pages is closed, so pageCount reports 0 and the status
    // label stays in front. setPdf itself emits no failed() signal.
    if (m_pdf->status() != QPdfDocument::Status::Ready || m_pdf->pageCount() <= 0) {
        m_pdf->close();
        return false;
    }
    m_stack->setCurrentWidget(m_view);
    Q_EMIT ready(m_pdf->pageCount());
    return true;
}

} // namespace korvo::word
