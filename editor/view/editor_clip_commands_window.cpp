// The editing window's paste commands around the plain paste: paste keeping the pasted text
// selected, and the clipboard history's four (the dialog, the current entry, one older, one
// newer); and the commands that exist only for the macro recorder.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/text/clip_manager.h"
#include "editor/view/clip_dialog.h"
#include "editor/view/memo_copy_dialog.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/wait_cursor.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

// Empty text is dropped here, so an empty history entry leaves the document as it is. The length
// passed on counts UTF-16 units.
void InsertEntry(CTesmoEV& window, const QString& text)
{
    if (!text.isEmpty())
        window.InsertTextAtCaret(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
}

}  // namespace

// The return value says whether the id belongs to this group. For a foreign id the flag stays
// untouched, so the caller can offer the id elsewhere.
bool CTesmoEV::UpdateClipCommand(int id, bool& enabled) const
{
    const CClipManeger& history = TheClipManager();
    switch (id) {
    case PasteAsSelectedCommand: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        enabled = data && data->hasText();
        return true;
    }
    case PasteFromHistoryCommand:
        enabled = history.count != 0;
        return true;
    case CopyToMemoPadCommand:
        enabled = m_selActive && m_selKind == SelectionCharacters;
        return true;
    case PasteCurrentHistoryCommand:
    case PasteNextHistoryCommand:
    case PastePreviousHistoryCommand:
        // The dialog lets the user choose a slot, so entries are enough for it; the three direct
        // pastes also need a slot that is already current.
        enabled = history.count != 0 && history.currentSlot != CClipManeger::kNoSlot;
        return true;
    default:
        if (id >= FirstRecordOnlyCommand && id <= LastRecordOnlyCommand) {
            enabled = Command33075Mode != 0;
            return true;
        }
        return false;
    }
}

// The ids taken here must stay the same as in UpdateClipCommand, both ends of the record-only
// range included, or a command could be enabled and then do nothing.
bool CTesmoEV::RunClipCommand(int id)
{
    switch (id) {
    case PasteAsSelectedCommand:
        OnPasteAsSelected();
        return true;
    case PasteFromHistoryCommand:
        OnPasteFromHistory();
        return true;
    case PasteCurrentHistoryCommand:
        OnPasteCurrentHistory();
        return true;
    case PasteNextHistoryCommand:
        OnPasteNextHistory();
        return true;
    case PastePreviousHistoryCommand:
        OnPastePreviousHistory();
        return true;
    case CopyToMemoPadCommand:
        CopyToMemoPad();
        return true;
    default:
        if (id >= FirstRecordOnlyCommand && id <= LastRecordOnlyCommand) {
            OnRecordOnlyCommand(id);
            return true;
        }
        return false;
    }
}

void CTesmoEV::OnPasteAsSelected()
{
    InputNeighbours().RecordOperation(OperationCommand, PasteAsSelectedCommand);
    Paste(true);
}

// The dialog works on copies of the entries and the slot, so a cancel leaves the history unchanged
// and nothing is recorded.
void CTesmoEV::OnPasteFromHistory()
{
    CClipManeger& history = TheClipManager();
    if (history.count == 0)
        return;
    CClipDialog dialog(this);
    dialog.count = history.count;
    dialog.nextSlot = history.nextSlot;
    dialog.chosenSlot = history.currentSlot;
    std::copy_n(history.entries.begin(), history.count, dialog.entries.begin());
    if (!dialog.DoModal())
        return;
    InputNeighbours().RecordOperation(OperationCommand, PasteFromHistoryCommand);
    // Slot and entries go back before the insert, so the text inserted is what the dialog left in
    // the chosen slot.
    history.currentSlot = dialog.chosenSlot;
    std::copy_n(dialog.entries.begin(), history.count, history.entries.begin());
    if (history.HasCurrent())
        InsertEntry(*this, history.entries[std::size_t(history.currentSlot)]);
}

void CTesmoEV::OnPasteCurrentHistory()
{
    CClipManeger& history = TheClipManager();
    if (!history.HasCurrent())
        return;
    InputNeighbours().RecordOperation(OperationCommand, PasteCurrentHistoryCommand);
    InsertEntry(*this, history.entries[std::size_t(history.currentSlot)]);
}

void CTesmoEV::OnPasteNextHistory()
{
    CClipManeger& history = TheClipManager();
    if (!history.HasCurrent())
        return;
    InputNeighbours().RecordOperation(OperationCommand, PasteNextHistoryCommand);
    // The step comes before the insert: the entry moved to is the one inserted, and it stays
    // current for the next history command.
    history.StepOlder();
    InsertEntry(*this, history.entries[std::size_t(history.currentSlot)]);
}

void CTesmoEV::OnPastePreviousHistory()
{
    CClipManeger& history = TheClipManager();
    if (!history.HasCurrent())
        return;
    InputNeighbours().RecordOperation(OperationCommand, PastePreviousHistoryCommand);
    history.StepNewer();
    InsertEntry(*this, history.entries[std::size_t(history.currentSlot)]);
}

void CTesmoEV::OnRecordOnlyCommand(int id)
{
    InputNeighbours().RecordOperation(OperationCommand, id);
}

// Both offsets name characters inside the range, so end must lie before the text's end; an empty
// text fails the same test. With start 10 and end 14, five units are selected and the far edge
// becomes 15 when the last character is one unit.
void CTesmoEV::SelectInsertedRange(std::uint32_t start, std::uint32_t end, bool hideCaret, bool noPaint)
{
    if (end >= Document().TextLength() || start > end)
        return;
    CancelSelection(!noPaint);
    std::uint32_t behind = end;
    StepForward(behind);
    // Anchor and painted end start out equal, so ExtendSelection grows the selection from nothing
    // up to the offset behind the last character.
    m_selAnchor = start;
    m_selPainted = start;
    ExtendSelection(behind, !noPaint, true);
    if (hideCaret)
        HideCaret();
}

// The account checks come before the recording, so a command that cannot start is not recorded. A
// cancel in the dialog comes after it and leaves the record in place.
void CTesmoEV::CopyToMemoPad()
{
    if (!m_selActive || m_selKind != SelectionCharacters)
        return;
    CAccountManeger& accounts = TheAccountManager();
    const int memo = accounts.FindFirstAccountWithFlag(kFlagMemoPad);
    if (memo < 0 || !accounts.IsAccountUsed(memo)) {
        MessageBoxByStringId(NoMemoPadStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (accounts.GetInboxFolderPath(memo).isEmpty())
        return;
    InputNeighbours().RecordOperation(OperationCommand, CopyToMemoPadCommand);
    const QString ownSender = accounts.MakeFromAddress(ActiveAccountIndex);

    CMemoCopyDialog dialog(this);
    // A received message shown in the mail window gives the memo its subject, its sender and
    // the header to quote: the header is the text above the body.
    const bool received = m_host && m_host->IsMainMessageView();
    QString sourceSender;
    if (received) {
        QString shown;
        Document().GetWholeText(shown);
        // The rows above the body start hold the header; without them it ends at the first empty line.
        qsizetype headerEnd = m_bodyStart > 0 ? qsizetype(RowStartOffset(m_bodyStart)) : shown.indexOf(u"\r\n\r\n");
        // A text without an empty line gives -1, which becomes 0 and so an empty header; a row
        // offset past the text is cut to its size.
        headerEnd = headerEnd < 0 ? 0 : std::min(headerEnd, shown.size());
        QString header = shown.left(headerEnd);
        // Trailing line ends go, so that the separator added to the body below leaves exactly one
        // empty line after the header.
        while (header.endsWith(u"\r\n"))
            header.chop(2);
        if (header.isEmpty())
            platform::RefusalBeep();
        dialog.subject = TheMailManager().GetHeaderValue(header, QStringLiteral("Subject:")).trimmed();
        sourceSender = TheMailManager().GetHeaderValue(header, QStringLiteral("From:")).trimmed();
        if (RefOrgHeader != 0 && !header.isEmpty())
            dialog.body = header + QStringLiteral("\r\n\r\n");
    }
    // The selection's end is the offset of its last character; the step turns it into the end
    // behind that character.
    std::uint32_t end = m_selEnd;
    StepForward(end);
    dialog.body += Document().GetText(m_selStart, end - m_selStart);
    dialog.quoteHeader = RefOrgHeader;
    dialog.useSourceSender = UseOrgSender;
    if (!dialog.DoModal())
        return;
    // The two choices are kept for the next memo once the dialog is accepted, even if the memo
    // then turns out empty.
    RefOrgHeader = dialog.quoteHeader;
    UseOrgSender = dialog.useSourceSender;
    if (dialog.subject.isEmpty() && dialog.body.isEmpty())
        return;
    const WaitCursor wait;
    const QString sender = received && UseOrgSender != 0 && !sourceSender.isEmpty() ? sourceSender : ownSender;
    StoreMemoPadMessage(memo, sender, dialog.subject, dialog.body);
}

QByteArray CTesmoEV::TextToGlobalMemory(const char16_t* units, std::uint32_t n) const
{
    try {
        // One unit more than the text is allocated and zeroed, so the copy leaves a closing NUL: 3
        // units give 8 bytes. Even an empty text gives 2 bytes, which is why an empty result can
        // stand for failure.
        QByteArray block(qsizetype(n + 1) * qsizetype(sizeof(char16_t)), '\0');
        std::copy_n(units, n, reinterpret_cast<char16_t*>(block.data()));
        return block;
    } catch (const std::bad_alloc&) {
        MessageBoxByStringId(OutOfMemoryStringId, platform::MB_OK);
        return {};
    }
}

void CTesmoEV::PutSelectionInDataSource(QMimeData& data) const
{
    // A box selection's text comes with box selections.
    if (!m_selActive || m_selKind != SelectionCharacters)
        return;
    const CTesmoDoc& doc = Document();
    std::uint32_t end = std::min(m_selEnd + 1, doc.TextLength());
    // A line end is never split. In "ab\r\n" with the last selected offset 2, end is 3 and the
    // unit before it is the CR, so end becomes 4 and the LF goes along.
    if (end < doc.TextLength() && doc.Text().CharAt(end - 1) == u'\r')
        ++end;
    const QString text = doc.GetText(m_selStart, end - m_selStart);
    // The block itself is not kept; an empty one means the memory ran out, and the data source
    // then gets no text.
    if (TextToGlobalMemory(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size())).isEmpty())
        return;
    data.setText(text);
}
