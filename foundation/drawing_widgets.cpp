/*
 * Paints buttons, frames, swatches, arrows and menu items from one-pixel lines and filled
 * rectangles, with most colours taken from the application's palette at the moment of painting.
 * The larger drawings are layered: a face is filled first, its edges go over it, and the image or
 * colour comes last, so the order of the calls decides which pixels remain. Functions that set the
 * pen or brush save and restore the painter; the outline and arrow functions draw with the pen
 * they find.
 */
#include "foundation/drawing_widgets.h"

#include "foundation/device_units.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// Both ends are included, since a QRect built from two points holds both: x0 = 3 and x1 = 5 fill
// three pixels. Filling also keeps the line independent of the painter's pen.
void horizontalLine(QPainter& painter, int x0, int x1, int y, const QColor& color)
{
    painter.fillRect(QRect(QPoint(x0, y), QPoint(x1, y)), color);
}

void verticalLine(QPainter& painter, int x, int y0, int y1, const QColor& color)
{
    painter.fillRect(QRect(QPoint(x, y0), QPoint(x, y1)), color);
}

// Light edges top and left, dark ones bottom and right (a raised look; swapped, a sunken one).
void edges(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    horizontalLine(painter, r.left(), r.right(), r.top(), topLeft);
    verticalLine(painter, r.left(), r.top(), r.bottom(), topLeft);
    // Drawn after the light edges, so the bottom left and top right corner pixels take the dark
    // colour.
    horizontalLine(painter, r.left(), r.right(), r.bottom(), bottomRight);
    verticalLine(painter, r.right(), r.top(), r.bottom(), bottomRight);
}

// The image's pixels of the transparent colour made see-through.
QImage withTransparent(const QImage& image, QRgb transparent)
{
    // This format holds each pixel as one QRgb, which the cast below relies on; the caller's image
    // stays as it was.
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            // Alpha is forced to opaque on both sides, so the comparison looks at red, green and
            // blue alone.
            if ((line[x] | 0xFF000000) == (transparent | 0xFF000000))
                line[x] = 0;
        }
    }
    return copy;
}

}  // namespace

// The palette is read anew on each call, so a changed colour scheme shows at the next painting.
// The invalid colour at the end is reached just for a value outside the enumeration.
QColor GetSystemColor(SystemColor which)
{
    const QPalette palette = QApplication::palette();
    switch (which) {
    case SystemColor::ButtonFace:
        return palette.color(QPalette::Button);
    case SystemColor::ButtonHighlight:
        return palette.color(QPalette::Light);
    case SystemColor::ButtonShadow:
        return palette.color(QPalette::Dark);
    case SystemColor::DarkShadow:
        return palette.color(QPalette::Shadow);
    case SystemColor::WindowFrame:
        return palette.color(QPalette::WindowText);
    case SystemColor::Menu:
        return palette.color(QPalette::Window);
    }
    return {};
}

int ScrollBarWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The point x, y is the top left of the face. Unless flat, the window frame lies one pixel outside
// it, so a 22 by 20 face covers 24 by 22 pixels. A pressed button gets the bare face without
// bevels, and its image does not move.
void Draw3dButtonFrame(QPainter& painter, int x, int y, const QImage& strip, int imageIndex, bool pressed, bool flat)
{
    const QSize face = flat ? kFlatButtonFaceSize : kButtonFaceSize;
    QRect inner(QPoint(x, y), face);
    if (!flat) {
        edges(painter, inner.adjusted(-1, -1, 1, 1), GetSystemColor(SystemColor::WindowFrame),
              GetSystemColor(SystemColor::WindowFrame));
    }
    painter.fillRect(inner, GetSystemColor(SystemColor::ButtonFace));
    if (!pressed) {
        // The two bevels are nested: this colour goes on the outer one, and the inner one, a pixel
        // further in, has the face colour at top and left.
        const QColor outerDark
            = flat ? GetSystemColor(SystemColor::WindowFrame) : GetSystemColor(SystemColor::ButtonShadow);
        edges(painter, inner, GetSystemColor(SystemColor::ButtonHighlight), outerDark);
        edges(painter, inner.adjusted(1, 1, -1, -1), GetSystemColor(SystemColor::ButtonFace),
              GetSystemColor(SystemColor::ButtonShadow));
    }
    const int inset = flat ? 3 : 2;
    // Image 3 is taken from x = 48 of the strip. Its background pixels are drawn as they are, not
    // left out.
    painter.drawImage(QPoint(x + inset, y + inset), strip,
                      QRect(imageIndex * kButtonImageWidth, 0, kButtonImageWidth, kButtonImageHeight));
}

void DrawRaisedFrame(QPainter& painter, const QRect& rect)
{
    if (rect.width() < kMinRaisedFrameSide || rect.height() < kMinRaisedFrameSide)
        return;
    painter.fillRect(rect, GetSystemColor(SystemColor::ButtonFace));
    horizontalLine(painter, rect.left(), rect.right(), rect.top(), GetSystemColor(SystemColor::ButtonHighlight));
    verticalLine(painter, rect.left(), rect.top(), rect.bottom(), GetSystemColor(SystemColor::ButtonHighlight));
    horizontalLine(painter, rect.left(), rect.right(), rect.bottom(), GetSystemColor(SystemColor::DarkShadow));
    verticalLine(painter, rect.right(), rect.top(), rect.bottom(), GetSystemColor(SystemColor::DarkShadow));
    // The shadow lines run one pixel inside the dark ones, which gives the lower right a double
    // edge.
    horizontalLine(painter, rect.left() + 1, rect.right() - 1, rect.bottom() - 1,
                   GetSystemColor(SystemColor::ButtonShadow));
    verticalLine(painter, rect.right() - 1, rect.top() + 1, rect.bottom() - 1,
                 GetSystemColor(SystemColor::ButtonShadow));
}

void DrawDropDownArrow(QPainter& painter, const QRect& strip)
{
    verticalLine(painter, strip.left(), strip.top(), strip.bottom(), GetSystemColor(SystemColor::ButtonShadow));
    verticalLine(painter, strip.left() + 1, strip.top(), strip.bottom(), GetSystemColor(SystemColor::ButtonHighlight));
    // A third of the scroll bar, made even so that the triangle narrows evenly to two pixels: a
    // bar of 17 gives 5, then 4, hence one row of four pixels and one of two.
    const int width = (ScrollBarWidth() / 3) & ~1;
    // Leaves out the two columns of the separating lines, so the triangle is centred in what
    // remains.
    const QRect area = strip.adjusted(2, 0, 0, 0);
    const int left = area.left() + (area.width() - width) / 2;
    const int top = area.top() + (area.height() - width / 2) / 2;
    // Rows narrowing by one pixel at each side: a triangle pointing down.
    for (int row = 0; row < width / 2; ++row)
        horizontalLine(painter, left + row, left + width - 1 - row, top + row, Qt::black);
}

// Works inwards, with area shrinking after each layer: the two frames take two pixels a side, the
// raised frame's inset four more, and the strip then takes the right end. What is left shows the
// colour.
void DrawColorSwatch(QPainter& painter, const QRect& rect, const QColor& color, bool framed)
{
    QRect area = rect;
    if (framed) {
        painter.save();
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        DrawRectOutline(painter, area);
        DrawRectOutline(painter, area.adjusted(1, 1, -1, -1));
        painter.restore();
        area.adjust(2, 2, -2, -2);
    }
    DrawRaisedFrame(painter, area);
    if (area.width() > kSwatchInset && area.height() > kSwatchInset)
        area.adjust(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
    const int scrollBar = ScrollBarWidth();
    if (area.width() > 2 * scrollBar && scrollBar >= kMinDropDownStripWidth) {
        // QRect's right edge is the last column inside, hence the + 1. An area of columns 0 to 39
        // with a scroll bar of 17 gives a strip of 23 to 39 and leaves 0 to 22 for the colour.
        const QRect strip(area.right() - scrollBar + 1, area.top(), scrollBar, area.height());
        DrawDropDownArrow(painter, strip);
        area.setRight(strip.left() - 1);
    }
    painter.fillRect(area, color);
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Comes after the fill, as the outline lies on the outermost pixels of the coloured area
    // itself.
    DrawRectOutline(painter, area);
    painter.restore();
}

void DrawArrow(QPainter& painter, int x0, int y0, int x1, int y1, bool atStart)
{
    const QPoint start(x0, y0);
    const QPoint end(x1, y1);
    painter.drawLine(start, end);
    // ArrowHeadPoints takes the tip second, so for a head at the start the two ends change places.
    const auto [a, b] = atStart ? ArrowHeadPoints(end, start) : ArrowHeadPoints(start, end);
    const QPoint tip = atStart ? start : end;
    painter.drawLine(tip, a);
    painter.drawLine(tip, b);
}

void DrawRectOutline(QPainter& painter, const QRect& rect)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    // Four lines keep the outline on the rectangle's own border pixels; drawRect would reach one
    // pixel further right and down.
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomRight(), rect.bottomLeft());
    painter.drawLine(rect.bottomLeft(), rect.topLeft());
}

void DrawMenuItemImage(QPainter& painter, int x, int y, const QImage& image, int state)
{
    const QRect cell(QPoint(x, y), kMenuImageCell);
    painter.fillRect(cell, GetSystemColor(SystemColor::Menu));
    const QColor frame = GetSystemColor(SystemColor::WindowFrame);
    const QColor highlight = GetSystemColor(SystemColor::ButtonHighlight);
    // Selection comes before the check mark: a state of 9 has both bits and is drawn sunken, like
    // 8 alone, while 1 alone is drawn raised.
    if (state & kMenuImageSelected)
        edges(painter, cell, frame, highlight);
    else if (state & kMenuImageChecked)
        edges(painter, cell, highlight, frame);
    if (!(state & kMenuImageDisabled)) {
        DrawTransparentImage(painter, image, x + 2, y + 1, QColor::fromRgb(kImageBackground));
        return;
    }
    // Embossed: the image's drawn pixels once in the highlight colour one pixel down and right,
    // and once in the shadow colour on top.
    QImage mask(kMenuImageCell.width() - 2, kMenuImageCell.height() - 2, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop below sets just the drawn ones, so the
    // rest must be cleared first.
    mask.fill(Qt::transparent);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < std::min(source.height(), kButtonImageHeight); ++row) {
        for (int column = 0; column < std::min(source.width(), kButtonImageWidth); ++column) {
            const QRgb pixel = source.pixel(column, row) | 0xFF000000;
            // Pixels in the highlight colour are dropped like the background, so light parts of
            // the image leave no mark in the embossing.
            if (pixel != kImageBackground && pixel != (highlight.rgb() | 0xFF000000))
                mask.setPixel(column + 2, row + 1, 0xFF000000);
        }
    }
    auto tinted = [&mask](const QColor& color) {
        QImage copy = mask;
        {
            // The inner block ends the painter before the image is returned. SourceIn lays the
            // colour just where the mask is opaque.
            QPainter tint(&copy);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(copy.rect(), color);
        }
        return copy;
    };
    painter.drawImage(QPoint(x + 1, y + 1), tinted(highlight));
    painter.drawImage(QPoint(x, y), tinted(GetSystemColor(SystemColor::ButtonShadow)));
}

// Cuts out the first 16 by 15 pixels before the colour is removed, so of a whole strip image 0
// would be drawn.
void DrawTransparentImage(QPainter& painter, const QImage& image, int x, int y, const QColor& transparent)
{
    const QImage part = image.copy(0, 0, kButtonImageWidth, kButtonImageHeight);
    painter.drawImage(QPoint(x, y), withTransparent(part, transparent.rgb()));
}

void DrawMenuItemText(QPainter& painter, const QString& text, const QRect& rect)
{
    const qsizetype tab = text.indexOf(u'\t');
    // Without a tab the index is -1, and left(-1) gives the whole text. Later tabs stay in the
    // right-hand part.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.left(tab));
    if (tab >= 0)
        painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text.mid(tab + 1) + u"    "_s);
}
