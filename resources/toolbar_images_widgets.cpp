/*
 * Paints toolbar icons with QPainter from a table that gives a command number a main sign, a
 * second mark and perhaps an icon theme name. ToolbarImageResource scales the painter so that
 * shapes laid out on a 16-unit grid fit the asked size, then paints the sign and after it the
 * mark, which first clears its own corner. ToolbarIcon does this for several sizes and hands the
 * result to the icon theme as the fallback. The drawing functions share just the painter and leave
 * its pen and brush changed, so whoever draws next has to set its own.
 */
#include "resources/toolbar_images_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

// Named apart, as the other image files of this library draw signs of the same names.
namespace toolbar_pictures {

// The sizes an icon carries: the small buttons, the large ones, and the 2x form of the small ones.
constexpr std::array<int, 3> kIconPixels = {kToolbarImagePixels, 24, kToolbarImage2xPixels};

// The main signs.
enum class Sign {
    // A new sign needs its own case in DrawSign, which has no default: without one the icon would
    // show nothing but its mark.
    Page,
    Folder,
    OpenFolder,
    Envelope,
    Unread,
    Floppy,
    Scissors,
    Copy,
    Clipboard,
    Magnifier,
    Question,
    Undo,
    Redo,
    AlignLeft,
    AlignRight,
    AlignCenter,
    Justify,
    SplitLine,
    JoinLines,
    LineMark,
    FileList,
    Wrench,
    Cassette,
    Spelling,
    Notepad,
    Tray,
    Printer,
    Window,
    // Drawn as a pair of angle brackets with a slash between them, not as a paper label.
    Tag,
    Person,
    Gear,
    Customize,
    Checklist,
    Cycle,
    Clock,
    UpDown,
    Stop,
    Plug,
    Book,
    Funnel,
    Header,
    PaneView,
    PaneList,
    PaneAcross,
    Speaker,
    RedFlag,
    GreenFlag,
    BlueFlag,
    GoBack,
    GoForward,
    Trash,
    Thread,
};

// The second signs, drawn in the bottom-right quarter.
enum class Mark {
    // Leaves the main sign whole; with another mark the bottom-right corner of the sign is wiped,
    // so a sign's telling details should not lie there alone.
    None,
    Plus,
    Cross,
    Star,
    Pencil,
    Clock,
    Cycle,
    Gear,
    Disk,
    Tag,
    Up,
    Down,
    Left,
    Right,
    TwoLeft,
    TwoRight,
    UpDown,
    // Previous and Next are plain blue triangles pointing up and down, while Up and Down are green
    // arrows with a shaft.
    Previous,
    Next,
    Record,
    Play,
    Space,
    Text,
};

// The rows of kPictures fill these fields by position, so a change of their order or number has to
// be carried through the whole table.
struct Picture {
    // The search key. PictureOf stops at the first match, so a second row for the same command
    // would never be reached.
    quint32 command;
    Sign sign;
    Mark mark;
    // Read for Mark::Text alone and null in the other rows. It need not be a number: one row holds
    // the letter A.
    const char16_t* text;   // the Text mark's digits
    // Converted with fromLatin1, so it has to stay within Latin-1. Where it is null, ToolbarIcon
    // uses the painted picture without asking the theme.
    const char* themeName;  // the icon theme's name for the role, or null
};

// Every built-in button's picture, by the command it stands for.
const Picture kPictures[] = {
    // Files, editing and the composition's own commands.
    {57600, Sign::Page, Mark::Star, nullptr, "document-new"},
    {57601, Sign::OpenFolder, Mark::None, nullptr, "document-open"},
    {33081, Sign::Envelope, Mark::Up, nullptr, "mail-send"},
    {33082, Sign::Tray, Mark::Down, nullptr, nullptr},
    {33083, Sign::Floppy, Mark::None, nullptr, "document-save"},
    {57603, Sign::Page, Mark::Disk, nullptr, nullptr},
    {57635, Sign::Scissors, Mark::None, nullptr, "edit-cut"},
    {57634, Sign::Copy, Mark::None, nullptr, "edit-copy"},
    {57637, Sign::Clipboard, Mark::None, nullptr, "edit-paste"},
    {195, Sign::Magnifier, Mark::Next, nullptr, nullptr},
    {33020, Sign::Magnifier, Mark::Previous, nullptr, nullptr},
    {32963, Sign::FileList, Mark::None, nullptr, nullptr},
    {57669, Sign::Question, Mark::None, nullptr, "help-contents"},
    {57643, Sign::Undo, Mark::None, nullptr, "edit-undo"},
    {57644, Sign::Redo, Mark::None, nullptr, "edit-redo"},
    {32804, Sign::Scissors, Mark::Plus, nullptr, nullptr},
    {32805, Sign::Copy, Mark::Plus, nullptr, nullptr},
    {32798, Sign::AlignRight, Mark::None, nullptr, "format-justify-right"},
    {32959, Sign::AlignLeft, Mark::None, nullptr, "format-justify-left"},
    {32799, Sign::AlignCenter, Mark::None, nullptr, "format-justify-center"},
    {32823, Sign::SplitLine, Mark::None, nullptr, nullptr},
    {32824, Sign::JoinLines, Mark::None, nullptr, nullptr},
    {32768, Sign::LineMark, Mark::None, nullptr, nullptr},
    {32769, Sign::LineMark, Mark::Next, nullptr, nullptr},
    {32770, Sign::LineMark, Mark::Previous, nullptr, nullptr},
    {32771, Sign::LineMark, Mark::Cross, nullptr, nullptr},
    // The user's tools 1 to 20.
    {32851, Sign::Wrench, Mark::Text, u"1", nullptr},
    {32852, Sign::Wrench, Mark::Text, u"2", nullptr},
    {32853, Sign::Wrench, Mark::Text, u"3", nullptr},
    {32854, Sign::Wrench, Mark::Text, u"4", nullptr},
    {32855, Sign::Wrench, Mark::Text, u"5", nullptr},
    {32856, Sign::Wrench, Mark::Text, u"6", nullptr},
    {32857, Sign::Wrench, Mark::Text, u"7", nullptr},
    {32858, Sign::Wrench, Mark::Text, u"8", nullptr},
    {32859, Sign::Wrench, Mark::Text, u"9", nullptr},
    {32860, Sign::Wrench, Mark::Text, u"10", nullptr},
    {32861, Sign::Wrench, Mark::Text, u"11", nullptr},
    {32862, Sign::Wrench, Mark::Text, u"12", nullptr},
    {32863, Sign::Wrench, Mark::Text, u"13", nullptr},
    {32864, Sign::Wrench, Mark::Text, u"14", nullptr},
    {32865, Sign::Wrench, Mark::Text, u"15", nullptr},
    {32866, Sign::Wrench, Mark::Text, u"16", nullptr},
    {32867, Sign::Wrench, Mark::Text, u"17", nullptr},
    {32868, Sign::Wrench, Mark::Text, u"18", nullptr},
    {32869, Sign::Wrench, Mark::Text, u"19", nullptr},
    {32870, Sign::Wrench, Mark::Text, u"20", nullptr},
    // Macros: recorded, played, called up, saved.
    {32808, Sign::Cassette, Mark::Record, nullptr, "media-record"},
    {32809, Sign::Cassette, Mark::Play, nullptr, "media-playback-start"},
    {32811, Sign::Cassette, Mark::Up, nullptr, nullptr},
    {32810, Sign::Cassette, Mark::Disk, nullptr, nullptr},
    {32877, Sign::Folder, Mark::Text, u"1", nullptr},
    {32878, Sign::Folder, Mark::Text, u"2", nullptr},
    {32879, Sign::Folder, Mark::Text, u"3", nullptr},
    {32880, Sign::Folder, Mark::Text, u"4", nullptr},
    {33166, Sign::Justify, Mark::None, nullptr, "format-justify-fill"},
    {33168, Sign::Justify, Mark::Text, u"A", nullptr},
    {33169, Sign::Justify, Mark::Right, nullptr, nullptr},
    {33174, Sign::Justify, Mark::Space, nullptr, nullptr},
    {33182, Sign::Floppy, Mark::Cycle, nullptr, nullptr},
    {33201, Sign::Spelling, Mark::None, nullptr, "tools-check-spelling"},
    {33718, Sign::Notepad, Mark::Right, nullptr, nullptr},
    {33724, Sign::Tray, Mark::Cycle, nullptr, nullptr},
    {57607, Sign::Printer, Mark::None, nullptr, "document-print"},
    {34400, Sign::Window, Mark::Pencil, nullptr, nullptr},
    {34430, Sign::Tag, Mark::Pencil, nullptr, nullptr},
    {33150, Sign::Person, Mark::Gear, nullptr, nullptr},
    {33202, Sign::Gear, Mark::None, nullptr, "preferences-system"},
    {32873, Sign::Customize, Mark::Pencil, nullptr, nullptr},
    {35239, Sign::Envelope, Mark::Clock, nullptr, nullptr},
    // The mail window.
    {33110, Sign::Person, Mark::Plus, nullptr, "contact-new"},
    {33128, Sign::Folder, Mark::Plus, nullptr, "folder-new"},
    {33089, Sign::Envelope, Mark::Star, nullptr, "mail-message-new"},
    {33091, Sign::Envelope, Mark::Left, nullptr, "mail-reply-sender"},
    {33092, Sign::Envelope, Mark::TwoLeft, nullptr, "mail-reply-all"},
    {33093, Sign::Envelope, Mark::Right, nullptr, "mail-forward"},
    {33796, Sign::Envelope, Mark::TwoRight, nullptr, nullptr},
    {33710, Sign::Envelope, Mark::Pencil, nullptr, nullptr},
    {34436, Sign::Envelope, Mark::Tag, nullptr, nullptr},
    {33111, Sign::Envelope, Mark::Down, nullptr, "mail-receive"},
    {33175, Sign::Checklist, Mark::Down, nullptr, nullptr},
    {33183, Sign::Cycle, Mark::Down, nullptr, nullptr},
    {33192, Sign::Clock, Mark::Down, nullptr, nullptr},
    {33090, Sign::Tray, Mark::Up, nullptr, nullptr},
    {34280, Sign::Cycle, Mark::Up, nullptr, nullptr},
    {34448, Sign::UpDown, Mark::None, nullptr, nullptr},
    {34449, Sign::UpDown, Mark::Cycle, nullptr, nullptr},
    {34450, Sign::Cycle, Mark::UpDown, nullptr, nullptr},
    {33112, Sign::Stop, Mark::None, nullptr, "process-stop"},
    {33113, Sign::Plug, Mark::None, nullptr, "network-offline"},
    {33094, Sign::Book, Mark::None, nullptr, "x-office-address-book"},
    {33107, Sign::Funnel, Mark::None, nullptr, nullptr},
    {33158, Sign::Header, Mark::None, nullptr, nullptr},
    {33711, Sign::Header, Mark::Pencil, nullptr, nullptr},
    {33204, Sign::PaneView, Mark::None, nullptr, nullptr},
    {33205, Sign::PaneList, Mark::None, nullptr, nullptr},
    {33207, Sign::PaneAcross, Mark::None, nullptr, nullptr},
    {33715, Sign::Tag, Mark::None, nullptr, nullptr},
    {33722, Sign::Speaker, Mark::None, nullptr, "audio-volume-high"},
    {33721, Sign::Speaker, Mark::Cross, nullptr, "audio-volume-muted"},
    {33734, Sign::Magnifier, Mark::None, nullptr, "edit-find"},
    {33708, Sign::Unread, Mark::Previous, nullptr, nullptr},
    {33707, Sign::Unread, Mark::Next, nullptr, nullptr},
    {33766, Sign::RedFlag, Mark::Previous, nullptr, nullptr},
    {33765, Sign::RedFlag, Mark::Next, nullptr, nullptr},
    {33768, Sign::GreenFlag, Mark::Previous, nullptr, nullptr},
    {33767, Sign::GreenFlag, Mark::Next, nullptr, nullptr},
    {33770, Sign::BlueFlag, Mark::Previous, nullptr, nullptr},
    {33769, Sign::BlueFlag, Mark::Next, nullptr, nullptr},
    {33777, Sign::GoBack, Mark::None, nullptr, "go-previous"},
    {33776, Sign::GoForward, Mark::None, nullptr, "go-next"},
    {34337, Sign::Trash, Mark::None, nullptr, "edit-delete"},
    {34375, Sign::Thread, Mark::Pencil, nullptr, nullptr},
    {34376, Sign::Thread, Mark::Cross, nullptr, nullptr},
};

// Gives a pointer into the static table, valid for the life of the program and not to be freed, or
// null for a command without a picture. The three public functions all use it to decide whether a
// command is known.
const Picture* PictureOf(quint32 command)
{
    // The rows are grouped by use and not sorted by command, so the search has to go through them
    // one by one; a binary search would miss rows.
    for (const Picture& picture : kPictures) {
        if (picture.command == command)
            return &picture;
    }
    return nullptr;
}

// ---- colours

const QColor kInk(60, 60, 66);
const QColor kPaper(252, 252, 250);
const QColor kPaperEdge(110, 110, 118);
const QColor kLines(150, 150, 160);
const QColor kEnvelope(250, 244, 222);
const QColor kEnvelopeEdge(120, 96, 50);
const QColor kFolder(250, 210, 90);
const QColor kFolderEdge(150, 110, 20);
// Also the fill of the green flag, the ticks and the chevrons, so a new shade here changes those
// as well.
const QColor kGoing(40, 150, 50);        // mail going out or coming in, adding
// Also the fill of the blue flag and the colour of the field lines in the header sign.
const QColor kNavigation(40, 100, 210);  // previous and next
// Also the fill of the red flag, the stop sign, the line mark and the record dot.
const QColor kRemoving(210, 40, 40);
const QColor kMetal(120, 122, 134);
const QColor kAccent(230, 120, 30);

// The width is in grid units and grows with the painter's scale: at twice the grid size a width of
// 1 covers two pixels. This is why so many coordinates end in .5: at one pixel a unit, a line of
// width 1 along x = 0.5 fills exactly the column from 0 to 1, where one along x = 1 would be
// smeared over two columns.
QPen Edge(const QColor& colour, qreal width = 1)
{
    // Round caps reach half the width past both ends of a line, so a stroke of width 2 ending at
    // 11.5 is seen up to 12.5.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Lets a shape's corners be written as a braced list in the drawing call. drawPolygon closes and
// fills such a list, while drawPolyline leaves it open and ignores the brush.
QPolygonF Points(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

// A filled triangle pointing in direction (dx, dy) with its tip at tip.
void ArrowHead(QPainter& p, QPointF tip, QPointF direction, qreal length, const QColor& colour)
{
    // The length of direction is divided out, so (-1, 1) serves as well as a unit vector. A zero
    // direction is not allowed, as it would divide by zero.
    const qreal norm = std::hypot(direction.x(), direction.y());
    const QPointF d = direction / norm;
    const QPointF across(-d.y(), d.x());
    // Example: tip (1.5, 8.5), direction (-1, 0) and length 4 put the base at (5.5, 8.5) and its
    // corners at y 5.7 and 11.3, so the head is 1.4 times as wide as it is long.
    const QPointF base = tip - d * length;
    // Without an outline the head ends exactly at tip. The pen stays off afterwards, so a caller
    // that goes on to draw lines must set a pen again.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(Points({tip, base + across * (length * 0.7), base - across * (length * 0.7)}));
}

// A circular arrow turning counter-clockwise on the screen: two arcs with a head each.
void DrawCycle(QPainter& p, QPointF centre, qreal radius, qreal width, const QColor& colour)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setPen(Edge(colour, width));
    p.setBrush(Qt::NoBrush);
    // The arcs run from 30 to 150 and from 210 to 330 degrees, which leaves two gaps of 60 degrees
    // for the heads.
    for (const int start : {30, 210}) {
        const int span = 120;
        // drawArc counts in sixteenths of a degree, from three o'clock and counter-clockwise for
        // positive values.
        p.drawArc(box, start * 16, span * 16);
        const qreal end = (start + span) * std::numbers::pi / 180;
        // The sine is subtracted because y grows downwards on the screen while the angles are
        // counted upwards. With centre (8, 8) and radius 5.5, the first arc ends at 150 degrees,
        // about (3.2, 5.3).
        const QPointF at(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
        // (-sin, -cos) is the tangent in the sense of the turn; at 150 degrees it is (-0.5, 0.87),
        // to the left and down. The tip lies 1.2 widths beyond the arc's end and the head is 2.2
        // widths long, so its base sits one width back over the arc and no gap shows between them.
        ArrowHead(p, at + QPointF(-std::sin(end), -std::cos(end)) * width * 1.2,
                  QPointF(-std::sin(end), -std::cos(end)), width * 2.2, colour);
        // ArrowHead switched the pen off and set a filled brush; without a new pen the second arc
        // would not be drawn.
        p.setPen(Edge(colour, width));
        p.setBrush(Qt::NoBrush);
    }
}

// Centres bold text in box. The sizes are grid units, as the painter's scale applies to text too,
// and the pen is left in the text's colour.
void DrawText(QPainter& p, const QRectF& box, const QString& text, qreal pixels, const QColor& colour)
{
    QFont font(u"DejaVu Sans"_s);
    // setPixelSize takes whole sizes above zero, hence the rounding and the lower bound of 1.
    // lround takes halves away from zero: 6.5 becomes 7, 7.5 becomes 8 and 8.5 becomes 9.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// ---- the main signs, on the 16 x 16 grid

void DrawPage(QPainter& p, const QRectF& r, bool lines)
{
    const qreal fold = 3;
    p.setPen(Edge(kPaperEdge));
    p.setBrush(kPaper);
    // The top-right corner is cut off by fold units, and the polyline below draws the turned-down
    // corner inside the cut.
    p.drawPolygon(Points({r.topLeft(), QPointF(r.right() - fold, r.top()), QPointF(r.right(), r.top() + fold),
                          r.bottomRight(), r.bottomLeft()}));
    p.drawPolyline(Points({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                           QPointF(r.right(), r.top() + fold)}));
    if (!lines)
        return;
    p.setPen(Edge(kLines));
    // The lines start two units below the fold and stop more than one unit above the bottom edge.
    // For the 8 x 10 page at (1.5, 0.5) that gives y 5.5 and 7.5; 9.5 is no longer below the limit
    // of 9.5.
    for (qreal y = r.top() + fold + 2; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Paints the back with its tab in a darker shade first and then the front over it. The closed
// front is an upright rectangle; the open one is a parallelogram leaning 2.5 units to the right,
// so that the back shows above and to the left of it.
void DrawFolder(QPainter& p, bool open)
{
    p.setPen(Edge(kFolderEdge));
    p.setBrush(kFolder.darker(115));
    p.drawPolygon(Points({QPointF(0.5, 2.5), QPointF(5.5, 2.5), QPointF(7, 4), QPointF(14.5, 4), QPointF(14.5, 13.5),
                          QPointF(0.5, 13.5)}));
    p.setBrush(kFolder);
    if (open)
        p.drawPolygon(Points({QPointF(3, 7.5), QPointF(15.5, 7.5), QPointF(13, 13.5), QPointF(0.5, 13.5)}));
    else
        p.drawRect(QRectF(0.5, 5.5, 14, 8));
}

// The body's colour is a parameter so that the unread sign can use a stronger yellow. The flap is
// an open line over the body and has no fill of its own.
void DrawEnvelope(QPainter& p, const QColor& body)
{
    p.setPen(Edge(kEnvelopeEdge));
    p.setBrush(body);
    p.drawRect(QRectF(0.5, 3.5, 15, 10));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(Points({QPointF(0.5, 3.5), QPointF(8, 9.5), QPointF(15.5, 3.5)}));
}

void DrawFloppy(QPainter& p)
{
    p.setPen(Edge(QColor(30, 60, 130)));
    p.setBrush(QColor(70, 110, 190));
    p.drawPolygon(
        Points({QPointF(1.5, 1.5), QPointF(12.5, 1.5), QPointF(14.5, 3.5), QPointF(14.5, 14.5), QPointF(1.5, 14.5)}));
    p.setBrush(QColor(210, 215, 225));
    // The shutter and the label are painted over the body, so they must come after it; both share
    // an edge with the body's outline.
    p.drawRect(QRectF(4.5, 1.5, 6, 4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 8.5, 9, 6));
}

void DrawScissors(QPainter& p)
{
    p.setPen(Edge(kMetal, 1.4));
    p.drawLine(QPointF(5.5, 10), QPointF(11, 1.5));
    p.drawLine(QPointF(10.5, 10), QPointF(5, 1.5));
    p.setPen(Edge(QColor(200, 40, 40), 1.4));
    p.setBrush(Qt::NoBrush);
    // The rings are not filled, so the toolbar's background shows through them. Each blade runs
    // from its ring to the opposite upper side, which makes the two cross.
    p.drawEllipse(QRectF(2, 10, 4.5, 4.5));
    p.drawEllipse(QRectF(9.5, 10, 4.5, 4.5));
}

void DrawCopy(QPainter& p)
{
    DrawPage(p, QRectF(1.5, 0.5, 8, 10), true);
    // The second page lies five units to the right and down and is painted last, so it covers the
    // corner of the first.
    DrawPage(p, QRectF(6.5, 5.5, 8, 10), true);
}

void DrawClipboard(QPainter& p)
{
    p.setPen(Edge(QColor(110, 70, 30)));
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 13), 1, 1);
    p.setPen(Edge(kPaperEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 4.5, 7, 9));
    p.setPen(Edge(kInk));
    p.setBrush(kMetal);
    // Painted last, as the clip lies over both the board's top edge at 2.5 and the sheet that
    // begins at 4.5.
    p.drawRect(QRectF(5.5, 1.5, 5, 3));
}

void DrawMagnifier(QPainter& p)
{
    p.setPen(Edge(QColor(120, 80, 40), 2.6));
    // The handle comes before the lens: its thick round end reaches inside the lens circle and is
    // hidden by the circle's fill.
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(Edge(kInk, 1.3));
    p.setBrush(QColor(190, 225, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
}

void DrawQuestion(QPainter& p)
{
    p.setPen(Edge(QColor(20, 70, 160)));
    p.setBrush(QColor(50, 110, 210));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    DrawText(p, QRectF(0, 0, 16, 16), u"?"_s, 12, Qt::white);
}

// An arrow curving up from the lower right to a head at the left edge. DrawSign mirrors the same
// drawing for Redo, so a change here shows in both signs.
void DrawUndo(QPainter& p)
{
    const QColor colour(40, 100, 200);
    QPainterPath turn;
    turn.moveTo(13, 13.5);
    turn.cubicTo(15, 7, 10, 4.5, 5, 6);
    p.setPen(Edge(colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(turn);
    // With length 5 the head's base falls near (5.3, 5.6), close to the curve's end at (5, 6), so
    // that head and curve join.
    ArrowHead(p, QPointF(0.5, 7), QPointF(-1, 0.3), 5, colour);
}

// Draws four lines of text as strokes of the given widths, 3.5 units apart, at y 2.5, 6, 9.5 and
// 13. An alignment other than right or horizontally centred is taken as left.
void DrawLines(QPainter& p, const std::array<qreal, 4>& widths, Qt::Alignment align)
{
    p.setPen(Edge(kInk, 1.5));
    qreal y = 2.5;
    for (const qreal width : widths) {
        // The text area runs from 1.5 to 14.5, so 13 is a full line. A width of 8 set to the right
        // starts at 6.5, and a width of 7 in the centre runs from 4.5 to 11.5.
        qreal left = 1.5;
        if (align & Qt::AlignRight)
            left = 14.5 - width;
        else if (align & Qt::AlignHCenter)
            left = 8 - width / 2;
        p.drawLine(QPointF(left, y), QPointF(left + width, y));
        y += 3.5;
    }
}

void DrawSplitLine(QPainter& p)
{
    p.setPen(Edge(kLines, 1.5));
    p.drawLine(QPointF(1.5, 3), QPointF(9, 3));
    p.drawLine(QPointF(1.5, 13), QPointF(9, 13));
    // The line's end, carried down to a line of its own.
    p.setPen(Edge(kGoing, 1.6));
    p.drawPolyline(Points({QPointF(13.5, 2), QPointF(13.5, 8.5), QPointF(5, 8.5)}));
    // The head reaches from x 1.5 back to 5.5, past the polyline's end at 5, and so hides the
    // line's round cap.
    ArrowHead(p, QPointF(1.5, 8.5), QPointF(-1, 0), 4, kGoing);
}

void DrawJoinLines(QPainter& p)
{
    p.setPen(Edge(kLines, 1.5));
    p.drawLine(QPointF(1.5, 3), QPointF(7, 3));
    p.drawLine(QPointF(1.5, 13), QPointF(14.5, 13));
    // The line below taken up to the end of the one above.
    p.setPen(Edge(kGoing, 1.6));
    p.drawPolyline(Points({QPointF(3, 9.5), QPointF(13.5, 9.5), QPointF(13.5, 3), QPointF(12, 3)}));
    // The base of the head lies at x 12.5 and covers the end of the bent line at 12.
    ArrowHead(p, QPointF(8.5, 3), QPointF(-1, 0), 4, kGoing);
}

void DrawLineMark(QPainter& p)
{
    p.setPen(Edge(kLines, 1.5));
    for (const qreal y : {2.5, 7.5, 12.5})
        p.drawLine(QPointF(6.5, y), QPointF(14.5, y));
    p.setPen(Edge(QColor(150, 20, 20)));
    p.setBrush(kRemoving);
    p.drawPolygon(Points({QPointF(0.5, 4.5), QPointF(5, 7.5), QPointF(0.5, 10.5)}));
}

void DrawFileList(QPainter& p)
{
    // The boxes are five units high and five apart, so neighbours share an edge and the three look
    // like one strip.
    for (const qreal y : {0.5, 5.5, 10.5}) {
        p.setPen(Edge(kPaperEdge));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, y, 4, 5));
        p.setPen(Edge(kInk, 1.5));
        p.drawLine(QPointF(8, y + 2.5), QPointF(14.5, y + 2.5));
    }
}

// Paints a thick handle and a round head, then cuts the jaw out of the head. The cut erases
// pixels, so it needs an image with an alpha channel and would also take away anything drawn there
// earlier.
void DrawWrench(QPainter& p)
{
    p.setPen(Edge(kMetal, 3));
    p.drawLine(QPointF(2.5, 13.5), QPointF(9, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(kMetal);
    p.drawEllipse(QRectF(6.5, 0.5, 9, 9));
    // The jaw's opening.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // In Clear mode the brush's colour does not matter, but there has to be a brush, as the
    // polygon would otherwise have no area to erase.
    p.drawPolygon(Points({QPointF(10, 0), QPointF(16, 0), QPointF(16, 6), QPointF(11.5, 4.5)}));
    // Back to normal painting; shapes drawn with this painter state would otherwise go on erasing.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DrawCassette(QPainter& p)
{
    p.setPen(Edge(QColor(30, 30, 40)));
    p.setBrush(QColor(80, 80, 96));
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
    p.setBrush(QColor(235, 225, 190));
    p.drawRect(QRectF(2.5, 4.5, 11, 5));
    // The reels take the colour of the body, so they look like holes in the label painted just
    // before.
    p.setBrush(QColor(80, 80, 96));
    p.drawEllipse(QRectF(3.5, 5.5, 3, 3));
    p.drawEllipse(QRectF(9.5, 5.5, 3, 3));
}

void DrawSpelling(QPainter& p)
{
    // The box starts above the grid, at y -1, which lifts the letters' centre to 3.5 and leaves
    // the lower half to the tick.
    DrawText(p, QRectF(0, -1, 16, 9), u"abc"_s, 7.5, kInk);
    p.setPen(Edge(kGoing, 2));
    p.drawPolyline(Points({QPointF(3, 11), QPointF(6.5, 14.5), QPointF(13.5, 8)}));
}

void DrawNotepad(QPainter& p)
{
    p.setPen(Edge(QColor(150, 120, 20)));
    p.setBrush(QColor(255, 238, 140));
    p.drawRect(QRectF(2.5, 2.5, 11, 13));
    p.setPen(Edge(QColor(180, 150, 60)));
    for (const qreal y : {6.5, 9.5, 12.5})
        p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
    p.setPen(Edge(kInk));
    // The binding's strokes run from y 1 to 4 and so cross the sheet's top edge at 2.5; they have
    // to be drawn after the sheet.
    for (const qreal x : {5.0, 8.0, 11.0})
        p.drawLine(QPointF(x, 1), QPointF(x, 4));
}

void DrawTray(QPainter& p)
{
    p.setPen(Edge(kEnvelopeEdge));
    p.setBrush(kEnvelope);
    p.drawRect(QRectF(3.5, 1.5, 9, 6));
    p.drawPolyline(Points({QPointF(3.5, 1.5), QPointF(8, 5), QPointF(12.5, 1.5)}));
    p.setPen(Edge(QColor(170, 90, 20)));
    p.setBrush(QColor(250, 180, 110));
    // The top edge dips from 8.5 to 10.5 in the middle, which forms the tray's opening under the
    // envelope.
    p.drawPolygon(Points({QPointF(0.5, 8.5), QPointF(4.5, 8.5), QPointF(5.5, 10.5), QPointF(10.5, 10.5),
                          QPointF(11.5, 8.5), QPointF(15.5, 8.5), QPointF(15.5, 14.5), QPointF(0.5, 14.5)}));
}

// The order gives the depth: the body hides the foot of the upper sheet, and the lower sheet is
// laid over the body as the printed page coming out.
void DrawPrinter(QPainter& p)
{
    p.setPen(Edge(kPaperEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setPen(Edge(kInk));
    p.setBrush(QColor(170, 172, 184));
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1, 1);
    p.setPen(Edge(kPaperEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 10.5, 9, 5));
    p.setPen(Edge(kLines));
    p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kGoing);
    p.drawRect(QRectF(12, 7, 2, 1.5));
}

void DrawWindow(QPainter& p)
{
    p.setPen(Edge(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.5, 1.5, 15, 13));
    p.setBrush(QColor(50, 110, 210));
    p.drawRect(QRectF(0.5, 1.5, 15, 3));
    p.setPen(Edge(kLines));
    for (const qreal y : {7.5, 10.5})
        p.drawLine(QPointF(2.5, y), QPointF(8.5, y));
}

void DrawTag(QPainter& p)
{
    p.setPen(Edge(kAccent, 1.7));
    p.setBrush(Qt::NoBrush);
    // Open polylines, so the brackets stay hollow; the slash between them has its own, thinner
    // pen.
    p.drawPolyline(Points({QPointF(5, 3.5), QPointF(1.5, 8), QPointF(5, 12.5)}));
    p.drawPolyline(Points({QPointF(11, 3.5), QPointF(14.5, 8), QPointF(11, 12.5)}));
    p.setPen(Edge(kInk, 1.4));
    p.drawLine(QPointF(9.5, 2.5), QPointF(6.5, 13.5));
}

void DrawPerson(QPainter& p)
{
    p.setPen(Edge(QColor(30, 70, 140)));
    p.setBrush(QColor(70, 120, 200));
    // The upper half of an ellipse centred on y 15.5, from 0 to 180 degrees in sixteenths, gives
    // the shoulders a flat base near the bottom edge. The head is painted afterwards, just above
    // their top at 8.5.
    p.drawPie(QRectF(1.5, 8.5, 13, 14), 0, 180 * 16);
    p.setPen(Edge(QColor(150, 100, 60)));
    p.setBrush(QColor(250, 210, 170));
    p.drawEllipse(QRectF(4.5, 1, 7, 7));
}

// Paints eight teeth around a disc and erases a hole in its middle. The teeth stand out, so the
// gear reaches 1.27 times radius from the centre: about 6.6 for the sign's 5.2 and 3.6 for the
// mark's 2.8, which keeps the one inside the grid and the other inside its quarter.
void DrawGear(QPainter& p, QPointF centre, qreal radius, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal tooth = radius * 0.45;
    for (int i = 0; i < 8; ++i) {
        // Each tooth starts from the saved transform; without the save and restore, the shifts and
        // turns would add up from tooth to tooth.
        p.save();
        p.translate(centre);
        p.rotate(i * 45.0);
        // The tooth is drawn pointing up, half of its length outside the circle and half inside,
        // where the disc covers its foot.
        p.drawRect(QRectF(-tooth / 2, -radius - tooth * 0.6, tooth, tooth * 1.2));
        p.restore();
    }
    p.drawEllipse(centre, radius, radius);
    // The hole is erased and not painted, so the button's background shows through whatever its
    // colour is.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(centre, radius * 0.38, radius * 0.38);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DrawCustomize(QPainter& p)
{
    p.setPen(Edge(kInk));
    p.setBrush(QColor(215, 218, 226));
    p.drawRect(QRectF(0.5, 3.5, 15, 7));
    const QColor buttons[] = {QColor(210, 60, 60), QColor(60, 160, 70), QColor(60, 110, 210)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(buttons[i]);
        // The buttons lie at x 2, 6.5 and 11 and end at 14, inside the bar. They are below y 7.5
        // in part, so a mark takes a piece of the second and third.
        p.drawRect(QRectF(2 + i * 4.5, 5, 3, 4));
    }
}

void DrawChecklist(QPainter& p)
{
    qreal y = 0.5;
    // One entry a row, at y 0.5, 6 and 11.5; a fourth row would begin at 17, off the grid.
    for (const bool ticked : {true, false, true}) {
        p.setPen(Edge(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(0.5, y, 4, 4));
        if (ticked) {
            p.setPen(Edge(kGoing, 1.3));
            p.drawPolyline(Points({QPointF(1.3, y + 2), QPointF(2.5, y + 3.3), QPointF(4.5, y + 0.5)}));
        }
        p.setPen(Edge(kLines, 1.5));
        p.drawLine(QPointF(6.5, y + 2), QPointF(14.5, y + 2));
        y += 5.5;
    }
}

// The hands are placed as shares of the face, so the same code serves the 15-unit sign and the
// 7-unit mark. For the sign, one hand runs from the centre (8, 8) up to y 3.8 and the other to
// (11.75, 9.8). Just the line's width does not follow the face and is passed in.
void DrawClock(QPainter& p, const QRectF& face, qreal width)
{
    p.setPen(Edge(kInk, width));
    p.setBrush(kPaper);
    p.drawEllipse(face);
    const QPointF c = face.center();
    p.drawPolyline(Points({QPointF(c.x(), face.top() + face.height() * 0.22), c,
                           QPointF(c.x() + face.width() * 0.25, c.y() + face.height() * 0.12)}));
}

// An arrow along one axis in box: up, then turned by quarter turns.
void DrawArrow(QPainter& p, const QRectF& box, int quarterTurns, const QColor& colour)
{
    p.save();
    p.translate(box.center());
    // A positive turn is clockwise on the screen, as y grows downwards: 0 is up, 1 right, 2 down
    // and 3 left.
    p.rotate(90.0 * quarterTurns);
    // The sides are taken before the turn. With an odd number of quarter turns the box therefore
    // has to be square, as it is in the calls here, or the arrow would lie across it; the narrow
    // boxes of the up-down pairs are used with 0 and 2.
    const qreal h = box.height() / 2;
    const qreal w = box.width() / 2;
    p.setPen(Edge(colour.darker(140), 0.8));
    p.setBrush(colour);
    // The head takes the upper half of the box at full width and the shaft the lower half at 0.4
    // of it.
    p.drawPolygon(Points({QPointF(0, -h), QPointF(w, 0), QPointF(w * 0.4, 0), QPointF(w * 0.4, h), QPointF(-w * 0.4, h),
                          QPointF(-w * 0.4, 0), QPointF(-w, 0)}));
    p.restore();
}

void DrawStop(QPainter& p)
{
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right; starting at
        // 0 would stand the octagon on a corner.
        const qreal angle = (22.5 + 45 * i) * std::numbers::pi / 180;
        octagon << QPointF(8 + 7.5 * std::cos(angle), 8 + 7.5 * std::sin(angle));
    }
    p.setPen(Edge(QColor(130, 20, 20)));
    p.setBrush(kRemoving);
    p.drawPolygon(octagon);
    p.setPen(Edge(Qt::white, 2));
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

void DrawPlug(QPainter& p)
{
    p.setPen(Edge(kInk));
    p.setBrush(kMetal);
    p.drawRoundedRect(QRectF(0.5, 4.5, 5, 7), 1, 1);
    p.drawLine(QPointF(5.5, 6.5), QPointF(7, 6.5));
    p.drawLine(QPointF(5.5, 9.5), QPointF(7, 9.5));
    p.drawRoundedRect(QRectF(10.5, 4.5, 5, 7), 1, 1);
    p.setPen(Edge(kRemoving, 1.3));
    // The red zigzag runs through the gap between the prongs' ends at x 7 and the other half at
    // 10.5.
    p.drawPolyline(Points({QPointF(9.5, 2), QPointF(8, 5.5), QPointF(9.5, 10.5), QPointF(8, 14)}));
}

void DrawBook(QPainter& p)
{
    p.setPen(Edge(QColor(110, 40, 30)));
    p.setBrush(QColor(200, 80, 60));
    p.drawRect(QRectF(2.5, 0.5, 11, 15));
    p.drawLine(QPointF(4.5, 0.5), QPointF(4.5, 15.5));
    p.setPen(Edge(kPaperEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 3.5, 5, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The four index tabs begin on the book's right edge at 13.5 and stick out of it, up to 15.5.
    for (const qreal y : {3.0, 6.0, 9.0, 12.0})
        p.drawRect(QRectF(13.5, y, 2, 1.5));
}

void DrawFunnel(QPainter& p)
{
    p.setPen(Edge(QColor(30, 70, 140)));
    p.setBrush(QColor(90, 140, 220));
    p.drawPolygon(Points({QPointF(0.5, 1.5), QPointF(15.5, 1.5), QPointF(9.5, 8.5), QPointF(9.5, 13.5),
                          QPointF(6.5, 15.5), QPointF(6.5, 8.5)}));
}

void DrawHeader(QPainter& p)
{
    p.setPen(Edge(kPaperEdge));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 0.5, 13, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 220, 250));
    // The shaded band lies just inside the frame, whose stroke covers 1 to 2 on the left and 14 to
    // 15 on the right, so it does not paint over the outline.
    p.drawRect(QRectF(2, 1, 12, 6));
    p.setPen(Edge(kNavigation, 1.3));
    for (const qreal y : {2.5, 5.0}) {
        p.drawLine(QPointF(3, y), QPointF(5, y));
        p.drawLine(QPointF(6.5, y), QPointF(13, y));
    }
    p.setPen(Edge(kLines));
    for (const qreal y : {9.5, 11.5, 13.5})
        p.drawLine(QPointF(3, y), QPointF(13, y));
}

// The mail window's panes, the one a command shows alone filled.
void DrawPanes(QPainter& p, Sign which)
{
    // The frame and dividers are the same ink in all three layouts, and the filled pane is painted
    // over them with that pen still set, which redraws its borders.
    const QColor lit(90, 140, 220);
    p.setPen(Edge(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.5, 1.5, 15, 13));
    // Here the lower pane takes the full width, so the divider between the upper panes has to stop
    // at 7.5 instead of running to the bottom.
    if (which == Sign::PaneAcross) {
        p.setBrush(lit);
        p.drawRect(QRectF(0.5, 7.5, 15, 7));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 7.5));
        return;
    }
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 14.5));
    p.setBrush(lit);
    // PaneList lights the upper right pane; the other value that gets this far from DrawSign,
    // PaneView, lights the lower right one.
    if (which == Sign::PaneList)
        p.drawRect(QRectF(5.5, 1.5, 10, 6));
    else
        p.drawRect(QRectF(5.5, 7.5, 10, 7));
}

void DrawSpeaker(QPainter& p)
{
    p.setPen(Edge(kInk));
    p.setBrush(kMetal);
    p.drawPolygon(Points({QPointF(0.5, 5.5), QPointF(3.5, 5.5), QPointF(7.5, 1.5), QPointF(7.5, 14.5),
                          QPointF(3.5, 10.5), QPointF(0.5, 10.5)}));
    p.setPen(Edge(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    // The sound waves start 50 degrees below three o'clock and span 100, so they are even above
    // and below the middle at y 8. The brush is off, though an arc is not filled in any case.
    p.drawArc(QRectF(5, 4.5, 6, 7), -50 * 16, 100 * 16);
    p.drawArc(QRectF(4, 1.5, 10, 13), -50 * 16, 100 * 16);
}

void DrawFlag(QPainter& p, const QColor& colour)
{
    p.setPen(Edge(kInk, 1.2));
    p.drawLine(QPointF(2.5, 1), QPointF(2.5, 15.5));
    p.setPen(Edge(colour.darker(150)));
    p.setBrush(colour);
    // The corner at (11.5, 4.5) cuts a notch into the free end. The pole is drawn first, and the
    // cloth begins at its middle line.
    p.drawPolygon(
        Points({QPointF(3, 1.5), QPointF(14.5, 1.5), QPointF(11.5, 4.5), QPointF(14.5, 7.5), QPointF(3, 7.5)}));
}

void DrawTrash(QPainter& p)
{
    p.setPen(Edge(kInk));
    p.setBrush(QColor(170, 172, 184));
    p.drawRect(QRectF(1.5, 2.5, 13, 2));
    p.drawRect(QRectF(6, 0.5, 4, 2));
    p.drawPolygon(Points({QPointF(2.5, 4.5), QPointF(13.5, 4.5), QPointF(12.5, 15.5), QPointF(3.5, 15.5)}));
    p.setPen(Edge(kInk, 0.9));
    for (const qreal x : {5.5, 8.0, 10.5})
        p.drawLine(QPointF(x, 6.5), QPointF(x, 13.5));
}

void DrawThread(QPainter& p)
{
    p.setPen(Edge(kInk));
    // The joining lines come first, as the boxes then cover their ends. The branches at y 7.5 and
    // 12.5 meet the middle of the two lower boxes.
    p.drawPolyline(Points({QPointF(3, 4), QPointF(3, 12.5), QPointF(7, 12.5)}));
    p.drawLine(QPointF(3, 7.5), QPointF(7, 7.5));
    p.setPen(Edge(kEnvelopeEdge));
    p.setBrush(kEnvelope);
    p.drawRect(QRectF(0.5, 0.5, 6, 4));
    p.drawRect(QRectF(7.5, 5.5, 6, 4));
    p.drawRect(QRectF(7.5, 10.5, 6, 4));
}

// Paints one main sign over the 16 x 16 grid. It may leave the transform changed, as Redo does,
// besides pen and brush, so the caller has to wrap it in save and restore.
void DrawSign(QPainter& p, Sign sign)
{
    switch (sign) {
    case Sign::Page:
        return DrawPage(p, QRectF(2.5, 0.5, 11, 15), false);
    case Sign::Folder:
        return DrawFolder(p, false);
    case Sign::OpenFolder:
        return DrawFolder(p, true);
    case Sign::Envelope:
        return DrawEnvelope(p, kEnvelope);
    case Sign::Unread:
        // An envelope in a stronger yellow with a blue dot in the top-left corner, the one
        // farthest from the quarter that a mark clears.
        DrawEnvelope(p, QColor(255, 220, 90));
        p.setPen(Edge(QColor(20, 60, 150)));
        p.setBrush(kNavigation);
        p.drawEllipse(QRectF(0.5, 0.5, 5, 5));
        return;
    case Sign::Floppy:
        return DrawFloppy(p);
    case Sign::Scissors:
        return DrawScissors(p);
    case Sign::Copy:
        return DrawCopy(p);
    case Sign::Clipboard:
        return DrawClipboard(p);
    case Sign::Magnifier:
        return DrawMagnifier(p);
    case Sign::Question:
        return DrawQuestion(p);
    case Sign::Undo:
        return DrawUndo(p);
    case Sign::Redo:
        // Mirrors the grid: x becomes 16 - x, so the arrow tip that Undo has at 0.5 lands at 15.5.
        // The shift has to come before the flip, since flipping first would send the shift the
        // other way and the drawing off the image.
        p.translate(16, 0);
        p.scale(-1, 1);
        return DrawUndo(p);
    case Sign::AlignLeft:
        return DrawLines(p, {13, 8, 13, 8}, Qt::AlignLeft);
    case Sign::AlignRight:
        return DrawLines(p, {13, 8, 13, 8}, Qt::AlignRight);
    case Sign::AlignCenter:
        return DrawLines(p, {13, 7, 13, 7}, Qt::AlignHCenter);
    case Sign::Justify:
        return DrawLines(p, {13, 13, 13, 13}, Qt::AlignLeft);
    case Sign::SplitLine:
        return DrawSplitLine(p);
    case Sign::JoinLines:
        return DrawJoinLines(p);
    case Sign::LineMark:
        return DrawLineMark(p);
    case Sign::FileList:
        return DrawFileList(p);
    case Sign::Wrench:
        return DrawWrench(p);
    case Sign::Cassette:
        return DrawCassette(p);
    case Sign::Spelling:
        return DrawSpelling(p);
    case Sign::Notepad:
        return DrawNotepad(p);
    case Sign::Tray:
        return DrawTray(p);
    case Sign::Printer:
        return DrawPrinter(p);
    case Sign::Window:
        return DrawWindow(p);
    case Sign::Tag:
        return DrawTag(p);
    case Sign::Person:
        return DrawPerson(p);
    case Sign::Gear:
        return DrawGear(p, QPointF(8, 8), 5.2, kMetal);
    case Sign::Customize:
        return DrawCustomize(p);
    case Sign::Checklist:
        return DrawChecklist(p);
    case Sign::Cycle:
        return DrawCycle(p, QPointF(8, 8), 5.5, 1.8, QColor(0, 140, 150));
    case Sign::Clock:
        return DrawClock(p, QRectF(0.5, 0.5, 15, 15), 1.2);
    case Sign::UpDown:
        DrawArrow(p, QRectF(0.5, 1, 7, 14), 0, kGoing);
        // Two half-width arrows side by side, the second turned by half a turn to point down.
        DrawArrow(p, QRectF(8.5, 1, 7, 14), 2, kGoing);
        return;
    case Sign::Stop:
        return DrawStop(p);
    case Sign::Plug:
        return DrawPlug(p);
    case Sign::Book:
        return DrawBook(p);
    case Sign::Funnel:
        return DrawFunnel(p);
    case Sign::Header:
        return DrawHeader(p);
    case Sign::PaneView:
    case Sign::PaneList:
    case Sign::PaneAcross:
        return DrawPanes(p, sign);
    case Sign::Speaker:
        return DrawSpeaker(p);
    case Sign::RedFlag:
        return DrawFlag(p, kRemoving);
    case Sign::GreenFlag:
        return DrawFlag(p, kGoing);
    case Sign::BlueFlag:
        return DrawFlag(p, kNavigation);
    case Sign::GoBack:
        return DrawArrow(p, QRectF(0.5, 0.5, 15, 15), 3, kNavigation);
    case Sign::GoForward:
        return DrawArrow(p, QRectF(0.5, 0.5, 15, 15), 1, kNavigation);
    case Sign::Trash:
        return DrawTrash(p);
    case Sign::Thread:
        return DrawThread(p);
    }
}

// ---- the second signs, in the bottom-right quarter (8..16 on both axes)

void DrawChevrons(QPainter& p, bool right)
{
    p.setPen(Edge(kGoing, 1.8));
    p.setBrush(Qt::NoBrush);
    // Each chevron is three units wide. Pointing left, the tips are at 9 and 12.5 and the open
    // ends at 12 and 15.5; pointing right, tip and open end change places.
    for (const qreal x : {9.0, 12.5}) {
        const qreal tip = right ? x + 3 : x;
        const qreal back = right ? x : x + 3;
        p.drawPolyline(Points({QPointF(back, 8.5), QPointF(tip, 12), QPointF(back, 15.5)}));
    }
}

// Paints the second sign over the finished main one, so it has to run after DrawSign and with the
// plain grid transform. text is read for Mark::Text alone.
void DrawMark(QPainter& p, Mark mark, const char16_t* text)
{
    // This comes before the clearing, as a picture without a mark would otherwise lose its corner.
    if (mark == Mark::None)
        return;
    // The quarter is cleared first, so that the second sign stands out from the main one.
    p.setPen(Qt::NoPen);
    // Clear mode ignores the colour, but without a brush the rectangle would have no fill and
    // nothing would be erased.
    p.setBrush(Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The cleared square begins half a unit before the quarter, at 7.5, which leaves a thin
    // transparent rim between the mark and the main sign.
    p.drawRoundedRect(QRectF(7.5, 7.5, 9, 9), 2, 2);
    // Has to be set back before the switch, or the mark itself would erase instead of paint.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF quarter(8, 8, 8, 8);
    switch (mark) {
    case Mark::None:
        return;
    case Mark::Plus:
        p.setPen(Edge(kGoing, 2.4));
        p.drawLine(QPointF(12, 8.8), QPointF(12, 15.2));
        p.drawLine(QPointF(8.8, 12), QPointF(15.2, 12));
        return;
    case Mark::Cross:
        p.setPen(Edge(kRemoving, 2.2));
        p.drawLine(QPointF(9.3, 9.3), QPointF(14.7, 14.7));
        p.drawLine(QPointF(14.7, 9.3), QPointF(9.3, 14.7));
        return;
    case Mark::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Even points lie on the outer radius and odd ones on the inner, 36 degrees apart,
            // starting straight up at -90. The first is (12, 8.1) and the lowest are near y 15.7,
            // so with its centre at 12.3 the star fits the quarter from top to bottom.
            const qreal radius = i % 2 ? 1.8 : 4.2;
            const qreal angle = (-90 + 36 * i) * std::numbers::pi / 180;
            star << QPointF(12 + radius * std::cos(angle), 12.3 + radius * std::sin(angle));
        }
        p.setPen(Edge(QColor(170, 110, 0), 0.8));
        p.setBrush(QColor(250, 200, 30));
        p.drawPolygon(star);
        return;
    }
    case Mark::Pencil:
        p.setPen(Edge(QColor(120, 80, 0), 3.2));
        p.drawLine(QPointF(10.5, 13.5), QPointF(15, 9));
        p.setPen(Edge(QColor(245, 190, 40), 1.8));
        // The same line again, narrower: 1.8 over 3.2 leaves a dark rim of 0.7 on both sides. The
        // point is added last, towards the lower left.
        p.drawLine(QPointF(10.5, 13.5), QPointF(15, 9));
        ArrowHead(p, QPointF(8.3, 15.7), QPointF(-1, 1), 2.8, kInk);
        return;
    case Mark::Clock:
        return DrawClock(p, QRectF(8.5, 8.5, 7, 7), 1);
    case Mark::Cycle:
        return DrawCycle(p, QPointF(12, 12), 3, 1.3, QColor(0, 140, 150));
    case Mark::Gear:
        return DrawGear(p, QPointF(12, 12), 2.8, QColor(90, 92, 104));
    case Mark::Disk:
        p.setPen(Edge(QColor(30, 60, 130)));
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(QRectF(8.5, 8.5, 7, 7));
        p.setBrush(kPaper);
        p.drawRect(QRectF(10, 12, 4, 3.5));
        return;
    case Mark::Tag:
        p.setPen(Edge(kAccent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(Points({QPointF(11, 9), QPointF(8.8, 12), QPointF(11, 15)}));
        p.drawPolyline(Points({QPointF(13, 9), QPointF(15.2, 12), QPointF(13, 15)}));
        return;
    case Mark::Up:
        return DrawArrow(p, quarter, 0, kGoing);
    case Mark::Right:
        return DrawArrow(p, quarter, 1, kGoing);
    case Mark::Down:
        return DrawArrow(p, quarter, 2, kGoing);
    case Mark::Left:
        return DrawArrow(p, quarter, 3, kGoing);
    case Mark::TwoLeft:
        return DrawChevrons(p, false);
    case Mark::TwoRight:
        return DrawChevrons(p, true);
    case Mark::UpDown:
        // The quarter is shared by two boxes of 4 x 8, one arrow up and one down.
        DrawArrow(p, QRectF(8, 8, 4, 8), 0, kGoing);
        DrawArrow(p, QRectF(12, 8, 4, 8), 2, kGoing);
        return;
    case Mark::Previous:
        p.setPen(Edge(kNavigation.darker(140), 0.8));
        p.setBrush(kNavigation);
        p.drawPolygon(Points({QPointF(12, 8.5), QPointF(15.8, 15), QPointF(8.2, 15)}));
        return;
    case Mark::Next:
        p.setPen(Edge(kNavigation.darker(140), 0.8));
        p.setBrush(kNavigation);
        p.drawPolygon(Points({QPointF(8.2, 9), QPointF(15.8, 9), QPointF(12, 15.5)}));
        return;
    case Mark::Record:
        p.setPen(Edge(QColor(130, 20, 20)));
        p.setBrush(kRemoving);
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        return;
    case Mark::Play:
        p.setPen(Edge(kGoing.darker(140), 0.8));
        p.setBrush(kGoing);
        p.drawPolygon(Points({QPointF(9, 8.5), QPointF(15.5, 12), QPointF(9, 15.5)}));
        return;
    case Mark::Space:
        p.setPen(Edge(kInk, 1.6));
        p.setBrush(Qt::NoBrush);
        // An open bracket lying on its back, the usual sign for a blank character.
        p.drawPolyline(Points({QPointF(9, 10.5), QPointF(9, 14.5), QPointF(15, 14.5), QPointF(15, 10.5)}));
        return;
    case Mark::Text: {
        const QString digits = QString::fromUtf16(text ? text : u"");
        // Text of more than one character gets the smaller size: "7" is drawn at 8.5, rounded to
        // 9, and "12" at 6.5, rounded to 7. The box is the whole cleared square and not just the
        // quarter.
        DrawText(p, QRectF(7.5, 7.5, 9, 9), digits, digits.size() > 1 ? 6.5 : 8.5, QColor(20, 60, 150));
        return;
    }
    }
}

}  // namespace toolbar_pictures

// Paints the command's picture afresh at the asked size, without a cache, so a caller that needs
// it often should keep the result. An unknown command or a size of zero or less gives a null
// image.
QImage ToolbarImageResource(quint32 command, int pixels)
{
    using namespace toolbar_pictures;
    const Picture* picture = PictureOf(command);
    if (!picture || pixels <= 0)
        return QImage();
    // The alpha channel is needed for the transparent ground and for the shapes that are erased in
    // Clear mode.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled, and the signs do not cover the whole
    // square.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the grid to the image: one unit becomes pixels / kToolbarImagePixels pixels. The
    // coordinates are written for 16 units, so they fill the image just when that constant is 16;
    // a size of 24 then scales by 1.5.
    p.scale(qreal(pixels) / kToolbarImagePixels, qreal(pixels) / kToolbarImagePixels);
    // Keeps the plain grid transform for DrawMark. Without it the mirroring done for Redo would
    // carry over and put a mark in the bottom-left corner, reversed.
    p.save();
    DrawSign(p, picture->sign);
    p.restore();
    DrawMark(p, picture->mark, picture->text);
    return image;
}

// The result is null both for an unknown command and for a known one without a theme name, so it
// cannot tell the two apart.
QString ToolbarThemeName(quint32 command)
{
    using toolbar_pictures::Picture;
    using toolbar_pictures::PictureOf;
    const Picture* picture = PictureOf(command);
    return picture && picture->themeName ? QString::fromLatin1(picture->themeName) : QString();
}

QIcon ToolbarIcon(quint32 command)
{
    using toolbar_pictures::PictureOf;
    // Has to come first: for an unknown command the loop below would add pixmaps made from null
    // images.
    if (!PictureOf(command))
        return QIcon();
    QIcon ours;
    // Each size is painted from the shapes and not scaled from another, so edges stay sharp.
    // QPixmap needs the GUI application to exist, so this cannot run before it is set up.
    for (const int pixels : toolbar_pictures::kIconPixels)
        ours.addPixmap(QPixmap::fromImage(ToolbarImageResource(command, pixels)));
    const QString themeName = ToolbarThemeName(command);
    // The theme's icon wins where the current theme has one by that name; the painted icon is the
    // fallback. Buttons without a theme name always show the painted one.
    return themeName.isEmpty() ? ours : QIcon::fromTheme(themeName, ours);
}
