#pragma once
// What the frame's reply commands reach above the shell: the message list and its selection, the
// text selected in the reading view, the folder tree's selected folder, and the compositions they
// open and fill. The program's window layer installs it; with nothing installed there is no list,
// so the commands are disabled and do nothing.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class CTesmoDoc;
class QMdiSubWindow;
class QWidget;
struct ParsedMessageRecord;

class MailCommandTargets {
public:
    virtual ~MailCommandTargets() = default;

    // ---- The message list
    virtual bool ListExists() { return false; }
    virtual int SelectedMessageCount() { return 0; }
    // The folder the list shows; empty when none.
    virtual QString ListFolderPath() { return {}; }
    // The selected message after the row (-1: the first): its row, or -1 when there is none; its
    // text as stored, the transfer form's dot-stuffing undone; its item in the folder.
    virtual int ReadNextSelectedMessage(int row, QString* text, int* item)
    {
        (void)row, (void)text, (void)item;
        return -1;
    }

    // ---- The reading view and the folder tree
    // The text selected in the reading view; empty when nothing is.
    virtual QString ViewSelectedText() { return {}; }
    // The folder selected in the tree (empty when none); nothing at all without a tree.
    virtual std::optional<QString> TreeSelectedFolderPath() { return std::nullopt; }

    // ---- Compositions
    // Whether a composition's edit view is active, and then whether its document is a plain file.
    virtual std::optional<bool> ActiveComposerIsPlainFile() { return std::nullopt; }
    // A new composition of the composition template, opened as the new-message command opens one;
    // null when none could be opened.
    virtual CTesmoDoc* OpenComposerDocument() { return nullptr; }
    // The folder's display settings (useDefault: the defaults) for the composition's editing font.
    virtual void ApplyFolderDisplaySettings(CTesmoDoc* doc, const QString& folder, bool useDefault)
    {
        (void)doc, (void)folder, (void)useDefault;
    }
    // The header fields and the whole text into the composition, which is then activated.
    virtual void FillComposer(CTesmoDoc* doc, const ParsedMessageRecord& header, const QString& text)
    {
        (void)doc, (void)header, (void)text;
    }
    // The title the frame made for the composition (kind as CMainFrame::ComposerTitleKind).
    virtual void SetComposerTitle(CTesmoDoc* doc, int kind, const QString& title)
    {
        (void)doc, (void)kind, (void)title;
    }
    // The tab bar's selection follows the active window.
    virtual void UpdateTabBarSelection() {}
    // The folder dialog on folder (a full path; the dialog shows it inside the data folder): true
    // with *folder the confirmed full path, false when cancelled or the path is not a folder
    // file inside the data folder.
    virtual bool AskFolderForProperties(int commandId, QString* folder)
    {
        (void)commandId, (void)folder;
        return false;
    }
    // A new composition filled from the folder's new-message properties with the account's
    // automatic Cc and Bcc, then laid out and activated; false when the properties applied
    // nothing.
    virtual bool FillFromFolderProperties(CTesmoDoc* doc, int account, const QString& folder)
    {
        (void)doc, (void)account, (void)folder;
        return false;
    }
    // A view window on a stored message (item of folder): a plain-file document showing the
    // message's view text with the folder's display settings, active and unmodified; null when
    // none could be opened.
    virtual CTesmoDoc* OpenMessageView(const QString& messageText, const QString& folder, int item)
    {
        (void)messageText, (void)folder, (void)item;
        return nullptr;
    }
    // The message the composition answers: its folder and item there, and the kind of answer; the
    // answered message is marked so once the composition is sent.
    virtual void SetComposerOrigin(CTesmoDoc* doc, const QString& folder, int item, int kind)
    {
        (void)doc, (void)folder, (void)item, (void)kind;
    }
    // Header lines the composition sends as they stand, beside its own (a cancel's control line).
    virtual void SetComposerExtraHeader(CTesmoDoc* doc, const QString& lines) { (void)doc, (void)lines; }
    virtual void StartExternalEditor(CTesmoDoc* doc) { (void)doc; }
    virtual void StartHtmlEditor(CTesmoDoc* doc) { (void)doc; }
    // The plug-ins hear of a composition the program opened, as of a new message's.
    virtual void NotifyComposerOpened(CTesmoDoc* doc) { (void)doc; }
    // Sends the composition at once; false when its send did not start.
    virtual bool SendComposerNow(CTesmoDoc* doc)
    {
        (void)doc;
        return false;
    }
    virtual int OpenComposerCount() { return 0; }
    virtual void CloseComposer(CTesmoDoc* doc) { (void)doc; }
    // A file (a message's source) opened as a composition document; null when it could not be.
    virtual CTesmoDoc* OpenFileAsComposer(const QString& path)
    {
        (void)path;
        return nullptr;
    }
    // The composition in front (an MDI child's or an edit frame's); null when none is.
    virtual CTesmoDoc* ActiveComposerDocument() { return nullptr; }
    // The composition's view, and a composition view's editing window; null for anything else.
    virtual QWidget* ComposerViewOf(CTesmoDoc* doc)
    {
        (void)doc;
        return nullptr;
    }
    virtual QWidget* ComposerEditView(QWidget* view)
    {
        (void)view;
        return nullptr;
    }
    // The characters selected in an editing window; empty when none are.
    virtual QString EditViewSelectedText(QWidget* editView)
    {
        (void)editView;
        return {};
    }
    // The account the composition writes from; -1 for none.
    virtual int ComposerAccount(CTesmoDoc* doc)
    {
        (void)doc;
        return -1;
    }
    // The message a composition shows as a plain file: its whole text, the folder it was read
    // from (empty for a file) and its item there (-1 when unknown).
    virtual QString ComposerMessageText(CTesmoDoc* doc, QString* folder, int* item)
    {
        (void)doc, (void)folder, (void)item;
        return {};
    }

    // ---- Editing stored messages again
    // The open composition that edits the stored copies carrying this "X-Korvi-MessageId: " value
    // (exact, case counting); null when none does.
    virtual CTesmoDoc* FindComposerByStoredId(const QString& id)
    {
        (void)id;
        return nullptr;
    }
    // The composition's window becomes the active one.
    virtual void ActivateComposer(CTesmoDoc* doc) { (void)doc; }
    // Where a composition made from a stored message came from: the folder, the message's text
    // (its "X-Korvi-Parent: " header gives the message it answers) and the id of its stored
    // copies (empty: a new message, whose stored copies are its own).
    virtual void SetComposerSource(CTesmoDoc* doc, const QString& folder, const QString& messageText,
                                   const QString& storedId)
    {
        (void)doc, (void)folder, (void)messageText, (void)storedId;
    }
    // The composition saved into its account's drafts folder; false when it is not there.
    virtual bool SaveComposerToDrafts(CTesmoDoc* doc)
    {
        (void)doc;
        return false;
    }
    // The folder's messages of those numbers taken out and the folder's files rewritten without
    // them.
    virtual void DeleteAndPurge(const QString& folder, const QList<int>& items) { (void)folder, (void)items; }
    // Whether path is folder or a folder below it in the folder tree; nothing without a tree.
    virtual std::optional<bool> TreeFolderContains(const QString& folder, const QString& path)
    {
        (void)folder, (void)path;
        return std::nullopt;
    }

    // ---- The mail window's commands (the list, the reading view, the history)
    // The frame's active view belongs to the mail window.
    virtual bool IsMailWindowActive() { return false; }
    // The MDI child that holds the mail window; null before it is made.
    virtual QMdiSubWindow* MailWindowFrame() { return nullptr; }
    // The mail window's message view (its editing window through ComposerEditView); null without.
    virtual QWidget* MailMessageView() { return nullptr; }
    // The folder tree's account items: the root selected (which makes the account current),
    // expanded or collapsed.
    virtual void SelectAccountRoot(int account) { (void)account; }
    virtual void ExpandAccountItem(int account) { (void)account; }
    virtual void CollapseAccountItem(int account) { (void)account; }
    // The pane of the mail window that has the keyboard focus.
    enum class Pane { None, Tree, List, ViewEditor, Attachments };
    virtual Pane FocusedPane() { return Pane::None; }
    // The list becomes the mail window's active view.
    virtual void ActivateListPane() {}
    // The reading view when it is the mail window's active view, else null.
    virtual QWidget* ActiveReadingView() { return nullptr; }
    // The panes laid out again as they stand (a window first shown minimised has none yet).
    virtual void RelayoutMailPanes() {}
    // The reading view writes back a message being edited in mail-edit mode.
    virtual void StoreMessageBeingEdited() {}
    // The read marks of the selected messages; whether the list takes them now.
    virtual void MarkSelectedRead() {}
    virtual void MarkSelectedUnread() {}
    virtual bool CanMarkSelected(bool read)
    {
        (void)read;
        return false;
    }
    // The list shows its current message again (after the EUC switch).
    virtual void RedisplayCurrentMessage() {}
    // 0 flat newest first, 1 flat oldest first, 2 threads newest first.
    virtual void SetThreadMode(int mode) { (void)mode; }
    // The list's thread display and newest-first switches in force.
    virtual bool ThreadDisplay() { return false; }
    virtual bool NewestFirst() { return true; }
    // A navigation key (Qt::Key_Down, _Up, _Home, _End) as the list takes it.
    virtual void HandleNavigationKey(int key) { (void)key; }
    // Pages the reading view, else moves on to the next (previous) message; crossFolder goes on to
    // the next unread message in other folders.
    virtual void ReadNextPageOrMessage(bool forward, bool crossFolder) { (void)forward, (void)crossFolder; }
    // The list's delete command on its selection, as the list's own menu runs it.
    virtual void DeleteSelectedFromList() {}
    // The navigation history: the message read after (before) the one shown, and whether there is
    // one to go to.
    virtual void MoveInHistory(bool forward) { (void)forward; }
    virtual bool CanMoveInHistory(bool forward)
    {
        (void)forward;
        return false;
    }

    // ---- Compositions and the mail window's layout, for the folder-context commands
    // The composition is a plain file opened in the editor.
    virtual bool IsPlainFileComposer(CTesmoDoc* doc)
    {
        (void)doc;
        return false;
    }
    // Closes the composition, asking to save it first; false when it stays open.
    virtual bool CloseComposerWithPrompt(CTesmoDoc* doc)
    {
        (void)doc;
        return false;
    }
    // The files join the attachment list of the composition view.
    virtual void AddComposerAttachments(QWidget* view, const QStringList& paths) { (void)view, (void)paths; }
    // Every composition view takes up the wrap column that follows its window width again.
    virtual void ReapplyComposerWrapColumns() {}
    // The view becomes the active pane of its composition's frame.
    virtual void MakeActiveComposerPane(QWidget* view) { (void)view; }
    // The mail window's five pane sizes (tree width, list height and the three of the reading
    // side); false without a mail window with a reading view.
    virtual bool GetMailWindowLayout(std::array<int, 5>* layout)
    {
        (void)layout;
        return false;
    }
    virtual void SetMailWindowLayout(const std::array<int, 5>& layout) { (void)layout; }
    // The tree selects the folder (its ".ctx" path); false when it has no such folder.
    virtual bool SelectFolderByPath(const QString& path)
    {
        (void)path;
        return false;
    }
    // Mail editing of the mail window's reading view: whether it is on, and on or off (an edited
    // text is stored first; on refused with a beep in an IMAP4 account).
    virtual bool IsMailEditMode() { return false; }
    virtual void SetMailEditMode(bool on) { (void)on; }
};

// A composition view's editing window (null for any other widget).
QWidget* GetComposerEditView(QWidget* view);
// The first open composition editing the stored copies with that id; null for an empty id.
CTesmoDoc* FindComposerByMessageId(const QString& id);
// The composition's window becomes the active one.
void ActivateComposerView(CTesmoDoc* doc);
// Whether messages of the folder can be edited again: the current account's outbox, drafts or
// sent folder (exact path), a reserved-sending box, or with a folder tree a folder below the sent
// folder.
bool IsReEditFolder(const QString& folder);

// Null restores the neutral targets; returns the previous ones (null for the neutral ones).
MailCommandTargets* SetMailCommandTargets(MailCommandTargets* targets);
MailCommandTargets& InstalledMailCommandTargets();
// A filled composition goes to the external or the HTML editor when the settings start one there,
// and its opening is told.
void StartComposerEditing(MailCommandTargets& targets, CTesmoDoc* doc, bool html);
