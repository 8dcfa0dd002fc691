#pragma once
// What the message list asks of the panes and services that come after it: the folder tree, the
// reading view, the attachment pane, the mail window's layout, the folder display properties and
// the address book. Each owner installs itself when it lands; until then the list runs with the
// defaults below (no tree, no view, no properties, names as stored).

#include <QString>

// A folder's display properties as the list reads them at each reload.
struct ListFolderProperties {
    int showRecipient = 0;  // the sender column shows the recipients
    int baseOrder = 0;      // 0 as the settings say, 1 newest first, 2 oldest first, 3 threads
    int sortKey = 0;        // the remembered sort key; 0 none
    int flags = 0;          // 8 open all threads, 16 close all threads
};

class ListNeighbours {
public:
    virtual ~ListNeighbours() = default;

    // The folder tree.
    virtual bool TreeExists() const { return false; }
    virtual void UpdateUnreadMark(const QString& folder) { (void)folder; }

    // The reading view: cleared and told the folder now shown.
    virtual void ClearReadingView() {}
    virtual void SetReadingViewFolder(const QString& folder) { (void)folder; }
    // The attachment pane: hidden by the mail window when pane hiding is on, and cleared.
    virtual void HideAttachmentPane() {}

    // The mail window's layout: the tree column or the viewer pane is collapsed.
    virtual bool IsTreeColumnCollapsed() const { return false; }
    virtual bool IsSecondSplitterCollapsed() const { return false; }

    // The folder display properties.
    virtual ListFolderProperties LoadFolderProperties(const QString& folder)
    {
        (void)folder;
        return {};
    }
    virtual QString MakeDisplaySubject(const QString& subject) { return subject; }

    // The address book's name for an address text; the text itself when it knows none.
    virtual QString MakeNameAndAddress(const QString& address) { return address; }
};

// Returns the previous one; null restores the defaults.
ListNeighbours* SetListNeighbours(ListNeighbours* neighbours);
// The installed one, or an object with the defaults.
ListNeighbours& TheListNeighbours();
