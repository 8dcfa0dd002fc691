// The editing window's paste commands around the plain paste: paste keeping the pasted text
// selected, and the clipboard history's four (the dialog, the current entry, one older, one
// newer); and the commands that exist only for the macro recorder.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/text/clip_manager.h"
#include "editor/view/clip_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

void InsertEntry(CTesmoEV& window, const QString& text)
{
    if (!text.isEmpty())
        window.InsertTextAtCaret(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
}

}  // namespace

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
    case PasteCurrentHistoryCommand:
    case PasteNextHistoryCommand:
    case PastePreviousHistoryCommand:
        enabled = history.count != 0 && history.currentSlot != CClipManeger::kNoSlot;
        return true;
    default:
        if (id >= FirstRecordOnlyCommand && id <= LastRecordOnlyCommand) {
            // The frame's recording-only mode that enables them is not there yet.
            enabled = false;
            return true;
        }
        return false;
    }
}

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

void CTesmoEV::SelectInsertedRange(std::uint32_t start, std::uint32_t end, bool hideCaret, bool noPaint)
{
    if (end >= Document().TextLength() || start > end)
        return;
    CancelSelection(!noPaint);
    std::uint32_t behind = end;
    StepForward(behind);
    m_selAnchor = start;
    m_selPainted = start;
    ExtendSelection(behind, !noPaint, true);
    if (hideCaret)
        HideCaret();
}
