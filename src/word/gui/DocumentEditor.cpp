/*
 * Extends the rich-text editor so it can insert pictures, tables and DOCX packages, and so copy
 * and paste carry the selection as a DOCX package. On copy, createMimeDataFromSelection copies
 * Qt's standard formats and adds a payload built from the source id and from selectionAsDocx.
 * selectionAsDocx writes the selection with DocxTextWriter against the bytes given to setSource.
 * On paste, insertFromMimeData tries that payload through insertDocx, then image data, then local
 * files read as pictures, and finally Qt's default handling. Picture bytes become document image
 * resources named by DocxTextReader::mediaName, and every temporary document gets the resources
 * its images name.
 */
#include "word/gui/DocumentEditor.h"

#include "word/DocxPackage.h"
#include "word/XmlIo.h"
#include "word/gui/DocxTextReader.h"
#include "word/gui/DocxTextWriter.h"
#include "word/gui/OpaqueObjectPainter.h"
#include "word/gui/TextFormatKeys.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <memory>

namespace korvo::word {

// Data under this format is a QDataStream of the source id followed by the DOCX bytes;
// insertFromMimeData reads them back in the same order.
const QString DocumentEditor::mimeType = QStringLiteral("application/x-korvo-docx-fragment");

namespace {

// Largest width for a newly inserted picture; larger images are scaled to keep their aspect ratio,
// e.g. 1200×800 becomes 600×400.
constexpr double maxPictureWidth = 600.0;

// Image formats a picture keeps as they are; anything else Qt can read is stored as PNG.
QString storedFormat(const QByteArray& bytes)
{
    // QImageReader::imageFormat inspects the content, so the format is judged from the bytes alone
    // and not from any file name.
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    const QByteArray f = QImageReader::imageFormat(&b);
    if (f == "png" || f == "gif" || f == "bmp")
        return QString::fromLatin1(f);
    // Both spellings give the same suffix, so identical JPEG bytes always get the same media name.
    if (f == "jpeg" || f == "jpg")
        return QStringLiteral("jpg");
    // Empty tells the caller to re-encode, which covers any other format Qt can decode.
    return {};
}

// Walks the destination's blocks, which also covers blocks in table cells. For each image fragment
// it copies the resource of the same name from the source document, so the destination can resolve
// the images its fragment names.
void copyResources(const QTextDocument* from, QTextDocument* to)
{
    for (QTextBlock b = to->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            // The image name is the URL string set by insertPicture or the reader, so turning it
            // back into a QUrl gives the key used by addResource.
            const QUrl name(f.toImageFormat().name());
            to->addResource(QTextDocument::ImageResource, name,
                            from->resource(QTextDocument::ImageResource, name));
        }
    }
}

// Blocks anywhere in the document, including table cells.
template <typename F> void forEachBlock(QTextDocument* doc, F&& f)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        f(b);
}

// Content pasted from another document must not point into the source's list definitions.
QByteArray withoutNumbering(const QByteArray& pPr)
{
    if (pPr.isEmpty())
        return pPr;
    pugi::xml_document d;
    // Parses the serialized properties as a fragment without declaration or doctype, so the first
    // child is the w:pPr element itself.
    const unsigned flags =
        (XmlIo::parseFlags & ~(pugi::parse_declaration | pugi::parse_doctype)) | pugi::parse_fragment;
    // Unparseable properties give empty bytes, so the stored paragraph properties are dropped
    // instead of kept with a possible list reference.
    if (!d.load_buffer(pPr.constData(), size_t(pPr.size()), flags, pugi::encoding_utf8))
        return {};
    pugi::xml_node root = d.first_child();
    // With no w:numPr the input is returned as it is, without serializing it again.
    if (!root.child("w:numPr"))
        return pPr;
    root.remove_child("w:numPr");
    return XmlIo::serialize(root);
}

} // namespace

DocumentEditor::DocumentEditor(QWidget* parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("DocumentEditor"));
    setAcceptRichText(true);
    OpaqueObjectPainter::install(document());
    // Text typed right after a picture or an object must not become one.
    connect(this, &QTextEdit::currentCharFormatChanged, this, &DocumentEditor::dropObjectFormat);
}

// Runs on each currentCharFormatChanged. When the cursor sits next to a picture or opaque object,
// the inherited format carries that object's type, image name, payload and tooltip. Those are
// cleared and the rest of the character formatting is kept. If setting the cleaned format signals
// again, the cleaned format has no object type and returns at the first check.
void DocumentEditor::dropObjectFormat(const QTextCharFormat& format)
{
    // With a selection, setting the format would apply it to the selected text and turn the objects
    // in it into plain characters.
    if (textCursor().hasSelection() ||
        (!format.isImageFormat() && format.objectType() == QTextFormat::NoObject))
        return;
    QTextCharFormat clean = format;
    for (int p : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                  int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality), textkeys::payload,
                  int(QTextFormat::TextToolTip)})
        clean.clearProperty(p);
    setCurrentCharFormat(clean);
}

void DocumentEditor::setSource(const QByteArray& docx, const QString& sourceId)
{
    // The bytes are kept so selectionAsDocx can write copied content against this document's
    // styles and list definitions.
    m_source = docx;
    m_sourceId = sourceId;
    OpaqueObjectPainter::install(document());
}

bool DocumentEditor::insertPicture(const QByteArray& data)
{
    QImage image;
    // Decoding first rejects bytes that are not an image and also gives the pixel size used for
    // scaling below.
    if (data.isEmpty() || !image.loadFromData(data))
        return false;
    QByteArray bytes = data;
    QString suffix = storedFormat(bytes);
    // Any format other than PNG, GIF, BMP or JPEG is re-encoded as PNG so the stored bytes match
    // the png suffix.
    if (suffix.isEmpty()) {
        bytes.clear();
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        suffix = QStringLiteral("png");
    }
    // The media name comes from a SHA-1 of the stored bytes, so inserting the same picture twice
    // reuses one resource name.
    const QUrl name = DocxTextReader::mediaName(bytes, suffix);
    document()->addResource(QTextDocument::ImageResource, name, bytes);
    QTextImageFormat f;
    // Merging the cursor's format keeps the run properties of the surrounding text, but any
    // payload from there is removed so the new picture carries no XML of other content.
    f.merge(textCursor().charFormat());
    f.clearProperty(textkeys::payload);
    f.setName(name.toString());
    double w = image.width(), h = image.height();
    // Only width limits scaling, e.g. 900×300 becomes 600×200, while a 300×2000 image keeps its
    // size.
    if (w > maxPictureWidth) {
        h *= maxPictureWidth / w;
        w = maxPictureWidth;
    }
    f.setWidth(w);
    f.setHeight(h);
    textCursor().insertImage(f);
    return true;
}

void DocumentEditor::insertSimpleTable(int rows, int columns)
{
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderBrush(QBrush(Qt::black));
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(3);
    QList<QTextLength> widths;
    // Columns share the table width evenly in percent, e.g. 4 columns get 25% each.
    for (int i = 0; i < columns; ++i)
        widths.append(QTextLength(QTextLength::PercentageLength, 100.0 / columns));
    tf.setColumnWidthConstraints(widths);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor c = textCursor();
    QTextTable* table = c.insertTable(rows, columns, tf);
    // The cursor moves into the first cell so typing continues inside the new table.
    setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

QByteArray DocumentEditor::selectionAsDocx() const
{
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return {};
    // The selection is copied into a standalone document with the opaque-object painter installed,
    // and then the image resources it names are copied over from this document.
    QTextDocument temp;
    OpaqueObjectPainter::install(&temp);
    QTextCursor(&temp).insertFragment(c.selection());
    copyResources(document(), &temp);
    // A writer failure gives empty bytes, which createMimeDataFromSelection treats as having no
    // private format to offer.
    try {
        return DocxTextWriter::write(&temp, m_source);
    } catch (const std::exception&) {
        return {};
    }
}

bool DocumentEditor::insertDocx(const QByteArray& docx, bool sameSource)
{
    QTextDocument temp;
    OpaqueObjectPainter::install(&temp);
    // Reading into a temporary document first means a package that fails to parse leaves the
    // editor untouched.
    try {
        DocxPackage package = DocxPackage::fromBytes(docx);
        DocxTextReader::read(package, &temp);
    } catch (const std::exception&) {
        return false;
    }
    // Content from another source loses w:numPr, the kept-numbering flag, and list numId and
    // level, since those refer to the other package's numbering definitions. The Qt lists
    // themselves remain.
    if (!sameSource) {
        forEachBlock(&temp, [](QTextBlock b) {
            QTextBlockFormat f = b.blockFormat();
            const QByteArray pPr = f.property(textkeys::originalParagraphProperties).toByteArray();
            f.setProperty(textkeys::originalParagraphProperties, withoutNumbering(pPr));
            f.clearProperty(textkeys::keptNumbering);
            QTextCursor(b).setBlockFormat(f);
            if (QTextList* list = b.textList()) {
                QTextListFormat lf = list->format();
                if (lf.hasProperty(textkeys::listNumId)) {
                    lf.clearProperty(textkeys::listNumId);
                    lf.clearProperty(textkeys::listLevel);
                    list->setFormat(lf);
                }
            }
        });
    }
    // The images named by the package are registered on this editor's document so they resolve
    // once the fragment is inserted here.
    for (QTextBlock b = temp.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            document()->addResource(QTextDocument::ImageResource, name,
                                    temp.resource(QTextDocument::ImageResource, name));
        }
    }
    textCursor().insertFragment(QTextDocumentFragment(&temp));
    ensureCursorVisible();
    return true;
}

QMimeData* DocumentEditor::createMimeDataFromSelection() const
{
    // Qt's own clipboard data lists only its fixed formats, so its formats are copied into plain
    // QMimeData beside the private one.
    std::unique_ptr<QMimeData> standard(QTextEdit::createMimeDataFromSelection());
    // The caller takes ownership of the returned object. standard is freed by unique_ptr after its
    // formats have been copied.
    auto* data = new QMimeData;
    for (const QString& format : standard->formats())
        data->setData(format, standard->data(format));
    // With no selection, or when writing fails, only the standard formats are offered.
    const QByteArray docx = selectionAsDocx();
    if (!docx.isEmpty()) {
        QByteArray payload;
        QDataStream s(&payload, QIODevice::WriteOnly);
        s << m_sourceId << docx;
        data->setData(mimeType, payload);
    }
    return data;
}

bool DocumentEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(mimeType) || source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void DocumentEditor::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    // Order of preference: private DOCX payload, image data, local files, then Qt's default. Each
    // step falls through to the next when it inserts nothing.
    if (source->hasFormat(mimeType)) {
        QDataStream s(source->data(mimeType));
        QString sourceId;
        QByteArray docx;
        s >> sourceId >> docx;
        // Same source needs a non-empty id equal to this editor's, so two editors without a source
        // never match. A truncated stream or an unreadable package falls through to the other
        // formats.
        if (s.status() == QDataStream::Ok && insertDocx(docx, !sourceId.isEmpty() && sourceId == m_sourceId))
            return;
    }
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        // Clipboard images are re-encoded as PNG, which storedFormat then keeps unchanged.
        if (!image.isNull() && image.save(&b, "PNG") && insertPicture(bytes))
            return;
    }
    if (source->hasUrls()) {
        bool inserted = false;
        for (const QUrl& url : source->urls()) {
            if (!url.isLocalFile())
                continue;
            QFile f(url.toLocalFile());
            // Files of 64 MiB or more are skipped without reading. insertPicture is evaluated
            // before the ||, so every file is tried even after one succeeds. Files that are not
            // images are passed over.
            if (f.size() < 64 * 1024 * 1024 && f.open(QIODevice::ReadOnly))
                inserted = insertPicture(f.readAll()) || inserted;
        }
        if (inserted)
            return;
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace korvo::word
