/*
 * Paints the message list's icons and header marks on request. ListImageResource maps a number to
 * a set of traits (envelope, attachment, sign, remote, action, or a thread's state), and the
 * helpers lay the matching parts over one another on a transparent square. A number it does not
 * list goes on to HeaderMark, which returns a null image when it has no match either. The helpers
 * share just the painter and set the pen and brush they need; later parts cover earlier ones where
 * they overlap.
 */
#include "resources/list_images_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

enum class Envelope { Closed, Open };
enum class Sign { None, Replied, Forwarded, Signed, Encrypted };
enum class Action { None, First, Other };

const QColor kOutline(70, 60, 40);

void DrawEnvelope(QPainter& p, Envelope kind, bool remote)
{
    p.setPen(QPen(kOutline, 1));
    if (kind == Envelope::Closed) {
        // Unread: a sealed envelope in a warm colour, so that it stands out in a column of read ones.
        p.setBrush(remote ? QColor(255, 214, 150) : QColor(255, 224, 110));
        // Half-pixel corners keep the 1-pixel outline sharp under antialiasing.
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
        return;
    }
    // Read: the flap stands open above a pale body with a letter showing.
    p.setBrush(remote ? QColor(225, 230, 245) : QColor(236, 236, 236));
    // Painted from back to front: the flap, the letter over it, then the body, whose V-shaped top
    // edge hides the letter's lower corners.
    p.drawPolygon(QPolygonF({QPointF(1.5, 7.5), QPointF(8, 2.5), QPointF(14.5, 7.5)}));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 4.5, 9, 6));
    p.setBrush(remote ? QColor(225, 230, 245) : QColor(236, 236, 236));
    p.drawPolygon(
        QPolygonF({QPointF(1.5, 7.5), QPointF(8, 11), QPointF(14.5, 7.5), QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
}

void DrawClip(QPainter& p)
{
    // drawPath fills as well as strokes, so the brush left by the envelope is cleared first;
    // otherwise the clip would become a solid shape.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 40), 1.3));
    QPainterPath clip;
    clip.moveTo(12.5, 15);
    clip.lineTo(12.5, 8);
    // The arc's circle has its centre at (12.5, 8) and radius 2. arcTo first draws a line to the
    // arc's start at (14.5, 8), then goes counter-clockwise over the top to (10.5, 8). Its angles
    // are in whole degrees.
    clip.arcTo(QRectF(10.5, 6, 4, 4), 0, 180);
    clip.lineTo(10.5, 13);
    p.drawPath(clip);
}

// Both arrows fill the bottom left corner, x 0.5 to 8.5 and y 8 to 16, and mirror each other about
// x = 4.5. The thin white edge sets them off from the envelope beneath.
void DrawArrow(QPainter& p, bool left, const QColor& colour)
{
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(colour);
    if (left)
        p.drawPolygon(QPolygonF({QPointF(0.5, 12), QPointF(4.5, 8), QPointF(4.5, 10.5), QPointF(8.5, 10.5),
                                 QPointF(8.5, 13.5), QPointF(4.5, 13.5), QPointF(4.5, 16)}));
    else
        p.drawPolygon(QPolygonF({QPointF(8.5, 12), QPointF(4.5, 8), QPointF(4.5, 10.5), QPointF(0.5, 10.5),
                                 QPointF(0.5, 13.5), QPointF(4.5, 13.5), QPointF(4.5, 16)}));
}

void DrawSign(QPainter& p, Sign sign)
{
    switch (sign) {
    case Sign::None:
        return;
    case Sign::Replied:
        DrawArrow(p, true, QColor(30, 90, 220));
        return;
    case Sign::Forwarded:
        DrawArrow(p, false, QColor(20, 150, 60));
        return;
    case Sign::Signed:
        // A seal with two ribbon ends.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        // The ribbons go first, without an outline, so that the disc drawn next covers their upper
        // ends. The disc uses the same red brush.
        p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(1, 16), QPointF(3.5, 14.5), QPointF(5, 16), QPointF(5, 12)}));
        p.setPen(QPen(Qt::white, 0.8));
        p.drawEllipse(QRectF(0.5, 7.5, 6, 6));
        return;
    case Sign::Encrypted:
        // A padlock.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(90, 70, 10), 1.2));
        // drawArc counts in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse,
        // from (6.5, 10) over the top to (1.5, 10). The body follows just below it.
        p.drawArc(QRectF(1.5, 7, 5, 6), 0, 180 * 16);
        p.setPen(QPen(QColor(90, 70, 10), 0.8));
        p.setBrush(QColor(230, 180, 30));
        p.drawRect(QRectF(0.5, 10.5, 7, 5));
        return;
    }
}

// The mark takes the top right corner. On an icon with an attachment the green arrow's tip, at y
// 8, lies over the top of the clip, which begins at y 6. None paints nothing.
void DrawAction(QPainter& p, Action action)
{
    if (action == Action::First) {
        // To be fetched: a green arrow pointing down.
        p.setPen(QPen(Qt::white, 0.8));
        p.setBrush(QColor(20, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(10.5, 0.5), QPointF(13.5, 0.5), QPointF(13.5, 4), QPointF(15.5, 4),
                                 QPointF(12, 8), QPointF(8.5, 4), QPointF(10.5, 4)}));
    } else if (action == Action::Other) {
        // To be deleted: a red cross.
        p.setPen(QPen(QColor(210, 20, 20), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 1), QPointF(15, 6));
        p.drawLine(QPointF(15, 1), QPointF(10, 6));
    }
}

QImage BlankListImage()
{
    QImage image(kListImagePixels, kListImagePixels, QImage::Format_ARGB32_Premultiplied);
    // QImage does not clear its own pixels; without the fill the background would be whatever the
    // memory held.
    image.fill(Qt::transparent);
    return image;
}

// Builds a message icon from back to front. The parts have their own places: server frame top
// left, action top right, clip at the right edge, sign bottom left. A sign and the remote look can
// be combined here, though ListImageResource never asks for both at once.
QImage MessageIcon(Envelope kind, bool attachment, Sign sign, bool remote = false, Action action = Action::None)
{
    QImage image = BlankListImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawEnvelope(p, kind, remote);
    if (remote) {
        // The remote list's envelopes carry a small server frame at the top left.
        p.setPen(QPen(QColor(60, 90, 160), 1));
        p.setBrush(QColor(150, 180, 230));
        p.drawRect(QRectF(0.5, 0.5, 4, 4));
    }
    if (attachment)
        DrawClip(p);
    DrawSign(p, sign);
    DrawAction(p, action);
    return image;
}

// An open thread shows the horizontal bar alone, a minus; a closed one gets the vertical bar too,
// which makes a plus. Being ignored changes the colours to greys and leaves the shape alone.
void DrawThreadBox(QPainter& p, bool open, bool ignored)
{
    p.setPen(QPen(ignored ? QColor(150, 150, 150) : QColor(60, 60, 60), 1));
    p.setBrush(ignored ? QColor(225, 225, 225) : Qt::white);
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
    p.setPen(QPen(ignored ? QColor(150, 150, 150) : QColor(20, 20, 20), 1.2));
    p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
    if (!open)
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
}

// The three flags are independent here, but ListImageResource asks for an open box only with the
// other two false.
QImage ThreadHead(bool open, bool ignored, bool unreadReplies)
{
    QImage image = BlankListImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawThreadBox(p, open, ignored);
    if (unreadReplies) {
        p.setPen(QPen(Qt::white, 0.8));
        p.setBrush(QColor(230, 120, 0));
        // The dot, x 10 to 15.5 and y 0.5 to 6, overlaps the box's corner at (12.5, 3.5); its
        // white edge keeps the two apart.
        p.drawEllipse(QRectF(10, 0.5, 5.5, 5.5));
    }
    return image;
}

QImage Ignored()
{
    QImage image = BlankListImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(130, 130, 130), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    // The slash ends about 4.95 from the centre (8, 8). The pen's default square cap adds 0.9,
    // which joins it to the ring of radius 5.5.
    p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    return image;
}

QPolygonF Star(double cx, double cy, double outer, double inner)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees, starting straight up because y grows downward. Even points take the
        // outer radius and odd ones the inner: Star(8, 8.5, 7, 3) begins at (8, 1.5) and goes on
        // to about (9.76, 6.07).
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : inner;
        star << QPointF(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return star;
}

QImage Watched()
{
    QImage image = BlankListImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An eye.
    p.setPen(QPen(QColor(40, 70, 140), 1.2));
    p.setBrush(Qt::white);
    QPainterPath eye;
    eye.moveTo(1, 8);
    // The curve gets halfway to its control point: from y 8 towards y 1 it peaks at 4.5. The lower
    // lid mirrors it at 11.5, so the pupil of radius 2.6 fits between them.
    eye.quadTo(8, 1, 15, 8);
    eye.quadTo(8, 15, 1, 8);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 220));
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
    return image;
}

// Several marks reuse the icons' helpers, so a change to DrawArrow, DrawClip, DrawEnvelope,
// Watched or Ignored changes the column header as well as the list.
QImage HeaderMark(int resource)
{
    QImage image = BlankListImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(50, 50, 50);
    switch (resource) {
    case kListHeaderMarkThreads:
        // Tree lines: a head and two replies.
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(4.5, 4), QPointF(4.5, 12.5));
        // The branches at y 8.5 and 12.5 run to the middle height of the two reply boxes.
        p.drawLine(QPointF(4.5, 8.5), QPointF(9, 8.5));
        p.drawLine(QPointF(4.5, 12.5), QPointF(9, 12.5));
        p.setBrush(ink);
        p.drawRect(QRectF(2.5, 1.5, 4, 3));
        p.drawRect(QRectF(9.5, 7, 4, 3));
        p.drawRect(QRectF(9.5, 11, 4, 3));
        break;
    case kListHeaderMarkFileOrder:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 12)}));
        break;
    case kListHeaderMarkMarks:
        p.setPen(QPen(QColor(150, 100, 0), 0.8));
        p.setBrush(QColor(250, 200, 30));
        // With its centre at y 8.5 the star spans y 1.5 to about 14.2, since its lower points
        // reach less far down than the top one reaches up.
        p.drawPolygon(Star(8, 8.5, 7, 3));
        break;
    case kListHeaderMarkReplied:
        // The arrow's own place is around (4.5, 12); moving the painter by (3, -4) brings it to
        // (7.5, 8), near the middle. The move affects just what is drawn after it.
        p.translate(3, -4);
        DrawArrow(p, true, QColor(30, 90, 220));
        break;
    case kListHeaderMarkForwarded:
        p.translate(4, -4);
        DrawArrow(p, false, QColor(20, 150, 60));
        break;
    case kListHeaderMarkNeither:
        // An envelope with neither sign: its outline only.
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 4.5, 11, 7));
        p.drawPolyline(QPolygonF({QPointF(2.5, 4.5), QPointF(8, 8.5), QPointF(13.5, 4.5)}));
        break;
    case kListHeaderMarkUnread:
        DrawEnvelope(p, Envelope::Closed, false);
        break;
    case kListHeaderMarkRead:
        DrawEnvelope(p, Envelope::Open, false);
        break;
    case kListHeaderMarkWatched:
        // Watched paints an image of its own, so the blank one begun here is closed and dropped.
        p.end();
        return Watched();
    case kListHeaderMarkIgnored:
        p.end();
        return Ignored();
    case kListHeaderMarkAttachment:
        // Moves the clip from the right edge, x 10.5 to 14.5 and y 6 to 15, to x 6.5 to 10.5 and y
        // 4 to 13.
        p.translate(-4, -2);
        DrawClip(p);
        break;
    default:
        // A number between two marks, such as 322, also ends here and gives a null image.
        p.end();
        return {};
    }
    return image;
}

}  // namespace

// Two equal constants in this switch would not compile. An icon number equal to a header mark's
// would compile, though, and hide the mark, because HeaderMark is asked last.
QImage ListImageResource(int resource)
{
    using E = Envelope;
    using S = Sign;
    using A = Action;
    switch (resource) {
    case kListIconUnread:
        return MessageIcon(E::Closed, false, S::None);
    case kListIconRead:
        return MessageIcon(E::Open, false, S::None);
    case kListIconUnreadAttachment:
        return MessageIcon(E::Closed, true, S::None);
    case kListIconReadAttachment:
        return MessageIcon(E::Open, true, S::None);
    // The remote numbers run in threes: no action, First, Other. So 188 is an open remote envelope
    // without a clip, with the green arrow.
    case kListIconRemoteUnread:
        return MessageIcon(E::Closed, false, S::None, true, A::None);
    case kListIconRemoteUnreadAction:
        return MessageIcon(E::Closed, false, S::None, true, A::First);
    case kListIconRemoteUnreadOtherAction:
        return MessageIcon(E::Closed, false, S::None, true, A::Other);
    case kListIconRemoteUnreadAttachment:
        return MessageIcon(E::Closed, true, S::None, true, A::None);
    case kListIconRemoteUnreadAttachmentAction:
        return MessageIcon(E::Closed, true, S::None, true, A::First);
    case kListIconRemoteUnreadAttachmentOtherAction:
        return MessageIcon(E::Closed, true, S::None, true, A::Other);
    case kListIconRemoteRead:
        return MessageIcon(E::Open, false, S::None, true, A::None);
    case kListIconRemoteReadAction:
        return MessageIcon(E::Open, false, S::None, true, A::First);
    case kListIconRemoteReadOtherAction:
        return MessageIcon(E::Open, false, S::None, true, A::Other);
    case kListIconRemoteReadAttachment:
        return MessageIcon(E::Open, true, S::None, true, A::None);
    case kListIconRemoteReadAttachmentAction:
        return MessageIcon(E::Open, true, S::None, true, A::First);
    case kListIconRemoteReadAttachmentOtherAction:
        return MessageIcon(E::Open, true, S::None, true, A::Other);
    // In these pairs the icon with an attachment comes first (203 with, 204 without), the reverse
    // of the plain icons 177 to 180.
    case kListIconRepliedUnreadAttachment:
        return MessageIcon(E::Closed, true, S::Replied);
    case kListIconRepliedUnread:
        return MessageIcon(E::Closed, false, S::Replied);
    case kListIconRepliedReadAttachment:
        return MessageIcon(E::Open, true, S::Replied);
    case kListIconRepliedRead:
        return MessageIcon(E::Open, false, S::Replied);
    case kListIconForwardedUnreadAttachment:
        return MessageIcon(E::Closed, true, S::Forwarded);
    case kListIconForwardedUnread:
        return MessageIcon(E::Closed, false, S::Forwarded);
    case kListIconForwardedReadAttachment:
        return MessageIcon(E::Open, true, S::Forwarded);
    case kListIconForwardedRead:
        return MessageIcon(E::Open, false, S::Forwarded);
    // The signed and encrypted icons use the open envelope in each case, so they do not tell read
    // from unread. The encrypted one has no variant with a clip.
    case kListIconSigned:
        return MessageIcon(E::Open, false, S::Signed);
    case kListIconSignedAttachment:
        return MessageIcon(E::Open, true, S::Signed);
    case kListIconEncrypted:
        return MessageIcon(E::Open, false, S::Encrypted);
    case kListIconThreadClosed:
        return ThreadHead(false, false, false);
    case kListIconThreadClosedUnreadReplies:
        return ThreadHead(false, false, true);
    case kListIconThreadClosedIgnoredUnreadReplies:
        return ThreadHead(false, true, true);
    case kListIconThreadOpen:
        return ThreadHead(true, false, false);
    case kListIconThreadClosedIgnored:
        return ThreadHead(false, true, false);
    case kListIconThreadIgnored:
        return Ignored();
    case kListIconThreadWatched:
        return Watched();
    default:
        return HeaderMark(resource);
    }
}
