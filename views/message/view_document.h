#pragma once
// What the message view needs of its document and of the editing window inside it. Both belong
// to the editor, a higher subsystem: the editor installs an implementation through
// SetMessageViewParts (the editor's own adapter), tests install fakes. The view keeps no pointer
// into the editor itself.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>

class QWidget;
class CTesmoView;

// The document a message view shows: the mail window's document, a composition or a plain file.
struct LogFontRecord;

class ViewDocument {
public:
    virtual ~ViewDocument() = default;
    // Documents of the composition template (messages being written, plain files) against the
    // mail window's document.
    virtual bool IsTesmoDocument() const = 0;
    virtual bool IsPlainFileDocument() const = 0;
    // Mode word 1: a text document with an editor.
    virtual std::uint32_t ModeWord() const = 0;
    virtual bool HasRowTable() const = 0;
    // The read-only word (0 in mail-edit mode) and the locked flag (the protection cannot be lifted).
    virtual bool ReadOnlyWord() const = 0;
    virtual void SetReadOnlyWord(bool readOnly) = 0;
    virtual bool IsLocked() const = 0;
    virtual bool IsEditLocked(bool beep) const = 0;
    virtual std::uint32_t TextLength() const = 0;
    // False when the text cannot be had.
    virtual bool GetWholeText(QString& text) const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // The message position and the header-row word of a shown message.
    virtual void SetMessagePosition(std::uint32_t position) = 0;
    virtual void SetHeaderRowWord(std::uint32_t rows) = 0;
    virtual std::uint32_t HeaderRowWord() const = 0;
    // The counts that hints 49, 50, 65 and 66 carry out.
    virtual int PendingInsertCount() const = 0;
    virtual int PendingDeleteCount() const = 0;
    virtual std::uint32_t WindowWrapColumn() const = 0;
    virtual void SetWindowWrapColumn(std::uint32_t column) = 0;
    virtual void ReloadEditorSettings(std::uint32_t wrapColumn, bool keepFont) = 0;
    virtual void ApplyFolderDisplaySettings(const QString& folder, bool useDefaults) = 0;
    // The font of the message shown, chosen for it by its charset.
    virtual void ApplyDisplaySettings(const LogFontRecord& font) = 0;
    virtual void PublishJapaneseFontFlag() = 0;
    virtual bool UsesSmoothScroll() const = 0;
    virtual int AccountIndex() const = 0;
    virtual QString PathName() const = 0;
    virtual QString Title() const = 0;
    // The character-code and line-end words (edit mode).
    virtual std::uint32_t CharacterCode() const = 0;
    virtual std::uint32_t LineEndKind() const = 0;
    // The document's attachment list.
    virtual QStringList AttachmentPaths() const = 0;
    virtual void SetAttachmentPaths(const QStringList& paths) = 0;

    // The font description that begins the display settings block: height as stored (points up
    // to 100, else hundredths of a pixel), weight, italic and face.
    struct FontDescription {
        int height = 0;
        int weight = 400;
        bool italic = false;
        QString face;
    };
    virtual FontDescription DisplayFont() const { return {}; }
    // The Shift_JIS font flag of the document (and the program-wide one text measuring reads).
    virtual void SetJapaneseFontFlag(bool /*japanese*/) {}
    // The close-without-save flag.
    virtual bool CloseWithoutSaving() const { return false; }
    // The four address lists of a message document, by number (kReplyToList...kBccList).
    virtual QStringList AddressList(int /*list*/) const { return {}; }
    virtual void SetAddressList(int /*list*/, const QStringList& /*addresses*/) {}
    // A command of the document itself (sending and storing): false when it has none of that id;
    // its update handler likewise.
    virtual bool RunDocumentCommand(int /*id*/) { return false; }
    virtual bool UpdateDocumentCommand(int /*id*/, bool& /*enabled*/) const { return false; }
};

// The document's address lists by number.
inline constexpr int kReplyToList = 1;
inline constexpr int kToList = 2;
inline constexpr int kCcList = 3;
inline constexpr int kBccList = 4;

// The editing window of a view, as the view drives it.
class ViewEditor {
public:
    virtual ~ViewEditor() = default;
    virtual QWidget* Widget() = 0;
    // The whole text replaced, caret and selection at the top, laid out again; headerLines rows
    // are the message header.
    virtual void ReplaceAllText(const QString& text, int headerLines) = 0;
    virtual void BindDocumentState(bool relayout) = 0;
    // The text inserted at offset (redraw and caret as asked); count characters deleted at offset,
    // the caret moved there when asked.
    virtual void InsertText(std::uint32_t offset, const QString& text, bool redraw, bool moveCaret) = 0;
    virtual void DeleteText(std::uint32_t offset, std::uint32_t count, bool moveCaret) = 0;
    // The text inserted at offset as one undo step, the caret behind it.
    virtual void InsertWithUndo(std::uint32_t offset, const QString& text) = 0;
    // The document's row-start and row-attribute tables taken again.
    virtual void TakeRowTables() = 0;
    // The text from offset over length characters laid out again.
    virtual void LayoutRange(std::uint32_t offset, std::uint32_t length) = 0;
    virtual void Redraw() = 0;
    // The caret set again at its current column and row.
    virtual void RestoreCaret() = 0;
    // The caret's place in the editor's own coordinates, and as a text offset (a place past the
    // end of its row counts as the row's end).
    virtual QPoint CaretPoint() const = 0;
    virtual std::uint32_t CaretOffset() const = 0;
    // Find: a short selection becomes the find text; the next or previous place is found.
    virtual void TakeSelectionAsFindText() = 0;
    virtual void FindNext(bool forward) = 0;
    // One recorded macro operation played; its result.
    virtual int PlayMacroOperation(int kind, int command, const QByteArray& data) = 0;
    virtual std::uint32_t GetWindowWrapColumn() const = 0;
    virtual std::uint32_t RowCount() const = 0;
    virtual std::uint32_t LogicalLineCount() const = 0;
    // Reading by pages: a page down (forward) or up keeping overlap rows of the old page; false
    // when the text could not move (at its end, or at its top).
    virtual bool PageForReading(bool /*forward*/, int /*overlap*/) { return false; }
    // The text's first row is the top row on screen.
    virtual bool ShowsTop() const { return true; }
    // Where the reader is: the top row on screen, the caret's row and column (all 0 without a
    // window). Placing scrolls to the top row and puts the caret there; false without a window.
    virtual std::array<int, 3> ReadingPlace() const { return {0, 0, 0}; }
    virtual bool PlaceReading(int topRow, int caretRow, int caretColumn)
    {
        (void)topRow, (void)caretRow, (void)caretColumn;
        return false;
    }
    // A command the editor binds: false when it has none of that id.
    virtual bool RunCommand(int id) = 0;
    // The editor's update handler for the id: enabled, checked; false when it has none.
    virtual bool UpdateCommand(int id, bool& enabled, bool& checked) = 0;
    // 元に戻す: the mail window around the editor shows its collapsed panes again; false when the
    // editor is not in it.
    virtual bool RestoreMailWindowPanes() { return false; }
};

// The header bar of a composition view (To, Subject, Cc, Bcc, ... rows and the attachments).
class ViewHeaderBar {
public:
    virtual ~ViewHeaderBar() = default;
    virtual QWidget* Widget() = 0;
    virtual int ClientHeight() const = 0;
    // What the bar adds below its client height to the area the view leaves it.
    virtual int GetViewOffsetForLayout() const = 0;
    virtual void ReloadFields() = 0;
    virtual QString FieldText(int field) const = 0;
    virtual void SetFieldText(int field, const QString& text) = 0;
    // The text appended to the field, after the bar's separator when asked and the field is not
    // empty.
    virtual void AppendToField(int field, const QString& text, bool withSeparator) = 0;
    virtual void RelayoutRows() = 0;
    // The length of the signature the text ends with; 0 when it ends with none.
    virtual int SignatureLengthAtEnd(const QString& text) const = 0;
    // At most the document's attachment limit is kept.
    virtual void AddAttachments(const QStringList& paths) = 0;
    // A command of the bar (its buttons, layouts and pickers): false when it has none of that id;
    // its update handler likewise.
    virtual bool RunCommand(int /*id*/) { return false; }
    virtual bool UpdateCommand(int /*id*/, bool& /*enabled*/, bool& /*checked*/) { return false; }
    // The captions and marks of the buttons follow the document's lists again.
    virtual void UpdateButtonLabels() {}
};

// The header bar's edit fields, by their control ids.
inline constexpr int kHeaderToField = 491;
inline constexpr int kHeaderSubjectField = 492;
inline constexpr int kHeaderCcField = 494;
inline constexpr int kHeaderBccField = 496;

// The column ruler above the editor or the line ruler beside it.
class ViewRuler {
public:
    virtual ~ViewRuler() = default;
    virtual QWidget* Widget() = 0;
    virtual void RepaintNow() = 0;
    // Scale and colours taken again from the settings.
    virtual void ReloadSettings() = 0;
    // The caret's column (column ruler) or row (line ruler) marked.
    virtual void MarkCaret(int position) = 0;
    // The line ruler scrolls with the editor.
    virtual void ScrollRows(int rows) = 0;
    virtual void ScrollPixels(int pixels, int row) = 0;
};

// What the properties dialog shows; the last four are -1 outside edit mode.
struct ViewPropertyValues {
    QString path;
    QString name;
    qint64 editSize = 0;
    int characterCode = -1;
    int lineEnd = -1;
    int rows = -1;
    int logicalLines = -1;
};

// The children of a composition view that belong to later parts of the program, and the
// dialogs the view opens. Installed by their owner; by default a view has none of them.
class MessageViewChildren {
public:
    virtual ~MessageViewChildren() = default;
    virtual std::unique_ptr<ViewHeaderBar> CreateHeaderBar(ViewDocument& document, QWidget* parent)
    {
        (void)document, (void)parent;
        return nullptr;
    }
    virtual std::unique_ptr<ViewRuler> CreateColumnRuler(ViewDocument& document, QWidget* parent)
    {
        (void)document, (void)parent;
        return nullptr;
    }
    virtual std::unique_ptr<ViewRuler> CreateLineRuler(ViewDocument& document, QWidget* parent)
    {
        (void)document, (void)parent;
        return nullptr;
    }
    virtual void ShowPropertiesDialog(const ViewPropertyValues& values, QWidget* parent) { (void)values, (void)parent; }
    // Printing, which owns the print settings: the page layout dialog (true when the settings
    // were stored), the view printed or previewed on its own, and the preview inside a
    // composition frame (which reports its own failure).
    virtual bool RunPageLayoutDialog(QWidget* parent)
    {
        (void)parent;
        return false;
    }
    virtual void PrintView(CTesmoView& view, bool preview) { (void)view, (void)preview; }
    virtual void PreviewInCompositionFrame(CTesmoView& view) { (void)view; }
};
// Returns the previous one; null restores the defaults.
MessageViewChildren* SetMessageViewChildren(MessageViewChildren* children);
MessageViewChildren& TheMessageViewChildren();

// The message the reading view shows, as the list names it: its folder, its item and its own
// id. An edited text is written back only into this message.
struct ShownMessage {
    QString folder;
    int item = -1;
    QString ownId;
    bool IsValid() const { return item >= 0 && !folder.isEmpty(); }
};

// What the view asks of the main frame and of the message list. Installed by the main frame;
// the defaults answer as if neither were there.
class MessageViewNeighbours {
public:
    virtual ~MessageViewNeighbours() = default;
    // The screen's logical pixels per inch, taken when the main frame was made.
    virtual int ScreenPixelsPerInchX() const { return 96; }
    virtual int ScreenPixelsPerInchY() const { return 96; }

    // ---- Main frame
    virtual int CtrlTabCount() const { return 0; }
    virtual void RememberPreviousCompositionView(CTesmoView* view) { (void)view; }
    virtual void ForgetView(CTesmoView* view) { (void)view; }
    // The tab of a composition document (null: the mail window's tab) selected.
    virtual void SelectDocumentTab(ViewDocument* document) { (void)document; }
    virtual void UpdateCodePanes(ViewDocument& document) { (void)document; }
    virtual void OnViewActivated(bool composition) { (void)composition; }
    // Every other open view applies the changed ruler setting.
    virtual void ApplyRulerSettingToOtherViews(CTesmoView* changed, bool columnRuler)
    {
        (void)changed, (void)columnRuler;
    }
    // Mail-edit mode turned on or off (off writes the edited text back first).
    virtual void SetMailEditMode(bool on) { (void)on; }
    // The find box of the view's own frame (composition frames) or of the main frame.
    virtual void FocusFindBox(bool ownFrame) { (void)ownFrame; }
    virtual void RecordMacroCommand(int kind, int id) { (void)kind, (void)id; }
    // A menu that is being shown handed to the plug-ins.
    virtual void PluginMenuEvent(int kind) { (void)kind; }
    // The mail window's five pane-layout values (layout kind, view in the middle, three sizes);
    // false without a mail window.
    virtual bool GetMailWindowLayout(std::array<int, 5>& values) const
    {
        (void)values;
        return false;
    }
    virtual void SetMailWindowLayout(const std::array<int, 5>& values) { (void)values; }
    // The mail window shows its collapsed panes again and the list fits its columns to them.
    virtual void RestoreMailWindowPanes() {}
    // A pane command of the mail window (view pane, list pane, across the tree): the pane
    // toggled and the list's columns fitted to the new state; false without a mail window.
    virtual bool ToggleMailWindowPane(int command)
    {
        (void)command;
        return false;
    }
    // The command's state: enabled in the mail window (the one across the tree only in the
    // classic layout), checked while its pane is maximised or collapsed; false without one.
    virtual bool MailWindowPaneState(int command, bool& enabled, bool& checked) const
    {
        (void)command, (void)enabled, (void)checked;
        return false;
    }
    // The focus moves to a pane of the mail window (the attachment pane with its first item
    // selected); false when that pane cannot take it: none there, no attachment items, no
    // query-result dialog open.
    enum class MailWindowPane { FolderTree, MessageList, Attachments, QueryResults };
    virtual bool FocusMailWindowPane(MailWindowPane pane)
    {
        (void)pane;
        return false;
    }
    virtual bool MailAttachmentPaneHasItems() const { return false; }

    // ---- Message list
    virtual bool ListExists() const { return false; }
    // The current account is an IMAP4 account.
    virtual bool IsImap4Account() const { return false; }
    virtual void DeleteThreadIndexFile(const QString& folder) { (void)folder; }
    // The stored text of the message replaced; false when it was not (the list reports why).
    virtual bool ReplaceStoredMessage(const ShownMessage& message, const QString& text, bool headerEdit,
                                      bool hasHeaderRows)
    {
        (void)message, (void)text, (void)headerEdit, (void)hasHeaderRows;
        return false;
    }
    virtual void SendCommandToList(int id) { (void)id; }
    // The list moves to the next (or previous) message of the folder that holds the text and
    // shows it; true when it moved.
    virtual bool FindTextInFolder(const QString& text, bool forward, bool matchCase)
    {
        (void)text, (void)forward, (void)matchCase;
        return false;
    }
    // The selected rows of the list; the selected messages printed or previewed together.
    virtual int SelectedMessageCount() const { return 0; }
    virtual void PrintSelectedMessages(bool preview) { (void)preview; }
    // The view's own composition frame has an active composition view.
    virtual bool HasActiveCompositionView(CTesmoView* view) const
    {
        (void)view;
        return false;
    }
    virtual void UpdatePositionDisplay() {}
    virtual void UpdateUnreadCountDisplay() {}
};
// Returns the previous one; null restores the defaults.
MessageViewNeighbours* SetMessageViewNeighbours(MessageViewNeighbours* neighbours);
MessageViewNeighbours& TheMessageViewNeighbours();

// The parts of a view that belong to the editor: its document's implementation and its editing
// window. Installed by the editor; without them no view can be made.
class MessageViewParts {
public:
    virtual ~MessageViewParts() = default;
    virtual std::unique_ptr<ViewEditor> CreateEditor(ViewDocument& document, QWidget* parent) = 0;
};
MessageViewParts* SetMessageViewParts(MessageViewParts* parts);
MessageViewParts* TheMessageViewParts();
