#pragma once

#include <QByteArray>
#include <QWidget>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedWidget;

namespace korvo::word {

// Pages of a document as printed: LibreOffice lays the DOCX out as PDF (in a worker thread, so the
// window stays painted) and Qt PDF shows the pages. Without LibreOffice it shows nothing and says so
// through failed(); the document view then falls back to rich text.
class PaperView : public QWidget
{
    Q_OBJECT
public:
    explicit PaperView(QWidget* parent = nullptr);
    ~PaperView() override;

    static bool isAvailable();

    // Starts laying out the document; ready() or failed() follows.
    void setDocx(const QByteArray& docx);
    // Shows an already rendered PDF; false when it is not readable.
    bool setPdf(const QByteArray& pdf);
    void clear();
    int pageCount() const;

Q_SIGNALS:
    void ready(int pages);
    void failed(const QString& message);

private:
    void converted(quint64 generation, const QByteArray& pdf, const QString& error);

    QStackedWidget* m_stack = nullptr;
    QLabel* m_status = nullptr;
    QPdfView* m_view = nullptr;
    QPdfDocument* m_pdf = nullptr;
    QBuffer* m_buffer = nullptr;
    quint64 m_generation = 0;
};

} // namespace korvo::word
