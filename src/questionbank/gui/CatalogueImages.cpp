/*
 * Produces the catalogue tree's icons by index. The closed and open folders come from the
 * application style. The tick is painted with QPainter on a transparent 16×16 pixmap, and the
 * padlock is painted over a folder.
 */
#include "questionbank/gui/CatalogueImages.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace korvo::questionbank {
namespace {

QPixmap folder(bool open)
{
    return QApplication::style()
        ->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon)
        .pixmap(16, 16);
}

// A small padlock in the lower right corner: closed (red) or open (green).
QPixmap withLock(QPixmap base, bool closed)
{
    // If the style gives a null pixmap, a transparent 16×16 one is used instead, so the lock still
    // shows.
    if (base.isNull()) {
        base = QPixmap(16, 16);
        base.fill(Qt::transparent);
    }
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = closed ? QColor(190, 30, 30) : QColor(30, 140, 60);
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, so 180 * 16 draws the upper half as the shackle.
    // It is centred over the body when closed and shifted right and up when open.
    if (closed)
        p.drawArc(QRectF(8.5, 6.5, 5, 5), 0, 180 * 16);
    else
        p.drawArc(QRectF(10.5, 5.5, 5, 5), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The filled body covers the lower right area from (8, 9) to (14, 15).
    p.drawRect(QRectF(8, 9, 6, 6));
    return base;
}

QPixmap tick()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
    return pm;
}

} // namespace

QIcon CatalogueImages::icon(int index)
{
    switch (index) {
    case Closed:
        return QIcon(folder(false));
    case Open:
        return QIcon(folder(true));
    case Active:
        return QIcon(tick());
    case Locked:
        return QIcon(withLock(folder(false), true));
    case Unlocked:
        return QIcon(withLock(folder(false), false));
    // Any other index gives a null icon.
    default:
        return {};
    }
}

} // namespace korvo::questionbank
