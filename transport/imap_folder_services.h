#pragma once
// What the IMAP4 folder operations ask of the windows above transport: bringing an account's
// folder tree in line with the server's mailbox list, and the wait cursor of an operation that
// runs its own session. The shell installs the implementation; without one nothing is shown and
// the tree is left alone.

#include <QList>

struct ImapListEntry;

class ImapFolderServices {
public:
    virtual ~ImapFolderServices() = default;
    // entries: full local folder paths with their LIST attribute bits. complete is false when the
    // list was cut short: folders it does not show, and their messages, must then stay.
    virtual void UpdateRemoteFolders(int account, const QList<ImapListEntry>& entries, bool complete)
    {
        (void)account;
        (void)entries;
        (void)complete;
    }
    virtual void ShowWaitCursor(bool on) { (void)on; }
};
// Returns the previous one; null restores the defaults.
ImapFolderServices* SetImapFolderServices(ImapFolderServices* services);
// The installed services, or the defaults.
ImapFolderServices& ImapFolderHost();

// The wait cursor for as long as it lives.
class ImapWaitCursor {
public:
    ImapWaitCursor() { ImapFolderHost().ShowWaitCursor(true); }
    ~ImapWaitCursor() { ImapFolderHost().ShowWaitCursor(false); }
    ImapWaitCursor(const ImapWaitCursor&) = delete;
    ImapWaitCursor& operator=(const ImapWaitCursor&) = delete;
};
