#include "exchange/word/gui/DocumentView.h"

#include "exchange/word/DocxPackage.h"
#include "exchange/word/HtmlWriter.h"
#include "exchange/word/WordError.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace korvo::word {

// First version: shows the document read-only as HTML; editing comes with the full editor.
struct DocumentView::Private
{
    QTextBrowser* browser = nullptr;
    // Empty bytes mean nothing is loaded, which is the test state() uses.
    QByteArray docx;
    bool editable = false;
    bool modified = false;
};

DocumentView::DocumentView(QWidget* parent) : QWidget(parent), d(new Private)
{
    setObjectName(QStringLiteral("DocumentView"));
    d->browser = new QTextBrowser(this);
    d->browser->setObjectName(QStringLiteral("DocumentBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->browser);
}

DocumentView::~DocumentView()
{
    delete d;
}

bool DocumentView::loadDocx(const QByteArray& docx, QString* error)
{
    try {
        // The bytes are stored only after both parsing and rendering succeed; on any failure the
        // view is cleared, so the state becomes Empty rather than keeping the previous document.
        DocxPackage package = DocxPackage::fromBytes(docx);
        d->browser->setHtml(HtmlWriter::toHtml(package));
        d->docx = docx;
        d->modified = false;
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        clear();
        return false;
    }
}

bool DocumentView::loadFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // A file that cannot be opened leaves the current document shown, unlike a document that
    // cannot be read.
    return loadDocx(f.readAll(), error);
}

void DocumentView::clear()
{
    d->browser->clear();
    d->docx.clear();
    d->modified = false;
}

DocumentView::State DocumentView::state() const
{
    if (d->docx.isEmpty())
        return State::Empty;
    // The editable flag survives clear() and new loads, so the next loaded document is Active at
    // once.
    return d->editable ? State::Active : State::Loaded;
}

void DocumentView::setEditable(bool editable)
{
    d->editable = editable;
}

bool DocumentView::isEditable() const
{
    return d->editable;
}

bool DocumentView::isModified() const
{
    return d->modified;
}

void DocumentView::setModified(bool modified)
{
    d->modified = modified;
}

QByteArray DocumentView::toDocx() const
{
    return d->docx;
}

bool DocumentView::saveToFile(const QString& path, QString* error) const
{
    QFile f(path);
    // A short write counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(d->docx) != d->docx.size()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool DocumentView::editInWordProcessor(QString* error)
{
    if (error)
        *error = QStringLiteral("not available yet");
    return false;
}

} // namespace korvo::word
