/*
 * Paints the address books' small pictures with QPainter and maps resource numbers and tool bar
 * positions to them. Each picture starts as a transparent square; the card and the letter take a
 * mark and add a coloured dot for it, and DrawNewMark paints over a finished picture.
 * AddressIconResource turns a number into a drawing. AddressIconList asks it for the marks in
 * order, and FillAddressIconBox makes items from that list, so an item's index equals its mark.
 */
#include "addressbook/address_icons_widgets.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

// The tag colours of marks 1 to 7: far enough apart to tell them at 16 pixels.
const QColor kMarkColours[] = {QColor(220, 40, 40),  QColor(240, 140, 20), QColor(230, 200, 0), QColor(40, 160, 60),
                               QColor(40, 110, 220), QColor(140, 60, 190), QColor(90, 90, 90)};

QImage AddressCard(int mark)
{
    QImage image(kAddressIconPixels, kAddressIconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The card.
    p.setPen(QPen(QColor(80, 80, 100), 1));
    p.setBrush(QColor(250, 250, 240));
    // The half-pixel offsets centre the one-pixel pen on whole pixels, which keeps the straight
    // edges sharp under antialiasing: the left edge at 0.5 fills column 0, the right one at 15.5
    // column 15.
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
    // A person on the left, two lines of text on the right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 120, 170));
    p.drawEllipse(QRectF(2.5, 4.5, 4, 4));
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse: shoulders
    // with a flat base at y 11.5.
    p.drawChord(QRectF(1.5, 8.5, 6, 6), 0, 180 * 16);
    p.setPen(QPen(QColor(120, 120, 130), 1));
    p.drawLine(QPointF(9, 6.5), QPointF(13.5, 6.5));
    p.drawLine(QPointF(9, 9.5), QPointF(13.5, 9.5));
    if (mark > 0) {
        // The tag: a coloured corner over the card's top right.
        p.setPen(QPen(Qt::white, 0.8));
        // The colour table starts at mark 1, hence the - 1. A mark above 7 would read past its
        // end; the ranges in AddressIconResource let none through.
        p.setBrush(kMarkColours[mark - 1]);
        p.drawEllipse(QRectF(9.5, 0.5, 6, 6));
    }
    return image;
}

QImage EntryLetter(int mark)
{
    QImage image(kAddressIconPixels, kAddressIconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 100), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(0.5, 3.5, 15, 10));
    // Two lines from the top corners meet at (8, 9) and form the envelope's flap.
    p.drawLine(QPointF(0.5, 3.5), QPointF(8, 9));
    p.drawLine(QPointF(15.5, 3.5), QPointF(8, 9));
    if (mark > 0) {
        p.setPen(QPen(Qt::white, 0.8));
        p.setBrush(kMarkColours[mark - 1]);
        p.drawEllipse(QRectF(9.5, 0.5, 6, 6));
    }
    return image;
}

QImage BlankPicture()
{
    QImage image(kAddressIconPixels, kAddressIconPixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be filled before anything is drawn on it.
    image.fill(Qt::transparent);
    return image;
}

QImage ClosedBook()
{
    QImage image = BlankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The pages' edge at the bottom, the cover above it, the spine on the left.
    p.setPen(QPen(QColor(120, 110, 90), 1));
    p.setBrush(QColor(250, 245, 225));
    p.drawRect(QRectF(3.5, 12.5, 11, 2));
    p.setPen(QPen(QColor(40, 70, 120), 1));
    p.setBrush(QColor(70, 120, 190));
    // Drawn after the pages, so that the cover's lower edge at y 12.5 lies over their upper one.
    p.drawRect(QRectF(3.5, 1.5, 11, 11));
    p.setBrush(QColor(40, 70, 120));
    p.drawRect(QRectF(1.5, 1.5, 2, 13));
    // A label on the cover.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(6, 4, 6, 3));
    return image;
}

// A small green plus in the bottom right corner: the "new" of a picture.
void DrawNewMark(QImage& image)
{
    // Whole-pixel rectangles without antialiasing keep the plus sharp. The white square behind it
    // sets it off from the picture; the two bars cross at pixels 12 and 13 both ways.
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRect(9, 9, 7, 7));
    p.setBrush(QColor(30, 150, 50));
    p.drawRect(QRect(12, 10, 2, 6));
    p.drawRect(QRect(10, 12, 6, 2));
}

QImage Magnifier()
{
    QImage image = BlankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), 2));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(120, 80, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    return image;
}

QImage DiskWithArrow()
{
    QImage image = BlankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 50, 90), 1));
    p.setBrush(QColor(60, 90, 160));
    p.drawRect(QRectF(0.5, 0.5, 11, 11));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(2.5, 0.5, 7, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 60, 40));
    // The door the window leaves by: an arrow to the right.
    p.drawRect(QRectF(8, 11, 4, 3));
    p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(16, 12.5), QPointF(12, 16)}));
    return image;
}

}  // namespace

QImage AddressIconResource(int resource)
{
    if (resource == kEntryIconNoMark)
        return EntryLetter(0);
    // Seven numbers, 378 to 384: 380 gives mark 3. The upper bound matters because 385 already
    // begins the cards' range.
    if (resource >= kEntryIconFirstMark && resource < kEntryIconFirstMark + kAddressIconCount - 1)
        return EntryLetter(resource - kEntryIconFirstMark + 1);
    if (resource == kAddressIconNoMark || resource == kTreeFirstGroupIcon)
        return AddressCard(0);
    // 402 to 408 give marks 1 to 7. The bound 401 + 8 stops just short of 409, the book's picture.
    if (resource > kTreeFirstGroupIcon && resource < kTreeFirstGroupIcon + kAddressIconCount)
        return AddressCard(resource - kTreeFirstGroupIcon);
    if (resource == kTreeBookIcon || resource == kAdrWindowIcon)
        return ClosedBook();
    if (resource >= kAddressIconFirstMark && resource < kAddressIconFirstMark + kAddressIconCount - 1)
        return AddressCard(resource - kAddressIconFirstMark + 1);
    return {};
}

QImage AdrToolBarPicture(int button)
{
    QImage image;
    // The first three buttons break out of the switch and get the plus for "new"; search and save
    // return their pictures without it.
    switch (button) {
    case 0:
        image = ClosedBook();
        break;
    case 1:
        image = AddressCard(0);
        break;
    case 2:
        image = EntryLetter(0);
        break;
    case 3:
        return Magnifier();
    case 4:
        return DiskWithArrow();
    default:
        return {};
    }
    DrawNewMark(image);
    return image;
}

QList<QImage> AddressIconList()
{
    QList<QImage> images{AddressIconResource(kAddressIconNoMark)};
    // Mark 1 asks for 385 and mark 7 for 391. Mark 0 has a number outside that run, so it is put
    // in first.
    for (int mark = 1; mark < kAddressIconCount; ++mark)
        images.append(AddressIconResource(kAddressIconFirstMark + mark - 1));
    return images;
}

void FillAddressIconBox(QComboBox* box)
{
    // Emptied first, so that filling a box again does not double its items and push the indexes
    // away from the marks.
    box->clear();
    box->setIconSize(QSize(kAddressIconPixels, kAddressIconPixels));
    const QList<QImage> images = AddressIconList();
    for (int mark = 0; mark < images.size(); ++mark)
        box->addItem(QIcon(QPixmap::fromImage(images.at(mark))), mark == 0 ? u"なし"_s : QString::number(mark));
}
