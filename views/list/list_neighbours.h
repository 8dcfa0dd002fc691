#pragma once
// What the message list asks of the panes and services that come after it: the folder tree, the
// reading view, the attachment pane, the mail window's layout, the folder display properties and
// the address book. The window that holds a list gives it its own (CRegList::SetNeighbours); a
// list given none asks the installed ones, and without those runs with the defaults below (the
// tree when there is one; the folders' own properties; no view; names as stored).

#include <QString>
#include <QList>
#include <QStringList>

#include <array>

// A folder's display properties as the list reads them at each reload.
struct LogFontRecord;

class ListNeighbours {
public:
    virtual ~ListNeighbours() = default;

    // The folder tree: by default the mail window's tree, when there is one.
    virtual bool TreeExists() const;
    virtual void UpdateUnreadMark(const QString& folder);

    // The reading view: cleared and told the folder now shown.
    virtual void ClearReadingView() {}
    // Reading by pages in the reading view (Space): a page on (forward) or back; false when there
    // is no view or its message could not move. ReadingViewShowsTop: the view shows the first
    // line of its message (also when there is no view).
    virtual bool PageReadingView(bool forward)
    {
        (void)forward;
        return false;
    }
    virtual bool ReadingViewShowsTop() const { return true; }
    // The reading view's top row and caret row and column while it shows the folder's item (all
    // 0: none to keep, also when it shows another message); placing them again is false without
    // a view.
    virtual std::array<int, 3> ReadingViewPlace(const QString& folder, int item) const
    {
        (void)folder, (void)item;
        return {0, 0, 0};
    }
    virtual bool PlaceReadingView(int topRow, int caretRow, int caretColumn)
    {
        (void)topRow, (void)caretRow, (void)caretColumn;
        return false;
    }
    virtual void SetReadingViewFolder(const QString& folder) { (void)folder; }
    // Keys and double-clicks of the list. The mail window has a reading view; it scrolls sideways
    // by a column step (right or left).
    virtual bool ReadingViewExists() const { return false; }
    virtual void ScrollReadingViewSideways(bool right) { (void)right; }
    // The list became the active view: the main frame shows the mail window's tab, bars and
    // panes.
    virtual void OnListActivated() {}
    // The reading view, the folder tree or the list becomes the mail window's active pane.
    virtual void ActivateReadingViewPane() {}
    virtual void ActivateTreePane() {}
    // The frame's commands on the list's selection: edit again (a draft, a queued message), open
    // each in a message window, open each in the external viewer.
    virtual void EditMessageAgain() {}
    virtual void OpenMessageWindows() {}
    virtual void OpenSelectionInViewer() {}
    // The attachment pane: hidden by the mail window when pane hiding is on, and cleared.
    virtual void HideAttachmentPane() {}

    // The mail window's layout: the tree column or the viewer pane is collapsed.
    virtual bool IsTreeColumnCollapsed() const { return false; }
    virtual bool IsSecondSplitterCollapsed() const { return false; }

    // The address book's name for an address text; the text itself when it knows none.
    virtual QString MakeNameAndAddress(const QString& address) { return address; }

    // Reading
    // The mail window frame, with its attachment pane, exists.
    virtual bool MailWindowExists() const { return false; }
    // The reading view shows the text, of which the first headerLines lines are the header: the
    // message of that item and own id in the folder, which an edit in the view is written back to.
    virtual void ShowMessageText(const QString& text, qsizetype length, int headerLines, const QString& folder,
                                 int item, const QString& ownId)
    {
        (void)text, (void)length, (void)headerLines, (void)folder, (void)item, (void)ownId;
    }
    // The view's HTML display: the whole message, or an IMAP4 message's header and body apart.
    virtual void ShowMessageAsHtml(const QString& text) { (void)text; }
    virtual void ShowImapMessageAsHtml(const QString& header, const QString& body) { (void)header, (void)body; }
    virtual bool IsViewInHtmlState() const { return false; }
    virtual void LeaveHtmlDisplay() {}
    // The reading view takes the font chosen for the message shown; null: its own font for the
    // folder.
    virtual void ApplyReadingViewFont(const LogFontRecord* font, const QString& folder) { (void)font, (void)folder; }
    // The attachment pane shown or hidden as it stands, and filled with the attachment files.
    virtual void SetAttachmentPaneVisible(bool visible) { (void)visible; }
    virtual void FillAttachmentPane(const QStringList& attachmentPaths) { (void)attachmentPaths; }
    // The main window's and the notification area's new-mail icon back to normal; the tree's
    // new-mail mark of the account cleared.
    virtual void ClearNewMailIcon() {}
    virtual void ClearNewMailMark(int accountIndex);
    // The new-mail pop-up emptied and opened with one test entry.
    virtual void ShowTestNewMailPopup(const QString& subject, const QString& sender, const QString& time)
    {
        (void)subject, (void)sender, (void)time;
    }
    // The plug-ins' event for the account; a plug-in may rewrite text (null: none goes with it)
    // within capacity characters.
    virtual void DispatchPluginEvent(int accountIndex, int event, QString* text, qsizetype capacity)
    {
        (void)accountIndex, (void)event, (void)text, (void)capacity;
    }
    // ---- Marks, reply kinds, saving, rereading, finding
    // The current account's mark that stands for the server's flagged state (0: none).
    virtual int ImapFlaggedMarkNumber() { return 0; }
    // The main frame's address-book entry for the collected pairs (same length each).
    virtual void AddAddressToBook(const QStringList& names, const QStringList& addresses)
    {
        (void)names, (void)addresses;
    }
    // A message found in the list goes to the reading view, which places its find at the first
    // (forward) or last match of pattern.
    virtual void ShowFoundMessage(const QString& text, int headerLines, const QString& folder, int item,
                                  const QString& ownId, const QString& pattern, bool forward)
    {
        (void)pattern, (void)forward;
        ShowMessageText(text, text.size(), headerLines, folder, item, ownId);
    }
    // The rereading dialog: scope (0 source, 1 body) and charset index in and out; false on Cancel.
    virtual bool RunRereadDialog(int* scope, int* charset);
    // Stores a message text into the folder as received by its account, so that the receiving
    // rules act on it again; false when it was not stored.
    virtual bool StoreAsReceived(const QString& text, const QString& folder);
    // Stores the message text (dot-stuffing undone) into the folder as no account's: the receive
    // rules leave it alone.
    virtual bool StoreIntoFolder(const QString& text, const QString& folder);
    // Imports the received source file into the folder (the frame's import of message files, kind
    // 1) with the charset index; false when nothing was imported.
    virtual bool ImportSourceFile(const QString& path, const QString& folder, int charset);
};

// Reading: the display-property flag that decodes encoded words standing in a shown message, and
// the plug-in events of a shown message and of its header summary.
inline constexpr int kFolderFlagDecodeWords = 2;
inline constexpr int kPluginEventMessageShown = 1002;
inline constexpr int kPluginEventHeaderSummary = 1010;

// For the lists given none of their own. Returns the previous one; null restores the defaults.
ListNeighbours* SetListNeighbours(ListNeighbours* neighbours);
// The installed one, or an object with the defaults.
ListNeighbours& TheListNeighbours();
