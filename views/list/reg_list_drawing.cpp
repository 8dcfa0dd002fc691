// Painting one row of the list from its item: icons, cell texts, colours and the focus.
#include "views/list/reg_list.h"

#include "foundation/account_paths.h"
#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/state_tests.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/mail_text_utilities.h"
#include "mail/mark_manager.h"
#include "views/list/message_list_delegate.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionFocusRect>

using namespace Qt::StringLiterals;

namespace {

// Longer cell texts are cut to this length before any measuring, which bounds the layout work for
// one cell.
constexpr int kMaxCellCharacters = 255;
constexpr int kCellTextMargin = 2;
// Parts of a record's recipients field are split at this character: GetCellTexts takes part 0 for
// the sender cell and part 2 as the server's size of the message.
constexpr QChar kFieldSeparator = QChar(0x0001);
// These four kinds are compared with the low four bits of a record's replyState.
constexpr int kRepliedKind = 1;
constexpr int kForwardedKind = 2;
constexpr int kSignedKind = 3;
constexpr int kEncryptedKind = 4;
constexpr quint8 kThreadIgnoredBit = 1;
constexpr quint8 kThreadWatchedBit = 2;
constexpr int kIgnoredPropertyEntry = 32;
constexpr int kWatchedPropertyEntry = 33;
// The HTML kinds of a message whose only attachment is its HTML part.
constexpr int kHtmlMessageWithoutFolder = 1;
constexpr int kHtmlAlternativePart = 3;

// Unpacks a colour with red in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green
// 128, blue 255.
QColor FromColourRef(int colour)
{
    const auto value = quint32(colour);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Whether mark m (1 to 8) is enabled, with its colour and whether that colour fills the row.
bool MarkColours(int mark, QColor* colour, bool* fillsBackground)
{
    // Marks count from 1 in the records and from 0 in the mark manager. A mark out of range, or
    // one the manager answers with 0, returns false and leaves both outputs untouched, so callers
    // keep their own defaults.
    if (mark < 1 || mark > kMarkCount)
        return false;
    quint32 value = 0;
    qint32 background = 0;
    if (TheMarkManager().GetMarkColors(mark - 1, value, background) == 0)
        return false;
    *colour = FromColourRef(int(value));
    *fillsBackground = background != 0;
    return true;
}

// The list is the active view: its selection shows in the highlight colour, not in grey.
bool ListActive()
{
    return ListIsActiveFlag != 0;
}

}  // namespace

// Leaves the text alone when it fits the width, else replaces it with its longest fitting prefix
// plus the ellipsis. In a width too small even for the ellipsis the prefix is empty and the
// ellipsis alone remains, so the caller has to clip.
bool FitTextWithEllipsis(const QFontMetrics& metrics, QString* text, int width)
{
    if (metrics.horizontalAdvance(*text) <= width)
        return true;
    const QString ellipsis = u"..."_s;
    const auto fits = [&](qsizetype n) { return metrics.horizontalAdvance(text->left(n) + ellipsis) <= width; };
    // The longest prefix that fits with the ellipsis. Every measure lays the whole prefix out, and
    // the list measures every cell of every page it paints: the prefix is first estimated from
    // the characters' own advances, which costs no layout, and two measures confirm it in the
    // usual case. A prefix's width only grows with its length, so where the estimate is off
    // (kerning, a font fallback) halving the range on the right side of it finds the same prefix.
    qsizetype fitting = 0;
    // The search keeps two bounds: the prefix of length fitting fits or is empty, the one of
    // length tooLong does not. The whole text is already known to be too wide, so it is a valid
    // upper bound from the start.
    qsizetype tooLong = text->size();
    qsizetype estimate = 0;
    // With a width of 100, an ellipsis of 12 and characters of 10 each, eight characters reach 92
    // and the ninth 102, so the estimate is 8.
    for (int advance = metrics.horizontalAdvance(ellipsis); estimate < text->size(); ++estimate) {
        advance += metrics.horizontalAdvance(text->at(estimate));
        if (advance > width)
            break;
    }
    if (estimate > 0 && estimate < tooLong) {
        if (fits(estimate)) {
            fitting = estimate;
            // When one more character no longer fits, the bounds are neighbours and the halving
            // loop below does not run. When it does fit, the loop searches on between the estimate
            // and the whole text.
            if (estimate + 1 < tooLong && !fits(estimate + 1))
                tooLong = estimate + 1;
        } else {
            tooLong = estimate;
        }
    }
    while (tooLong - fitting > 1) {
        const qsizetype middle = fitting + (tooLong - fitting) / 2;
        if (fits(middle))
            fitting = middle;
        else
            tooLong = middle;
    }
    // Never half of a surrogate pair before the ellipsis.
    if (fitting > 0 && text->at(fitting - 1).isHighSurrogate())
        --fitting;
    *text = text->left(fitting) + ellipsis;
    return true;
}

// Chooses the icon in two steps: read state and attachment give entry 0 to 3, then, with
// ModifyListIcon on, the kind in replyState may replace it. An item out of range gets the entry of
// a plain unread message.
int CRegList::GetItemIcon(int item) const
{
    if (item < 0 || item >= itemCount_)
        return IconTableEntry(0);
    const MessageListRecord& record = items_[item];
    bool attachmentIcons = true;
    // The stored text is read only with this option on and for records with an attachment, since
    // this runs for each row painted.
    if (DsAttachIconForPureHtml != 0 && record.attachment != 0) {
        // An HTML message's only "attachment" is its HTML part: it shows as a plain message.
        const QString text = TheMailManager().ReadListItemText(folderPath_, item, items_.get(), itemCount_);
        // Cuts at the blank line but keeps the last header line's own line end: in "A:
        // b\r\n\r\nbody" the end is 4 and the first 6 characters are passed on. A text without a
        // blank line is passed whole.
        const qsizetype end = text.indexOf(u"\r\n\r\n"_s);
        QString folder;
        QString htmlPath;
        const int kind = TheMailManager().FindHtmlAttachment(end < 0 ? text : text.left(end + 2), &folder, &htmlPath);
        attachmentIcons = kind != kHtmlMessageWithoutFolder && kind != kHtmlAlternativePart;
    }
    const bool withAttachment = record.attachment != 0 && attachmentIcons;
    const bool read = record.read != 0;
    int entry = read ? (withAttachment ? 3 : 1) : (withAttachment ? 2 : 0);
    if (ModifyListIcon != 0) {
        // Only the low four bits are the kind; the same field also carries the closed-thread bit
        // that GetCellTexts tests.
        switch (record.replyState & 0x0F) {
        case kRepliedKind:
            entry = read ? (withAttachment ? 18 : 16) : (withAttachment ? 19 : 17);
            break;
        case kForwardedKind:
            entry = read ? (withAttachment ? 22 : 20) : (withAttachment ? 23 : 21);
            break;
        case kSignedKind:
            // A signed message goes by the record's attachment alone, regardless of the read state
            // and of the HTML test above.
            entry = record.attachment != 0 ? 25 : 24;
            break;
        case kEncryptedKind:
            entry = 26;
            break;
        default:
            break;
        }
    }
    return IconTableEntry(entry);
}

int CRegList::GetRemoteItemIcon(int item, bool attachmentIcons) const
{
    // The remote list keeps its action bytes with the remote entries, which this list does not
    // show yet: an item reads as an entry without an action.
    if (item < 0 || item >= itemCount_)
        return IconTableEntry(4);
    const MessageListRecord& record = items_[item];
    const bool withAttachment = attachmentIcons && record.attachment != 0;
    // Being read adds 3 to the entry and an attachment adds 6: 4 is plain unread, 7 read, 10
    // unread with attachment, 13 read with attachment.
    const int entry = record.read != 0 ? (withAttachment ? 13 : 7) : (withAttachment ? 10 : 4);
    return IconTableEntry(entry);
}

// Returns -1 for no icon, which DrawItem checks before drawing. An item with both bits set shows
// as ignored.
int CRegList::GetThreadPropertyIcon(int item) const
{
    if (EnThreadProperty == 0 || !IsValidItem(item))
        return -1;
    if (items_[item].threadState & kThreadIgnoredBit)
        return IconTableEntry(kIgnoredPropertyEntry);
    if (items_[item].threadState & kThreadWatchedBit)
        return IconTableEntry(kWatchedPropertyEntry);
    return -1;
}

// Decides whether the sender cell shows recipients, and remembers the answer with the folder it
// was made for. GetCellTexts asks for each row, so the folder's properties must not be loaded each
// time; another folder path causes a new decision.
bool CRegList::ShowsRecipientColumn() const
{
    if (recipientDecided_ && recipientDecidedFolder_ == folderPath_)
        return recipientColumn_;
    recipientDecided_ = true;
    recipientDecidedFolder_ = folderPath_;
    recipientColumn_ = false;
    if (folderPath_.isEmpty())
        return false;
    const QString account = GetAccountFolderPath(ActiveAccountIndex);
    if (!account.isEmpty()) {
        // The names are appended without a separator, so a match needs the account path to end in
        // one.
        for (const QString& name : {u"送信.ctx"_s, u"送信/待ち.ctx"_s, u"送信/草稿.ctx"_s}) {
            if (folderPath_.compare(account + name, Qt::CaseInsensitive) == 0)
                recipientColumn_ = true;
        }
    }
    if (!recipientColumn_)
        recipientColumn_ = IsReserveBox(folderPath_, false) || LoadFolderProperties(folderPath_).showRecipient != 0;
    return recipientColumn_;
}

// Fills the texts of one row's cells. An invalid item leaves the outputs as they were. The row
// serves the tree lines and the total of a closed thread; a negative row leaves that total out.
void CRegList::GetCellTexts(int item, QString* subject, QString* sender, QString* date, QString* size,
                            QString* treeLines, int row) const
{
    if (item < 0 || item >= itemCount_)
        return;
    const MessageListRecord& record = items_[item];
    *subject = MakeDisplaySubject(record.subject);
    treeLines->clear();
    // Replies are indented only in the thread view under sort key 0. Without drawn lines the
    // subject itself carries the indent: depth 1 gets no spaces before the corner, depth 3 gets
    // six. With drawn lines the subject stays as it is and treeLines receives the pattern.
    if (ThreadViewFlag != 0 && CurrentSortKey == 0 && record.threadDepth > 0 && EnThreadLine == 0)
        *subject = QString(record.threadDepth * 3 - 3, u' ') + u"└"_s + *subject;
    else if (ThreadViewFlag != 0 && CurrentSortKey == 0 && record.threadDepth > 0)
        MakeThreadLinePattern(treeLines, item, row);
    *sender = ShowsRecipientColumn() ? record.recipients.section(kFieldSeparator, 0, 0) : record.from;
    if (CustomFormDateOnList != 0)
        *date = FormatDateTimeAmPm(CustomFormDateStr, record.time, false);
    else
        *date = FormatDateTimeByStyle(record.time, 1);
    // Counted in bytes until the end, then shown in units of 1024 rounded up: 1 byte shows 1, 1025
    // show 2, and 0 stays 0.
    qint64 bytes = record.length;
    if (IsCurrentAccountImap()) {
        // An IMAP4 message kept as its header only carries the server's size.
        const QString serverSize = record.recipients.section(kFieldSeparator, 2, 2);
        // A missing or zero server size keeps the record's own length.
        if (!serverSize.isEmpty() && serverSize != u"0"_s)
            bytes = serverSize.toLongLong();
    }
    // A closed head's row stands for its whole thread.
    if (row >= 0 && ThreadViewFlag != 0 && (record.replyState & kThreadClosedBit) != 0)
        bytes += ClosedThreadLength(row);
    *size = QString::number((bytes + 1023) / 1024);
}

// Paints with the painter's current pen, background and font, so the caller must set these first.
// The background covers the whole cell, including the margins.
void CRegList::DrawCellText(QPainter* painter, const QString& text, const QRect& cell, bool rightAligned) const
{
    painter->fillRect(cell, painter->background());
    QString shown = text.left(kMaxCellCharacters);
    const QFontMetrics metrics(painter->font());
    const int room = cell.width() - 2 * kCellTextMargin;
    if (!FitTextWithEllipsis(metrics, &shown, std::max(0, room)))
        return;
    int x = cell.left() + kCellTextMargin;
    // The cell's right() is its last pixel, hence the 1 added. For a cell at 100 that is 50 wide,
    // a text of 20 starts at 128 and ends at the margin. The maximum keeps a text wider than the
    // room at the left margin.
    if (rightAligned)
        x = std::max(cell.right() + 1 - kCellTextMargin - metrics.horizontalAdvance(shown), x);
    painter->save();
    // Intersecting keeps the clip already set for the paint, and the save and restore around it
    // stop this cell's clip from cutting off the next one.
    painter->setClipRect(cell, Qt::IntersectClip);
    // A text drawn at a point stands on its baseline, so the ascent is added to the top.
    painter->drawText(QPoint(x, cell.top() + 1 + metrics.ascent()), shown);
    painter->restore();
}

// Later rules override earlier ones: normal, selected, unread, mark. A mark that fills the row
// gives its colour to the background instead, and the text returns to the normal colour even when
// unread or selected.
QColor CRegList::GetTextColour(int item, bool highlighted) const
{
    const QColor normal = EnableListColor != 0 ? FromColourRef(ListTextColor) : palette().color(QPalette::Text);
    if (!IsValidItem(item))
        return normal;
    QColor colour = normal;
    if (highlighted)
        colour = ListActive() ? palette().color(QPalette::HighlightedText) : normal;
    if (EnUnreadItemColor != 0 && items_[item].read == 0)
        colour = FromColourRef(highlighted && ListActive() ? UnreadSelectedItemColor : UnreadItemColor);
    QColor mark;
    bool fills = false;
    if (MarkColours(items_[item].mark, &mark, &fills))
        colour = fills ? normal : mark;
    return colour;
}

// A mark that fills the row also covers the selection colour. A selected row in an inactive list
// turns grey, which is why GetTextColour keeps the normal text colour there.
QColor CRegList::GetBackColour(int item, bool highlighted) const
{
    QColor colour = EnableListColor != 0 ? FromColourRef(ListBackColor) : palette().color(QPalette::Base);
    if (highlighted)
        colour = ListActive() ? palette().color(QPalette::Highlight) : FromColourRef(ListGrayColor);
    QColor mark;
    bool fills = false;
    if (IsValidItem(item) && MarkColours(items_[item].mark, &mark, &fills) && fills)
        colour = mark;
    return colour;
}

void CRegList::DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int row) const
{
    const int item = RowToItem(row);
    const QColor window = EnableListColor != 0 ? FromColourRef(ListBackColor) : palette().color(QPalette::Base);
    // Only the top and height come from the option: the row is painted from the left edge across
    // the wider of the viewport and the header.
    const QRect rowRect(0, option.rect.top(), std::max(viewport()->width(), header()->length()), option.rect.height());
    if (item < 0 || item >= itemCount_) {
        painter->fillRect(rowRect, window);
        return;
    }
    painter->save();
    painter->setFont(RowFont(item));
    const QItemSelectionModel* selection = selectionModel();
    const bool highlighted = (selection != nullptr && selection->isRowSelected(row, QModelIndex()))
                             || (draggingFlag_ != 0 && dropTargetRow_ == row);
    const int messageIcon = GetItemIcon(item);
    const int threadIcon = ThreadViewFlag != 0 ? GetThreadHeadIcon(item) : -1;
    const int propertyIcon = GetThreadPropertyIcon(item);
    QString subject, sender, date, size, treeLines;
    GetCellTexts(item, &subject, &sender, &date, &size, &treeLines, row);
    if (UseAdrNameForMlist != 0)
        sender = Neighbours().MakeNameAndAddress(sender);
    // Runs after the address book step, so it shortens that step's result.
    if (DisplayOnlyNameOnList != 0)
        sender = ToDisplayNameList(sender);

    const QHeaderView* columns = header();
    // Section positions are relative to the viewport, so the cells follow horizontal scrolling.
    const auto cell = [&](int column) {
        return QRect(columns->sectionViewportPosition(column), rowRect.top(), columns->sectionSize(column),
                     rowRect.height());
    };
    const auto drawIcon = [&](int index, int x, const QRect& clip, bool blend) {
        const QImage& image = ListImage(index);
        if (image.isNull())
            return;
        const QPoint at(x, clip.top() + (clip.height() - image.height()) / 2);
        painter->save();
        painter->setClipRect(clip, Qt::IntersectClip);
        if (blend) {
            // Half the highlight colour over the picture's own pixels, as a selected icon shows.
            QImage blended = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tint(&blended);
            // This mode keeps the picture's own transparency, so the tint leaves the clear pixels
            // around the icon clear.
            tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            tint.setOpacity(0.5);
            tint.fillRect(blended.rect(), palette().color(QPalette::Highlight));
            // Painting on the image has to end before the image is drawn itself.
            tint.end();
            painter->drawImage(at, blended);
        } else {
            painter->drawImage(at, image);
        }
        painter->restore();
    };

    // The icon columns.
    const QRect threadCell = cell(kThreadColumn);
    painter->fillRect(threadCell, window);
    int x = threadCell.left();
    if (EnThreadProperty != 0) {
        if (propertyIcon >= 0)
            drawIcon(propertyIcon, x, threadCell, false);
        // The space is taken even without a property icon, so that the thread icons line up from
        // row to row.
        x += ListImage(IconTableEntry(0)).width();
    }
    if (threadIcon >= 0)
        drawIcon(threadIcon, x, threadCell, false);
    const QRect iconCell = cell(kIconColumn);
    const QColor iconBack = highlighted && EnableListColor == 0 ? palette().color(QPalette::Highlight) : window;
    painter->fillRect(iconCell, iconBack);
    drawIcon(messageIcon, iconCell.left(), iconCell, highlighted && ListActive());

    // The text cells.
    painter->setPen(GetTextColour(item, highlighted));
    // Pen and background are set once here for all the text cells below.
    painter->setBackground(GetBackColour(item, highlighted));
    QRect subjectCell = cell(kSubjectColumn);
    if (EnThreadLine != 0 && !treeLines.isEmpty()) {
        // Each character of the pattern takes ThreadLineWidthPix, up to the width of the cell. The
        // subject gets what is left, possibly nothing, and DrawCellText then clamps its room to 0.
        const int linesWidth = std::min(int(treeLines.size()) * ThreadLineWidthPix, subjectCell.width());
        const QRect linesCell(subjectCell.left(), subjectCell.top(), linesWidth, subjectCell.height());
        painter->fillRect(linesCell, painter->background());
        painter->save();
        // The line colour is set inside its own save and restore, so the cell texts keep the pen
        // chosen above.
        if (EnThlColor != 0)
            painter->setPen(FromColourRef(ThreadLineColor));
        DrawThreadLines(painter, treeLines, linesCell);
        painter->restore();
        subjectCell.setLeft(linesCell.right() + 1);
    }
    DrawCellText(painter, subject, subjectCell, false);
    DrawCellText(painter, sender, cell(kSenderColumn), false);
    DrawCellText(painter, date, cell(kDateColumn), false);
    DrawCellText(painter, size, cell(kSizeColumn), true);
    // The row beyond the last column stays the window's.
    const int end = columns->sectionViewportPosition(kSizeColumn) + columns->sectionSize(kSizeColumn);
    if (end < rowRect.right())
        painter->fillRect(QRect(end, rowRect.top(), rowRect.right() - end + 1, rowRect.height()), window);

    if (currentIndex().row() == row && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame leaves out the thread column and one icon's width after it.
        const int left = threadCell.left() + threadCell.width() + ListImage(IconTableEntry(0)).width();
        focus.rect = QRect(left, rowRect.top(), rowRect.right() - left + 1, rowRect.height());
        focus.backgroundColor = GetBackColour(item, highlighted);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
}
