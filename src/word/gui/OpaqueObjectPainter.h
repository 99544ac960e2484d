#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace korvo::word {

// Draws content the editor keeps but cannot edit: a small framed box with the kind ("公式", "文本框" …)
// and a little of its text, or the preview picture an embedded object carries. Markers take no room.
class OpaqueObjectPainter : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    // Registers a painter for the document's layout (once per document).
    static void install(class QTextDocument* document);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;
};

} // namespace korvo::word
