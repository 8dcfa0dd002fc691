/*
 * Paints the small bar pictures on demand with QPainter. BarImageResource checks the number, turns
 * it into an index counted from its bar's first resource, and hands a painter on a fresh image to
 * the drawing function of that bar. Nothing is cached, so each call paints anew. The shapes use
 * fixed coordinates for a 16-pixel square and do not scale with kBarImagePixels.
 */
#include "resources/bar_images_widgets.h"

#include <QPainter>
#include <QPolygonF>

namespace {

const QColor kInk(60, 60, 70);

// A sheet of paper with a folded corner, the composition tabs' picture.
void DrawPage(QPainter& p, const QColor& fill)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
    // The corners lie on half pixels, so that a 1-pixel pen covers whole pixels and stays sharp
    // under antialiasing.
    p.drawPolygon(QPolygonF(
        {QPointF(3.5, 1.5), QPointF(10.5, 1.5), QPointF(13.5, 4.5), QPointF(13.5, 14.5), QPointF(3.5, 14.5)}));
    p.drawLine(QPointF(5.5, 7.5), QPointF(11.5, 7.5));
    p.drawLine(QPointF(5.5, 10.5), QPointF(11.5, 10.5));
}

// A pen across the page: the document has changed.
void DrawPen(QPainter& p)
{
    p.setPen(QPen(QColor(200, 60, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 12), QPointF(14, 5));
}

void DrawFolder(QPainter& p, const QColor& fill)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(6.5, 4.5), QPointF(7.5, 3.5), QPointF(14.5, 3.5),
                             QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
}

void DrawEnvelope(QPainter& p, const QColor& fill)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    // A polyline is neither closed nor filled, so this adds just the flap's V over the body.
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
}

void DrawTabImage(QPainter& p, int index)
{
    switch (index) {
    case 0:
        DrawPage(p, Qt::white);
        break;
    case 1:
        DrawPage(p, QColor(255, 244, 200));
        break;
    case 2:
        DrawPage(p, QColor(220, 236, 255));
        break;
    case 3:  // a marked document
        DrawPage(p, QColor(214, 244, 214));
        break;
    case 4:  // a marked document, changed
        // The page comes first, since the pen has to lie on top of it.
        DrawPage(p, QColor(214, 244, 214));
        DrawPen(p);
        break;
    case 5:  // a registered tab
        DrawFolder(p, QColor(255, 214, 110));
        break;
    case 6:  // the mail window's tab
        DrawEnvelope(p, QColor(255, 236, 150));
        break;
    case 7:
        DrawFolder(p, QColor(150, 200, 255));
        break;
    // Index 8, the last one that BarImageResource can pass.
    default:
        DrawEnvelope(p, QColor(170, 215, 255));
        break;
    }
}

// The flat extension bar's buttons: a menu sign in five colours.
void DrawExtImage(QPainter& p, int index)
{
    // The index is not checked here; the caller's range test keeps it within 0 to 4. A larger
    // count without more colours would leave invalid ones at the end.
    static const QColor colours[kExtBarImageCount]
        = {QColor(120, 120, 130), QColor(60, 130, 220), QColor(60, 170, 90), QColor(230, 150, 40), QColor(200, 70, 80)};
    p.setPen(QPen(kInk, 1));
    p.setBrush(colours[index]);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    p.setPen(QPen(Qt::white, 1.5));
    for (const qreal y : {5.5, 8.0, 10.5})
        p.drawLine(QPointF(4, y), QPointF(12, y));
}

}  // namespace

QImage BarImageResource(int resource)
{
    const bool tab = resource >= kTabBarImageFirst && resource < kTabBarImageFirst + kTabBarImageCount;
    // Both ranges are half open: 334 gives index 4, and 335 is refused.
    const bool ext = resource >= kExtBarImageFirst && resource < kExtBarImageFirst + kExtBarImageCount;
    if (!tab && !ext)
        return {};
    QImage image(kBarImagePixels, kBarImagePixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (tab)
        DrawTabImage(p, resource - kTabBarImageFirst);
    else
        DrawExtImage(p, resource - kExtBarImageFirst);
    return image;
}
