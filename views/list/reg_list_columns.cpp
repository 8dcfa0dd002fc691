// The list's window set-up, its six columns and their widths in the settings, its fonts and its
// image list.
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "foundation/state_tests.h"
#include "resources/list_images_widgets.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "views/list/message_list_model.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The entries after the 27 message icons: thread heads and thread properties.
constexpr int kFirstThreadEntry = 27;
constexpr int kBuiltinEntryCount = 34;
// The message icons the user's own files can replace.
constexpr int kUserIconEntryCount = 27;
// BaseIconItemPix of 2000: the width is IconCLen characters, worked out once.
constexpr int kIconWidthFromCharacters = 2000;
constexpr int kDefaultExIconPixels = 16;
constexpr int kMaxExIconPixels = 200;

// Watches the header for the end of a divider drag: the width the user left is stored once, when
// the button comes up, not at every step of the drag.
class HeaderDividerWatcher : public QObject {
public:
    HeaderDividerWatcher(QHeaderView* header, CRegList* list) : QObject(header), list_(list)
    {
        QObject::connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
            if (pressed_)
                resizedColumn_ = column;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pressed_ = true;
            resizedColumn_ = -1;
        } else if (event->type() == QEvent::MouseButtonRelease && pressed_) {
            pressed_ = false;
            const int column = std::exchange(resizedColumn_, -1);
            if (column >= 0)
                QMetaObject::invokeMethod(
                    list_, [list = list_, column] { list->OnColumnWidthChanged(column); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CRegList* list_;
    bool pressed_ = false;
    int resizedColumn_ = -1;
};

struct WidthSettings {
    int* icon;
    int* subject;
    int* sender;
    int* date;
    int* size;
};

WidthSettings SettingsOf(int set)
{
    switch (set) {
    case 1:
        return {&IconCLen_Wide, &SubjectCLen_Wide, &SenderCLen_Wide, &DateCLen_Wide, &KbSizeCLen_Wide};
    case 2:
        return {&IconCLen_River, &SubjectCLen_River, &SenderCLen_River, &DateCLen_River, &KbSizeCLen_River};
    default:
        return {&IconCLen, &SubjectCLen, &SenderCLen, &DateCLen, &KbSizeCLen};
    }
}

}  // namespace

std::array<int, CRegList::kIconTableSize> CRegList::iconTable_{};

int CRegList::OnCreate()
{
    // Both forms of the list are the one model over the row table; nothing to add for either.
    ApplyListFont();
    // The icon columns are as narrow as their pictures; the style's least width would widen them.
    header()->setMinimumSectionSize(0);
    BecomeTheRegList();
    InsertListColumn(QString(), kThreadColumn, 0, Qt::AlignLeft);
    InsertListColumn(QString(), kIconColumn, 0, Qt::AlignLeft);
    const bool english = EngHeaderName != 0;
    InsertListColumn(StringTableText(english ? EnglishSubjectColumnStringId : SubjectColumnStringId), kSubjectColumn, 0,
                     Qt::AlignLeft);
    InsertListColumn(StringTableText(english ? EnglishSenderColumnStringId : SenderColumnStringId), kSenderColumn, 0,
                     Qt::AlignLeft);
    InsertListColumn(StringTableText(english ? EnglishDateColumnStringId : DateColumnStringId), kDateColumn, 0,
                     Qt::AlignLeft);
    InsertListColumn(StringTableText(SizeColumnStringId), kSizeColumn, 0, Qt::AlignRight);
    ApplyWidthSet(RiverTypeLayout != 0 ? WidthSet::River : WidthSet::Plain);
    BuildImageList();
    LoadHeaderBitmaps();
    WatchHeaderDividers();
    Reload(QString(), false);
    // Keys move in the list; no text is typed into it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    return 0;
}

void CRegList::InsertListColumn(const QString& text, int column, int width, Qt::Alignment format)
{
    if (column < 0 || column >= kColumnCount)
        return;
    model_->SetColumnTitle(column, text, format | Qt::AlignVCenter);
    const int pixels = column <= kIconColumn ? width : width * characterWidth_;
    header()->resizeSection(column, std::max(0, pixels));
}

CRegList::WidthSet CRegList::WidthSetInUse() const
{
    const ListNeighbours& neighbours = Neighbours();
    if (neighbours.IsTreeColumnCollapsed() || neighbours.IsSecondSplitterCollapsed())
        return WidthSet::Wide;
    return RiverTypeLayout != 0 ? WidthSet::River : WidthSet::Plain;
}

void CRegList::ApplyColumnWidths(bool wide)
{
    ApplyWidthSet(wide ? WidthSet::Wide : RiverTypeLayout != 0 ? WidthSet::River : WidthSet::Plain);
}

void CRegList::ApplyWidthSet(WidthSet set)
{
    const WidthSettings widths = SettingsOf(int(set));
    if (ExIconItemPix < 0 || ExIconItemPix > kMaxExIconPixels)
        ExIconItemPix = kDefaultExIconPixels;
    if (BaseIconItemPix == kIconWidthFromCharacters)
        BaseIconItemPix = IconCLen * characterWidth_;
    QHeaderView* columns = header();
    columns->resizeSection(kThreadColumn, ExIconItemPix);
    columns->resizeSection(kIconColumn, BaseIconItemPix);
    columns->resizeSection(kSubjectColumn, *widths.subject * characterWidth_);
    columns->resizeSection(kSenderColumn, *widths.sender * characterWidth_);
    columns->resizeSection(kDateColumn, *widths.date * characterWidth_);
    columns->resizeSection(kSizeColumn, *widths.size * characterWidth_);
}

void CRegList::OnColumnWidthChanged(int column)
{
    if (IsCurrentAccountPlugin() || column < 0 || column >= kColumnCount)
        return;
    const int pixels = header()->sectionSize(column);
    const int characters = characterWidth_ > 0 ? pixels / characterWidth_ : 0;
    const WidthSettings widths = SettingsOf(int(WidthSetInUse()));
    switch (column) {
    case kThreadColumn:
        ExIconItemPix = pixels;
        break;
    case kIconColumn:
        BaseIconItemPix = pixels;
        *widths.icon = characters;
        break;
    case kSubjectColumn:
        *widths.subject = characters;
        break;
    case kSenderColumn:
        *widths.sender = characters;
        break;
    case kDateColumn:
        *widths.date = characters;
        break;
    case kSizeColumn:
        *widths.size = characters;
        break;
    default:
        break;
    }
    viewport()->update();
}

void CRegList::WatchHeaderDividers()
{
    QHeaderView* columns = header();
    // A double click on a divider sizes the column by the list's own rule, in place of the view's.
    QObject::disconnect(columns, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(columns, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) { AutoSizeColumn(column); });
    columns->viewport()->installEventFilter(new HeaderDividerWatcher(columns, this));
}

void CRegList::ApplyListFont()
{
    // The data file's own list font is not kept yet: the list font always comes from the
    // settings, and a custom font applied earlier gives way to it.
    const CMainFrame* frame = TheMainFrame();
    if (frame != nullptr) {
        const MailWindowFonts& fonts = frame->MailFonts();
        viewFont_ = fonts.view;
        viewBoldFont_ = fonts.viewBold;
        const bool ownFont = EnMlistLF != 0 || ReglistFontPoint != 0;
        listFont_ = ownFont ? fonts.list : fonts.view;
        listBoldFont_ = ownFont ? fonts.listBold : fonts.viewBold;
    } else {
        viewFont_ = font();
        viewBoldFont_ = viewFont_;
        viewBoldFont_.setBold(true);
        listFont_ = viewFont_;
        listBoldFont_ = viewBoldFont_;
    }
    // Every page of a long list lays out each visible cell's text afresh; kerning and ligatures
    // of scripts that read without them are not worth that cost in a list's rows. Scripts that
    // need shaping to be legible are shaped all the same.
    listFont_.setStyleStrategy(QFont::PreferNoShaping);
    listBoldFont_.setStyleStrategy(QFont::PreferNoShaping);
    customFontFlag_ = 0;
    setFont(listFont_);
    // Widths in characters count half-width cells, and the list's widest half-width texts are
    // dates and sizes: a proportional face's average letter is narrower than its digits, so the
    // digit width is taken when it is the larger.
    const QFontMetrics metrics(listFont_);
    const int average = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(u'0'));
    characterWidth_ = average > 0 ? average : characterWidth_;
}

const QFont& CRegList::RowFont(int item) const
{
    const bool unread = item >= 0 && item < itemCount_ && items_[item].read == 0;
    return unread && EnUnreadItemColor == 0 ? listBoldFont_ : listFont_;
}

void CRegList::BuildImageList()
{
    imageList_.clear();
    imageList_.reserve(kBuiltinEntryCount);
    int entry = 0;
    if (EnListCicon != 0) {
        entry = LoadUserListIcons();
    } else {
        for (; entry < kUserIconEntryCount; ++entry) {
            imageList_.push_back(ListImageResource(BuiltinIconResource(entry)));
            iconTable_[size_t(entry)] = int(imageList_.size()) - 1;
        }
    }
    for (entry = std::max(entry, kFirstThreadEntry); entry < kBuiltinEntryCount; ++entry) {
        imageList_.push_back(ListImageResource(BuiltinIconResource(entry)));
        iconTable_[size_t(entry)] = int(imageList_.size()) - 1;
    }
}

int CRegList::BuiltinIconResource(int entry)
{
    static constexpr std::array<int, kBuiltinEntryCount> resources = {
        kListIconUnread,
        kListIconRead,
        kListIconUnreadAttachment,
        kListIconReadAttachment,
        kListIconRemoteUnread,
        kListIconRemoteUnreadAction,
        kListIconRemoteUnreadOtherAction,
        kListIconRemoteRead,
        kListIconRemoteReadAction,
        kListIconRemoteReadOtherAction,
        kListIconRemoteUnreadAttachment,
        kListIconRemoteUnreadAttachmentAction,
        kListIconRemoteUnreadAttachmentOtherAction,
        kListIconRemoteReadAttachment,
        kListIconRemoteReadAttachmentAction,
        kListIconRemoteReadAttachmentOtherAction,
        kListIconRepliedRead,
        kListIconRepliedUnread,
        kListIconRepliedReadAttachment,
        kListIconRepliedUnreadAttachment,
        kListIconForwardedRead,
        kListIconForwardedUnread,
        kListIconForwardedReadAttachment,
        kListIconForwardedUnreadAttachment,
        kListIconSigned,
        kListIconSignedAttachment,
        kListIconEncrypted,
        kListIconThreadClosed,
        kListIconThreadClosedIgnored,
        kListIconThreadClosedUnreadReplies,
        kListIconThreadClosedIgnoredUnreadReplies,
        kListIconThreadOpen,
        kListIconThreadIgnored,
        kListIconThreadWatched,
    };
    return entry >= 0 && entry < kBuiltinEntryCount ? resources[size_t(entry)] : 0;
}

void CRegList::LoadHeaderBitmaps()
{
    static constexpr std::array<int, 11> marks = {
        kListHeaderMarkThreads,   kListHeaderMarkFileOrder, kListHeaderMarkMarks,      kListHeaderMarkReplied,
        kListHeaderMarkForwarded, kListHeaderMarkNeither,   kListHeaderMarkUnread,     kListHeaderMarkRead,
        kListHeaderMarkWatched,   kListHeaderMarkIgnored,   kListHeaderMarkAttachment,
    };
    for (size_t i = 0; i < marks.size(); ++i)
        headerBitmaps_[i] = ListImageResource(marks[i]);
}

int CRegList::IconTableEntry(int entry)
{
    return entry >= 0 && entry < kIconTableSize ? iconTable_[size_t(entry)] : -1;
}

const QImage& CRegList::ListImage(int index) const
{
    static const QImage none;
    return index >= 0 && index < int(imageList_.size()) ? imageList_[size_t(index)] : none;
}
