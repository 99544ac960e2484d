/*
 * Sizes and draws inline text objects whose payload is stored as bytes in a format property,
 * registered as the document layout's handler for the opaque object type. Both intrinsicSize and
 * drawObject parse the payload again from the format and use the same preview and label helpers,
 * so the drawn content fits the room that was reserved. Markers reserve zero size and draw
 * nothing. A payload whose preview decodes is shown as a scaled image in a dashed frame; any other
 * payload is shown as a rounded box with a text label.
 */
#include "word/gui/OpaqueObjectPainter.h"

#include "word/gui/TextFormatKeys.h"
#include "word/gui/XmlPayload.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

namespace korvo::word {

namespace {

// Pixels kept free on every side: intrinsicSize adds twice this to each dimension and drawObject
// insets the rectangle by it.
constexpr double padding = 3.0;
// Wider previews are scaled down proportionally to this width; narrower ones keep their size.
constexpr double maxPreviewWidth = 400.0;

// Gives "[kind]" when the hint is empty and "[kind] hint" otherwise.
QString label(const XmlPayload& p)
{
    const QString kind = XmlPayload::kindLabel(p.kind);
    return p.hint.isEmpty() ? QStringLiteral("[%1]").arg(kind) : QStringLiteral("[%1] %2").arg(kind, p.hint);
}

// Shrinks the run's font to 85% with a floor of 7 points, only when it has a point size (a
// pixel-sized font reports a non-positive point size and is left alone). For example 12pt gives
// 10.2pt and 8pt gives 7pt. Bold, italic and underline are cleared so the label looks the same in
// any run.
QFont labelFont(const QTextFormat& format)
{
    QFont f = format.toCharFormat().font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(qMax(7.0, f.pointSizeF() * 0.85));
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

// Returns a null image when there are no preview bytes or they do not decode; callers test isNull
// to fall back to the label box.
QImage preview(const XmlPayload& p)
{
    QImage image;
    const QByteArray bytes = p.previewImage();
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    return image;
}

} // namespace

void OpaqueObjectPainter::install(QTextDocument* document)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // Keeps install idempotent for each document. The handler gets the document as its QObject
    // parent, so it is deleted with the document.
    if (layout->handlerForObject(textkeys::opaqueObjectType))
        return;
    layout->registerHandler(textkeys::opaqueObjectType, new OpaqueObjectPainter(document));
}

QSizeF OpaqueObjectPainter::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    const XmlPayload p = XmlPayload::fromBytes(format.property(textkeys::payload).toByteArray());
    if (p.kind == XmlPayload::Kind::Marker)
        return {0, 0};
    const QImage image = preview(p);
    if (!image.isNull()) {
        QSizeF size = image.size();
        // Example: an 800×300 preview is scaled by 0.5 to 400×150, and padding makes the reserved
        // size 406×156.
        if (size.width() > maxPreviewWidth)
            size *= maxPreviewWidth / size.width();
        return size + QSizeF(2 * padding, 2 * padding);
    }
    const QFontMetricsF fm(labelFont(format));
    QSizeF size(fm.horizontalAdvance(label(p)) + 2 * padding, fm.height() + 2 * padding);
    // Block objects stretch to the text width minus both document margins and 8 more pixels. When
    // no text width is set, the width is 0 and the label width stays.
    if (p.block) {
        const double width = doc->textWidth() > 0 ? doc->textWidth() - 2 * doc->documentMargin() - 8 : 0;
        size.setWidth(qMax(size.width(), width));
    }
    return size;
}

void OpaqueObjectPainter::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                     const QTextFormat& format)
{
    const XmlPayload p = XmlPayload::fromBytes(format.property(textkeys::payload).toByteArray());
    if (p.kind == XmlPayload::Kind::Marker)
        return;
    // save and restore keep this method's pen, brush and font from affecting later drawing.
    painter->save();
    // The half-pixel inset puts the one-pixel frame lines on pixel centres inside the object
    // rectangle.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QImage image = preview(p);
    if (!image.isNull()) {
        // The padded inset rectangle matches the scaled size that intrinsicSize reserved.
        painter->drawImage(rect.adjusted(padding, padding, -padding, -padding), image);
        painter->setPen(QPen(QColor(0x80, 0x80, 0xc0), 1, Qt::DashLine));
        painter->drawRect(box);
    } else {
        painter->setPen(QPen(QColor(0x80, 0x80, 0xc0), 1));
        painter->setBrush(QColor(0xee, 0xf0, 0xfa));
        painter->drawRoundedRect(box, 3, 3);
        painter->setFont(labelFont(format));
        painter->setPen(QColor(0x40, 0x40, 0x70));
        // Only horizontal padding is applied, because the text is centred vertically in the full
        // height.
        painter->drawText(rect.adjusted(padding, 0, -padding, 0), Qt::AlignVCenter | Qt::AlignLeft, label(p));
    }
    painter->restore();
}

} // namespace korvo::word
