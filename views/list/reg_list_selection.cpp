// Selecting and reading in the message list: the selected message goes to the reading view and
// the attachment pane, becomes read after its delay, and the commands that mark the selection
// read or unread and switch the header display.

#include "views/list/reg_list.h"

#include "foundation/busy_state.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/state_tests.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/encoded_words.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "mail/stored_message_views.h"
#include "mail/temp_files.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window_timers.h"
#include "transport/imap_response.h"
#include "views/list/message_list_model.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>

#include <memory>

using namespace Qt::StringLiterals;

// Turns a change of selection in the message list into what the reader sees. Qt's selection events
// reach OnItemChanged, which shows the message at once or, for a keyboard move that is to be
// delayed, after a timer that posts a message back to the list. Both ways lead to ShowSelection,
// which stops the read timers, then has OnSelectionChange fill the reading view and
// UpdateAttachmentPane the pane. OnSelectionChange may start a read timer, whose expiry runs
// MarkSelectedRead in paging mode. These steps share unreadCount_, so code that flips a record's
// read mark must move the count with it.
int UnreadJumpPendingFlag = 0;
// Raised by OnSelectionChange just before it posts ID_REASSEMBLE_MESSAGE, so it is already set
// when that command runs.
int ReassemblyRequestedFlag = 0;

namespace {

// A plug-in may rewrite the header summary within twice its length and this much more.
constexpr qsizetype kSummaryRewriteRoom = 10240;
// OnSelectionChange cuts the number of groups to this before it writes newsgroups_ by index, so
// raising it needs an array at least as large.
constexpr int kMaxShownNewsgroups = 100;

bool AltKeyDown()
{
    // Asks for the keys held at this moment. The modifiers remembered from the last input event
    // could be stale when the selection is shown from a timer or a posted message.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

int CountLines(QStringView text)
{
    // Counts line feeds, so a CR LF pair counts once and a last line without an end is not
    // counted: "a\r\nb" gives 1.
    return int(text.count(u'\n'));
}

// The header-display mode after m, by the switching settings; custom is EnableHeaderCustomView.
int NextHeaderViewMode(int m, bool backward, bool custom)
{
    // Here mode 1 alternates with one other mode: 7 when custom is set, else 0. From any mode but
    // 1 the next is 1, whichever the direction.
    if (HvSwitchCustomFull != 0) {
        if (m == 1)
            return custom ? 7 : 0;
        return 1;
    }
    const bool middle = m >= 3 && m <= 6;
    // Forward with custom the round is 0, 1, 7, 2, 0, and backward 0, 2, 7, 1, 0; without custom
    // the 7 drops out. Modes 3 to 6 have no place in this round and go to 0.
    if (HvSwitchSimple == 1 || HvSwitchSimple == 4) {
        if (!backward) {
            switch (m) {
            case 0:
                return 1;
            case 1:
                return custom ? 7 : 2;
            case 7:
                return 2;
            default:
                return 0;
            }
        }
        switch (m) {
        case 0:
            return 2;
        case 2:
            return custom ? 7 : 1;
        case 7:
            return 1;
        default:
            return 0;
        }
    }
    // With custom, 0 is only a way in: forward runs 0, 1, 2, 7 and then 1 again, backward 0, 2, 1,
    // 7 and then 2 again. Without custom, 0 stays in the round. Modes 3 to 6 go to 7 with custom,
    // else to 0.
    if (HvSwitchSimple == 3) {
        if (!backward) {
            switch (m) {
            case 0:
                return 1;
            case 1:
                return 2;
            case 2:
                return custom ? 7 : 0;
            case 7:
                return 1;
            default:
                return custom && middle ? 7 : 0;
            }
        }
        switch (m) {
        case 0:
            return 2;
        case 1:
            return custom ? 7 : 0;
        case 2:
            return 1;
        case 7:
            return 2;
        default:
            return custom && middle ? 7 : 0;
        }
    }
    // The full round counts 0 to 6 and wraps, with 7 set between 1 and 2 when custom is on: 0, 1,
    // 7, 2, 3, 4, 5, 6, 0. Backward below is the same round reversed, so 0 goes to 6, and 2 goes
    // to 7 and then 1.
    if (!backward) {
        if (m == 1 && custom)
            return 7;
        if (m == 7)
            return 2;
        return m >= 0 && m < 6 ? m + 1 : 0;
    }
    if (m == 2 && custom)
        return 7;
    if (m == 7)
        return 1;
    if (m == 0)
        return 6;
    return m >= 1 && m <= 6 ? m - 1 : 0;
}

}  // namespace

platform::WindowTimers& CRegList::Timers()
{
    // Made on first use. ShowSelection tests timers_ itself, so that no timer object is made
    // merely to be stopped.
    if (timers_ == nullptr)
        timers_ = new platform::WindowTimers([this](int id) { OnTimer(id); }, this);
    return *timers_;
}

// ---- Selection changes ----

void CRegList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // A move between columns of one row is no leaving. The list may also have shrunk since the old
    // index was made, so its row is checked against rowCount_ before RowToItem takes it.
    if (previous.isValid() && previous.row() != current.row() && previous.row() < rowCount_) {
        leftItem_ = RowToItem(previous.row());
        leftFolder_ = folderPath_;
    }
    RememberLeftRowOnceFree();
    UpdatePositionDisplay();
}

void CRegList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Dropped before the base class and the handlers below run, so that none of them can meet
    // spans of the former selection.
    ForgetSelectedRowSpans();
    QTreeView::selectionChanged(selected, deselected);
    RememberLeftRowOnceFree();
    OnItemChanged();
}

void CRegList::OnItemChanged()
{
    // Returning here leaves the showing to the timer alone: OnTimer posts WM_SHOW_SELECTION, and
    // customEvent passes that on to ShowSelection.
    if (EnDelayItemchanged != 0 && keyboardSelection_ != 0) {
        Timers().SetTimer(kDelayedSelectionTimerId, DelayItemchangedMs);
        return;
    }
    ShowSelection(true);
}

bool CRegList::IsSelectionMoveKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void CRegList::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends a release before each repeated press; only the real release ends the hold.
    if (IsSelectionMoveKey(event->key()))
        OnKeyUp(event);
    QTreeView::keyReleaseEvent(event);
}

void CRegList::customEvent(QEvent* event)
{
    // The event type is tested before the cast, because message() exists only on a
    // FrameMessageEvent; the tests below keep the same order.
    if (event->type() == platform::FrameMessageEvent::eventType()
        && static_cast<platform::FrameMessageEvent*>(event)->message() == WM_SHOW_SELECTION) {
        OnShowSelectionMessage();
        return;
    }
    if (event->type() == platform::FrameMessageEvent::eventType()
        && static_cast<platform::FrameMessageEvent*>(event)->message() == WM_INDEX_FILLED) {
        OnIndexFilled(static_cast<platform::FrameMessageEvent*>(event)->wParam());
        return;
    }
    if (event->type() == platform::FrameMessageEvent::eventType()
        && static_cast<platform::FrameMessageEvent*>(event)->message() == WM_CONTEXT_MENU_AT) {
        OnContextMenuMessage(static_cast<platform::FrameMessageEvent*>(event)->wParam());
        return;
    }
    // A command the list posted itself, to run once the work that posted it is done.
    if (event->type() == platform::FrameMessageEvent::eventType()
        && static_cast<platform::FrameMessageEvent*>(event)->message() == WM_COMMAND) {
        OnSelectionCommand(int(static_cast<platform::FrameMessageEvent*>(event)->wParam()));
        return;
    }
    QTreeView::customEvent(event);
}

int CRegList::OnShowSelectionMessage()
{
    ShowSelection(true);
    return 0;
}

void CRegList::ShowSelection(bool fromUser)
{
    // A new selection ends the wait of the one before: a message shown shorter than the delay
    // stays unread.
    if (timers_ != nullptr) {
        timers_->KillTimer(kReadWaitTimerId);
        timers_->KillTimer(kSpecialReadWaitTimerId);
    }
    ListNeighbours& neighbours = Neighbours();
    // While threads are being rebuilt, the reading view and the attachment pane are left as they
    // are; the position, marks and counts below are still brought up to date.
    if (RebuildingThreadsFlag == 0) {
        if (fromUser && OffHtmlOnThisAction == 1 && DisplayHtmlMail != 0)
            neighbours.LeaveHtmlDisplay();
        OnSelectionChange(fromUser);
        UpdateAttachmentPane();
    }
    UpdatePositionDisplay();
    neighbours.ClearNewMailIcon();
    neighbours.ClearNewMailMark(ActiveAccountIndex);
    // With nothing selected the last message can stay in view, as OnSelectionChange decides, and
    // the temporary files are then left alone.
    if (GetSelectedCount() > 0)
        DeleteTempFileList();
    UnreadJumpPendingFlag = 0;
    UpdateSelectionCountText();
}

void CRegList::ShowSelectedMessage()
{
    // Passing false draws the message again without starting a read timer, offering reassembly or
    // sending the message-shown event. An unread message is still marked read at once when both
    // read delays are zero.
    OnSelectionChange(false);
}

// ---- Showing the selected message ----

void CRegList::OnSelectionChange(bool fromUser)
{
    // Cleared before the early returns, so that MarkCrossPostsRead can never be given the groups
    // of a message shown earlier.
    newsgroupCount_ = 0;
    ListNeighbours& neighbours = Neighbours();
    const int rows = rowCount_;
    const int selected = GetSelectedCount();
    // Either branch lets only a selection of exactly one row go on. They differ when nothing is
    // selected: one keeps the view, the other clears it.
    if (FirstViewing != 0) {
        if (selected > 1 || rows == 0) {
            neighbours.ClearReadingView();
            return;
        }
        // Nothing selected keeps the message last shown.
        if (selected == 0)
            return;
    } else if (selected != 1 || rows == 0) {
        neighbours.ClearReadingView();
        return;
    }
    if (selectionSuppressed_ != 0)
        return;
    if (EnNoPreviewByAlt != 0 && AltKeyDown()) {
        neighbours.ClearReadingView();
        return;
    }
    const int row = GetNextSelectedRow(-1);
    const int item = RowToItem(row);
    if (item < 0 || item >= capacity_ || !IsValidItem(item))
        return;

    // Read timing.
    const int unreadBefore = unreadCount_;
    MessageListRecord& record = Item(item);
    if (record.read == 0) {
        // The wait in seconds wins over the one in milliseconds: 3 here starts a timer of 3000 ms
        // whatever SpecialRWaitingMs holds. Only when neither delay is set is the message marked
        // read on the spot, even if the call did not come from the user.
        if (ReadWaitingSec > 0) {
            if (fromUser)
                Timers().SetTimer(kReadWaitTimerId, ReadWaitingSec * 1000);
        } else if (SpecialRWaitingMs == 0) {
            record.read = 1;
            --unreadCount_;
            statusDirty_ = 1;
            WriteFolderUnreadCount(unreadCount_);
            UpdateUnreadCountDisplay(false);
            model_->RowChanged(row);
        } else if (fromUser) {
            Timers().SetTimer(kSpecialReadWaitTimerId, SpecialRWaitingMs);
        }
    }

    // The text, in the form the folder asks for.
    CMailManeger& manager = TheMailManager();
    QString text;
    ReadSelectionText(&text, true);
    if (ViewByEuc != 0)
        manager.ConvertEucHeader(text);
    if ((folderProperties_.flags & kFolderFlagDecodeWords) != 0) {
        const qsizetype headerLength = manager.SplitHeaderBody(text);
        // Field names stay as written, so that decoding can never make a field of its own.
        text = DecodeHeaderFields(manager, QStringView(text).first(headerLength))
               + manager.DecodeHeaderText(QStringView(text).mid(headerLength));
        // Comes after decoding, since an encoded word can hold a lone CR that appears only once it
        // is decoded.
        text = CleanLoneCrString(text);
    }

    // The rendition is for reading: a message being edited is shown as it is stored.
    if (!(EnableHeaderEdit != 0 && GetStoredMessageViews().IsMessageEditMode()))
        AddHtmlRendition(&text, text.first(manager.SplitHeaderBody(text)));
    // Split again, because decoding and the added rendition may have changed the length of the
    // header; a length taken earlier would cut the text in the wrong place.
    const qsizetype headerLength = manager.SplitHeaderBody(text);
    const QString header = text.first(headerLength);
    const QString body = text.mid(headerLength);
    QStringList newsgroups;
    manager.GetArticleNewsgroups(text, &newsgroups);
    newsgroupCount_ = int(std::min<qsizetype>(newsgroups.size(), kMaxShownNewsgroups));
    for (int i = 0; i < newsgroupCount_; ++i)
        newsgroups_[size_t(i)] = newsgroups[i];
    ApplyCharsetFont(text);

    // A part of a split message other than the only one: the frame is asked to reassemble it.
    // Not while the context menu opens, whose selection is no request to read.
    bool askReassembly = false;
    if (GuideForReAssembling != 0 && contextMenuPending_ == 0 && fromUser && CommunicatingFlag.load() == 0) {
        QString partialId;
        int number = 0;
        int total = 0;
        // Part 1 of 1 is already the whole message and asks for nothing; part 2 of 3 does.
        askReassembly = manager.ParsePartialInfo(text, &partialId, &number, &total) && !(number == 1 && total == 1);
    }

    const int mode = RegulateViewHeader;
    QString viewText;
    // Counts the header as stored; when a summary takes its place below, the count is taken again,
    // so that it matches the lines really shown.
    int headerLines = CountLines(header);
    if (EnableHeaderEdit != 0 && GetStoredMessageViews().IsMessageEditMode()) {
        viewText = text;
    } else if (mode != 1) {
        QString summary = manager.BuildHeaderSummary(header);
        if (mode == 7 && !summary.isEmpty()) {
            // A summary of 300 characters may grow to 2 * 300 + 10240 = 10840. The truncation
            // after the call holds the result to the same limit the plug-in was given.
            const qsizetype capacity = 2 * summary.size() + kSummaryRewriteRoom;
            neighbours.DispatchPluginEvent(ActiveAccountIndex, kPluginEventHeaderSummary, &summary, capacity);
            summary.truncate(capacity);
        }
        headerLines = CountLines(summary);
        // When the body starts with an empty line, these modes drop it. With an empty summary in
        // mode 7 the view would otherwise open on a blank line.
        if (mode == 2 || (mode == 7 && summary.isEmpty()))
            viewText = summary + (body.startsWith(u"\r\n"_s) ? body.mid(2) : body);
        else
            viewText = summary + body;
    } else {
        viewText = text;
    }
    neighbours.ShowMessageText(viewText, viewText.size(), headerLines, folderPath_, item, record.messageId);
    // The HTML display is given the full text or its header and body, not viewText, so the header
    // mode does not change what it receives.
    if (DisplayHtmlMail != 0 || EnDirectHtml != 0) {
        if (fromUser && IsCurrentAccountImap())
            neighbours.ShowImapMessageAsHtml(header, body);
        else
            neighbours.ShowMessageAsHtml(text);
    }

    // The folder's last unread message was read here: its status is written at once.
    if (unreadBefore > 0 && unreadCount_ == 0)
        SaveStatusFile(folderPath_);
    if (askReassembly) {
        ReassemblyRequestedFlag = 1;
        platform::PostFrameMessage(WM_COMMAND, ID_REASSEMBLE_MESSAGE, 0);
    }
    if (fromUser) {
        neighbours.DispatchPluginEvent(ActiveAccountIndex, kPluginEventMessageShown, nullptr, 0);
        if (leftButton_ == 0 && rightButton_ == 0)
            FetchBodyOnClick(text);
    }
}

// ---- The attachment pane ----

void CRegList::UpdateAttachmentPane()
{
    ListNeighbours& neighbours = Neighbours();
    if (!neighbours.MailWindowExists())
        return;
    const int selected = GetSelectedCount();
    if (selected > 1 || rowCount_ == 0) {
        neighbours.HideAttachmentPane();
        return;
    }
    // Leaves the pane untouched, since the message last shown may still be in the reading view.
    if (selected == 0)
        return;
    if (EnNoPreviewByAlt != 0 && AltKeyDown()) {
        neighbours.HideAttachmentPane();
        return;
    }
    const int item = RowToItem(GetNextSelectedRow(-1));
    if (!IsValidItem(item))
        return;
    // The record's own mark settles the common case without reading and parsing the message.
    if (Item(item).attachment == 0) {
        neighbours.HideAttachmentPane();
        return;
    }
    QString text;
    ReadSelectionText(&text, true);
    const CMailManeger& manager = TheMailManager();
    // Four hundred address slots: too large for the stack.
    const auto record = std::make_unique<ParsedMessageRecord>();
    manager.ParseMessageHeader(text, *record, true, true);
    // A signature or the encrypted part alone is no attachment the user looks for.
    const bool signatureOnly
        = manager.IsSignedWithSigAttachment(*record, text) || manager.IsArmouredCipherAttachment(*record, text);
    QStringList paths;
    // The count is held to the number of slots, so that the index stays inside attachmentPaths
    // even if the parser reports more.
    for (int i = 0; i < std::min(record->attachmentCount, ParsedMessageRecord::kMaxAttachments); ++i)
        paths.append(record->attachmentPaths[i]);
    // In the HTML state only the visibility is left alone; the pane is still filled, so its list
    // fits the message when it is shown again.
    if (!neighbours.IsViewInHtmlState())
        neighbours.SetAttachmentPaneVisible(!signatureOnly);
    neighbours.FillAttachmentPane(paths);
}

bool CRegList::SelectedMessageHasAttachments() const
{
    if (!Neighbours().MailWindowExists() || rowCount_ == 0 || GetSelectedCount() != 1)
        return false;
    // Looks only at the record, with no text read, which keeps it cheap enough for OnSize to ask
    // on every resize.
    const int item = RowToItem(GetNextSelectedRow(-1));
    return IsValidItem(item) && Item(item).attachment != 0;
}

// A scroll area hears of its own size through its viewport's resizes.
void CRegList::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CRegList::OnSize(int width, int height)
{
    if (AdjustSplitter == 0 || width <= 0 || height <= 0 || RiverTypeLayout != 0)
        return;
    ListNeighbours& neighbours = Neighbours();
    if (!neighbours.MailWindowExists())
        return;
    neighbours.SetAttachmentPaneVisible(SelectedMessageHasAttachments() && !neighbours.IsViewInHtmlState());
}

// ---- Marking read and unread ----

int CRegList::SetSelectedReadFlags(bool read, bool markDirty, QList<int>* selectedItems)
{
    // Stays -1 when no selected record changed itself. Hidden replies may still have moved
    // unreadCount_, so callers compare the count to learn whether anything changed.
    int lastChanged = -1;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        selectedItems->append(item);
        // A closed head's row stands for the replies it hides.
        if (EnGroupOperationForFth != 0) {
            // The count before and after tells whether any hidden reply changed, and the status is
            // marked dirty only then.
            const int unreadBefore = unreadCount_;
            if (read)
                MarkClosedRepliesRead(row);
            else
                MarkClosedRepliesUnread(row);
            if (markDirty && unreadCount_ != unreadBefore)
                statusDirty_ = 1;
        }
        MessageListRecord& record = Item(item);
        // Records already in the wanted state are passed over, so the count moves once per real
        // change: marking two unread and one read message as read lowers it by 2.
        if ((record.read != 0) == read)
            continue;
        record.read = read ? 1 : 0;
        unreadCount_ += read ? -1 : 1;
        if (markDirty)
            statusDirty_ = 1;
        model_->RowChanged(row);
        lastChanged = item;
    }
    return lastChanged;
}

void CRegList::MarkSelectedRead(bool pagingMode)
{
    // Paging mode stands for reading one message, so it leaves a larger selection alone; the
    // command itself accepts any number.
    const int selected = GetSelectedCount();
    if (unreadCount_ == 0 || selected == 0 || (pagingMode && selected > 1))
        return;
    if (!CheckServerReady(false))
        return;
    const int unreadBefore = unreadCount_;
    QList<int> selectedItems;
    // Paging mode only marks the status dirty and writes the file when the folder's last unread
    // message is gone. The command saves in any case just below, so it needs no dirty mark.
    const int lastMarked = SetSelectedReadFlags(true, pagingMode, &selectedItems);
    if (unreadCount_ != unreadBefore)
        viewport()->repaint();
    if (pagingMode) {
        if (unreadCount_ == unreadBefore)
            return;
        WriteFolderUnreadCount(unreadCount_);
        if (unreadCount_ == 0)
            SaveStatusFile(folderPath_);
    } else {
        SaveStatusFile(folderPath_);
    }
    UpdateUnreadCountDisplay(false);
    // When only hidden replies changed, the unread count differs but lastMarked is -1, and there
    // is no item whose message id could be passed on.
    if (pagingMode && lastMarked >= 0)
        MarkCrossPostsRead(std::span<const QString>(newsgroups_.data(), size_t(newsgroupCount_)),
                           Item(lastMarked).messageId);
    SetServerFlagsOfSelected(ImapFlagSeen, true, !pagingMode);
}

void CRegList::MarkSelectedUnread()
{
    if (GetSelectedCount() == 0)
        return;
    if (!CheckServerReady(false))
        return;
    const int unreadBefore = unreadCount_;
    QList<int> selectedItems;
    // No dirty mark is asked for, because the status file is written right after.
    SetSelectedReadFlags(false, false, &selectedItems);
    if (unreadCount_ != unreadBefore)
        viewport()->repaint();
    SaveStatusFile(folderPath_);
    UpdateUnreadCountDisplay(false);
    SetServerFlagsOfSelected(ImapFlagSeen, false, true);
}

void CRegList::MarkSelectedReadOnPaging()
{
    // Without a wait in seconds there is nothing for paging to cut short, so the call is left out.
    if (ReadWaitingSec != 0 && ReadNowForReading != 0)
        MarkSelectedRead(true);
}

void CRegList::OnTimer(int id)
{
    // Every timer of the list fires once.
    Timers().KillTimer(id);
    switch (id) {
    case kReadWaitTimerId:
        MarkSelectedRead(true);
        if (TestNMPWnd != 0)
            Neighbours().ShowTestNewMailPopup(u"test件名"_s, u"test@example.jp"_s,
                                              platform::CurrentLocalDateTime().toString(u"HH:mm:ss"_s));
        break;
    case kSpecialReadWaitTimerId:
        MarkSelectedRead(true);
        break;
    case kDelayedSelectionTimerId:
        // Posted rather than called, so the message is shown from the event loop after this timer
        // handler has returned.
        QCoreApplication::postEvent(this, new platform::FrameMessageEvent(WM_SHOW_SELECTION, 0, 0));
        break;
    // The timer was stopped above, so scrolling goes on only if it is set again here; the end of
    // the drag lets it lapse.
    case kDragScrollTimerId:
        // Scrolls on while the drag stays in an edge zone.
        if (draggingFlag_ != 0 && DragAutoScroll())
            Timers().SetTimer(kDragScrollTimerId, kDragScrollIntervalMs);
        break;
    default:
        break;
    }
}

// ---- Header display ----

void CRegList::CycleHeaderViewMode(bool backward, int explicitMode)
{
    // A negative explicitMode takes this next mode; zero or more replaces it, since 0 is a mode of
    // its own.
    int mode = NextHeaderViewMode(RegulateViewHeader, backward, EnableHeaderCustomView != 0);
    if (explicitMode >= 0)
        mode = explicitMode;
    RegulateViewHeader = mode;
    // Redrawn only for a single message, because with several selected OnSelectionChange would
    // clear the reading view.
    if (GetSelectedCount() == 1)
        OnSelectionChange(false);
}
