// The anchor commands, closing a document without the save question, and the window's two
// input-method operations.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "platform/beep.h"
#include "views/message/tesmo_view.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

namespace {

void RecordCommand(int id)
{
    TheDocumentNeighbours().RecordOperation(DocumentCommandRecordKind, id, QString());
}

}  // namespace

int CTesmoEV::CountAnchors() const
{
    return Document().anchors.Count();
}

int CTesmoEV::SetAnchor(std::uint32_t offset)
{
    CTesmoDoc& doc = Document();
    return doc.anchors.Set(offset, doc.TextLength());
}

int CTesmoEV::SetAnchorAtCaret()
{
    int beyond = 0;
    std::uint32_t offset = CaretOffset(&beyond);
    if (beyond != 0)
        StepForward(offset);
    return SetAnchor(offset);
}

void CTesmoEV::SetAnchorsFromSelection()
{
    if (!SelectionActive() || SelectionKind() != SelectionCharacters)
        return;
    std::uint32_t behindEnd = SelectionEnd();
    StepForward(behindEnd);
    SetAnchor(SelectionStart());
    SetAnchor(behindEnd);
}

int CTesmoEV::SelectBetweenAnchors()
{
    const auto range = Document().anchors.Range(Document().TextLength());
    if (!range)
        return 0;
    const auto [low, high] = *range;
    // The selection ends with the character before the higher anchor (the whole of a CR LF pair).
    CancelSelection(true);
    m_selAnchor = low;
    m_selPainted = low;
    ExtendSelection(high, true, true);
    TextCell cell;
    ColumnRowOfOffset(high, cell);
    SetCaret(cell.column, cell.row, false, false);
    m_goal = cell;
    return 1;
}

void CTesmoEV::AdjustAnchors(std::uint32_t offset, std::int64_t delta)
{
    CTesmoDoc& doc = Document();
    doc.anchors.Adjust(offset, delta, doc.TextLength());
}

void CTesmoEV::OnSetAnchor()
{
    if (SelectionActive() && SelectionKind() == SelectionBox) {
        platform::RefusalBeep();
        return;
    }
    RecordCommand(SetAnchorCommand);
    if (SelectionActive())
        SetAnchorsFromSelection();
    else
        SetAnchorAtCaret();
}

void CTesmoEV::OnSelectBetweenAnchors()
{
    if (SelectBetweenAnchors() == 0) {
        platform::RefusalBeep();
        return;
    }
    RecordCommand(SelectBetweenAnchorsCommand);
}

bool CTesmoEV::OnUpdateSelectBetweenAnchors() const
{
    return Document().anchors.Range(Document().TextLength()).has_value();
}

void CTesmoEV::OnCloseWithoutSaving()
{
    RecordCommand(kCloseWithoutSavingCommand);
    // The document's own close: no save question, so the changes are dropped. A document a send
    // job is using stays open with a beep there, as when its window is closed.
    Document().OnCloseDocument();
}

QString CTesmoEV::GetImeResultString(const QInputMethodEvent& event)
{
    // The whole committed text: a limit here would drop what the user has typed.
    return event.commitString();
}

void CTesmoEV::OpenImeIfClosed()
{
    if (testAttribute(Qt::WA_InputMethodEnabled))
        return;
    setAttribute(Qt::WA_InputMethodEnabled, true);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}
