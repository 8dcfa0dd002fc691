// The editing window as the mail window's reader: the read-next and read-previous commands, the
// pane commands it hands to the mail window, the focus moves between the mail window's panes by
// Tab, Esc and the Ctrl+arrow keys, and a few small view operations.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "foundation/mailer_settings.h"
#include "foundation/state_tests.h"
#include "platform/beep.h"
#include "transport/worker_threads.h"
#include "shell/main_frame.h"
#include "views/message/view_document.h"

#include <algorithm>

namespace {

using ViewPane = MessageViewNeighbours::MailWindowPane;

bool IsPaneCommand(int id)
{
    return id == MaximizeViewPaneCommand || id == MaximizeListPaneCommand || id == MaximizeHorizontalCommand;
}

// Tab goes to the attachment pane when the setting asks for it and the pane has items, else to
// the folder tree; Shift+Tab to the query-result dialog's list when it is open, else the list.
int MoveFocusByTab(bool shift)
{
    MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
    if (shift) {
        if (!neighbours.FocusMailWindowPane(ViewPane::QueryResults))
            neighbours.FocusMailWindowPane(ViewPane::MessageList);
        return 1;
    }
    if (FocusToAttachment == 0 || !neighbours.FocusMailWindowPane(ViewPane::Attachments))
        neighbours.FocusMailWindowPane(ViewPane::FolderTree);
    return 1;
}

}  // namespace

// ---- Reading on

void CTesmoEV::OnReadNextMail()
{
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    // The frame's command pages the mail window's viewer, or goes on to the next message at its
    // end, after making the list the active pane when the focus-follow setting asks for it.
    if (CMainFrame* frame = TheMainFrame())
        frame->OnMailCommand(CMainFrame::ID_READ_NEXT);
}

void CTesmoEV::OnReadPreviousMail()
{
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    if (CMainFrame* frame = TheMainFrame())
        frame->OnMailCommand(CMainFrame::ID_READ_PREVIOUS);
}

// ---- The mail window's panes

void CTesmoEV::OnMaximizeViewPane()
{
    if (InMailWindow())
        TheMessageViewNeighbours().ToggleMailWindowPane(MaximizeViewPaneCommand);
}

void CTesmoEV::OnMaximizeListPane()
{
    if (InMailWindow())
        TheMessageViewNeighbours().ToggleMailWindowPane(MaximizeListPaneCommand);
}

void CTesmoEV::OnMaximizeHorizontal()
{
    if (InMailWindow())
        TheMessageViewNeighbours().ToggleMailWindowPane(MaximizeHorizontalCommand);
}

bool CTesmoEV::RunReadingCommand(int id)
{
    // Outside the mail window the pane commands are not the window's.
    if (IsPaneCommand(id) && !InMailWindow())
        return false;
    switch (id) {
    case CMainFrame::ID_READ_NEXT:
        OnReadNextMail();
        return true;
    case CMainFrame::ID_READ_PREVIOUS:
        OnReadPreviousMail();
        return true;
    case MaximizeViewPaneCommand:
        OnMaximizeViewPane();
        return true;
    case MaximizeListPaneCommand:
        OnMaximizeListPane();
        return true;
    case MaximizeHorizontalCommand:
        OnMaximizeHorizontal();
        return true;
    default:
        return false;
    }
}

bool CTesmoEV::UpdateReadingCommand(int id, bool& enabled, bool& checked) const
{
    if (id == CMainFrame::ID_READ_NEXT || id == CMainFrame::ID_READ_PREVIOUS) {
        enabled = true;
        return true;
    }
    if (!IsPaneCommand(id))
        return false;
    enabled = false;
    checked = false;
    if (InMailWindow())
        TheMessageViewNeighbours().MailWindowPaneState(id, enabled, checked);
    return true;
}

// ---- Focus moves

int CTesmoEV::HandleFocusKey(int key, bool shift, bool control)
{
    if (Document().IsTesmoDocument())
        return 0;
    MessageViewNeighbours& neighbours = TheMessageViewNeighbours();
    if (key == KeyEscape) {
        if (SelectionActive())
            return 0;
        neighbours.FocusMailWindowPane(ViewPane::MessageList);
        return 1;
    }
    const bool editMode = m_host && m_host->IsMessageEditMode();
    if (editMode) {
        if (key != KeyTab || control)
            return 0;
        if (shift && !SelectionActive()) {
            if (!neighbours.FocusMailWindowPane(ViewPane::QueryResults))
                neighbours.FocusMailWindowPane(ViewPane::MessageList);
            return 1;
        }
        // Otherwise Tab types a TAB unless it only moves the focus.
        return TabOnlyForFocusMoving != 0 ? MoveFocusByTab(shift) : 0;
    }
    if (key == KeyTab && !control)
        return MoveFocusByTab(shift);
    const bool arrow = key == KeyLeft || key == KeyRight || key == KeyUp || key == KeyDown;
    if (!arrow || !control || MoveByRShift == 0 || IsMacroRunning())
        return 0;
    if (RShiftRoundOrder == 0) {
        neighbours.FocusMailWindowPane(key == KeyLeft || key == KeyRight ? ViewPane::FolderTree
                                                                         : ViewPane::MessageList);
        return 1;
    }
    if (key == KeyLeft || key == KeyUp) {
        neighbours.FocusMailWindowPane(ViewPane::MessageList);
        return 1;
    }
    if (FocusToAttachment == 0 || !neighbours.FocusMailWindowPane(ViewPane::Attachments))
        neighbours.FocusMailWindowPane(ViewPane::FolderTree);
    return 1;
}

bool CTesmoEV::AttachmentPaneHasItems() const
{
    return InMailWindow() && TheMessageViewNeighbours().MailAttachmentPaneHasItems();
}

// ---- Small view operations

void CTesmoEV::SyncWithSplitterPane(const CTesmoEV& first)
{
    if (&first == this)
        return;
    ScrollVertically(ScrollThumbPosition, first.TopRow());
    OnHScroll(ScrollThumbPosition, first.HorizontalScroll());
    const TextCell caret = first.Caret();
    SetCaret(caret.column, caret.row, true, true);
    m_goal = first.Goal();
}

void CTesmoEV::ShowCaretInView()
{
    const bool rowShown = m_caret.row >= m_topRow && m_caret.row < m_topRow + std::max(m_visibleRows, 1);
    const bool columnShown = m_caret.column >= m_hScroll && m_caret.column <= m_hScroll + m_visibleColumns;
    if (rowShown && columnShown)
        return;
    const TextCell cell = CellAtColumn(m_hScroll, m_topRow, FreeCursor());
    SetCaret(cell.column, cell.row, true, true);
    m_goal = cell;
}

bool CTesmoEV::IsInHiddenHeader() const
{
    if (!m_host || !m_host->IsMainMessageView() || !m_host->IsMessageEditMode() || EnableHeaderEdit != 0
        || m_headerLineCount <= 0)
        return false;
    const std::uint32_t headerEnd = Document().ParagraphToRow(std::uint32_t(m_headerLineCount));
    const std::uint32_t row = m_selActive ? RowOfOffset(m_selStart) : std::uint32_t(std::max(0, m_caret.row));
    return row < headerEnd;
}
