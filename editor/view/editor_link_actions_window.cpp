// The editing window's links: the right button's menus, the single-click actions, and the
// commands of the address, message-id and URL menus. Links found in a received message are
// written by strangers, so they open only as the link rules allow.

#include "editor/view/tesmo_ev_window.h"

#include "addressbook/book_entry_adding.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/link_rules.h"
#include "foundation/address_text.h"
#include "foundation/desktop_opening.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/popup_manager.h"

#include <QMouseEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The last ids the two jump commands were given.
QString& LastJumpedMessageId()
{
    // A static inside a function is built on first use and shared by all windows. It is written
    // only after a jump has passed its checks.
    static QString id;
    return id;
}

QString& LastReferringMessageId()
{
    static QString id;
    return id;
}

// Passed with the single click on a message id and with both jump commands.
constexpr int kJumpFlag = 1;
// The extended menus the popup setting can name.
constexpr int kExtMenuSlots = 20;

}  // namespace

// A running scroll is stopped before the point is turned into a cell, so the cell belongs to the
// rows the user sees. The link menu has the first say; if it is not shown, the general menu opens
// at the same place.
void CTesmoEV::OnRButtonDown(Qt::KeyboardModifiers modifiers, QPoint point)
{
    StopAutoScroll();
    const TextCell cell = PointToColumnRow(point);
    const QPoint screen = viewport()->mapToGlobal(point);
    if (!ShowLinkMenuAt(cell, screen, (modifiers & Qt::ControlModifier) != 0))
        ShowGeneralMenu(screen);
}

void CTesmoEV::OnShowContextMenu()
{
    QPoint point = ColumnRowToPoint(m_caret);
    // A caret scrolled out of view would open the menu outside the window, so the viewport's top
    // left corner is used.
    if (!viewport()->rect().contains(point))
        point = QPoint(0, 0);
    ShowGeneralMenu(viewport()->mapToGlobal(point));
}

void CTesmoEV::ShowGeneralMenu(QPoint screen)
{
    if (UseExtMenuForPopup != 0) {
        // Valid slots are 0 to 19; a setting of 20 or -1 falls back to slot 0.
        const int index = ExtMenuIndexForPopup >= 0 && ExtMenuIndexForPopup < kExtMenuSlots ? ExtMenuIndexForPopup : 0;
        platform::PostFrameMessage(WM_RUN_EXT_MENU_COMMAND, quintptr(index), PackFramePoint(screen.x(), screen.y()));
        return;
    }
    CPopupManeger& popups = ThePopupManager();
    popups.BuildPopupMenu(this);
    const int command = popups.TrackPopup(screen.x(), screen.y(), this, false);
    // The command is posted, not run in place, so it starts after this handler has returned. A 0
    // means nothing was chosen.
    if (command != 0)
        platform::PostFrameMessage(WM_COMMAND, quintptr(command), 0);
}

// The order of the tests decides: a message id contains an @ as a mail address does, so it has to
// be tried first. No match gives a default EditorLink.
EditorLink CTesmoEV::LinkAtOffset(std::uint32_t offset) const
{
    TextCell cell;
    ColumnRowOfOffset(offset, cell);
    QString found;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    if (EnableClickableMessageId != 0 && FindMessageIdAt(cell.column, cell.row, found, start, length))
        return {EditorLinkKind::MessageId, found};
    if (ClickableUrlEmail != 0 && FindUrlAt(cell.column, cell.row, found, start, length))
        return {EditorLinkKind::Url, found};
    if (ClickableUrlEmail != 0 && FindAddressAt(cell.column, cell.row, found, start, length))
        return {EditorLinkKind::MailAddress, found};
    return {};
}

// Tries the kinds in the same order as LinkAtOffset, but each also needs its own single-click
// setting. With Control held a click does nothing here.
void CTesmoEV::OnLinkClick(Qt::KeyboardModifiers modifiers, const TextCell& cell)
{
    if (modifiers & Qt::ControlModifier)
        return;
    QString found;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    if (EnSCForMessageId != 0 && EnableClickableMessageId != 0
        && FindMessageIdAt(cell.column, cell.row, found, start, length)) {
        if (!found.isEmpty()) {
            if (CMainFrame* frame = TheMainFrame())
                frame->GoToFolderAndMessage(MessageIdJumpType, found, kJumpFlag);
        }
        // A message id that was hit ends the click even if its text is empty or there is no main
        // frame; it is not tried again as a URL or an address.
        return;
    }
    if (EnSCForUrl != 0 && ClickableUrlEmail != 0 && FindUrlAt(cell.column, cell.row, found, start, length)) {
        OpenLinkText(found);
        return;
    }
    if (EnSCForEmail != 0 && ClickableUrlEmail != 0 && FindAddressAt(cell.column, cell.row, found, start, length)
        && !found.isEmpty()) {
        if (CMainFrame* frame = TheMainFrame())
            frame->ComposeToAddress(MailtoLinkAround(start, length));
    }
}

// Clicks and the menu's open command both pass through here, so one judgement covers them. What is
// opened is the target the judgement returns, not the raw link; verdicts other than the two listed
// end in a beep and a status text.
void CTesmoEV::OpenLinkText(const QString& link)
{
    if (link.isEmpty())
        return;
    const LinkJudgement judgement = JudgeMessageLink(link, ClickableNewsByKorvi != 0);
    switch (judgement.verdict) {
    case LinkVerdict::OpenOnDesktop:
        OpenHtmlWithNeutralizing(judgement.target);
        return;
    case LinkVerdict::OpenAsNews:
        // The string travels with the posted message, which takes over its ownership, because this
        // function has returned by the time it is handled.
        platform::PostFrameMessage(WM_NAVIGATE_TO, 0, std::make_unique<QString>(judgement.target));
        return;
    default:
        platform::RefusalBeep();
        InputNeighbours().SetStatusText(LinkRefusalText(judgement.verdict));
        return;
    }
}

void CTesmoEV::OnWriteToAddress()
{
    InputNeighbours().RecordOperation(OperationCommand, MenuWriteToAddressCommand);
    if (CMainFrame* frame = TheMainFrame())
        frame->ComposeToAddress(m_clickedText);
}

void CTesmoEV::OnAddAddressToBook()
{
    QString address;
    QString name;
    SplitNameAndAddress(m_clickedText, address, name);
    // Empty angle brackets mean an address was expected but is missing, so the command is refused.
    // Text without them is used whole as the address below.
    if (address.isEmpty() && m_clickedText.contains(u"<>"_s)) {
        platform::RefusalBeep();
        return;
    }
    if (!NewAddressDialogInstalled()) {
        // A recorded macro may run the command while the dialog is not part of the program.
        InputNeighbours().SetStatusText(u"アドレス帳への登録はこの画面からは行えません。"_s);
        return;
    }
    const QString names[] = {name};
    const QString addresses[] = {address.isEmpty() ? m_clickedText : address};
    AddAddressToBook(names, addresses);
}

void CTesmoEV::OnCopyLinkText()
{
    if (!m_clickedText.isEmpty())
        CopyToClipboard(m_clickedText);
}

void CTesmoEV::OnOpenLinkInBrowser()
{
    OpenLinkText(m_clickedText);
}

// The id is remembered only after both checks, so a refused jump leaves the last good one in
// place.
void CTesmoEV::OnJumpToMessageId()
{
    const QString id = MessageIdForJump(ClickedMessageId());
    CMainFrame* frame = TheMainFrame();
    if (id.isEmpty() || !frame) {
        platform::RefusalBeep();
        return;
    }
    LastJumpedMessageId() = id;
    frame->GoToFolderAndMessage(MessageIdJumpType, id, kJumpFlag);
}

// Runs as OnJumpToMessageId does, but looks for the message that refers to the id and keeps its
// own last id.
void CTesmoEV::OnJumpToReferringMessage()
{
    const QString id = MessageIdForJump(ClickedMessageId());
    CMainFrame* frame = TheMainFrame();
    if (id.isEmpty() || !frame) {
        platform::RefusalBeep();
        return;
    }
    LastReferringMessageId() = id;
    frame->GoToReferringMessage(MessageIdJumpType, id, kJumpFlag);
}
