// The editor's implementation of the message view's document and editing window, and the
// registration that carries the document's hints to the view.

#include "editor/view/message_view_parts_window.h"

#include "editor/view/editor_jumps.h"

#include "editor/compose/edit_frame_window.h"
#include "editor/document/tesmo_doc.h"
#include "editor/text/undo_replay.h"
#include "editor/view/editor_find.h"
#include "editor/view/tesmo_tree_window.h"
#include "foundation/frame_settings.h"
#include "foundation/text_conversions.h"
#include "resources/string_ids.h"
#include "shell/main_frame.h"
#include "shell/tesmo_status_bar.h"
#include "views/message/tesmo_view.h"
#include "views/message/update_hints.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QThread>

#include <algorithm>
#include <climits>

// ---- The document

bool DocumentForView::IsTesmoDocument() const
{
    // Like most of this class, a plain pass to the document; the methods that convert, clamp or
    // choose are commented below.
    return m_doc.IsTesmoDocument();
}
bool DocumentForView::IsPlainFileDocument() const
{
    return m_doc.IsPlainFileDocument();
}
std::uint32_t DocumentForView::ModeWord() const
{
    return m_doc.Mode();
}
bool DocumentForView::HasRowTable() const
{
    // The table counts as present when the document returns a pointer to it, whatever its
    // contents.
    return m_doc.RowStarts() != nullptr;
}
bool DocumentForView::ReadOnlyWord() const
{
    return m_doc.PlainFileMark();
}
void DocumentForView::SetReadOnlyWord(bool readOnly)
{
    // The mark is set before anything else, so it changes even when no editing window is found
    // below.
    m_doc.SetPlainFileMark(readOnly);
    // A message shown for reading keeps the input method out; one being edited takes typed text.
    if (m_doc.IsTesmoDocument())
        return;
    // The way to the window runs from the document's registered view to the view's editor and its
    // widget. Any step may be missing, for instance before an editor exists, and then the input
    // method is left alone.
    auto* registration = dynamic_cast<MessageDocumentView*>(m_doc.FindTesmoView());
    ViewEditor* editor = registration ? registration->View().Editor() : nullptr;
    if (auto* window = editor ? qobject_cast<CTesmoEV*>(editor->Widget()) : nullptr) {
        if (readOnly)
            window->DisableIme();
        else
            window->RestoreIme();
    }
}
bool DocumentForView::IsLocked() const
{
    return m_doc.WriteProtectionLocked();
}
bool DocumentForView::IsEditLocked(bool beep) const
{
    return m_doc.IsEditLocked(beep);
}
std::uint32_t DocumentForView::TextLength() const
{
    return m_doc.TextLength();
}

bool DocumentForView::GetWholeText(QString& text) const
{
    // The document's own answer is its modified flag; copying the text cannot fail.
    m_doc.GetWholeText(text);
    return true;
}

void DocumentForView::SetModifiedFlag(bool modified)
{
    m_doc.SetModifiedFlag(modified);
}
void DocumentForView::SetMessagePosition(std::uint32_t position)
{
    m_doc.SetMessagePosition(position);
}
void DocumentForView::SetHeaderRowWord(std::uint32_t rows)
{
    m_doc.SetHeaderRowWord(rows);
}
std::uint32_t DocumentForView::HeaderRowWord() const
{
    return m_doc.HeaderRowWord();
}
int DocumentForView::PendingInsertCount() const
{
    // The document counts unsigned and the view takes an int; the cap keeps a count above INT_MAX
    // from turning negative.
    return int(std::min<std::uint32_t>(m_doc.PendingInsertCount(), INT_MAX));
}
int DocumentForView::PendingDeleteCount() const
{
    return int(std::min<std::uint32_t>(m_doc.PendingDeleteCount(), INT_MAX));
}
std::uint32_t DocumentForView::WindowWrapColumn() const
{
    return m_doc.WindowWrapColumn();
}
void DocumentForView::SetWindowWrapColumn(std::uint32_t column)
{
    m_doc.SetWindowWrapColumn(column);
}

void DocumentForView::ReloadEditorSettings(std::uint32_t wrapColumn, bool keepFont)
{
    m_doc.ReloadEditorSettings(wrapColumn, keepFont);
}

void DocumentForView::ApplyFolderDisplaySettings(const QString& folder, bool useDefaults)
{
    m_doc.ApplyFolderDisplaySettings(folder, useDefaults);
}

void DocumentForView::ApplyDisplaySettings(const LogFontRecord& font)
{
    m_doc.ApplyDisplaySettings(font);
}

void DocumentForView::PublishJapaneseFontFlag()
{
    m_doc.PublishJapaneseFontFlag();
}
bool DocumentForView::UsesSmoothScroll() const
{
    return m_doc.UseSmoothScroll();
}
int DocumentForView::AccountIndex() const
{
    return m_doc.GetEditAccountIndex();
}
QString DocumentForView::PathName() const
{
    return m_doc.PathName();
}
QString DocumentForView::Title() const
{
    return m_doc.Title();
}
std::uint32_t DocumentForView::CharacterCode() const
{
    return m_doc.CharacterCode();
}
std::uint32_t DocumentForView::LineEndKind() const
{
    return m_doc.LineEndKind();
}

QStringList DocumentForView::AttachmentPaths() const
{
    const ParsedMessageRecord& header = m_doc.HeaderSet();
    QStringList paths;
    // The stored count is clamped to the array, so a negative count gives an empty list and one
    // too large does not read past the last slot.
    for (int i = 0; i < std::clamp(header.attachmentCount, 0, ParsedMessageRecord::kMaxAttachments); ++i)
        paths.append(header.attachmentPaths[i]);
    return paths;
}

void DocumentForView::SetAttachmentPaths(const QStringList& paths)
{
    ParsedMessageRecord& header = m_doc.HeaderSet();
    // Paths beyond kMaxAttachments are dropped without notice; a caller that must keep them has to
    // check the number first.
    const int count = int(std::min<qsizetype>(paths.size(), ParsedMessageRecord::kMaxAttachments));
    for (int i = 0; i < count; ++i)
        header.attachmentPaths[i] = paths[i];
    // Slots behind the new count keep their old strings. The count alone says which entries are
    // valid, so readers must go by it, as AttachmentPaths does.
    header.attachmentCount = count;
}

ViewDocument::FontDescription DocumentForView::DisplayFont() const
{
    const LogFontRecord& font = m_doc.Layout().font;
    FontDescription description;
    // Height and weight are handed on as stored, with no conversion to points or to Qt's weights;
    // the receiver must read them in the font record's own units.
    description.height = font.height;
    description.weight = font.weight;
    description.italic = font.italic != 0;
    description.face = font.FaceName();
    return description;
}

void DocumentForView::SetJapaneseFontFlag(bool japanese)
{
    m_doc.SetShiftJisFontFlag(japanese);
}
bool DocumentForView::CloseWithoutSaving() const
{
    return m_doc.closeWithoutPrompt;
}

namespace {

// The header set's list of the numbered address list, with its count; null for another number.
QString* AddressEntries(ParsedMessageRecord& header, int list, int*& count)
{
    // Reading and writing share this one mapping from list number to array and count, so a new
    // list needs adding only here. The pointers lead into the header set itself: writing through
    // them changes the document.
    switch (list) {
    case kReplyToList:
        count = &header.replyToCount;
        return header.replyTo;
    case kToList:
        count = &header.toCount;
        return header.to;
    case kCcList:
        count = &header.ccCount;
        return header.cc;
    case kBccList:
        count = &header.bccCount;
        return header.bcc;
    default:
        count = nullptr;
        return nullptr;
    }
}

}  // namespace

QStringList DocumentForView::AddressList(int list) const
{
    int* count = nullptr;
    const QString* entries = AddressEntries(m_doc.HeaderSet(), list, count);
    QStringList addresses;
    if (!entries)
        return addresses;
    // As with the attachments, the stored count is not relied on beyond the array's size.
    for (int i = 0; i < std::clamp(*count, 0, ParsedMessageRecord::kMaxAddresses); ++i)
        addresses.append(entries[i]);
    return addresses;
}

void DocumentForView::SetAddressList(int list, const QStringList& addresses)
{
    int* count = nullptr;
    QString* entries = AddressEntries(m_doc.HeaderSet(), list, count);
    // An unknown list number leaves the header set unchanged, and AddressList answers it with an
    // empty list.
    if (!entries)
        return;
    *count = int(std::min<qsizetype>(addresses.size(), ParsedMessageRecord::kMaxAddresses));
    for (int i = 0; i < *count; ++i)
        entries[i] = addresses[i];
}

bool DocumentForView::RunDocumentCommand(int id)
{
    // This command belongs to the tree's property dialog rather than to the document, so it is
    // taken out before the document sees it. It is reported as handled however the dialog ends.
    if (id == UsualItemPropertiesCommand) {
        CTesmoTree::RunPropertyDialog(QApplication::activeWindow());
        return true;
    }
    return m_doc.OnCommand(id);
}

bool DocumentForView::UpdateDocumentCommand(int id, bool& enabled) const
{
    if (id == UsualItemPropertiesCommand) {
        // The return value says that the command is known here; whether it can be used depends on
        // the document having a tree.
        enabled = m_doc.FindTesmoTree() != nullptr;
        return true;
    }
    return m_doc.UpdateCommand(id, enabled);
}

// ---- The editing window

EditorForView::EditorForView(CTesmoDoc& doc, QWidget* parent) : m_doc(doc), m_view(qobject_cast<CTesmoView*>(parent))
{
    // The window asks its host for the font while it is made: the view is known by then.
    m_window = new CTesmoEV(doc, this, parent);
    // The window gets the address of a member of this object, which is why the destructor deletes
    // the window while the members still exist.
    m_window->SetInputNeighbours(&m_inputNeighbours);
}

EditorForView::~EditorForView()
{
    // Deleting null does nothing, so no test of m_window is needed.
    delete m_window.data();
}

QWidget* EditorForView::Widget()
{
    return m_window.data();
}

void EditorForView::ReplaceAllText(const QString& text, int headerLines)
{
    if (!m_window)
        return;
    // A negative header line count becomes 0 before the conversion to unsigned; -1 would otherwise
    // turn into 4294967295.
    m_window->ReplaceAllText(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()), true, false,
                             true, std::uint32_t(std::max(0, headerLines)));
}

void EditorForView::BindDocumentState(bool relayout)
{
    if (m_window)
        m_window->BindDocumentState(relayout);
}

void EditorForView::InsertText(std::uint32_t offset, const QString& text, bool redraw, bool moveCaret)
{
    if (m_window && !text.isEmpty())
        m_window->InsertText(offset, reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()),
                             redraw, moveCaret);
}

void EditorForView::DeleteText(std::uint32_t offset, std::uint32_t count, bool moveCaret)
{
    // An offset behind the end is moved back to the end of the text. The count is passed on as
    // given.
    if (m_window)
        m_window->DeleteText(std::min(offset, m_doc.TextLength()), count, true, false, moveCaret);
}

void EditorForView::InsertWithUndo(std::uint32_t offset, const QString& text)
{
    // The document's text hint that inserts at a place records the insertion as typing does.
    if (m_window && !text.isEmpty())
        CarryOutTextHint(m_doc, m_window->WindowEdits(), UpdateHintInsertAtCaret, quintptr(text.utf16()), offset);
}

void EditorForView::TakeRowTables()
{
    // False binds the window to the document's state without a new layout, for row tables that are
    // already made; LayoutRange passes true to have the rows made again.
    if (m_window)
        m_window->BindDocumentState(false);
}

void EditorForView::LayoutRange(std::uint32_t /*offset*/, std::uint32_t /*length*/)
{
    // The rows of a range depend on the rows before it: the whole text is laid out again.
    if (m_window)
        m_window->BindDocumentState(true);
}

void EditorForView::Redraw()
{
    if (m_window)
        m_window->Redraw();
}

void EditorForView::RestoreCaret()
{
    if (!m_window)
        return;
    // The caret is set to the very place it already has; the call is for its effect on the
    // display, not for a move.
    const TextCell caret = m_window->Caret();
    m_window->SetCaret(caret.column, caret.row, true, false);
}

QPoint EditorForView::CaretPoint() const
{
    if (!m_window)
        return {};
    // The cell's point is relative to the viewport, the scrolled area inside the window. Mapping
    // it gives the point in the window's own coordinates, which is what users of Widget() can work
    // with.
    return m_window->viewport()->mapTo(m_window.data(), m_window->ColumnRowToPoint(m_window->Caret()));
}

std::uint32_t EditorForView::CaretOffset() const
{
    if (!m_window)
        return 0;
    int beyond = 0;
    std::uint32_t offset = m_window->CaretOffset(&beyond);
    // A caret behind the row's last character stands at the row's end.
    if (beyond != 0)
        m_window->StepForward(offset);
    return offset;
}

std::uint32_t EditorForView::GetWindowWrapColumn() const
{
    return m_window ? m_window->GetWindowWrapColumn() : 0;
}

std::uint32_t EditorForView::RowCount() const
{
    return m_doc.RowCount();
}

std::uint32_t EditorForView::LogicalLineCount() const
{
    // Without row flags the loop does not run and the answer is 1, so a text without a layout
    // still counts as one line.
    const std::uint16_t* flags = m_doc.RowFlags();
    std::uint32_t lines = 1;
    // Only the flag value 1 adds a line: the flags 0, 1, 0, 1 make three lines out of four rows.
    for (std::uint32_t row = 0; flags && row < m_doc.RowCount(); ++row)
        lines += flags[row] == 1 ? 1 : 0;
    return lines;
}

void EditorForView::TakeSelectionAsFindText()
{
    if (m_window)
        m_window->TakeSelectionAsFindRange();
}

void EditorForView::FindNext(bool forward)
{
    if (m_window)
        m_window->FindNext(forward);
}

bool EditorForView::FindInNextMessage(const QString& text, bool forward, bool matchCase)
{
    // The search goes through the neighbours of the message view and not through m_window, so it
    // works without an editing window.
    return TheMessageViewNeighbours().FindTextInFolder(text, forward, matchCase);
}

bool EditorForView::RunCommand(int id)
{
    // False tells the caller that the command was not taken, so it may offer it elsewhere.
    if (!m_window)
        return false;
    // The groups are asked in turn and the first that takes the command ends the search. Each call
    // carries the command out, so this chain must not be used just to ask whether a command is
    // known.
    if (m_window->RunMarkCommand(id) || m_window->RunJumpCommand(id) || m_window->ConvertSelection(id)
        || m_window->RunClipCommand(id) || m_window->RunReformatCommand(id) || m_window->RunReadingCommand(id))
        return true;
    switch (id) {
    case EditCopyCommand:
        m_window->Copy();
        return true;
    case EditCutCommand:
        m_window->Cut();
        return true;
    case EditPasteCommand:
        m_window->Paste();
        return true;
    case EditUndoCommand:
        // The lock is asked with its beep on, so a refused undo can be heard. The command still
        // counts as handled, which keeps it from being offered to anyone else.
        if (!m_doc.IsEditLocked(true))
            m_window->OnEditUndo();
        return true;
    case EditRedoCommand:
        if (!m_doc.IsEditLocked(true))
            m_window->OnEditRedo();
        return true;
    case SetAnchorCommand:
        m_window->OnSetAnchor();
        return true;
    case SelectBetweenAnchorsCommand:
        m_window->OnSelectBetweenAnchors();
        return true;
    case kCloseWithoutSavingCommand:
        m_window->OnCloseWithoutSaving();
        return true;
    case kSpellCheckCommand:
        m_window->OnSpellCheck();
        return true;
    default:
        // Commands no case names go to the window's composition commands, whose answer decides
        // whether the command was known at all.
        return m_window->RunCompositionCommand(id);
    }
}

int EditorForView::PlayMacroOperation(int kind, int command, const QByteArray& data)
{
    if (!m_window)
        return 0;
    // A recorded command goes to the view, which hands the editor's own on to it.
    if (kind == OperationCommand) {
        // The view comes first because a recorded command may be one of the view's own. Without a
        // view only the editor's commands can be replayed.
        if (m_view)
            return m_view->OnCommand(command) ? 1 : 0;
        return RunCommand(command) ? 1 : 0;
    }
    // Operations other than commands are played by the window directly, with their recorded data.
    return m_window->PlayOperation(kind, command, data);
}

// The return value says whether the command was answered; enabled and checked hold the state.
// Cases that return true without touching checked leave it as the caller set it.
bool EditorForView::UpdateCommand(int id, bool& enabled, bool& checked)
{
    if (!m_window)
        return false;
    // Unlike the chain in RunCommand, these calls report the state. Marks, jumps and conversions
    // have no call here and are answered in the switch below.
    if (m_window->UpdateClipCommand(id, enabled) || m_window->UpdateReformatCommand(id, enabled, checked)
        || m_window->UpdateReadingCommand(id, enabled, checked))
        return true;
    switch (id) {
    case EditCopyCommand:
    case EditCutCommand:
        // Copy and cut share one test, and only the selection counts in it.
        enabled = m_window->SelectionActive();
        return true;
    case EditPasteCommand: {
        // The clipboard may give no data object at all, so the pointer is tested before it is
        // asked for text.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        enabled = data && data->hasText();
        return true;
    }
    case EditUndoCommand:
        // Undo and redo are judged by the window's own edit record, the one that InsertWithUndo
        // adds to.
        enabled = CanUndo(m_window->WindowEdits());
        return true;
    case EditRedoCommand:
        enabled = CanRedo(m_window->WindowEdits());
        return true;
    case SetAnchorCommand:
    case kCloseWithoutSavingCommand:
    case FindDialogCommand:
    case ReplaceDialogCommand:
    case LineMarkToggleCommand:
    case LineMarkNextCommand:
    case LineMarkPreviousCommand:
    case LineMarkClearAllCommand:
    case MarkedStringToggleCommand:
    case MarkedStringNextCommand:
    case MarkedStringPreviousCommand:
    case MarkedStringClearAllCommand:
        enabled = true;
        return true;
    case SelectBetweenAnchorsCommand:
        enabled = m_window->OnUpdateSelectBetweenAnchors();
        return true;
    case kSpellCheckCommand:
        // An empty text leaves nothing to check.
        enabled = m_window->Document().TextLength() > 0;
        return true;
    case OverwritePaneId:
        enabled = m_window->OnUpdateOverwritePane();
        return true;
    case kJumpCommand:
    case InsertDateCommand:
    case InsertTimeCommand:
    case InsertStringCommand:
        enabled = true;
        return true;
    case ReadOnlyPaneId:
        enabled = m_window->OnUpdateReadOnlyPane();
        return true;
    default:
        // The conversions need characters selected (not a box).
        if (CTesmoEV::IsConversionCommand(id)) {
            // The test for a kind of selection matters only while one is active, so both
            // conditions are needed. A box selection leaves the conversions disabled.
            enabled = m_window->SelectionActive() && m_window->SelectionKind() == SelectionCharacters;
            return true;
        }
        return m_window->UpdateCompositionCommand(id, enabled, checked);
    }
}

QFont EditorForView::ViewFont() const
{
    // Without a view, as when the parent given to the constructor was no CTesmoView, the host's
    // default font is used.
    return m_view ? m_view->ViewFont() : EditorViewHost::ViewFont();
}

bool EditorForView::PageForReading(bool forward, int overlap)
{
    // False also stands for a missing window, so a caller cannot tell that from a window that did
    // not scroll.
    return m_window && m_window->ScrollForReading(forward ? ScrollLineDown : ScrollLineUp, overlap, true);
}

bool EditorForView::ShowsTop() const
{
    // A missing window counts as showing the top, since there is nothing above to scroll back to.
    return !m_window || m_window->TopRow() == 0;
}

std::array<int, 3> EditorForView::ReadingPlace() const
{
    if (!m_window)
        return {0, 0, 0};
    const TextCell caret = m_window->Caret();
    // The order is top row, caret row, caret column, the same as the parameters of PlaceReading,
    // so a saved place can be handed back as it is.
    return {m_window->TopRow(), caret.row, caret.column};
}

bool EditorForView::PlaceReading(int topRow, int caretRow, int caretColumn)
{
    if (!m_window)
        return false;
    // Scrolling comes before the caret is set, so the caret is placed in a window that already
    // shows the wanted rows. Negative values become 0; an upper bound is not applied here.
    m_window->ScrollVertically(ScrollThumbPosition, std::max(topRow, 0));
    // SetCaret takes the column first, the other way round from this method's parameters.
    m_window->SetCaret(std::max(caretColumn, 0), std::max(caretRow, 0), true, true);
    // The goal is taken from the caret as the window reports it after the move, not from the
    // values asked for.
    m_window->SetGoal(m_window->Caret());
    return true;
}

bool EditorForView::IsMainMessageView() const
{
    // The test is for identity: a second view of the same class is not the main one.
    return m_view && m_view.data() == MailMessageView();
}

bool EditorForView::IsMessageEditMode() const
{
    return m_view && m_view->IsMailEditMode();
}

bool EditorForView::RestoreMailWindowPanes()
{
    return m_window && m_window->RestoreMailWindowPanes();
}

void EditorForView::TurnMailEditOff()
{
    if (!m_view || !m_view->IsMailEditMode())
        return;
    // The edited text is saved first, while the view is still in edit mode; only then does the
    // document get the mark that ReadOnlyWord reports.
    m_view->SaveEditedMessageToFolder();
    m_doc.SetPlainFileMark(true);
}

void EditorForView::ShowConvertedMessage(const QString& text, int headerLines)
{
    if (!m_view)
        return;
    m_view->ShowMessageText(text, headerLines);
    // The mark is set after the text is shown, so it applies to the converted text and not to the
    // one it replaces.
    m_view->SetConvertedText(true);
}

void EditorForView::CaretMoved(const TextCell& caret)
{
    // The window calls while it is being made, before the view holds it.
    if (!m_view || !m_window)
        return;
    // m_barTopRow is the top row the line ruler last followed. With the window at row 12 and the
    // ruler at 10, the ruler scrolls by 2 and 12 is remembered. If VerticallyScrolled has already
    // done this, the rows are equal and nothing scrolls twice.
    if (m_window->TopRow() != m_barTopRow) {
        m_view->ScrollLineRulerRows(m_window->TopRow() - m_barTopRow);
        m_barTopRow = m_window->TopRow();
    }
    m_view->MoveRulerMarks(caret.column, caret.row);
    const PositionPaneTexts texts = m_window->CaretPositionTexts();
    SetBoundPaneText(LinePaneId, texts.line);
    SetBoundPaneText(ColumnPaneId, texts.columnHigh);
    SetBoundPaneText(ThirdPositionPaneId, texts.columnLow);
    if (DisplayCharCode != 0) {
        int beyond = 0;
        const std::uint32_t offset = m_window->CaretOffset(&beyond);
        // Behind the row's last character there is no character to show, so the pane is emptied
        // instead of naming the character before the caret.
        SetBoundPaneText(CaretCodePaneId, beyond != 0 ? QString() : m_window->GetCharCodeText(offset));
    }
}

void EditorForView::ShowCharacterCount()
{
    if (!m_window)
        return;
    constexpr qsizetype kShortCount = 9;
    constexpr qsizetype kCentredWidth = 13;
    QString text = FormatNumberWithCommas(qint64(m_doc.TextLength()));
    // A short count gets a trailing blank before it is centred. A count shown as "1,234" grows to
    // six characters and then gets (13 - 6) / 2 = 3 blanks in front.
    if (text.size() <= kShortCount)
        text += u' ';
    // The inner minimum keeps the difference from going negative for a text wider than the pane's
    // 13 characters, which then gets no blanks.
    text.prepend(QString((kCentredWidth - std::min(kCentredWidth, text.size())) / 2, u' '));
    SetBoundPaneText(MacroPaneId, text);
}

void EditorForView::SetBoundPaneText(int paneId, const QString& text) const
{
    // Qt widgets may be used only on the application's own thread. Any other thread leaves the
    // text with the main frame and returns before the walk through the parents.
    if (QThread::currentThread() != qApp->thread()) {
        if (CMainFrame* frame = TheMainFrame())
            frame->PostPaneText(paneId, text);
        return;
    }
    // The nearest edit frame around the view owns the text. The main frame is used only when the
    // walk finds no edit frame.
    for (QWidget* w = m_view ? m_view->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CEditFrame*>(w)) {
            if (CTesmoStatusBar* bar = frame->StatusBar()) {
                // A negative index means that this bar has no such pane; the text is then dropped.
                if (const int index = bar->CommandToIndex(paneId); index >= 0)
                    bar->SetPaneText(index, text);
            }
            // Returning even without a bar or pane keeps the text of a separate window out of the
            // main frame's bar.
            return;
        }
    }
    if (CMainFrame* frame = TheMainFrame())
        frame->SetPaneTextNow(paneId, text);
}

void EditorForView::VerticallyScrolled(int rows)
{
    if (!m_view || !m_window)
        return;
    // The new top row is remembered before the ruler moves, so a CaretMoved that follows finds
    // nothing left to scroll.
    m_barTopRow = m_window->TopRow();
    m_view->ScrollLineRulerRows(rows);
}

void EditorForView::SmoothScrollStep(int pixels, int remainder)
{
    // m_barTopRow stays as it is during the steps; it counts whole rows, while these are pixels.
    if (m_view)
        m_view->ScrollLineRulerPixels(pixels, remainder);
}

void EditorForView::HorizontallyScrolled()
{
    if (m_view)
        m_view->RedrawRuler();
}

// ---- The parts

std::unique_ptr<ViewEditor> EditorMessageViewParts::CreateEditor(ViewDocument& document, QWidget* parent)
{
    // The editing window needs the document itself, which only this implementation of ViewDocument
    // can give. Any other implementation gets no editor, and the caller must be ready for null.
    auto* ours = dynamic_cast<DocumentForView*>(&document);
    if (!ours)
        return nullptr;
    return std::make_unique<EditorForView>(ours->Doc(), parent);
}

EditorMessageViewParts* InstallMessageViewParts()
{
    // The static object is made on the first call and outlives the calls, so the registered
    // pointer stays valid after the return. Calling again registers the same object.
    static EditorMessageViewParts parts;
    SetMessageViewParts(&parts);
    return &parts;
}

// ---- The document's hints

void MessageDocumentView::OnUpdate(CTesmoDoc& doc, int hint, quintptr arg)
{
    // The document sends its texts as UTF-16 units (NUL-terminated, or the pending count of them);
    // the view takes a QString.
    const auto* units = reinterpret_cast<const char16_t*>(arg);
    QString text;
    switch (hint) {
    case UpdateHintAppendText:
    case UpdateHintInsertAtEnd:
    case UpdateHintInsertBeforeSignature:
    case UpdateHintInsertAtCaret:
        if (!units) {
            // A missing text is passed on as 0, not as a pointer to an empty string, so the view
            // can tell the two apart.
            m_view.OnUpdate(hint, 0);
            return;
        }
        text = QString::fromUtf16(units);
        // The view gets the address of a local string, which is gone when this method returns. It
        // must copy the text if it needs it later.
        m_view.OnUpdate(hint, quintptr(&text));
        return;
    case UpdateHintAppendPending:
    case UpdateHintFillPending:
        if (!units) {
            m_view.OnUpdate(hint, 0);
            return;
        }
        // Pending text is read by its count and not up to a NUL, so the count must still belong to
        // the units that arg points to.
        text = QString::fromUtf16(units, qsizetype(std::min<std::uint32_t>(doc.PendingInsertCount(), INT_MAX)));
        m_view.OnUpdate(hint, quintptr(&text));
        return;
    default:
        // Hints that carry no text pass through with their argument unchanged. A new hint that
        // carries text needs a case above, or the view would take raw units for a QString.
        m_view.OnUpdate(hint, arg);
        return;
    }
}

void MessageDocumentView::ActivateFrame()
{
    // The walk ends at the nearest MDI child window around the view. A view outside an MDI area
    // reaches no such window and nothing happens.
    for (QWidget* widget = m_view.parentWidget(); widget; widget = widget->parentWidget()) {
        auto* child = qobject_cast<QMdiSubWindow*>(widget);
        if (!child)
            continue;
        // Only a minimized window is restored; a maximized one keeps its state.
        if (child->isMinimized())
            child->showNormal();
        if (QMdiArea* area = child->mdiArea())
            area->setActiveSubWindow(child);
        return;
    }
}

void MessageDocumentView::ShowCaretAgain()
{
    m_view.RestoreCaret();
}

std::uint32_t MessageDocumentView::WrapColumnFromWidth() const
{
    // 0 stands for no editor, the same answer the editor gives when it has no window.
    return m_view.Editor() ? m_view.Editor()->GetWindowWrapColumn() : 0;
}

namespace {

// Lives as a child of the view: the document interface the view was made over, and the
// view's registration with the document, which ends before the document interface goes.
class MessageViewBinding final : public QObject {
public:
    MessageViewBinding(CTesmoDoc& doc, std::unique_ptr<DocumentForView> document, CTesmoView& view)
        : QObject(&view), m_doc(doc), m_document(std::move(document)), m_forward(view)
    {
        // From here on the document's hints reach the view through m_forward, so the view must be
        // complete by the time a binding is made.
        m_doc.AddView(&m_forward);
        // The view deletes its editing window first thing as it goes; children like this one go
        // only after the view's own part is gone. No hint may reach the view in between.
        if (view.Editor() && view.Editor()->Widget())
            connect(view.Editor()->Widget(), &QObject::destroyed, this, [this] { m_doc.RemoveView(&m_forward); });
    }
    // After the view's window has gone, this removes the same registration a second time, so
    // RemoveView has to accept a view it no longer holds. Without an editing window this is the
    // only removal.
    ~MessageViewBinding() override { m_doc.RemoveView(&m_forward); }

private:
    // The document is held by reference and used in the destructor, so it must outlive the view.
    CTesmoDoc& m_doc;
    // Members are destroyed in reverse order: m_forward goes before the document interface.
    std::unique_ptr<DocumentForView> m_document;
    MessageDocumentView m_forward;
};

}  // namespace

std::unique_ptr<CTesmoView> CreateMessageView(CTesmoDoc& doc, QWidget* parent)
{
    // The interface is made first because the view is created over it. If no view results, it is
    // freed on the early return.
    auto document = std::make_unique<DocumentForView>(doc);
    std::unique_ptr<CTesmoView> view = CTesmoView::Create(*document, parent);
    if (!view)
        return nullptr;
    // The binding belongs to the view as its QObject child, so nothing here deletes it. Moving the
    // pointer leaves the interface object where it is, and a reference the view holds to it stays
    // valid.
    new MessageViewBinding(doc, std::move(document), *view);
    return view;
}
