#pragma once
// What the attachment panes need of the windows around them: the frames that size their rows, the
// message list, the plug-ins, the store, the main frame's composers, the program data file and
// the header bar. The window that creates a pane owns and installs the implementation; tests
// install a recording one. Every call has a neutral default, so a frame overrides only what it
// has; a pane without neighbours still lists, opens and saves its files.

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
    virtual void ShowAttachmentPane(bool /*show*/) {}
    virtual void SetAttachmentPaneHeight(int /*height*/) {}
    virtual void MoveFocus(FocusTarget /*target*/) {}
    // The pane became the active view of its window.
    virtual void PaneActivated() {}

    // The current account (the document's for a composition pane) and whether it is an IMAP4 one.
    virtual int CurrentAccount() const { return 0; }
    virtual bool IsImapAccount() const { return false; }
    // Plug-in events with an account; the context menu offered to the plug-ins with its kind.
    virtual void SendPluginEvent(int /*event*/, int /*account*/) {}
    virtual void OfferMenuToPlugins(QMenu* /*menu*/, int /*kind*/, int /*account*/) {}

    // The message list: the references to these files removed from the shown message (and its
    // record); the attachment paths of the single selected (or focused) message.
    virtual void RemoveAttachmentRefs(const QStringList& /*paths*/) {}
    virtual QStringList SelectedMessageAttachmentPaths() { return {}; }
    virtual bool IsOneMessageSelected() { return false; }
    // The bytes stored as a received message into the current account's inbox; false on failure.
    virtual bool StoreReceivedMessage(const QByteArray& /*bytes*/) { return false; }

    // The composer: a file as a message in a new composition window, or as a plain-file document.
    virtual void OpenComposerForMailto(const QString& /*path*/) {}
    virtual void OpenComposerDocument(const QString& /*path*/) {}
    // The composition window's side: the header bar's row captions, the editor's preview of the
    // text, and whether that command is offered.
    virtual void UpdateButtonLabels() {}
    virtual void PreviewText() {}
    virtual bool CanPreviewText() { return false; }

    // The programs offered for opening an attachment, kept in the program data file; setting them
    // saves the file when its path is known.
    virtual QStringList OpenWithPrograms() { return {}; }
    virtual void SetOpenWithPrograms(const QStringList& /*programs*/) {}
};
