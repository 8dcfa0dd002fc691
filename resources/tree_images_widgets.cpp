/*
 * Paints the folder tree's pictures with QPainter from a resource number, so no image data is
 * stored. TreeImageResource turns the number into a folder, an account frame or the overlay mark;
 * a folder is described by its colours, emblem, open flag and a class from 0 to 3. Groups of eight
 * consecutive numbers share one layout, which GroupImage splits into open flag and class. Each
 * picture starts as a transparent square and later shapes cover earlier ones, so the order of the
 * drawing calls matters.
 */
#include "resources/tree_images_widgets.h"

#include <QPainter>
#include <QPolygonF>

namespace {

// Folder colours: body and outline.
struct FolderLook {
    QColor body;
    QColor edge;
};

const FolderLook kPlainLook{QColor(250, 210, 90), QColor(150, 110, 20)};
const FolderLook kGreyLook{QColor(205, 205, 205), QColor(130, 130, 130)};

// What the group of a standard folder shows on its folder.
enum class Emblem { None, Inbox, Sent, Waiting, Drafts, Trash, Reserve };

struct StandardGroup {
    FolderLook look;
    Emblem emblem;
};

// The order is part of the numbering: TreeImageResource picks the row by offset / 8, and its range
// check relies on exactly kTreeImageStandardGroups rows being here.
const StandardGroup kStandardGroups[] = {
    {{QColor(140, 190, 250), QColor(40, 90, 170)}, Emblem::Inbox},
    {{QColor(150, 220, 150), QColor(40, 120, 40)}, Emblem::Sent},
    {{QColor(250, 180, 110), QColor(170, 90, 20)}, Emblem::Waiting},
    {{QColor(210, 180, 240), QColor(110, 60, 160)}, Emblem::Drafts},
    {{QColor(190, 190, 170), QColor(90, 90, 70)}, Emblem::Trash},
};
// Kept out of the array because its eight numbers do not follow on from the standard groups.
const StandardGroup kReserveGroup{{QColor(240, 160, 190), QColor(160, 50, 90)}, Emblem::Reserve};

QImage BlankTreeImage()
{
    QImage image(kTreeImagePixels, kTreeImagePixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without the fill the unpainted parts would show
    // garbage.
    image.fill(Qt::transparent);
    return image;
}

void DrawFolder(QPainter& p, const FolderLook& look, bool open)
{
    // A one pixel pen centred on half coordinates fills whole pixels, which keeps the straight
    // edges sharp under antialiasing.
    p.setPen(QPen(look.edge, 1));
    p.setBrush(look.body.darker(115));
    // The back with its tab.
    p.drawPolygon(QPolygonF({QPointF(0.5, 3.5), QPointF(5.5, 3.5), QPointF(7, 5), QPointF(14.5, 5), QPointF(14.5, 13.5),
                             QPointF(0.5, 13.5)}));
    p.setBrush(look.body);
    if (open) {
        // The front leans forward, showing the inside.
        p.drawPolygon(QPolygonF({QPointF(3, 7.5), QPointF(15.5, 7.5), QPointF(13, 13.5), QPointF(0.5, 13.5)}));
    } else {
        // Ends at 14.5, 13.5, the same right and bottom edge as the back, so only the back's top
        // strip and tab stay visible.
        p.drawRect(QRectF(0.5, 6.5, 14, 7));
    }
}

void DrawEmblem(QPainter& p, Emblem emblem, const QColor& colour)
{
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (emblem) {
    case Emblem::None:
        return;
    case Emblem::Inbox:  // an arrow coming in
        p.drawLine(QPointF(7.5, 7), QPointF(7.5, 12));
        p.drawPolyline(QPolygonF({QPointF(5, 10), QPointF(7.5, 12.5), QPointF(10, 10)}));
        return;
    case Emblem::Sent:  // an arrow going out
        p.drawLine(QPointF(7.5, 8), QPointF(7.5, 12.5));
        p.drawPolyline(QPolygonF({QPointF(5, 10), QPointF(7.5, 7.5), QPointF(10, 10)}));
        return;
    case Emblem::Waiting:  // a clock
        p.drawEllipse(QRectF(4.5, 7.5, 6, 6));
        p.drawPolyline(QPolygonF({QPointF(7.5, 8.5), QPointF(7.5, 10.5), QPointF(9, 10.5)}));
        return;
    case Emblem::Drafts:  // a pencil stroke
        p.drawLine(QPointF(4.5, 12.5), QPointF(10.5, 7.5));
        p.drawPoint(QPointF(4, 13));
        return;
    case Emblem::Trash:  // a cross
        p.drawLine(QPointF(5, 8), QPointF(10, 12.5));
        p.drawLine(QPointF(10, 8), QPointF(5, 12.5));
        return;
    case Emblem::Reserve:  // a calendar page
        p.drawRect(QRectF(4.5, 8, 6, 5));
        p.drawLine(QPointF(4.5, 10), QPointF(10.5, 10));
        return;
    }
}

// Class 1 and 3: a red dot at the top right; class 2 and 3: a red wedge at the bottom right.
void DrawUnreadMarks(QPainter& p, int folderClass)
{
    // The thin white rim sets the marks off from the folder's own colours.
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(QColor(220, 30, 30));
    // The class is two bits, tested separately, so class 3 gets both marks and class 0 neither.
    if (folderClass & 1)
        p.drawEllipse(QRectF(10, 0.5, 5.5, 5.5));
    if (folderClass & 2)
        p.drawPolygon(QPolygonF({QPointF(15.5, 9.5), QPointF(15.5, 15.5), QPointF(9.5, 15.5)}));
}

QImage FolderImage(const FolderLook& look, Emblem emblem, bool open, int folderClass)
{
    QImage image = BlankTreeImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Back to front: the emblem lies on the folder's front, and the unread marks come last so that
    // nothing hides them.
    DrawFolder(p, look, open);
    DrawEmblem(p, emblem, look.edge.darker(130));
    DrawUnreadMarks(p, folderClass);
    return image;
}

// A group of eight: classes 0 to 3 closed, then open.
QImage GroupImage(const StandardGroup& group, int index)
{
    // The index must be 0 to 7; 6, for example, gives an open folder of class 2.
    return FolderImage(group.look, group.emblem, index >= 4, index % 4);
}

// A server box with a person's head in front; frame -1 is the still picture, frames 0 to 7 carry a
// letter that climbs and falls, the fifth (4) standing for new mail.
QImage AccountImage(int frame)
{
    QImage image = BlankTreeImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(50, 60, 90), 1));
    p.setBrush(QColor(170, 185, 215));
    p.drawRect(QRectF(1.5, 1.5, 9, 13));
    p.drawLine(QPointF(3, 5.5), QPointF(9, 5.5));
    p.drawLine(QPointF(3, 8.5), QPointF(9, 8.5));
    p.setBrush(QColor(240, 200, 150));
    p.drawEllipse(QRectF(9.5, 6.5, 5, 5));
    p.setBrush(QColor(60, 110, 190));
    // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse: the
    // shoulders under the head.
    p.drawChord(QRectF(8.5, 11.5, 7, 6), 0, 180 * 16);
    if (frame >= 0) {
        // Top edge of the letter in each frame; y grows downwards, so it climbs from 9 to its peak
        // of 0.5 at frame 4 and then sinks. A frame above 7 would read past the array.
        static const double kHeights[8] = {9, 6, 3, 1, 0.5, 1, 3, 6};
        const double top = kHeights[frame];
        p.setPen(QPen(QColor(120, 80, 0), 0.8));
        p.setBrush(frame == 4 ? QColor(255, 60, 40) : QColor(255, 225, 90));
        p.drawRect(QRectF(0.5, top, 7, 5));
        p.drawPolyline(QPolygonF({QPointF(0.5, top), QPointF(4, top + 3), QPointF(7.5, top)}));
    }
    return image;
}

QImage OverlayMark()
{
    QImage image = BlankTreeImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(QColor(30, 120, 220));
    // The diamond keeps to the bottom left corner, away from the unread marks on the right; the
    // rest stays transparent so the folder beneath shows through.
    p.drawPolygon(QPolygonF({QPointF(3.5, 9), QPointF(7, 12.5), QPointF(3.5, 16), QPointF(0, 12.5)}));
    return image;
}

}  // namespace

QImage TreeImageResource(int resource)
{
    // Numbers with a picture of their own are settled here; the ranges of eight follow.
    switch (resource) {
    case kTreeImageClosedFolder:
        return FolderImage(kPlainLook, Emblem::None, false, 0);
    case kTreeImageOpenFolder:
        return FolderImage(kPlainLook, Emblem::None, true, 0);
    case kTreeImageAccount:
        return AccountImage(-1);
    case kTreeImageUnreadClosed:
        return FolderImage(kPlainLook, Emblem::None, false, 1);
    case kTreeImageUnreadOpen:
        return FolderImage(kPlainLook, Emblem::None, true, 1);
    case kTreeImageBelowClosed:
        return FolderImage(kPlainLook, Emblem::None, false, 2);
    case kTreeImageBothClosed:
        return FolderImage(kPlainLook, Emblem::None, false, 3);
    case kTreeImageBelowOpen:
        return FolderImage(kPlainLook, Emblem::None, true, 2);
    case kTreeImageBothOpen:
        return FolderImage(kPlainLook, Emblem::None, true, 3);
    case kTreeImageRemoteOverlay:
        return OverlayMark();
    default:
        break;
    }
    if (resource >= kTreeImageAccountFrameFirst && resource < kTreeImageAccountFrameFirst + 8)
        return AccountImage(resource - kTreeImageAccountFrameFirst);
    if (resource >= kTreeImageStandardFirst && resource < kTreeImageStandardFirst + 8 * kTreeImageStandardGroups) {
        // For 300 the offset is 21: row 21 / 8 = 2, the waiting folder, and image 21 % 8 = 5, open
        // with class 1.
        const int offset = resource - kTreeImageStandardFirst;
        return GroupImage(kStandardGroups[offset / 8], offset % 8);
    }
    if (resource >= kTreeImageReserveFirst && resource < kTreeImageReserveFirst + 8)
        return GroupImage(kReserveGroup, resource - kTreeImageReserveFirst);
    // Covers 359 to 366; the next number, 367, is the overlay mark, already handled in the switch.
    if (resource >= kTreeImageGreyFirst && resource < kTreeImageGreyFirst + 8)
        return GroupImage({kGreyLook, Emblem::None}, resource - kTreeImageGreyFirst);
    // A default QImage is null, which tells the caller that the number has no picture.
    return {};
}
