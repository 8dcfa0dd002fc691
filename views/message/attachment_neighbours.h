#pragma once
// What the attachment panes need of the windows around them: the frames that size their rows, the
// message list, the plug-ins, the store, the main frame's composers, the program data file and
// the header bar. The window that creates a pane owns and installs the implementation; tests
// install a recording one. A pane without neighbours still lists, opens and saves its files.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMenu;

class AttachmentPaneNeighbours {
public:
    virtual ~AttachmentPaneNeighbours() = default;

    // Where a key of the panes hands the focus.
    enum class FocusTarget { FolderTree, ReadingView, MessageList, FixedTextTree, DocumentView };

    // The frame's row of the pane: shown or hidden (composition panes), and its height in pixels.
    virtual void ShowAttachmentPane(bool show) = 0;
    virtual void SetAttachmentPaneHeight(int height) = 0;
    virtual void MoveFocus(FocusTarget target) = 0;
    // The pane became the active view of its window.
    virtual void PaneActivated() = 0;

    // The current account (the document's for a composition pane) and whether it is an IMAP4 one.
    virtual int CurrentAccount() const = 0;
    virtual bool IsImapAccount() const = 0;
    // Plug-in events with an account; the context menu offered to the plug-ins with its kind.
    virtual void SendPluginEvent(int event, int account) = 0;
    virtual void OfferMenuToPlugins(QMenu* menu, int kind, int account) = 0;

    // The message list: the references to these files removed from the shown message (and its
    // record); the attachment paths of the single selected (or focused) message.
    virtual void RemoveAttachmentRefs(const QStringList& paths) = 0;
    virtual QStringList SelectedMessageAttachmentPaths() = 0;
    virtual bool IsOneMessageSelected() = 0;
    // The bytes stored as a received message into the current account's inbox; false on failure.
    virtual bool StoreReceivedMessage(const QByteArray& bytes) = 0;

    // The composer: a file as a message in a new composition window, or as a plain-file document.
    virtual void OpenComposerForMailto(const QString& path) = 0;
    virtual void OpenComposerDocument(const QString& path) = 0;
    // The composition window's side: the header bar's row captions, the editor's preview of the
    // text, and whether that command is offered.
    virtual void UpdateButtonLabels() = 0;
    virtual void PreviewText() = 0;
    virtual bool CanPreviewText() = 0;

    // The programs offered for opening an attachment, kept in the program data file; setting them
    // saves the file when its path is known.
    virtual QStringList OpenWithPrograms() = 0;
    virtual void SetOpenWithPrograms(const QStringList& programs) = 0;
};
