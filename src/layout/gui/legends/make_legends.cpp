// Draws the legend pictures of the layout settings window: a small sheet for each seal-line and
// column choice, with and without the score box, and the two ways of printing on the sheet's sides.
//
//     make_legends FOLDER        (build target korvo_legend_pictures; writes FOLDER/*.png)
//
// The pictures are committed beside this file and built into the window library.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int Width = 200;
constexpr int Height = 150;
const QColor Paper(255, 255, 255);
const QColor Edge(90, 90, 90);
const QColor Text(150, 160, 175);
const QColor SealColour(200, 40, 40);
const QColor Box(40, 80, 160);

struct paperbank::Sheet
{
    QRectF rect;
    QRectF text; // where the text lines go
};

// A sheet centred in the picture with a shadow; landscape sheets are wider than high.
paperbank::Sheet drawSheet(QPainter& p, bool landscape, qreal scale = 1.0,
                           QPointF centre = {Width / 2.0, Height / 2.0})
{
    const qreal h = (landscape ? 96 : 132) * scale;
    const qreal w = (landscape ? 136 : 94) * scale;
    const QRectF r(centre.x() - w / 2, centre.y() - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRect(r.translated(3, 3));
    p.setBrush(Paper);
    p.setPen(QPen(Edge, 1));
    p.drawRect(r);
    return {r, r.adjusted(10 * scale, 9 * scale, -8 * scale, -9 * scale)};
}

// Text lines filling an area, with a heading bar at the top of each paragraph block.
void drawLines(QPainter& p, const QRectF& area, qreal step = 6)
{
    p.setPen(QPen(Text, 2, Qt::SolidLine, Qt::FlatCap));
    int n = 0;
    for (qreal y = area.top() + 2; y < area.bottom(); y += step, ++n) {
        const qreal end = n % 5 == 4 ? area.left() + area.width() * 0.6 : area.right();
        p.drawLine(QPointF(area.left(), y), QPointF(end, y));
    }
}

// The score box: a small grid across the top of the text; returns the text area left below it.
QRectF drawScoreBox(QPainter& p, const QRectF& area)
{
    const QRectF box(area.left() + area.width() * 0.1, area.top(), area.width() * 0.8, 15);
    p.setPen(QPen(Box, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    for (int i = 1; i < 6; ++i) {
        const qreal x = box.left() + box.width() * i / 6;
        p.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
    }
    return area.adjusted(0, 19, 0, 0);
}

// The seal line: a dashed line with the candidate's details beside it, along the left or top edge.
QRectF drawSeal(QPainter& p, const paperbank::Sheet& s, bool left, bool detailsToo = true)
{
    QPen dash(SealColour, 1.2, Qt::DashLine);
    if (left) {
        const qreal x = s.rect.left() + 11;
        p.setPen(dash);
        p.drawLine(QPointF(x, s.rect.top() + 10), QPointF(x, s.rect.bottom() - 10));
        if (detailsToo) {
            p.setPen(QPen(SealColour, 2, Qt::SolidLine, Qt::FlatCap));
            for (int i = 0; i < 3; ++i) {
                const qreal y = s.rect.top() + s.rect.height() * (0.18 + i * 0.26);
                p.drawLine(QPointF(x - 5, y), QPointF(x - 5, y + s.rect.height() * 0.13));
            }
        }
        return s.text.adjusted(8, 0, 0, 0);
    }
    const qreal y = s.rect.top() + 13;
    p.setPen(dash);
    p.drawLine(QPointF(s.rect.left() + 8, y), QPointF(s.rect.right() - 8, y));
    p.setPen(QPen(SealColour, 2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 3; ++i) {
        const qreal x = s.rect.left() + 14 + i * 26;
        p.drawLine(QPointF(x, y - 5), QPointF(x + 16, y - 5));
    }
    return s.text.adjusted(0, 8, 0, 0);
}

// The candidate's details line of a paper without a seal line: centred under the title.
QRectF drawDetailsLine(QPainter& p, const QRectF& area)
{
    p.setPen(QPen(SealColour, 2, Qt::SolidLine, Qt::FlatCap));
    const qreal y = area.top() + 2;
    p.drawLine(QPointF(area.center().x() - area.width() * 0.3, y),
               QPointF(area.center().x() + area.width() * 0.3, y));
    return area.adjusted(0, 7, 0, 0);
}

enum class Seal
{
    None,
    Left,
    Top
};

QImage layout(bool landscape, Seal seal, bool twoColumns, bool scoreBox, bool smallSheet)
{
    QImage img(Width, Height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const paperbank::Sheet s = drawSheet(p, landscape, smallSheet ? 0.85 : 1.0);
    QRectF area = s.text;
    if (seal != Seal::None)
        area = drawSeal(p, s, seal == Seal::Left);
    // The title, the details line and the score box head the first column.
    QRectF first = area;
    QRectF second;
    if (twoColumns) {
        const qreal mid = area.center().x();
        first = QRectF(area.left(), area.top(), mid - 5 - area.left(), area.height());
        second = QRectF(mid + 5, area.top(), area.right() - mid - 5, area.height());
    }
    p.setPen(QPen(Edge, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(first.center().x() - 18, first.top() + 2),
               QPointF(first.center().x() + 18, first.top() + 2));
    first.adjust(0, 7, 0, 0);
    if (seal == Seal::None)
        first = drawDetailsLine(p, first);
    if (scoreBox)
        first = drawScoreBox(p, first);
    drawLines(p, first);
    if (twoColumns) {
        p.setPen(QPen(Edge, 0.5, Qt::DotLine));
        p.drawLine(QPointF(area.center().x(), area.top()), QPointF(area.center().x(), area.bottom()));
        drawLines(p, second);
    }
    return img;
}

// Printing on the front only, or on both sides: the front and the back of a sheet side by side.
QImage sides(bool bothSides)
{
    QImage img(Width, Height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const paperbank::Sheet front = drawSheet(p, false, 0.8, {Width * 0.28, Height / 2.0});
    drawLines(p, drawSeal(p, front, true));
    const paperbank::Sheet back = drawSheet(p, false, 0.8, {Width * 0.72, Height / 2.0});
    if (bothSides) {
        // The back carries text and the seal line on its right, where the front's is when turned.
        const qreal x = back.rect.right() - 11;
        p.setPen(QPen(SealColour, 1.2, Qt::DashLine));
        p.drawLine(QPointF(x, back.rect.top() + 10), QPointF(x, back.rect.bottom() - 10));
        drawLines(p, back.text.adjusted(-4, 0, -8, 0));
    } else {
        p.setPen(QPen(Edge, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawLine(back.rect.topLeft() + QPointF(8, 8), back.rect.bottomRight() - QPointF(8, 8));
        p.drawLine(back.rect.topRight() + QPointF(-8, 8), back.rect.bottomLeft() + QPointF(8, -8));
    }
    // The turn from front to back.
    p.setPen(QPen(Box, 1.5));
    QPainterPath arrow(QPointF(Width * 0.42, 22));
    arrow.quadTo(QPointF(Width / 2.0, 6), QPointF(Width * 0.58, 22));
    p.drawPath(arrow);
    p.drawLine(QPointF(Width * 0.58, 22), QPointF(Width * 0.58 - 6, 19));
    p.drawLine(QPointF(Width * 0.58, 22), QPointF(Width * 0.58 - 2, 15));
    return img;
}

bool save(const QImage& img, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!img.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_legends FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    struct Picture
    {
        const char* name;
        bool landscape;
        Seal seal;
        bool twoColumns;
        bool smallSheet;
    };
    const Picture pictures[] = {
        {"top-one-column", false, Seal::Top, false, false},
        {"no-seal-one-column", false, Seal::None, false, false},
        {"left-two-columns", true, Seal::Left, true, false},
        {"no-seal-two-columns", true, Seal::None, true, false},
        {"left-imposed", false, Seal::Left, false, true},
        {"small-no-seal-one-column", false, Seal::None, false, true},
    };
    bool ok = true;
    for (const Picture& pic : pictures) {
        for (bool box : {false, true}) {
            ok &= save(layout(pic.landscape, pic.seal, pic.twoColumns, box, pic.smallSheet), folder,
                       QString::fromLatin1(pic.name) + (box ? QStringLiteral("-score-box") : QString()));
        }
    }
    ok &= save(sides(false), folder, QStringLiteral("front-only"));
    ok &= save(sides(true), folder, QStringLiteral("both-sides"));
    return ok ? 0 : 1;
}
