#pragma once
// What the message view needs of its document and of the editing window inside it. Both belong
// to the editor, a higher subsystem: the editor installs an implementation through
// SetMessageViewParts (the editor's own adapter), tests install fakes. The view keeps no pointer
// into the editor itself.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <memory>

class QWidget;

// The document a message view shows: the mail window's document, a composition or a plain file.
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
};

// The editing window of a view, as the view drives it.
class ViewEditor {
public:
    virtual ~ViewEditor() = default;
    virtual QWidget* Widget() = 0;
    // The whole text replaced, caret and selection at the top, laid out again; headerLines rows
    // are the message header.
    virtual void ReplaceAllText(const QString& text, int headerLines) = 0;
    virtual void BindDocumentState(bool relayout) = 0;
    // The text inserted at offset (redraw and caret as asked), deleted after or before offset.
    virtual void InsertText(std::uint32_t offset, const QString& text, bool redraw, bool moveCaret) = 0;
    virtual void DeleteText(std::uint32_t offset, std::uint32_t count, bool before) = 0;
    virtual void InsertAtCaretWithUndo(const QString& text) = 0;
    virtual void Redraw() = 0;
    virtual void RestoreCaret() = 0;
    virtual QPoint CaretPoint() const = 0;
    virtual std::uint32_t GetWindowWrapColumn() const = 0;
    virtual std::uint32_t RowCount() const = 0;
    virtual std::uint32_t LogicalLineCount() const = 0;
    // A command the editor binds: false when it has none of that id.
    virtual bool RunCommand(int id) = 0;
    // The editor's update handler for the id: enabled or not; false when it has none.
    virtual bool UpdateCommand(int id, bool& enabled) = 0;
};

// The parts of a view that belong to the editor: its document's implementation and its editing
// window. Installed by the editor; without them no view can be made.
class MessageViewParts {
public:
    virtual ~MessageViewParts() = default;
    virtual std::unique_ptr<ViewEditor> CreateEditor(ViewDocument& document, QWidget* parent) = 0;
};
MessageViewParts* SetMessageViewParts(MessageViewParts* parts);
MessageViewParts* TheMessageViewParts();
