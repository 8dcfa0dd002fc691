#pragma once
// The editor's side of the message view: the view reaches a CTesmoDoc and its CTesmoEV only
// through the interfaces it owns (ViewDocument, ViewEditor, MessageViewParts), and these classes
// implement them. A document's update hints reach the view through a DocumentView that hands
// them to CTesmoView::OnUpdate in the forms the view expects.

#include "editor/compose/composer_input_window.h"
#include "editor/document/document_views.h"
#include "editor/view/tesmo_ev_window.h"
#include "views/message/view_document.h"

#include <QPointer>

#include <memory>

class CTesmoDoc;
class CTesmoView;

// The editing commands the editing window carries out for the view.
inline constexpr int EditCopyCommand = 57634;
inline constexpr int EditCutCommand = 57635;
inline constexpr int EditPasteCommand = 57637;
inline constexpr int EditUndoCommand = 57643;
inline constexpr int EditRedoCommand = 57644;

class DocumentForView final : public ViewDocument {
public:
    explicit DocumentForView(CTesmoDoc& doc) : m_doc(doc) {}
    CTesmoDoc& Doc() const { return m_doc; }

    bool IsTesmoDocument() const override;
    bool IsPlainFileDocument() const override;
    std::uint32_t ModeWord() const override;
    bool HasRowTable() const override;
    bool ReadOnlyWord() const override;
    void SetReadOnlyWord(bool readOnly) override;
    bool IsLocked() const override;
    bool IsEditLocked(bool beep) const override;
    std::uint32_t TextLength() const override;
    bool GetWholeText(QString& text) const override;
    void SetModifiedFlag(bool modified) override;
    void SetMessagePosition(std::uint32_t position) override;
    void SetHeaderRowWord(std::uint32_t rows) override;
    std::uint32_t HeaderRowWord() const override;
    int PendingInsertCount() const override;
    int PendingDeleteCount() const override;
    std::uint32_t WindowWrapColumn() const override;
    void SetWindowWrapColumn(std::uint32_t column) override;
    void ReloadEditorSettings(std::uint32_t wrapColumn, bool keepFont) override;
    void ApplyFolderDisplaySettings(const QString& folder, bool useDefaults) override;
    void ApplyDisplaySettings(const LogFontRecord& font) override;
    void PublishJapaneseFontFlag() override;
    bool UsesSmoothScroll() const override;
    int AccountIndex() const override;
    QString PathName() const override;
    QString Title() const override;
    std::uint32_t CharacterCode() const override;
    std::uint32_t LineEndKind() const override;
    QStringList AttachmentPaths() const override;
    void SetAttachmentPaths(const QStringList& paths) override;
    FontDescription DisplayFont() const override;
    void SetJapaneseFontFlag(bool japanese) override;
    bool CloseWithoutSaving() const override;
    QStringList AddressList(int list) const override;
    void SetAddressList(int list, const QStringList& addresses) override;
    bool RunDocumentCommand(int id) override;
    bool UpdateDocumentCommand(int id, bool& enabled) const override;

private:
    CTesmoDoc& m_doc;
};

// The editing window of a view. The window is a child of the view and is deleted with this
// object; the view is its host (font, mail-edit mode).
class EditorForView final : public ViewEditor, private EditorViewHost {
public:
    EditorForView(CTesmoDoc& doc, QWidget* parent);
    ~EditorForView() override;
    EditorForView(const EditorForView&) = delete;
    EditorForView& operator=(const EditorForView&) = delete;

    CTesmoEV* Window() const { return m_window.data(); }

    QWidget* Widget() override;
    void ReplaceAllText(const QString& text, int headerLines) override;
    void BindDocumentState(bool relayout) override;
    void InsertText(std::uint32_t offset, const QString& text, bool redraw, bool moveCaret) override;
    void DeleteText(std::uint32_t offset, std::uint32_t count, bool moveCaret) override;
    void InsertWithUndo(std::uint32_t offset, const QString& text) override;
    void TakeRowTables() override;
    void LayoutRange(std::uint32_t offset, std::uint32_t length) override;
    void Redraw() override;
    void RestoreCaret() override;
    QPoint CaretPoint() const override;
    std::uint32_t CaretOffset() const override;
    void TakeSelectionAsFindText() override;
    void FindNext(bool forward) override;
    int PlayMacroOperation(int kind, int command, const QByteArray& data) override;
    std::uint32_t GetWindowWrapColumn() const override;
    std::uint32_t RowCount() const override;
    std::uint32_t LogicalLineCount() const override;
    bool PageForReading(bool forward, int overlap) override;
    bool ShowsTop() const override;
    std::array<int, 3> ReadingPlacement() const override;
    bool PlaceForReading(int topRow, int caretRow, int caretColumn) override;
    bool RunCommand(int id) override;
    bool UpdateCommand(int id, bool& enabled, bool& checked) override;
    bool RestoreMailWindowPanes() override;

private:
    // ---- EditorViewHost
    QFont ViewFont() const override;
    bool IsMainMessageView() const override;
    bool IsMessageEditMode() const override;
    bool WrapsAtWindowWidth() const override { return true; }
    // The bars follow the caret and the scrolling.
    void CaretMoved(const TextCell& caret) override;
    void VerticallyScrolled(int rows) override;
    void SmoothScrollStep(int pixels, int remainder) override;
    void HorizontallyScrolled() override;
    void ShowCharacterCount() override;
    // A pane of the status bar the view is bound to: its composer frame's, else the main frame's
    // (posted to it from another thread).
    void SetBoundPaneText(int paneId, const QString& text) const;
    void TurnMailEditOff() override;
    void ShowConvertedMessage(const QString& text, int headerLines) override;
    bool FindInNextMessage(const QString& text, bool forward, bool matchCase) override;

    CTesmoDoc& m_doc;
    QPointer<CTesmoView> m_view;
    ComposerInputNeighbours m_inputNeighbours{m_doc};
    QPointer<CTesmoEV> m_window;
    // The top row the line bar was last told of: a caret move that scrolled repaints it whole.
    int m_barTopRow = 0;
};

class EditorMessageViewParts final : public MessageViewParts {
public:
    // Null for a document that is not a CTesmoDoc's.
    std::unique_ptr<ViewEditor> CreateEditor(ViewDocument& document, QWidget* parent) override;
};
// Installs the editor's parts for every message view made from now on; returns them.
EditorMessageViewParts* InstallMessageViewParts();

// Registered with the document: carries its hints to the view, the texts of hints 48-50 and
// 146-148 as a QString.
class MessageDocumentView final : public DocumentView {
public:
    explicit MessageDocumentView(CTesmoView& view) : m_view(view) {}
    CTesmoView& View() const { return m_view; }
    DocumentViewKind ViewKind() const override { return DocumentViewKind::TesmoView; }
    void OnUpdate(CTesmoDoc& doc, int hint, quintptr arg) override;
    // The MDI child that holds the view becomes the active one.
    void ActivateFrame() override;
    void ShowCaretAgain() override;
    std::uint32_t WrapColumnFromWidth() const override;

private:
    CTesmoView& m_view;
};

// A message view of the document: the view, its document interface and its registration with the
// document, owned together (the registration ends when the view is deleted). Null when the view
// cannot be made.
std::unique_ptr<CTesmoView> CreateMessageView(CTesmoDoc& doc, QWidget* parent = nullptr);
