#pragma once
// CTesmoDoc: the document behind every editing window (a message being composed, a draft or
// queued message opened again, a plain text or binary file) and behind the main mail window. It
// owns the text, the undo and redo stores, the layout tables that the editing window fills, the
// message's header set and the per-document editor settings. It never draws: it changes its data
// and tells its views what changed with the update hints of update_hints.h.

#include "editor/document/document_views.h"
#include "editor/text/buffer_edits.h"
#include "editor/text/text_anchors.h"
#include "editor/text/text_buffer.h"
#include "editor/text/text_edit_primitives.h"
#include "editor/text/undo_records.h"
#include "foundation/program_data_file.h"
#include "mail/parsed_message_record.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct OutgoingAccountSettings;

namespace platform {
class File;
}

// The two kinds of document: made by the composition template (resource 3), or the single
// document behind the mail window (resource 128).
enum class DocumentTemplate { Composition = 3, MailWindow = 128 };

// Document modes.
inline constexpr std::uint32_t DocumentModeText = 1;
inline constexpr std::uint32_t DocumentModeBinary = 2;
inline constexpr std::uint32_t BinaryModeWrapColumn = 16;

// Character codes and line ends of the document's file.
inline constexpr std::uint32_t FileCodeShiftJis = 1;
inline constexpr std::uint32_t FileCodeJis = 2;
inline constexpr std::uint32_t FileCodeEuc = 3;
inline constexpr std::uint32_t FileCodeUnicode = 4;
inline constexpr std::uint32_t FileLineEndCrLf = 1;
inline constexpr std::uint32_t FileLineEndCr = 2;
inline constexpr std::uint32_t FileLineEndLf = 3;

// The layout tables: one entry per display row, grown in steps, never past the maximum.
inline constexpr std::uint32_t RowTableGrowthStep = 2000;
inline constexpr std::uint32_t RowTableMaximum = 100000;
// The tables never grow past what the maximum number of rows needs: the rows and the two spare
// entries the tables always keep behind them.
inline constexpr std::uint32_t RowTableCapacityBound = RowTableMaximum + 2;

// Results of EnsureRowCapacity, as those of CPsbManeger::EnsureCapacity.
inline constexpr int RowsEnough = 0;
inline constexpr int RowsGrown = 1;
inline constexpr int RowsNoMemory = 2;
inline constexpr int RowsTooMany = 3;

inline constexpr int MarkedStringCapacity = 100;
inline constexpr int MarkedStringTextUnits = 82;
inline constexpr int MarkedLineCapacity = 100;
inline constexpr int EditorOptionCount = 11;
inline constexpr int EditFromAddressMaximum = 200;

// The title joint of a composition document: "<title> - From: <From> <account name>".
inline constexpr char16_t TitleFromJoint[] = u" - From: ";
inline constexpr char16_t MailWindowTitle[] = u"メーラー";

struct MarkedString {
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    std::array<char16_t, MarkedStringTextUnits> text{};
};

// The layout values and editor options a document copies from the editor settings.
struct EditorLayoutSettings {
    std::uint32_t wrapColumn = 80;
    std::uint32_t tabWidth = 4;
    std::uint32_t lineSpacing = 0;       // tenths of a millimetre
    std::uint32_t characterSpacing = 0;  // tenths of a millimetre
    LogFontRecord font;
    // Word wrap, line-break rules, quote colouring mode, paragraph line numbers, line-end marks,
    // tab marks, free cursor, auto indent, soft tabs, line-mark and marked-string changes modify.
    std::array<std::uint32_t, EditorOptionCount> options{1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
};

// What the frame hands the next document it creates: the open request and the plain-file source.
struct DocumentOpenRequest {
    std::uint32_t mode = DocumentModeText;
    std::uint32_t modeOption = 0;
    int accountIndex = -1;  // -1: the current account
    std::uint32_t plainFileSource = 0;
};

// ---- Document files
// What the Save As dialog is told, and what it answers.
struct SaveAsRequest {
    QString proposedName;
    std::uint32_t characterCode = FileCodeShiftJis;
    std::uint32_t lineEndKind = FileLineEndCrLf;
    bool binary = false;
};
struct SaveAsAnswer {
    QString path;
    std::uint32_t codeChoice = 0;     // 0 automatic, 1-4 as the file codes
    std::uint32_t lineEndChoice = 0;  // 0 automatic, 1-3 as the line ends
};
// The whole content of a file being loaded, or the file a document is stored into.
struct DocumentArchive {
    bool storing = false;
    QByteArrayView loadBytes;
    platform::File* storeFile = nullptr;
    bool failed = false;  // a write failed while storing
};
// The text a document may hold: one unit less than the buffer's maximum, and the spare units.
inline constexpr std::uint32_t DocumentTextMaximum = TextUnitsMaximum - 3;
inline constexpr int SaveCommandId = 57603;
inline constexpr int SaveAsCommandId = 57604;
inline constexpr int CloseCommandId = 57602;
inline constexpr int DocumentCommandRecordKind = 512;

// What the document needs of the application, the frame, the template store and the settings.
// The application installs its own; without it the document uses the defaults below.
class DocumentNeighbours {
public:
    virtual ~DocumentNeighbours() = default;
    // The open request of the next document; the application then resets it.
    virtual DocumentOpenRequest TakeOpenRequest() { return {}; }
    // The editor settings every document copies (the workspace's, with its global editor font).
    virtual EditorLayoutSettings EditorSettings() { return {}; }
    // The process-wide custom-font switch and the configured font (height in points).
    virtual bool CustomFontSwitch() { return false; }
    virtual LogFontRecord ConfiguredCustomFont() { return {}; }
    virtual int ScreenPixelsPerInch() { return 96; }
    // The frame forgets the document if it was its remembered active or last composer document.
    virtual void ForgetDocument(const class CTesmoDoc&) {}
    // The global flag that text measuring reads: the view's font uses the Shift_JIS set.
    virtual void PublishJapaneseFontFlag(bool) {}

    // ---- Document files
    // The Save As dialog, asked with the proposed name and what the document is: the chosen path
    // with the code and line-end choices; nothing when the user cancelled (the default).
    virtual std::optional<SaveAsAnswer> AskSaveAsPath(const SaveAsRequest&) { return std::nullopt; }
    // The application's default file type is the first of its list (the proposed name gets ".txt").
    virtual bool DefaultFileTypeIsFirst() { return false; }
    virtual void AddToRecentFileList(const QString&) {}
    virtual void RefreshTabBar() {}
    virtual void RefreshCodePanes() {}
    // Stores a composition in the drafts folder and keeps editing; true when it was stored.
    virtual bool SaveToDrafts(CTesmoDoc&) { return false; }
    // The main frame marked the document as in use (a send runs on it).
    virtual bool IsDocumentInUse(const CTesmoDoc&) { return false; }
    virtual bool IsMainWindowClosing() { return false; }
    virtual bool IsSessionEnding() { return false; }
    // Another composition document names the same shared temporary folder.
    virtual bool SharedTempFolderInUseElsewhere(const CTesmoDoc&, const QString&) { return false; }
    // Closes the document's windows and deletes the document: nothing of it may be used after.
    virtual void DestroyDocument(CTesmoDoc&) {}
    virtual void RecordOperation(int /*kind*/, int /*commandId*/, const QString& /*data*/) {}
};
// Null restores the defaults; returns the previous one.
DocumentNeighbours* SetDocumentNeighbours(DocumentNeighbours* neighbours);
DocumentNeighbours& TheDocumentNeighbours();

class CTesmoDoc : public TextBufferViews {
public:
    // Creates and initialises a document; null when memory for the text, the tables or the
    // stores cannot be had (nothing is shown). Tests pass a reallocation that fails.
    static std::unique_ptr<CTesmoDoc> Create(DocumentTemplate kind = DocumentTemplate::Composition,
                                             TextBlockReallocate reallocate = nullptr);
    ~CTesmoDoc() override;
    CTesmoDoc(const CTesmoDoc&) = delete;
    CTesmoDoc& operator=(const CTesmoDoc&) = delete;

    // ---- Views (document_views.cpp)
    void AddView(DocumentView* view);
    void RemoveView(DocumentView* view);
    const std::vector<DocumentView*>& Views() const { return m_views; }
    // Every view but the sender carries the hint out. Hints 144-152 reach the views of the
    // mail-window document as a repaint.
    void UpdateAllViews(int hint, quintptr arg = 0, DocumentView* sender = nullptr);
    void SendUpdateHint(int hint) override { UpdateAllViews(hint); }
    DocumentView* FindTesmoView() const;
    DocumentView* FindTesmoTree() const;
    DocumentView* FindAttachView() const;
    void ActivateViewFrame() const;
    void ShowCaretAgain() const;

    // ---- Kind and locks (tesmo_doc.cpp)
    bool IsTesmoDocument() const { return m_template == DocumentTemplate::Composition; }
    bool IsPlainFileDocument() const { return IsTesmoDocument() && m_plainFileSource != 0; }
    bool IsEditLocked(bool beep) const;
    bool IsLockedFileDocument() const;
    bool UseSmoothScroll() const;
    bool IsNewsDocument() const;
    std::uint32_t GetEditModeOption() const;

    // ---- Text (tesmo_doc.cpp)
    CPsbManeger& Text() { return m_text; }
    const CPsbManeger& Text() const { return m_text; }
    std::uint32_t TextLength() const { return m_textLength; }
    std::int32_t LastCharPosition() const { return m_lastCharPosition; }
    // Sets the length after the text was changed in the buffer, and the last character with it.
    void SetTextLength(std::uint32_t length);
    // Copies the whole text out; returns whether the document is modified.
    bool GetWholeText(QString& out) const;
    // Copies count units from `from` out, cut at the text's end.
    QString GetText(std::uint32_t from, std::uint32_t count) const;
    QString GetTailText(std::uint32_t n) const;
    // The buffer-level editing primitives (no window): the text, its length and last character.
    TextEditPrimitives& BufferEdits();

    // ---- Undo and redo (tesmo_doc.cpp)
    CTesmoRD& UndoStore() { return *m_undo; }
    CTesmoRD& RedoStore() { return *m_redo; }
    // Records one edit of the text in store (the undo or the redo store); see RecordEditInStore.
    int RecordEdit(CTesmoRD& store, std::uint32_t kind, std::uint32_t position, std::uint32_t length, bool clearRedo);

    // ---- Layout tables (document_rows.cpp)
    int EnsureRowCapacity(std::uint32_t n);
    std::uint32_t* RowStarts() const { return m_rowStarts; }
    std::uint16_t* RowFlags() const { return m_rowFlags; }
    std::uint32_t RowCapacity() const { return m_rowCapacity; }
    std::uint32_t RowCount() const { return m_rowCount; }
    void SetRowCount(std::uint32_t n) { m_rowCount = n < m_rowCapacity ? n : m_rowCapacity; }
    std::uint32_t ParagraphToRow(std::uint32_t n) const;
    std::uint32_t RowToParagraphNumber(std::uint32_t i) const;

    // ---- File code (document_file_code.cpp)
    // Copies Shift_JIS bytes for writing in the document's character code and line end.
    QByteArray ConvertForFileCode(QByteArrayView bytes) const;

    // ---- Title, From and account (document_title.cpp)
    void SetTitle(const QString& title);
    void RefreshTitle();
    QString Title() const { return m_title; }
    QString PathName() const { return m_pathName; }
    void SetPathName(const QString& path) { m_pathName = path; }
    void SetEditFromAddress(const QString& from);
    void SetEditAccountIndex(int index);
    QString GetEditFromAddress() const { return m_header.sender; }
    int GetEditAccountIndex() const { return m_accountIndex; }
    void RefreshHtmlFlag();

    // ---- Modified flag (document_modified.cpp)
    // Any thread: the frame's tab learns a change of the flag (WM_USER+72 from a worker).
    void SetModifiedFlag(bool modified = true);
    bool IsModified() const;
    void SaveIfModified();
    // Writing the document's file; the document files give it its body.
    virtual bool DoSave(const QString& path);

    // ---- Document files (document_files.cpp, document_close.cpp)
    void Serialize(DocumentArchive& archive);
    bool OnNewDocument();
    // codeChoice: the open dialog's character-code choice; -1 takes the remembered one.
    bool OnOpenDocument(const QString& path, int codeChoice = -1);
    bool OnSaveDocument(const QString& path);
    // Empty path: Save As. replace: the document takes the path saved to.
    bool DoSave(const QString& path, bool replace);
    // The document's Save and Save As commands.
    bool OnFileSave();
    bool OnFileSaveAs(const QString& macroPath = {});
    // True when the document was closed (and deleted: nothing of it may be used after).
    bool OnCloseDocument();
    bool SaveModified();
    bool CloseWithSavePrompt();
    bool OnFileClose();
    // Stores a modified composition in the drafts folder when auto-saving applies to it.
    bool AutoSave();
    // ---- Composition template: whether AutoSave would store the document now.
    bool AutoSaveApplies() const;
    // The file the text was cut from when it was too long to load whole; never written over.
    QString truncatedSourcePath;

    // ---- Settings and text hints (document_settings.cpp)
    void LoadEditorSettings(bool newDocument);
    void ReloadEditorSettings(std::uint32_t wrapColumn, bool keepFont);
    void ResetEditorSettings();
    void ApplyDisplaySettings(const LogFontRecord& font);
    void ApplyFolderDisplaySettings(const QString& folder, bool useDefault);
    void PublishJapaneseFontFlag() const;
    void SetSignatureText(const QString& name);
    void InsertDefaultSignature();
    void ReplaceTrailingText(const QString& oldText, const QString& newText);
    void SetSourceFolderPath(const QString& path) { m_sourceFolderPath = path; }

    // ---- Sending and storing (document_send.cpp, document_drafts.cpp, document_external_editor.cpp)
    // The account that sends: the document's with SendFromOpenedAccount, else the current one.
    int SendingAccountIndex() const;
    // The checks before any send or store: 1 to go on, 0 to stop (the message shown, or nothing
    // in a quiet run).
    int CheckBeforeSend(int accountIndex, bool quiet);
    // The send-now command: checks, then the composer-send thread; 1 when the thread started.
    int SendNow();
    int SendMailNow(int accountIndex);
    // The composer-send thread's SMTP and news bodies on its job (the job's composer is the
    // document); 1 when the message went out and its sent copy is stored.
    static int SendComposedSmtp(class CComInfo* job);
    static int PostComposedNntp(class CComInfo* job);
    int QueueForSending(bool keepEditing);
    // 1 when the new copy is stored; the older copies go only after that.
    int SaveToDraftsFolder();
    int SaveToMemoPad();
    // The reserved-sending command: stored in the account's reserved-sending box.
    int ReserveSending();
    QString RecipientAddressList();
    // The finished message as the editor's commands show it; empty (and a beep) when refused.
    QString BuildMessageText();
    // The header set as it is sent: the body from the text, the From of the account with
    // UseCurAccountFromAdr.
    std::unique_ptr<ParsedMessageRecord> MakeSendRecord(int accountIndex) const;
    // Set by the division prompt's No: this send goes whole.
    bool sendWhole = false;
    // A send job of this document runs; what it sends, taken when it started.
    std::atomic<bool> sendJobRunning{false};
    std::unique_ptr<ParsedMessageRecord> sendRecord;
    // The extra header chosen when the send started, as the header bar gave it.
    QString sendExtraHeader;
    // Header lines the program set for this composition (a cancel's control line), already checked:
    // they go out as they stand, whatever the extra header setting.
    QString fixedHeaderLines;
    // The fixed lines, then the chosen extra header's lines as the account writes them (those only
    // with EnableExheader on).
    QString ExtraHeaderLines(const QString& chosen, const OutgoingAccountSettings& settings) const;
    // The extra header lines of a stored copy: X-Korvi-Status2, and for drafts X-Korvi-Parent.
    QString StoredCopyHeaderLines(bool withParent) const;
    // The external editor: the file written, the program started with it as one argument.
    bool PreviewAsText(bool fromPost);
    // Takes the file's text back when it changed (the undo and redo stores emptied).
    bool ReloadFromExternalEditor();
    // The same through the HTML editor, with an ".html" work file.
    bool PreviewAsHtml(bool fromPost);
    bool ReloadFromHtmlEditor();
    // Forgets the work file of an editor whose setting is now off (the Subject button's mark
    // goes with it).
    void DropEditorWorkFiles();
    // News and web-board accounts: the checks, then the same thread with their bodies.
    int SendArticleNow(int accountIndex);

    // ---- Folder properties and commands (document_folder_properties.cpp, document_commands.cpp)
    // A new message filled from the settings for new messages of the folder selected in the tree,
    // with from (when not empty) as its From; 0 when no folder there has any (nothing shown).
    int InitNewMessageFromFolder(const QString& from);
    // The same from the given folder's settings; 0 for an empty path, and with a message when
    // neither the folder nor an ancestor that passes them down has any.
    int ApplyFolderProperties(const QString& folder);
    // The sending and storing commands of the File menu; false for an id the document has not.
    bool OnCommand(int id);
    bool UpdateCommand(int id, bool& enabled) const;

    // ---- Fields the views and commands read and set.
    ParsedMessageRecord& HeaderSet() { return m_header; }
    const ParsedMessageRecord& HeaderSet() const { return m_header; }
    const EditorLayoutSettings& Layout() const { return m_layout; }
    std::uint32_t WindowWrapColumn() const { return m_windowWrapColumn; }
    void SetWindowWrapColumn(std::uint32_t column) { m_windowWrapColumn = column; }
    std::uint32_t Mode() const { return m_mode; }
    std::uint32_t CharacterCode() const { return m_characterCode; }
    std::uint32_t LineEndKind() const { return m_lineEndKind; }
    void SetFileCode(std::uint32_t code, std::uint32_t lineEnd);
    bool PlainFileMark() const { return m_plainFileMark != 0; }
    bool OverwriteInViewMode() const { return m_overwriteInViewMode != 0; }
    void ToggleOverwriteInViewMode() { m_overwriteInViewMode = !m_overwriteInViewMode; }
    std::uint32_t PendingInsertCount() const { return m_pendingInsertCount; }
    std::uint32_t PendingDeleteCount() const { return m_pendingDeleteCount; }
    void SetPendingInsertCount(std::uint32_t n) { m_pendingInsertCount = n; }
    void SetPendingDeleteCount(std::uint32_t n) { m_pendingDeleteCount = n; }
    std::int32_t TagJumpPosition() const { return m_tagJumpPosition; }
    void SetTagJumpPosition(std::int32_t position) { m_tagJumpPosition = position; }
    bool ShiftJisFontFlag() const { return m_shiftJisFont != 0; }
    void SetShiftJisFontFlag(bool on) { m_shiftJisFont = on; }
    const LogFontRecord* ViewFont() const { return m_viewFont.get(); }
    QString SourceFolderPath() const { return m_sourceFolderPath; }

    std::array<MarkedString, MarkedStringCapacity> markedStrings{};
    std::uint32_t markedStringCount = 0;
    std::array<std::uint32_t, MarkedLineCapacity> markedLines{};
    std::uint32_t markedLineCount = 0;

    QString storedCopyId;  // X-Korvi-MessageId of the stored copy; empty for a new message
    QString sharedTempFolder;
    QString parentFolderPath;
    std::uint32_t parentRecordNumber = 0;
    std::uint32_t replyKind = 0;  // 0 none, 1 reply, 2 forward
    bool fileOperationsLock = false;
    bool closeWithoutPrompt = false;
    QString externalEditorFile;
    QString htmlEditorFile;
    bool closeLock = false;
    std::atomic<bool> sentFlag{false};
    QString privateTempFolder;
    bool deletePrivateTempFolder = false;
    bool loadRepairFlag = false;
    // The anchor commands' two marks in the text; unset when the document is made.
    TextAnchors anchors;

    // ---- Message view
    // The plain-file mark is what the message view calls the read-only word: the write protection
    // of a composition, and the mail window's document while it only shows messages.
    void SetPlainFileMark(bool on) { m_plainFileMark = on ? 1 : 0; }
    // Set, the write protection cannot be lifted.
    bool WriteProtectionLocked() const { return m_writeProtectionLocked; }
    void SetWriteProtectionLocked(bool locked) { m_writeProtectionLocked = locked; }
    // Of a message shown in the mail window: its position, and the header line count + 1 (0 for
    // none).
    std::uint32_t MessagePosition() const { return m_messagePosition; }
    void SetMessagePosition(std::uint32_t position) { m_messagePosition = position; }
    std::uint32_t HeaderRowWord() const { return m_headerRowWord; }
    void SetHeaderRowWord(std::uint32_t rows) { m_headerRowWord = rows; }

private:
    bool m_writeProtectionLocked = false;
    std::uint32_t m_messagePosition = 0;
    std::uint32_t m_headerRowWord = 0;

private:
    CTesmoDoc(DocumentTemplate kind, TextBlockReallocate reallocate);
    // Allocates the text, the tables and the stores and takes the settings; false without memory.
    bool InitDocument();
    void UpdateLastCharPosition();

    DocumentTemplate m_template;
    TextBlockReallocate m_reallocate;
    std::vector<DocumentView*> m_views;
    QString m_title;      // as shown
    QString m_baseTitle;  // as given, before the From and the account were joined to it
    QString m_pathName;
    std::atomic<bool> m_modified{false};
    std::atomic<bool> m_mailWindowModified{false};

    CPsbManeger m_text;
    std::uint32_t* m_rowStarts = nullptr;
    std::uint16_t* m_rowFlags = nullptr;
    std::uint32_t m_rowStep = RowTableGrowthStep;
    std::uint32_t m_rowCapacity = 0;
    std::uint32_t m_textLength = 0;
    std::int32_t m_lastCharPosition = -1;
    std::uint32_t m_rowCount = 0;
    std::unique_ptr<CTesmoRD> m_undo;
    std::unique_ptr<CTesmoRD> m_redo;
    std::unique_ptr<TextEditPrimitives> m_bufferEdits;

    EditorLayoutSettings m_layout;
    std::uint32_t m_windowWrapColumn = 0;
    std::int32_t m_tagJumpPosition = -1;
    std::uint32_t m_plainFileMark = 0;
    std::uint32_t m_pendingInsertCount = 0;
    std::uint32_t m_pendingDeleteCount = 0;
    std::uint32_t m_mode = DocumentModeText;
    std::uint32_t m_modeOption = 0;
    std::uint32_t m_characterCode = FileCodeUnicode;
    std::uint32_t m_lineEndKind = FileLineEndCrLf;
    std::uint32_t m_overwriteInViewMode = 0;
    ParsedMessageRecord m_header;
    int m_accountIndex = 0;
    std::uint32_t m_shiftJisFont = 0;
    std::unique_ptr<LogFontRecord> m_viewFont;
    std::uint32_t m_plainFileSource = 0;
    QString m_sourceFolderPath;
};

// 1 while the settings hint is being delivered: the views then know a settings change is running.
extern int SettingsChangingFlag;

// The position of the last character of a text of length units: a closing CR LF and a surrogate
// pair count as one character; -1 for an empty text.
std::int32_t LastCharacterPosition(const CPsbManeger& text, std::uint32_t length);

// Empties a header set: strings empty, the five counts 0, the encoding EncodeType.
void ClearHeaderSet(ParsedMessageRecord& record);

// Carries out a text hint (48-50, 65, 66, 146-148) through the editing primitives: the view's
// share of the hint that changes the text. caret is the caret's text position (148) and
// signatureBlockLength the header bar's (147). False for any other hint, and a count of 0 or
// below does nothing.
bool CarryOutTextHint(CTesmoDoc& doc, TextEditPrimitives& edits, int hint, quintptr arg, std::uint32_t caret = 0,
                      std::uint32_t signatureBlockLength = 0);

// The plug-ins' call-backs on a composer's document: its From and its account.
void ZKA_ChangeEditFromAdr(CTesmoDoc& doc, const QString& from);
void ZKA_ChangeEditAindex(CTesmoDoc& doc, int accountIndex);
QString ZKA_GetEditFromAdr(const CTesmoDoc& doc);
int ZKA_GetEditAindex(const CTesmoDoc& doc);

// ---- Sending and storing
#include <QStringList>

class CComInfo;

// What the reservation dialog chose: a time (as seconds since 1970), or, without one, the next
// reserved-send run.
struct ReservationChoice {
    bool atTime = false;
    qint64 time = 0;
};

// What the send paths need of the header bar, the address books, the plug-ins, the division, the
// frame and the dialogs. The application installs its own; the defaults stop nothing and ask
// through the modal hand-over, where tests answer.
class CompositionSendNeighbours {
public:
    virtual ~CompositionSendNeighbours() = default;
    // Plug-in events 1008 and 1009 before sending; an answer of 2 stops.
    virtual int DispatchSendPluginEvent(int accountIndex, int event, CTesmoDoc& doc);
    // The header bar: pending edits written into the header set, refreshed from it, focus to To.
    virtual void CommitHeaderBar(CTesmoDoc& doc);
    virtual void RefreshHeaderBar(CTesmoDoc& doc);
    virtual void FocusToField(CTesmoDoc& doc);
    // The content of the extra header chosen in the header bar; empty when none is chosen.
    virtual QString SelectedExtraHeaderText(CTesmoDoc& doc);
    // The subject prompt; IDOK with the subject.
    virtual int PromptSubject(CTesmoDoc& doc, QString* subject);
    // The reservation dialog, filled with the last choice; IDOK with the new one.
    virtual int ChooseReservation(CTesmoDoc& doc, int accountIndex, ReservationChoice* choice);
    // The long-line question; IDYES goes on.
    virtual int AskLongLine();
    // The recipient confirmation; IDOK goes on.
    virtual int ConfirmRecipients(const ParsedMessageRecord& record, int accountIndex);
    // The address books: nicknames expanded (true when the lists changed); the lists expanded
    // through the books, false with the overflowing list's name ("To", "Cc", "Bcc", "ReplyTo").
    virtual bool ExpandNicknames(ParsedMessageRecord& record);
    virtual bool ExpandThroughAddressBooks(ParsedMessageRecord& record, QString* overflowList);
    // The confirmation patterns: a mode character and a text.
    virtual QStringList ConfirmationPatterns();
    // The input limit of the board a destination names; -1 when there is no such board.
    virtual int BoardInputLimit(int accountIndex, const QString& destination);
    // The number of parts the division would make of the record.
    virtual int DivisionPartCount(const ParsedMessageRecord& record);
    // An automatic, timer-started run is going on.
    virtual bool AutomaticRun();
    // A send of the conflicting kind runs.
    virtual bool SendBusy();
    // Starts the composer-send thread with the job; false when it could not start (job freed).
    virtual bool StartComposerSendThread(std::unique_ptr<CComInfo> job);
    // A remote folder that cannot be reached now.
    virtual bool FolderUnreachable(const QString& folder);
    virtual void CloseDocument(CTesmoDoc& doc);
    virtual void ShowNewestItem(const QString& folder);
    // Starts the external editor with its arguments; false when it could not start.
    virtual bool StartExternalEditor(const QString& program, const QStringList& arguments);
};
// The windows of the long-line question and the recipient confirmation, which the widgets half
// installs (InstallSendCheckDialogs); the neighbours' defaults show them through the modal
// hand-over, and without them answer No and Cancel.
using LongLineDialogRunner = int (*)();
using RecipientDialogRunner = int (*)(const ParsedMessageRecord& record, int accountIndex);
void SetSendCheckDialogRunners(LongLineDialogRunner longLine, RecipientDialogRunner recipients);
// Null restores the defaults; returns the previous one.
CompositionSendNeighbours* SetCompositionSendNeighbours(CompositionSendNeighbours* neighbours);
CompositionSendNeighbours& TheCompositionSendNeighbours();

// The machine-dependent characters of a text, each once, in order of appearance: the
// platform-dependent symbols that the keyword sets warn about.
QString FindMachineDependentCharacters(const QString& text);
// The external editor's arguments: the configured argument text split as a command line would
// be, then the file as one argument whatever it holds.
QStringList ExternalEditorArguments(const QString& configured, const QString& file);

// ---- Folder properties and commands
// The sending and storing commands of the composition document.
inline constexpr int SendNowCommandId = 33081;
inline constexpr int QueueForSendingCommandId = 33082;
inline constexpr int QueueAndKeepEditingCommandId = 33724;
inline constexpr int SaveToDraftsCommandId = 33083;
inline constexpr int SaveToDraftsAndKeepEditingCommandId = 33182;
inline constexpr int SaveToMemoPadCommandId = 33718;

// Stores a memo (sender, subject, body) as the system's own message into the memo-pad account's
// inbox; false when it could not be built or stored.
bool StoreMemoPadMessage(int memoAccount, const QString& sender, const QString& subject, const QString& body);
inline constexpr int ReserveSendingCommandId = 35239;

// What filling a message from folder properties needs of the template store and the header bar.
// The application installs its own; by default the fixed subjects and bodies are empty, a
// signature is read through the account services and the header bar is not told.
class FolderPropertyNeighbours {
public:
    virtual ~FolderPropertyNeighbours() = default;
    virtual QString FixedSubjectContent(const QString& name);
    virtual QString FixedBodyContent(const QString& name);
    virtual QString SignatureContent(const QString& name);
    // The header bar shows the name of the signature the message took.
    virtual void ShowSignatureName(CTesmoDoc& doc, const QString& name) { (void)doc, (void)name; }
};
// Null restores the defaults; returns the previous one.
FolderPropertyNeighbours* SetFolderPropertyNeighbours(FolderPropertyNeighbours* neighbours);
FolderPropertyNeighbours& TheFolderPropertyNeighbours();
