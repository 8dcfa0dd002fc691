#pragma once
// CTesmoEV: the program's own text-editing window. It shows and edits the text of one document on
// a grid of cells (one or two columns per character, one row per display row), keeps the caret as
// a (column, row) cell and a character selection as offsets, and paints everything itself in
// paintEvent: every change asks for a repaint of the cells it touched, so the picture after any
// sequence of edits equals a full repaint.
//
// The row model is EditorTextLayout's; this class adds the window: font metrics and margins,
// caret, selection, scrolling, the editing primitives with undo, the clipboard and painting.
// Files: tesmo_ev_window.cpp (creation, binding, sizing, caret, selection, conversions),
// editor_editing_window.cpp (insertion, deletion, typing, clipboard), editor_cell_colours_window.cpp
// (cell attributes and colouring), editor_painting_window.cpp (painting).

#include "resources/menu_table.h"
#include "editor/text/text_edit_primitives.h"
#include "editor/view/caret_position_texts.h"
#include "editor/view/editor_display.h"
#include "editor/view/text_layout.h"
#include "platform/text_metrics.h"
#include "platform/window_timers.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <QRegion>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

class QPainter;
class QPaintDevice;
class QKeyEvent;
class QInputMethodEvent;
class QMouseEvent;
class QWheelEvent;
class CTesmoEV;
class QMimeData;
class CFRDialog;
class ReplaceStopCheck;

// What the window needs of the view that hosts it (its parent: the composer's view or the mail
// window's message view). Without a host the window is a composition editor with its own font.
class EditorViewHost {
public:
    virtual ~EditorViewHost() = default;
    // The view font; the window takes its metrics.
    virtual QFont ViewFont() const;
    // The window belongs to the main window's message view, and that view's document is in edit
    // mode (the header rows are then protected unless EnableHeaderEdit is on).
    virtual bool IsMainMessageView() const { return false; }
    virtual bool IsMessageEditMode() const { return false; }
    // Wrapping follows the window's width.
    virtual bool WrapsAtWindowWidth() const { return false; }
    // The caret moved: the status bar, the rulers and the line-number bar follow it.
    virtual void CaretMoved(const TextCell& /*caret*/) {}
    // The text scrolled: by whole rows, one step of a smooth slide (the pixels moved, the
    // remainder still to go), or sideways.
    virtual void VerticallyScrolled(int /*rows*/) {}
    virtual void SmoothScrollStep(int /*pixels*/, int /*remainder*/) {}
    virtual void HorizontallyScrolled() {}
    // The character count of the status bar is shown again.
    virtual void ShowCharacterCount() {}
    // The main window's message goes back to read-only display (an edited text is stored first).
    virtual void TurnMailEditOff() {}
    // The view shows text, headerLines rows of it header, as a converted form of its message.
    virtual void ShowConvertedMessage(const QString& /*text*/, int /*headerLines*/) {}
    // A composition's text changed: the frame tells the plug-ins (event EditorPluginEventTextChanged).
    virtual void PostPluginEvent(int /*accountIndex*/, int /*event*/) {}
    // A find that missed in the mail window's message view goes on into the folder: the list
    // moves to the next (or previous) message holding the text; true when it did.
    virtual bool FindInNextMessage(const QString& /*text*/, bool /*forward*/, bool /*matchCase*/) { return false; }
};
inline constexpr int EditorPluginEventTextChanged = 1007;

// One unit's cell while a range is painted: column and row relative to the scroll position and
// the top row, and its colour (0 default; below 0x80000000 a text colour; bit 31 set: a background
// colour in the low 31 bits).
struct CellAttribute {
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::uint32_t colour = 0;
};
inline constexpr std::uint32_t CellBackgroundBit = 0x80000000u;
// The process-wide record buffer holds this many records; a longer range is cut to two fewer.
inline constexpr std::uint32_t CellAttributeCapacity = 30720;
inline constexpr std::uint32_t CellRangeLimit = 30718;

// Kinds of mark a cell may show.
inline constexpr int MarkLineEnd = 1;
inline constexpr int MarkTab = 2;
inline constexpr int MarkFullWidthBlank = 4;

// The columns kept beside a cell that sideways scrolling brings into view.
inline constexpr int kHScrollMarginColumns = 10;

// Whether any of the units lies above 255 (outside Latin-1).
bool ContainsNonLatin1(const char16_t* buffer, std::uint32_t count);

// Selection kinds.
inline constexpr int SelectionCharacters = 0;
inline constexpr int SelectionBox = 1;

// Typing replaces characters instead of inserting them (the Insert key toggles it); one flag for
// every editing window.
extern bool EditorOverwriteMode;

// The window's side of the seam that undo, redo and the text hints act through.
class EditorWindowEdits final : public TextEditPrimitives {
public:
    explicit EditorWindowEdits(CTesmoEV& window) : m_window(window) {}
    const CPsbManeger& Text() const override;
    std::uint32_t TextLength() const override;
    bool InsertText(std::uint32_t position, const char16_t* text, std::uint32_t count, bool moveCaret) override;
    void DeleteText(std::uint32_t position, std::uint32_t count, bool moveCaret) override;
    CTesmoRD& UndoStore() override;
    CTesmoRD& RedoStore() override;

private:
    CTesmoEV& m_window;
};

// ---- Keys, mouse and scrolling
// Key codes the key handler and the caret movement take (the keyboard's virtual-key numbers).
inline constexpr int KeyBackspace = 8;
inline constexpr int KeyTab = 9;
inline constexpr int KeyReturn = 13;
inline constexpr int KeyShift = 16;
inline constexpr int KeyControl = 17;
inline constexpr int KeyEscape = 27;
inline constexpr int KeySpace = 32;
inline constexpr int KeyPageUp = 33;
inline constexpr int KeyPageDown = 34;
inline constexpr int KeyEnd = 35;
inline constexpr int KeyHome = 36;
inline constexpr int KeyLeft = 37;
inline constexpr int KeyUp = 38;
inline constexpr int KeyRight = 39;
inline constexpr int KeyDown = 40;
inline constexpr int KeyInsert = 45;
inline constexpr int KeyDelete = 46;
inline constexpr int KeyMenu = 93;

// Scroll requests (the scroll bar's codes).
inline constexpr int ScrollLineUp = 0;
inline constexpr int ScrollLineDown = 1;
inline constexpr int ScrollPageUp = 2;
inline constexpr int ScrollPageDown = 3;
inline constexpr int ScrollThumbPosition = 4;
inline constexpr int ScrollThumbTrack = 5;
inline constexpr int ScrollTop = 6;
inline constexpr int ScrollBottom = 7;
inline constexpr int ScrollEnd = 8;
// The horizontal bar's codes share the numbers: line left/right, page left/right, thumb, left end, right end.

// What the key handler reports to the macro recorder: one operation per key, and the flags.
inline constexpr int OperationHome = 16;
inline constexpr int OperationEnd = 17;
inline constexpr int OperationPageUp = 18;
inline constexpr int OperationPageDown = 19;
inline constexpr int OperationRight = 20;
inline constexpr int OperationLeft = 21;
inline constexpr int OperationDown = 22;
inline constexpr int OperationUp = 23;
inline constexpr int OperationInsert = 24;
inline constexpr int OperationEscape = 25;
// Recorded operations beyond the keys: a command, typed text, a deletion, find and replace, find next.
inline constexpr int OperationCommand = 256;
inline constexpr int OperationTypedText = 272;
inline constexpr int OperationDeletion = 288;
inline constexpr int OperationFindReplace = 304;
inline constexpr int OperationFindNext = 305;
inline constexpr int OperationFlagExtended = 1;
inline constexpr int OperationFlagControl = 2;

// The window's timers.
inline constexpr int EditorTimerDragSelect = 1;
inline constexpr int EditorTimerAutoScroll = 3;
inline constexpr int EditorTimerDragScroll = 4;
inline constexpr int EditorDragSelectMs = 50;
inline constexpr int EditorDragScrollArmMs = 500;

// Commands the window sends on: the line-indent commands (TAB and Shift+TAB over a selection), the
// message list's delete, and the file commands that go to the view unchanged.
inline constexpr int CommandIndentLines = 32875;
inline constexpr int CommandUnindentLines = 32876;
inline constexpr int CommandDeleteMessages = 33131;
inline constexpr int CommandFileClose = 57602;
inline constexpr int CommandFileSave = 57603;
inline constexpr int CommandFileSaveAs = 57604;
inline constexpr int CommandFilePrint = 57607;
inline constexpr int CommandFilePrintPreview = 57609;
// The mail window's pane commands the window hands on: the view pane, the list pane, across the tree.
inline constexpr int MaximizeViewPaneCommand = 33204;
inline constexpr int MaximizeListPaneCommand = 33205;
inline constexpr int MaximizeHorizontalCommand = 33207;

// The window's own commands: select all, the context menus, the message commands.
inline constexpr int SelectAllCommand = 32803;
inline constexpr int GeneralContextMenuCommand = 32920;
inline constexpr int ReplyToClickedCommand = 34293;
inline constexpr int ComposeToSelectionCommand = 34294;
inline constexpr int ReplyToSelectionCommand = 34295;
inline constexpr int SubjectFromSelectionCommand = 34394;
inline constexpr int ExternalEditorCommand = 34400;
inline constexpr int QuotedPasteCommand = 34407;
inline constexpr int QuotedCopyCommand = 34408;
inline constexpr int HtmlEditorCommand = 34430;
inline constexpr int EndSelectionModeCommand = 34452;
inline constexpr int ToggleSelectionModeCommand = 34453;
inline constexpr int WatchAddressCommand = 34512;
inline constexpr int IgnoreAddressCommand = 34513;
inline constexpr int FetchMessageIdCommand = 34514;
inline constexpr int ClearSubjectCommand = 34669;
inline constexpr int CopySubjectCommand = 34670;
// The anchors and the usual-items pane's properties, which the composer's view carries out.
inline constexpr int SetAnchorCommand = 33221;
inline constexpr int SelectBetweenAnchorsCommand = 33222;
inline constexpr int UsualItemPropertiesCommand = 33731;
// The clipboard history's paste commands and the commands that only the macro recorder sees.
inline constexpr int PasteAsSelectedCommand = 33021;
inline constexpr int PasteFromHistoryCommand = 33023;
inline constexpr int PasteCurrentHistoryCommand = 33024;
inline constexpr int PasteNextHistoryCommand = 33025;
inline constexpr int PastePreviousHistoryCommand = 33026;
inline constexpr int CopyToMemoPadCommand = 33719;
// Reformatting the paragraph and its two switches.
inline constexpr int ReformatCommand = 33166;
inline constexpr int ToggleAutoReformatCommand = 33168;
inline constexpr int ToggleReformatIndentCommand = 33169;
inline constexpr int FirstRecordOnlyCommand = 33071;
inline constexpr int LastRecordOnlyCommand = 33074;
// The items of the address and message-id menu and of the URL menu.
inline constexpr int MenuAddToBookCommand = 33171;
inline constexpr int MenuWriteToAddressCommand = 33172;
inline constexpr int MenuCopyLinkCommand = 33740;
inline constexpr int MenuOpenUrlCommand = 33742;
inline constexpr int MenuCopyUrlCommand = 33743;
inline constexpr int MenuJumpToMessageIdCommand = 33790;
inline constexpr int MenuJumpToReferringCommand = 33791;

// The Message-ID the last right-click menu was opened on, which the main frame's id commands read.
QString& ClickedMessageId();

// The schemes a URL in the text begins with, in the order the finders try them.
inline constexpr std::array<std::u16string_view, 8> EditorUrlSchemes
    = {u"http:", u"https:", u"ftp:", u"gopher:", u"nntp:", u"news:", u"telnet:", u"file:"};

// What a link under the pointer is.
enum class EditorLinkKind { None, MessageId, Url, MailAddress };
struct EditorLink {
    EditorLinkKind kind = EditorLinkKind::None;
    QString text;
};

// What the keys and the mouse need of their surroundings: word moves, link clicks, the drag
// source, the reading keys of a document shown for reading, the panes of the composer, the
// message list and the macro recorder. The defaults do nothing: a word move is one character, no
// link is found, no drag starts, no reading key is taken.
class EditorInputNeighbours {
public:
    virtual ~EditorInputNeighbours() = default;
    // The next or the previous word start from offset.
    virtual std::uint32_t NextWordStart(const CTesmoEV& window, std::uint32_t offset) const;
    virtual std::uint32_t PreviousWordStart(const CTesmoEV& window, std::uint32_t offset) const;
    // A document shown for reading sees each key first; true when it took it.
    virtual bool ReadingKey(CTesmoEV& /*window*/, int /*key*/, bool /*shift*/, bool /*control*/) { return false; }
    // The reading page scroll (Space or a typed blank in a document shown for reading; Shift
    // reads backward).
    virtual void ReadingPageScroll(CTesmoEV& /*window*/, bool /*shift*/, bool /*control*/) {}
    // The link at a text offset, and a click on the cell that opens it.
    virtual EditorLink LinkAt(const CTesmoEV& /*window*/, std::uint32_t /*offset*/) const { return {}; }
    virtual void LinkClick(CTesmoEV& /*window*/, const TextCell& /*cell*/) {}
    // Drags the selected text out; the result is how it ended.
    enum class DragResult { Cancelled, Copied, Moved };
    virtual DragResult StartTextDrag(CTesmoEV& /*window*/, const QString& /*text*/) { return DragResult::Cancelled; }
    virtual void ContextMenuAtCaret(CTesmoEV& /*window*/) {}
    // The composer's panes and header bar; FocusAttachmentPane is false when the pane has no items.
    virtual void FocusTreePane(CTesmoEV& /*window*/) {}
    virtual bool FocusAttachmentPane(CTesmoEV& /*window*/) { return false; }
    virtual void FocusSubjectField(CTesmoEV& /*window*/) {}
    // A command for the window's view (file commands) or its frame (line indents).
    virtual void SendCommand(CTesmoEV& /*window*/, int /*id*/) {}
    // The frame's active window is a composer.
    virtual bool IsComposerActive() const { return false; }
    // The main window's message list takes a refused Delete: immediate deletion (Shift) or its delete
    // command; false when there is no list.
    virtual bool MessageListDelete(bool /*immediate*/) { return false; }
    // The frame runs a command (Escape then keeps the focus), or discards typed text.
    virtual bool CommandRunning() const { return false; }
    virtual bool DiscardsTyping() const { return false; }
    virtual void RecordOperation(int /*operation*/, int /*flags*/) {}
    // A record that carries data (the find records); the recorder without data keeps its kind.
    virtual void RecordOperationData(int operation, int flags, const QByteArray& /*data*/)
    {
        RecordOperation(operation, flags);
    }
    virtual void SetStatusText(const QString& /*text*/) {}
    // The input method's context of the window: its font, and the caret's point (in the window)
    // where the conversion window opens.
    virtual void SetImeCompositionFont(CTesmoEV& /*window*/, const QFont& /*font*/) {}
    virtual void SetImeConversionWindowPos(CTesmoEV& /*window*/, QPoint /*caret*/) {}
    // The window lost the focus: the document's other views are told.
    virtual void FocusLeft(CTesmoEV& /*window*/) {}
};

class CTesmoEV : public QAbstractScrollArea, public EditorTextLayout {
    Q_OBJECT
public:
    explicit CTesmoEV(CTesmoDoc& doc, EditorViewHost* host = nullptr, QWidget* parent = nullptr);
    ~CTesmoEV() override;

    TextEditPrimitives& WindowEdits() { return m_edits; }
    EditorViewHost* Host() const { return m_host; }

    // ---- Metrics and geometry (tesmo_ev_window.cpp)
    // Takes the host's font and recomputes character width, row height, tab pixels and margins.
    void TakeViewFont();
    int CharWidth() const { return m_charWidth; }
    int RowHeight() const { return m_rowHeight; }
    int FontHeight() const { return m_fontHeight; }
    int TabPixels() const { return m_tabPixels; }
    QPoint TextOrigin() const { return {m_originX, m_originY}; }
    int TopRow() const { return m_topRow; }
    int HorizontalScroll() const { return m_hScroll; }
    int VisibleRows() const { return m_visibleRows; }
    int VisibleColumns() const { return m_visibleColumns; }
    // The rows above this paragraph number are the message header.
    void SetHeaderLineCount(int count) { m_headerLineCount = count; }
    int HeaderLineCount() const { return m_headerLineCount; }

    int ColumnFromX(int x) const;
    TextCell PointToColumnRow(QPoint point) const;
    QPoint ColumnRowToPoint(const TextCell& cell) const;
    // The wrap column the window's width gives: the columns that fit, minus 5, when 15..255; else 0.
    std::uint32_t GetWindowWrapColumn() const;

    // ---- Measurement, caret and small services (editor_measurement_window.cpp)
    const TEXTMETRICW& TextMetrics() const { return m_textMetrics; }
    // The font is of variable pitch: every column-to-pixel conversion measures the characters.
    bool IsVariablePitch() const;
    // Pixels of one glyph (a code point), remembered per character for the window's font.
    qreal GetGlyphWidth(char32_t c) const;
    // Variable pitch: the glyph width of the full-width blank; else twice the average width.
    qreal GetFullWidthAdvance() const;
    // Pixels the unit at offset takes: one character width outside the text; a TAB to the next
    // tab stop; a CR two widths (one as the text's last unit); any other unit its glyph width and
    // the character spacing (the low half of a surrogate pair nothing, its pair took it).
    qreal GetCharAdvance(std::uint32_t offset) const;
    // Pixel x of offset from its row's start (*rowStart when given and not past offset, else the
    // offset's row start, which goes back into *rowStart); extra columns behind the line end.
    int XOfOffsetVariable(std::uint32_t offset, int extraColumns, std::uint32_t* rowStart = nullptr) const;
    int XOfColumnVariable(int column, int row) const;
    // The client point of a cell, and the cell of a client point (row kept to the text).
    QPoint CellToPointVariable(const TextCell& cell) const;
    TextCell PointToCellVariable(QPoint point) const;
    // The column whose left edge lies at or left of x (0 for x < 0).
    int ColumnFromXVariable(int x, int row) const;
    // The offset under x on row; *beyond the columns behind the line end.
    std::uint32_t OffsetFromXVariable(int x, int row, int* beyond, bool freeCursor) const;
    // Pixels from from to the end of to; pixels of count units from offset.
    int PixelWidthOfRangeVariable(std::uint32_t from, std::uint32_t to) const;
    int PixelWidthOfCharsVariable(std::uint32_t offset, std::uint32_t count) const;
    // Columns to scroll sideways so that the cell shows (negative: to the left), a margin of
    // kHScrollMarginColumns kept; 0 when it shows.
    int HScrollDeltaVariable(int column, int row) const;
    // The horizontal scroll bar's request for a variable-pitch font, kept in the scroll range.
    void OnHScrollVariable(int code, int position);
    // Display columns of the units from..to-1.
    int ColumnsOfRange(std::uint32_t from, std::uint32_t to) const;
    // The caret's shape for the mode, relative to its cell's top left (with BoxCaret on: the drop
    // point's bar during a drag, the whole cell in overwrite mode, else the cell's lower half).
    QRect CreateEditorCaret() const;
    // A drag over the window shows where the text would drop.
    void SetDropCaret(bool on);
    // The input method is kept out (read-only display) or let in again, its composition window
    // in the window's font at the caret.
    void DisableIme();
    void RestoreIme();
    // The caret target of an arrow key pressed with a selection.
    void GetArrowTarget(int key, bool box, std::uint32_t from, std::uint32_t to, TextCell& target);
    // Top row, horizontal scroll, caret column and row, selection active, box, start, end.
    using ViewState = std::array<std::int64_t, 8>;
    ViewState SaveViewState() const;
    void RestoreViewState(const ViewState& state);
    // The effective wrap column (DoAutoWrapping keeps it at most AutoWrappingColCount).
    int GetWrapColumn() const;
    // 1 when a selection is active; its kind and ends.
    int GetSelectionRange(bool& box, std::uint32_t& start, std::uint32_t& end) const;
    char16_t CharAtOrBlank(std::uint32_t offset) const;
    void CaretToTextStart();
    void CaretToTextEnd();
    // The Delete key's deletion with macro recording suspended.
    void DeleteUnrecorded();
    // The next (previous) marked string from the caret selected, at most to the end of its first
    // row; without one behind (before) the caret the first (last) unless noWrap. 1 when selected;
    // 0 with a beep when there are none.
    int GoToNextMarkedString(bool noWrap);
    int GoToPreviousMarkedString(bool noWrap);
    // The caret row's underline taken away by drawing the row's text again in the underline's
    // one-pixel strip (with EnReDispForOffUline on; outside a paint the strip is asked for).
    void RedrawRowWithoutUnderline(QPainter* painter, int row);
    // Range, page and position of a scroll bar set without a repaint.
    void SetScrollBarInfo(Qt::Orientation bar, int minimum, int maximum, int page, int position);

    // ---- Selection conversions (editor_conversions_window.cpp)
    static bool IsConversionCommand(int id);
    // Converts the character selection (case, width, kana, tabs); false for another command.
    bool ConvertSelection(int id);
    // The free-conversion table over the whole text: the converted text, put in place of the old
    // one (one undoable step) when inPlace.
    QString ApplyFreeConversion(bool inPlace);

    // ---- Jumps and text insertion (editor_jumps_window.cpp)
    // 32788, 32826-32828; false for another command.
    bool RunJumpCommand(int id);
    void OnJumpToLine();
    // The caret to the start of the line (a paragraph or a row, as the window counts lines),
    // centred; a beep for a line past the last or an empty text.
    bool JumpToLine(int lineIndex);
    // The row where the 0-based line starts, or -1.
    std::int32_t RowOfLineNumber(int lineIndex) const;
    // The tag line of the caret's paragraph: its file and 0-based line.
    bool ParseTagJumpLine(QString& path, int& lineIndex) const;
    // The row's paragraph becomes the highlighted tag-jump line (a wrapped row's middle beeps).
    void SetTagJumpLine(int row);
    void InsertDateOrTime(bool date);
    void OnInsertString();
    // The string, its "$" variables expanded, at the position (the insert dialog's index).
    bool InsertPreparedString(int position, const QString& prepared);

    // ---- Caret-row marks and small queries (editor_row_marks_window.cpp)
    // The caret row's underline and colours, drawn or taken away around a caret move (nothing
    // while DrawUnderLine and both caret-row colours are off); AtEnd only when the caret stands
    // on or below the last row (before undo and redo).
    void DrawCursorRowMarks();
    void EraseCursorRowMarks();
    void EraseCursorRowMarksAtEnd();
    // After the text lost rows: the vanished rows are painted empty when the old last one was
    // on the window, with the end-of-text mark and the caret-row marks again.
    void RepaintRemovedRows(std::uint32_t oldCount);
    // The caret's position in the window's pixels.
    void GetCaretPixel(QPoint& out) const;
    void MoveCaretToTextStartOrEnd(bool toStart);
    // The first occurrence of keyword in text (forward, with case when caseFlag), or null.
    static const QChar* FindKeywordInText(QStringView text, QStringView keyword, bool caseFlag);
    // False for a row past the row count; else whether last row and column still lie inside.
    bool IsRowRangeVisible(int row, int column, int lastRow) const;

    // ---- Caret
    TextCell Caret() const { return m_caret; }
    TextCell Goal() const { return m_goal; }
    void SetGoal(const TextCell& goal) { m_goal = goal; }
    // The caret's offset; *beyond gets the gap behind the row's last character.
    std::uint32_t CaretOffset(int* beyond = nullptr, bool freeCursor = false) const;
    void SetCaret(int column, int row, bool createCaret, bool noScroll);
    bool CaretShown() const { return m_caretShown; }
    void ShowCaret();
    void HideCaret();
    // Scrolls so that the cell is visible; nonzero when it had to scroll.
    int ScrollToMakeVisible(int column, int row, int mode);
    void UpdateScrollBars(int width = -1, int height = -1);

    // ---- Selection
    bool SelectionActive() const { return m_selActive != 0; }
    int SelectionKind() const { return m_selKind; }
    std::uint32_t SelectionStart() const { return m_selStart; }
    std::uint32_t SelectionEnd() const { return m_selEnd; }  // inclusive
    std::uint32_t SelectionAnchor() const { return m_selAnchor; }
    bool SelectionMode() const { return m_selectionMode != 0; }
    void SetSelectionMode(bool on) { m_selectionMode = on ? 1 : 0; }
    void CancelSelection(bool repaint);
    void ExtendSelection(std::uint32_t movingEnd, bool repaint, bool forgetLineAnchor);
    void SelectFromTo(const TextCell& anchor, const TextCell& end);
    // Whole rows selected from the line-number bar: without a selection the row alone (through its
    // line break), with one up to the row, the row first pressed staying inside; the caret goes
    // to the moving end.
    void SelectRowByBar(int row);

    // ---- Binding to the document (hints 16 and 17) and the hints the view forwards
    void BindDocumentState(bool relayout);
    void OnUpdate(int hint, quintptr arg);

    // ---- Editing (editor_editing_window.cpp)
    bool IsEditRefused() const;
    void ShowCharacterCount();
    int EnsureTextCapacity(std::uint32_t n);
    void InsertText(std::uint32_t offset, const char16_t* units, std::uint32_t count, bool redraw, bool moveCaret);
    void DeleteText(std::uint32_t offset, std::uint32_t count, bool redraw, bool noScroll, bool moveCaret);
    // Replaces count units at offset by units[0..n) in one step, redrawn, the caret left where it
    // stands: the text behind moves once and the rows are laid out once.
    void ReplaceText(std::uint32_t offset, std::uint32_t count, const char16_t* units, std::uint32_t n);
    // The selection after removed units at offset were replaced by inserted ones: moved when it
    // lies behind them, cancelled when removed units were part of it.
    void SelectionFollowsEdit(std::uint32_t offset, std::uint32_t removed, std::uint32_t inserted);
    int TypeText(const char16_t* units, std::uint32_t count, bool noRecord = false);
    int TypeOverwrite(const char16_t* units, std::uint32_t count);
    void InsertTextAtCaret(const char16_t* units, std::uint32_t count);
    void DeleteKey(int count, bool noScroll);
    void Copy();
    void Cut();
    void Paste(bool keepSelected = false);

    // ---- Clipboard history and paste commands (editor_clip_commands_window.cpp)
    // 33021, 33023-33026, 33071-33074; false for another command.
    bool UpdateClipCommand(int id, bool& enabled) const;
    bool RunClipCommand(int id);
    void OnPasteAsSelected();
    void OnPasteFromHistory();
    void OnPasteCurrentHistory();
    void OnPasteNextHistory();
    void OnPastePreviousHistory();
    void OnRecordOnlyCommand(int id);
    // 33719: the selected text, edited in CMemoCopyDialog, stored as a memo in the memo-pad
    // account's inbox.
    void CopyToMemoPad();
    // A NUL-terminated UTF-16 block of the n units, as the clipboard and a drag carry text; empty
    // (message 59399 shown) when it cannot be had.
    QByteArray TextToGlobalMemory(const char16_t* units, std::uint32_t n) const;
    // The selection's text as a drag offers it: a character selection from its start through its
    // end, with the LF of a final CR LF.
    void PutSelectionInDataSource(QMimeData& data) const;
    // Selects [start, end] (end the last selected unit) as a character selection, the caret behind
    // it; nothing unless end lies inside the text and start <= end.
    void SelectInsertedRange(std::uint32_t start, std::uint32_t end, bool hideCaret, bool noPaint);
    void CopyToClipboard(const char16_t* units, std::uint32_t count);
    // The same for a text already held in a string: a big text is shared, not copied again.
    void CopyToClipboard(const QString& text);
    // Blanks from the row's last character up to the caret column (free cursor): tabs where a
    // whole tab stop fits, spaces elsewhere (spaces only with soft tabs).
    QString PadToCaret(std::uint32_t rowLastChar, int gap) const;
    // Replaces the whole text (a message shown in the mail window's view, a signed or decrypted
    // text): the undo stores emptied, caret and selection at the top; the rows above bodyStart are
    // the message header. Nothing while editing is refused, unless skipLock.
    void ReplaceAllText(const char16_t* units, std::uint32_t count, bool skipLock, bool record, bool moveCaret,
                        std::uint32_t bodyStart);
    std::uint32_t BodyStart() const { return m_bodyStart; }

    // ---- Paragraph reformatting (editor_reformat_window.cpp)
    // A paragraph is a run of lines in which every line but the last is full; reformatting breaks
    // it again at the reformat width W, keeping its indent. Offsets are the paragraph's code units;
    // a range end is its last unit (the CR of a closing CR LF).
    // 33166, 33168, 33169; false for another command.
    bool UpdateReformatCommand(int id, bool& enabled, bool& checked) const;
    bool RunReformatCommand(int id);
    void OnReformat();
    void OnToggleAutoReformat();
    void OnToggleReformatIndent();
    // The explicit reformat from start's row to at least minEnd.
    void ReformatRange(std::uint32_t start, std::uint32_t minEnd);
    // Reformats the paragraph at offset (end: its known last unit, or null); the automatic
    // reformat passes chained. True when the text was replaced.
    bool ReformatParagraphAt(std::uint32_t offset, int width, const std::int64_t* end, int indentOverride,
                             bool chained);
    // The new text of [start, end] broken at width; caret is relative to start, in and out.
    // Empty: leave the range unchanged.
    QString FormatRange(std::uint32_t start, std::uint32_t end, int width, bool addCrLf, std::int64_t& caret,
                        int indentOverride);
    QString FormatRangeWithIndent(std::uint32_t start, std::uint32_t end, int width, bool addCrLf, std::int64_t& caret,
                                  int indentOverride);
    std::int64_t FindParagraphEnd(std::uint32_t offset, int width) const;
    // The last row of the paragraph before the one holding row, or -1 (the paragraph starts at 0).
    std::int64_t FindParagraphStartRow(std::uint32_t row, int width) const;
    int GetParagraphIndent(std::uint32_t row, int width, std::uint32_t& firstRow, int& extension) const;
    int MatchIndentPrefix(std::uint32_t offset) const;
    int IndentForDeletion(std::uint32_t offset, std::uint32_t length) const;
    bool IsWholeLineRange(std::uint32_t offset, std::uint32_t length) const;
    int GetLeadingWordWidth(std::uint32_t offset) const;
    // Whether the hard line break at the CR ends a full line (the next line continues it).
    bool CrReachesWrapColumn(std::uint32_t crOffset, int width) const;
    // The automatic reformat after an edit at offset, when DoAutoWrapping is on.
    void AutoReformatAfterInsert(std::uint32_t offset);
    // Asked before deleting length units at offset, run after it.
    struct PendingReformat {
        bool run = false;
        std::int64_t end = -1;
        int indentOverride = 0;
        std::uint32_t offset = 0;
    };
    PendingReformat PrepareReformatForDeletion(std::uint32_t offset, std::uint32_t length) const;
    void AutoReformatAfterDeletion(const PendingReformat& pending);

    // ---- Status panes and the plug-ins' text access (editor_status_window.cpp)
    // The texts of the line and column panes for the caret: with paragraph line numbers the
    // paragraph and the column from the paragraph's start.
    PositionPaneTexts CaretPositionTexts() const;
    // The code of the character at offset as the code pane shows it: four hexadecimal digits,
    // or two and two blanks for a one-byte character of a Japanese code; empty at the text end
    // or for a character the document's code cannot hold.
    QString GetCharCodeText(std::uint32_t offset) const;
    // The indicators " 上書" and " 書禁" are lit.
    bool OnUpdateOverwritePane() const;
    bool OnUpdateReadOnlyPane() const;
    // The character at the caret and a NUL into out (at least 3 units; a CR comes with its LF);
    // the units written, 0 when the caret stands past the end of its row.
    int GetCharAt(char16_t* out) const;
    // The start of a character selection, for a plug-in; false without text or such a selection.
    bool GetSelectionStartForPlugin(std::uint32_t& start) const;
    // A plug-in's text replaces the character selection (and stays selected) or the whole text,
    // as two undo records.
    void ReplaceForPlugin(const char16_t* units, std::uint32_t count);

    // ---- Anchors, close without saving and the input method (editor_anchors_window.cpp)
    // The document's two anchors: CountAnchors gives how many are set; SetAnchor stores an offset
    // (cut to the text) in the next slot and returns the slot.
    int CountAnchors() const;
    int SetAnchor(std::uint32_t offset);
    // At the caret (beyond its row's end it counts as the next character); from a character
    // selection: its start and one character behind its end.
    int SetAnchorAtCaret();
    void SetAnchorsFromSelection();
    // 1 when the text between the anchors was selected.
    int SelectBetweenAnchors();
    // The anchors follow an insertion (delta > 0) or deletion (delta < 0) at offset.
    void AdjustAnchors(std::uint32_t offset, std::int64_t delta);
    void OnSetAnchor();
    void OnSelectBetweenAnchors();
    bool OnUpdateSelectBetweenAnchors() const;
    void OnCloseWithoutSaving();
    // The input method's committed result; empty for none.
    static QString GetImeResultString(const QInputMethodEvent& event);
    // Lets the input method type into the window when it was kept out.
    void OpenImeIfClosed();

    // ---- Cell attributes and colours (editor_cell_colours_window.cpp)
    // Fills records for from..to (inclusive; the LF of a final CR too); returns the number filled.
    std::uint32_t BuildCellAttributes(std::uint32_t from, std::uint32_t to, std::span<CellAttribute> records) const;
    void ColorizeRow(std::uint32_t from, std::uint32_t to, std::span<CellAttribute> records) const;
    void ColorQuotedLines(std::uint32_t from, std::uint32_t to, std::span<CellAttribute> records) const;
    // The user's keywords and the extended keyword sets in their colours over the n units of text
    // that start at from (records[0] is from's cell).
    void ColorizeExtendedKeywords(std::uint32_t from, const char16_t* text, std::uint32_t n,
                                  std::span<CellAttribute> records) const;
    // Where a repaint that reaches offset must begin so that every coloured run is drawn whole.
    std::uint32_t ColourRunStart(std::uint32_t offset) const;
    // The start of the earliest run of ColorizeExtendedKeywords' words (within 30 units) that
    // starts before offset and reaches it; offset when none.
    std::uint32_t FindExtendedKeywordHit(std::uint32_t offset) const;
    // offset, moved back one unit when it would split a quote mark (or the full-width form of a
    // one-unit mark) from its first unit.
    std::uint32_t AdjustForQuoteMark(std::uint32_t offset) const;
    bool IsWholeWordAt(std::uint32_t offset, std::uint32_t length) const;

    // ---- Painting (editor_painting_window.cpp). Outside paintEvent (painter null) the drawing
    // operations ask for a repaint of the cells they cover.
    void DrawRange(std::uint32_t from, std::uint32_t to, bool selectedLook, QPainter* painter, bool currentRow);
    void RedrawRange(std::uint32_t from, std::uint32_t to);
    void RedrawRow(QPainter* painter, int row, bool currentRow);
    void InvertRange(std::uint32_t from, std::uint32_t to, QPainter* painter);
    void DrawMark(QPainter& painter, int kind, int x, int y);
    void DrawEofMark(QPainter* painter, bool prepared, bool erase, bool currentRow);
    // The background behind the end-of-text mark: the caret row's, the tag-jump or line-mark
    // colour of its row, or the plain one (always the plain one under a selection).
    EditorColour EofBackground(bool currentRow) const;
    void DrawUnderline(int row, QPainter* painter, bool draw);
    void ClearRowBackground(int row);
    void FillRangeBackground(std::uint32_t from, std::uint32_t to);
    void RepaintLineEndMarks();
    void Redraw();
    bool IsRowLineMarked(std::uint32_t row) const;
    // The region of the cells from..to, each row to the right end of the drawn area.
    QRegion RangeRegion(std::uint32_t from, std::uint32_t to) const;

    // ---- Keys, mouse and scrolling (editor_keys_window.cpp, editor_mouse_window.cpp,
    // editor_scrolling_window.cpp)
    void SetInputNeighbours(EditorInputNeighbours* neighbours);
    EditorInputNeighbours& InputNeighbours() const;
    // A key went down (key code, repeat count, the key's own auto-repeat) and a typed character.
    void OnKeyDown(int key, int repeat, bool autoRepeat);
    void OnChar(char16_t unit, int repeat, bool shift = false);
    // Typed text: a character with its surrogate pair, or an input method's result. One insertion
    // and one undo record.
    void OnTypedText(const QString& text, int repeat);
    void OnInputMethodResult(const QString& text);
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point);
    void OnMouseMove(Qt::MouseButtons buttons, QPoint point);
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point);
    void OnTimer(int id);
    void OnVScroll(int code, int position);
    void OnHScroll(int code, int position);
    void OnSetFocus();
    void OnKillFocus();
    void OnEditUndo();
    void OnEditRedo();
    bool OnUpdateUndo();
    bool OnUpdateRedo();
    bool OnUpdatePaste() const;
    // Close, Save, Save As, Print and Print Preview go to the view unchanged.
    void OnFilePrint(int id);
    // The target of a caret key (33 to 40) from the cell, with or without the free cursor; repeat
    // makes Up and Down move further at the window's edges.
    void ComputeCaretMove(int key, bool freeCursor, int column, int row, TextCell& target, bool repeat);
    // direction 1 down, 0 up; count 0 takes ScrollLineCount on repeat, else 1.
    void ScrollLines(int direction, bool repeat, int count);
    void ScrollVertically(int code, int position);
    // Reading by pages: direction ScrollLineUp or ScrollLineDown (a page when page is set, with
    // count rows of the old page kept), ScrollTop or ScrollBottom. True when the view could move;
    // at the top (up) or the end (down) nothing moves and the caller goes on to another message.
    bool ScrollForReading(int direction, int count, bool page);
    // 1 when a key-hold or middle-button scroll ran (it is stopped).
    int StopAutoScroll();
    bool IsModifierDown(int key) const;
    // Cancels any selection unless the movement extends it; true when it extends.
    bool CancelSelectionUnlessShift();
    void FocusTreePane();
    // False when the attachment pane has no items to take the focus.
    bool FocusAttachmentPane();
    bool VerticalBarShown() const { return m_vBarShown; }
    int VerticalScrollMax() const { return m_vScrollMax; }
    int HorizontalScrollMax() const { return m_hScrollMax; }
    bool DragSelecting() const { return m_dragSelecting; }
    int AutoScrollDirection() const { return m_autoScrollDirection; }
    void SetMiddleButtonScroll(bool on) { m_middleScroll = on; }
    bool MiddleButtonScrolling() const { return m_middleScroll; }
    // The wheel: deltas in eighths of a degree, 120 a notch. Smaller deltas (high-resolution
    // wheels, touchpads) add up until they make whole notches; each notch scrolls WheelLineCount
    // rows, down for negative deltas. A turn while an automatic scroll runs only stops it.
    void OnMouseWheel(Qt::KeyboardModifiers modifiers, int delta, QPoint point);
    // The middle button starts the automatic scroll around the click point (or stops a running one).
    void OnMButtonDown(QPoint point);
    // One tick of timer 3 in the middle-button scroll: the rows the pointer's distance from the
    // origin asks for (close to it, one row every fifth tick).
    void AutoScrollTick();
    // The marker at the middle-button scroll's origin, while one is shown (one for the process).
    static QWidget* AutoScrollOriginWindow();

    // ---- Reading and the mail window's panes (editor_reading_window.cpp)
    // 33703, 33704: the mail window's viewer reads on or back (a beep while the list is busy).
    void OnReadNextMail();
    void OnReadPreviousMail();
    // 33204, 33205, 33207: the mail window's pane commands; nothing outside it or in a composer.
    void OnMaximizeViewPane();
    void OnMaximizeListPane();
    void OnMaximizeHorizontal();
    // Those five commands and their states; false for another id.
    bool RunReadingCommand(int id);
    bool UpdateReadingCommand(int id, bool& enabled, bool& checked) const;
    // Tab, Esc and the Ctrl+arrow keys outside a composer: 1 when the focus moved to another
    // pane (the key is used up), 0 when the editor processes the key.
    int HandleFocusKey(int key, bool shift, bool control);
    bool IsAtTop() const { return m_topRow == 0; }
    // A new pane of a split view takes over the first pane's top row, scroll positions and caret.
    void SyncWithSplitterPane(const CTesmoEV& first);
    // A caret outside the visible area moves to the top left visible cell.
    void ShowCaretInView();
    // In the mail window's message view in edit mode with EnableHeaderEdit off: the selection
    // start (or the caret) lies in the header rows above the body.
    bool IsInHiddenHeader() const;
    // The attachment pane (a composer's, or the mail window's) has items.
    bool AttachmentPaneHasItems() const;
    int DragScrollState() const { return m_dragScrollState; }
    // Drag-and-drop near an edge arms the drag scroll after a while.
    void StartDragScrollTimer();
    // The modifier state a played macro recorded (bit 0 Shift, bit 1 Ctrl).
    void SetRecordedModifiers(int bits) { m_recordedModifiers = bits; }
    platform::WindowTimers& Timers();
    // The input method places its candidates at the caret, in the window's font.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // ---- Smooth scrolling (editor_scrolling_window.cpp, editor_painting_window.cpp) and the
    // window procedure's input-method entry (editor_keys_window.cpp)
    // The signed pixels the rows are still painted away from their place while a smooth scroll
    // steps; 0 at rest.
    int SmoothScrollRemainder() const { return m_smoothRemainder; }
    // An input-method result is typed here (or, with CharBaseFromIme on, as typed characters);
    // every other event goes to the base. True when the event was handled.
    bool WindowProc(QEvent* event);

protected:
    // ---- Keys, mouse and scrolling
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The window scrolls by the wheel itself: the scroll area's own wheel scrolling stays out.
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void OnTextChanged() override;
    void OnRowCountChanged() override;

private:
    friend class EditorWindowEdits;
    void OnPaint(QPainter& painter, const QRect& updateRect);
    // The caret's rectangle in viewport pixels.
    QRect CaretRect() const;

    // ---- Painting (editor_painting_window.cpp)
    // How the unit at offset is drawn: 0 as itself; as a blank (drawn set to a space) for CR with
    // its LF (1), TAB (2) and any other control unit (3); 4 a full-width blank that is marked.
    int SubstituteControlUnit(std::uint32_t offset, char16_t& drawn) const;
    // The run of units that one glyph run draws from start (records[0] is start's cell), at most
    // to end: the same row and colour, no control unit or marked blank, under 250 units. Fills the
    // per-unit advances in pixels and the run's columns; returns its units.
    std::uint32_t MeasureRun(std::uint32_t start, std::uint32_t end, std::span<const CellAttribute> records,
                             std::span<int> advances, int& columns) const;
    // Selects a marked string from its start, at most to its first row's end; the caret at its start.
    void SelectMarkedString(const MarkedString& marked);
    int VisitMarkedString(bool next, bool noWrap);
    // The same run's advances measured glyph by glyph for a variable-pitch font; its pixels.
    int MeasureRunVariable(std::uint32_t start, std::uint32_t units, std::span<int> advances) const;
    // The x behind the widest row and the end-of-text mark: rows are coloured up to it.
    int DrawnRight() const;
    // The line mark value of the paragraph of row (the offset of the CR before it, -2 for the
    // first paragraph).
    std::int64_t LineMarkOfRow(std::uint32_t row) const;
    bool IsTagJumpRow(std::uint32_t row) const;
    // What decorates a row: the line-mark (or header) colours, the tag-jump line, the caret row.
    struct PaintRowLook {
        bool marked = false;
        bool tagJump = false;
        bool caretRow = false;
    };
    PaintRowLook LookOfRow(std::uint32_t row, std::uint32_t headerLimit, bool currentRow) const;
    // The row's coloured part (the text area up to DrawnRight) in its background.
    void PaintRowBackground(QPainter& painter, int row, std::uint32_t headerLimit, bool currentRow);
    // The empty row behind a final line break, or row 0 of an empty text: end-of-text mark and
    // underline on the row's background.
    void PaintEmptyRowBackground(QPainter& painter, bool currentRow);
    // The last unit of the row (the LF of a closing CR LF).
    std::uint32_t LastUnitOfRow(std::uint32_t row) const;
    // The string at the start (or before the line break at the end) of every selected row.
    bool InsertAtSelectedRows(bool atStart, const QString& prepared);
    // The last row a paint can reach: the partly visible one at the bottom included.
    int LastPaintedRow() const;
    // Calls cell for each row's span of the cells of from..to on the visible rows.
    template <typename Visit>
    void ForEachCellSpan(std::uint32_t from, std::uint32_t to, Visit&& cell) const;
    QRect EofMarkRect() const;
    QRect UnderlineRect(int row) const;

    EditorViewHost* m_host = nullptr;
    EditorWindowEdits m_edits{*this};

    TextCell m_caret;
    TextCell m_goal;
    bool m_caretShown = true;
    bool m_caretCreated = false;
    int m_pendingCaretRowRepaint = 0;

    int m_selActive = 0;
    int m_selDragging = 0;
    int m_selKind = SelectionCharacters;
    std::uint32_t m_selAnchor = 0;
    std::uint32_t m_selMoving = 0;
    std::uint32_t m_selPainted = 0;
    std::uint32_t m_selStart = 0;
    std::uint32_t m_selEnd = 0;
    int m_lineAnchorRow = -1;
    int m_wholeLineSelection = 0;
    int m_selectionMode = 0;
    // Set by the indent removal of a reformat when a caret correction fell below its line's start.
    bool m_caretUnderflow = false;

    QFont m_font;
    TEXTMETRICW m_textMetrics;
    bool m_dropCaret = false;
    // Glyph widths by character, measured once for the font (negative: not measured yet).
    mutable std::vector<float> m_glyphWidths;
    mutable std::unordered_map<char32_t, qreal> m_supplementaryWidths;
    int m_fontHeight = 16;
    int m_charWidth = 8;
    int m_rowHeight = 16;
    int m_tabPixels = 32;
    int m_originX = 0;
    int m_originY = 0;
    int m_topRow = 0;
    int m_hScroll = 0;
    int m_visibleRows = 0;
    int m_visibleColumns = 0;
    int m_headerLineCount = 0;
    std::uint32_t m_bodyStart = 0;

    // ---- Keys, mouse and scrolling
    // The caret key's move with the selection; code and the flags reported.
    void MoveCaretByKey(int key, int repeat, bool autoRepeat, bool extend, bool control);
    // Deletes an active selection before typed text (overwrite off for it) or cancels it.
    void ClearSelectionForInput();
    // Extends a drag selection to the cell.
    void DragSelectTo(const TextCell& cell);
    // The vertical scroll by d rows from the position.
    void ApplyVerticalScroll(int d);
    // A scroll bar moved by the user becomes a scroll request.
    void OnScrollBarAction(Qt::Orientation orientation, int action);
    // The Delete key: the message list's delete for a refused edit, cut, or the deletion.
    void DeleteKeyDown(int repeat, bool shift, bool control);
    // Connects the scroll bars' actions and tracks the pointer.
    void SetUpInput();
    // The margin rows Up and Down keep from the window's edge.
    int CaretRowMargin(int key) const;
    // The cell of the column on row (the goal column's cell of Up and Down).
    TextCell CellAtColumn(int column, int row, bool freeCursor) const;
    // The cell under the point, kept on the text unless the free cursor is on.
    TextCell CellUnderPoint(QPoint point) const;

    EditorInputNeighbours* m_inputNeighbours = nullptr;
    std::unique_ptr<platform::WindowTimers> m_timers;
    bool m_vBarShown = false;
    int m_vScrollMax = 0;
    int m_hScrollMax = 0;
    bool m_dragSelecting = false;
    int m_autoScrollDirection = 0;  // 0 none, KeyUp or KeyDown
    bool m_middleScroll = false;
    QPoint m_autoScrollOrigin;
    int m_autoScrollSpeed = 0;
    // Wheel deltas not yet making a whole notch, in the direction of the last turn.
    int m_wheelRemainder = 0;
    bool m_swallowChar = false;
    int m_dragScrollState = 0;
    int m_recordedModifiers = 0;
    bool m_dragging = false;
    QPoint m_lastPointer;
    Qt::KeyboardModifiers m_eventModifiers;
    bool m_modifiersReadable = false;

    // ---- Selection utilities (editor_selection_window.cpp)
public:
    // The display row at which a shown message's body starts (the rows above it are its header);
    // 0 for a composition, an empty text or a window without a header.
    std::uint32_t GetBodyStartRow() const;
    // 32803: everything from offset 0 to the last character; nothing in an empty document.
    void OnSelectAll();
    // The two offsets in text order selected anew; the caret goes behind the later one.
    void SelectRange(std::uint32_t from, std::uint32_t to);
    // From the first row's start to the last row's last character (an existing selection keeps its
    // anchor); nothing when first is the virtual row behind the text.
    void SelectRows(std::uint32_t first, std::uint32_t last, bool redraw);
    void MoveCaretToOffset(std::uint32_t offset);
    // The selected range stays; atStart false: the caret behind its last character, true: the caret
    // on its first character and the anchor behind the last.
    void CaretToSelectionEnd(bool atStart);
    void RepaintRows(int first, int last);
    // The character selection's units (a closing CR with its LF) and a NUL into out; the units
    // copied, 0 without a character selection or when it needs more than capacity - 1 units.
    std::uint32_t GetSelectedText(std::span<char16_t> out) const;
    // The nearest CR at or before offset; -2 when there is none.
    std::int64_t CrAtOrBefore(std::uint32_t offset) const;
    // The window's first row and the caret cell, for the workspace.
    void GetCaretState(int& topRow, TextCell& caret) const;
    // How page printing shows the unit at offset.
    enum class PrintedUnit { Nothing, Rule, Blank, Glyph };
    PrintedUnit PrintedFormOfUnit(std::uint32_t offset) const;
    // A rule of the width of the widest row, in the painter's text colour, through the middle of
    // the row whose top-left cell is at (x, y).
    void PrintRule(int x, int y, QPainter& painter, int advance, int rowAdvance) const;

    // ---- Page printing (editor/print/print_rows_window.cpp), on the print manager's geometry
    // The row starts of the whole text, or of the selection, at the print column count; false
    // when the text has kMaxPrintRows rows or more.
    bool PreparePrintLines(bool selectionOnly);
    int GetPrintPageCount() const;
    // The first and last printed row of page (0-based); false when the page does not exist.
    bool GetPrintPageRows(int page, int& firstRow, int& lastRow) const;
    // The rows of page, their line numbers and rules, in the painter's print font.
    void PrintPage(int page, QPainter& painter);
    // Printer-side measures of a variable-pitch print font on device.
    int GetPrinterGlyphWidth(char32_t ch, const QFont& font, QPaintDevice* device) const;
    int GetPrinterCharAdvance(std::uint32_t offset, const QFont& font, QPaintDevice* device) const;
    int GetPrinterXOfOffset(std::uint32_t offset, int indent, int printedRow, const QFont& font,
                            QPaintDevice* device) const;
    // Plays a recorded operation back: keys (kind below 256, with the recorded modifiers),
    // commands (256), typed text (272), deletions (288), find and replace (304, 305). 0 when the
    // record is not one of the window's.
    int PlayOperation(int kind, int code, const QByteArray& data);

    // ---- Composition commands (editor_composition_commands_window.cpp)
    // Commands 34293-34295, 34377, 34394, 34400, 34407, 34408, 34430, 34452, 34453, 34512-34514,
    // 34669, 34670; false for any other id.
    bool RunCompositionCommand(int id);
    bool UpdateCompositionCommand(int id, bool& enabled, bool& checked) const;
    // A CTesmoDoc that is no plain file: a message being written.
    bool IsMessageDocument() const;
    void EndKeyboardSelection();
    // The selection up to its first CR and the header field it stands in (a TAB: undecided; empty:
    // the body).
    QString GetSelectionWithHeaderField(QString& text, QString& fieldName) const;
    // The macro a text holds between its markers, else the selection or the whole text.
    QString GetMacroText() const;
    // A converted form of the shown message (NULs made blanks, lone CRs dropped) shown in
    // read-only display below the header block the document shows now.
    void ShowConvertedText(const char16_t* buffer, std::uint32_t length);
    // A message text read again, with the header block the document shows now in front of its
    // body; unchanged while the header is edited in place.
    QString ReplaceHeaderOfText(const QString& text) const;
    // 34400: the document's text goes to the external editor.
    void OnPreviewText();
    // The mail window's five pane-layout values, read or set, for the window in the mail
    // window's message view; false (nothing done) anywhere else.
    bool GetMailWindowLayout(int& river, int& center, int& size0, int& size1, int& size2) const;
    bool SetMailWindowLayout(int river, int center, int size0, int size1, int size2);
    // 元に戻す: the mail window around the window shows its collapsed panes again.
    bool RestoreMailWindowPanes();
    bool IsUrlLine(std::uint32_t position, bool fromPosition) const;
    bool IsQuotedLine(std::uint32_t position, bool fromPosition) const;
    // How often the mark repeats at position (1..8; blanks between the copies are skipped).
    int QuoteDepth(std::uint32_t position, std::uint32_t length, QStringView mark) const;
    // Level 1 (and 5) the base colour, 2..4 (and 6..8) the deeper quote colours.
    static std::uint32_t QuoteDepthColour(int level, std::uint32_t base);
    void PasteClipboardWithPrefix(const QString& text);
    void PasteClipboardWithSuffix(const QString& text);
    // Puts mark before every line of the clipboard's text.
    // Puts the mark before every line of the clipboard's text; 1 when the clipboard text was
    // replaced, 0 for no text, a text over 0x500000 bytes or no result.
    int QuoteClipboardText(const QString& mark);
    // 34407 and 34408.
    void PasteWithQuoteMark();
    void CopyWithQuoteMark();
    // The link finders: a link whose extent holds the cell's offset.
    bool FindUrlAt(int column, int row, QString& url, std::uint32_t& start, std::uint32_t& length) const;
    bool FindAddressAt(int column, int row, QString& address, std::uint32_t& start, std::uint32_t& length) const;
    // The address at start (length units) with the "mailto:" before it and the link's own fields
    // after it, when it is written as a mailto link; else the address alone.
    QString MailtoLinkAround(std::uint32_t start, std::uint32_t length) const;
    bool FindMessageIdAt(int column, int row, QString& id, std::uint32_t& start, std::uint32_t& length) const;
    // 34377: the menu for what lies at the caret (addresses and ids, URLs, or the general one).
    void ShowContextMenuAtCaret();

    // ---- Link actions (editor_link_actions_window.cpp)
    // The right button: the menu for what lies under the point.
    void OnRButtonDown(Qt::KeyboardModifiers modifiers, QPoint point);
    // 32920: the user's general context menu at the caret.
    void OnShowContextMenu();
    // A left click on a link with the single-click settings on.
    void OnLinkClick(Qt::KeyboardModifiers modifiers, const TextCell& cell);
    // The link at an offset for the pointer's shape and the status bar.
    EditorLink LinkAtOffset(std::uint32_t offset) const;
    // 33172, 33171, 33740/33743, 33742, 33790, 33791 on the last right click's texts.
    void OnWriteToAddress();
    void OnAddAddressToBook();
    void OnCopyLinkText();
    void OnOpenLinkInBrowser();
    void OnJumpToMessageId();
    void OnJumpToReferringMessage();
    // Opens a link as the link rules allow; the status bar says why one is not opened.
    void OpenLinkText(const QString& link);
    // 34430 without a program: the HTML editor's settings dialog; false when cancelled. After OK
    // the values are stored, and an editor switched off lets go of its work files.
    bool AskHtmlEditorSettings();
    // The header block the document shows (through its empty line), empty when it shows none.
    QString ShownHeaderBlock() const;
    // The window shows a message in the mail window (not a message being written).
    bool InMailWindow() const;
    // What the last right-click menu was opened for.
    const QString& ClickedText() const { return m_clickedText; }

private:
    // The selection's text when it is a character selection of at most limit characters.
    QString FittingSelectionText(std::uint32_t limit) const;
    // The text offset of a cell that holds a character, for the link finders; false beyond the text.
    bool LinkCellOffset(int column, int row, std::uint32_t* offset) const;
    QString m_clickedText;
    // The link menu for the cell: true when one was shown.
    bool ShowLinkMenuAt(const TextCell& cell, QPoint screen, bool control);
    void ShowGeneralMenu(QPoint screen);

    // ---- Drop target (tesmo_ole_drop_target_window.cpp)
public:
    // Moves the caret to the cell under the point (kept on the text unless the free cursor is on)
    // without scrolling and without touching the selection.
    void MoveCaretToPoint(QPoint point, bool createCaret);
    // Near an edge the view scrolls towards the point, once the pointer has stayed there for
    // EditorDragScrollArmMs (timer 4 arms the scroll); elsewhere the waiting stops.
    void DragScrollCheck(QPoint point);
    void StopDragScrollTimer();
    // The point lies in the selection; rowsOnly tests only the rows of a box selection.
    bool IsPointInSelection(QPoint point, bool rowsOnly) const;
    // Inserts dropped text at the caret. With moveSource (this window or a window of the same
    // document) the source's selection is moved: it is removed first and the caret follows the
    // text it stood behind. False when nothing was inserted.
    bool DropText(const QString& text, CTesmoEV* moveSource);
    // A selection drag of this window is running.
    bool DraggingSelection() const { return m_dragging; }

private:
    // Removes the selection a move within this window carries; false when the drop point lies in
    // it (a box selection beeps) or the removal was declined.
    bool RemoveDraggedSelection();
    // Makes the window's drop target, a child of the window that watches its viewport.
    struct DropTargetRegistration {
        explicit DropTargetRegistration(CTesmoEV& window);
    };
    DropTargetRegistration m_dropTarget{*this};

    // ---- Smooth scrolling
    // Slides the text area by d rows (the top row already moved) in steps of SmoothPixUnit pixels,
    // painting each step at once.
    void SmoothScrollRows(int d);
    // The y of a row's top in viewport pixels, the smooth-scroll remainder included.
    int RowTop(int row) const { return (row - m_topRow) * m_rowHeight + m_originY + m_smoothRemainder; }
    // The first row a paint can reach: while the rows slide down, rows above the top row show.
    int FirstPaintedRow() const;

    int m_smoothRemainder = 0;

    // ---- Spell check (editor_spell_check_window.cpp)
public:
    // 33201: the English words of the character selection, or of the whole text, checked in the
    // spell-check dialog; "Good spelling." when none is flagged.
    void OnSpellCheck();
    // Opens the main dictionaries the settings want; the id of one not wanted is SpellNoLexicon.
    // False, with nothing left open, when a wanted one does not open.
    bool OpenUserLexicons(std::uint16_t session, std::uint16_t& usLexicon, std::uint16_t& brLexicon) const;
    // Closes the ids that name a lexicon; false when a close fails.
    bool CloseUserLexicons(std::uint16_t session, std::uint16_t usLexicon, std::uint16_t brLexicon) const;
    // The next word of [start, end) worth checking, with its bounds; empty when none is left.
    QString GetNextWord(std::uint32_t start, std::uint32_t end, std::uint32_t& wordStart, std::uint32_t& wordEnd) const;
    // The next word of [start, end) by the word rules; empty (the bounds still given) for a word
    // of SpellWordLimit units or more, and (wordStart = wordEnd = end) when no word is left.
    QString FindNextWord(std::uint32_t start, std::uint32_t end, std::uint32_t& wordStart,
                         std::uint32_t& wordEnd) const;
    // False for a word with a digit or no letter, and for one inside a mail address or a URL.
    bool IsWordToCheck(const QString& word, std::uint32_t offset) const;
    // Replaces the character selection (with the LF of a closing CR LF) by text, as two undo
    // records (the removed text, the inserted one); both positions move by the change in length.
    void ReplaceSelection(const QString& text, std::uint32_t* position, std::uint32_t* rangeEnd);
    // The same for [start, start + length); nothing when it reaches beyond the text.
    void ReplaceAt(const QString& text, std::uint32_t start, std::uint32_t length, std::uint32_t* position,
                   std::uint32_t* rangeEnd);

    // ---- Find, replace, line marks and marked strings (editor_find_window.cpp)
public:
    // The search range: while active every search of this window stays inside [start, end).
    struct FindRange {
        bool active = false;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };
    const FindRange& SearchRange() const { return m_findRange; }
    void SetSearchRange(std::uint32_t start, std::uint32_t end);
    void DropSearchRange() { m_findRange.active = false; }
    // Searches, selects and shows the hit, or beeps; in the mail window's message view with
    // FindInFolder on a miss goes on into the next message of the folder.
    bool FindAndSelect(const QString& text, bool forward, bool matchCase);
    // Find next or previous with the tool bar's text (the newest search history entry).
    void FindNext(bool forward);
    // Every occurrence (at most 100) becomes a marked string; with jump the caret goes to the next.
    void MarkAllMatches(const QString& text, bool jump);
    // The selection-to-search-range rule of commands 195 and 33020.
    void TakeSelectionAsFindRange();
    // mode 0 the least scrolling, 1 centred, else at the top; force scrolls a visible row too.
    void ScrollRowIntoView(std::uint32_t row, int mode, bool force);
    // The replace of the current occurrence and replace-all; replace-all returns the count.
    bool ReplaceCurrent(const QString& findText, const QString& replaceText, bool forward, bool matchCase);
    int ReplaceAll(const QString& findText, const QString& replaceText, bool matchCase);
    // 57636 and 57641: the modeless dialog of that kind opened or activated.
    void OpenFindDialog(bool replace);
    CFRDialog* FindDialog() const;
    // Commands 32768-32775; false for another id.
    bool RunMarkCommand(int id);
    void ToggleLineMark();
    void GoToLineMark(bool next);
    void ClearLineMarks();
    void ToggleMarkedString();
    void GoToMarkedString(bool next);
    void ClearMarkedStrings();
    // The dialog's notices, read from its controls.
    void OnFindDialogNotice(int notice);

private:
    // The first (forward) or last hit of pattern under the current options from start; false when
    // none. interactive: a user's search (wrap around and the selection rules apply); startAt:
    // where replace-all and mark-all go on (-1: from the selection or the caret); noWrap: wrap
    // around off for this search.
    bool SearchFromCaret(const QString& pattern, bool forward, bool interactive, std::int64_t startAt, bool noWrap,
                         std::uint32_t& hit, std::uint32_t& length);
    bool SearchIn(const QString& pattern, bool forward, std::uint32_t from, std::uint32_t to, std::uint32_t& hit,
                  std::uint32_t& length);
    void ShowHit(std::uint32_t hit, std::uint32_t length, int scrollMode);
    void ReplaceSelectionWith(std::uint32_t at, std::uint32_t length, const QString& replaceText);
    bool WrapsAround() const;
    void MarkChanged(int option);
    // A character selection of at least 80 units, or one holding a line break, becomes the range.
    void TakeQualifyingSelectionAsRange();
    FindRange m_findRange;
    QPointer<CFRDialog> m_findDialog;
    // While replace-all runs from the dialog: when to look for the user's cancelling click.
    ReplaceStopCheck* m_replaceStop = nullptr;
};
