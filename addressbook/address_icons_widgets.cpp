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
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
    // A person on the left, two lines of text on the right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 120, 170));
    p.drawEllipse(QRectF(2.5, 4.5, 4, 4));
    p.drawChord(QRectF(1.5, 8.5, 6, 6), 0, 180 * 16);
    p.setPen(QPen(QColor(120, 120, 130), 1));
    p.drawLine(QPointF(9, 6.5), QPointF(13.5, 6.5));
    p.drawLine(QPointF(9, 9.5), QPointF(13.5, 9.5));
    if (mark > 0) {
        // The tag: a coloured corner over the card's top right.
        p.setPen(QPen(Qt::white, 0.8));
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
    p.drawLine(QPointF(0.5, 3.5), QPointF(8, 9));
    p.drawLine(QPointF(15.5, 3.5), QPointF(8, 9));
    if (mark > 0) {
        p.setPen(QPen(Qt::white, 0.8));
        p.setBrush(kMarkColours[mark - 1]);
        p.drawEllipse(QRectF(9.5, 0.5, 6, 6));
    }
    return image;
}

}  // namespace

QImage AddressIconResource(int resource)
{
    if (resource == kEntryIconNoMark)
        return EntryLetter(0);
    if (resource >= kEntryIconFirstMark && resource < kEntryIconFirstMark + kAddressIconCount - 1)
        return EntryLetter(resource - kEntryIconFirstMark + 1);
    if (resource == kAddressIconNoMark)
        return AddressCard(0);
    if (resource >= kAddressIconFirstMark && resource < kAddressIconFirstMark + kAddressIconCount - 1)
        return AddressCard(resource - kAddressIconFirstMark + 1);
    return {};
}

QList<QImage> AddressIconList()
{
    QList<QImage> images{AddressIconResource(kAddressIconNoMark)};
    for (int mark = 1; mark < kAddressIconCount; ++mark)
        images.append(AddressIconResource(kAddressIconFirstMark + mark - 1));
    return images;
}

void FillAddressIconBox(QComboBox* box)
{
    box->clear();
    box->setIconSize(QSize(kAddressIconPixels, kAddressIconPixels));
    const QList<QImage> images = AddressIconList();
    for (int mark = 0; mark < images.size(); ++mark)
        box->addItem(QIcon(QPixmap::fromImage(images.at(mark))), mark == 0 ? u"なし"_s : QString::number(mark));
}
