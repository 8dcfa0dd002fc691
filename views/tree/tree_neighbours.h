#pragma once
// What the folder tree asks of the panes and services that come after it: the tab
// bar, the frame's and the mail window's titles, the frame's transfer state, the reading view's
// HTML display and the plug-ins. Each owner installs itself when it lands; until then the tree
// runs with the defaults below (no lists, no tab bar, nothing to tell). What lies below the views
// (a folder's IMAP4 state and icon, the news-group lists) and the views' own files (the
// folder-list cache, the folder colours and order) the tree reads itself.

#include <QString>
#include <QStringList>

class TreeNeighbours {
public:
    virtual ~TreeNeighbours() = default;

    // The tab bar: refresh its selection; the display text of its selected entry (empty: none).
    virtual void UpdateTabBarSelection() {}
    virtual QString SelectedTabEntryDisplayName() { return {}; }
    // The main frame: its title and the mail window's title.
    virtual void MakeFrameTitle() {}
    virtual void UpdateMailWindowTitle() {}
    // The frame re-reads the shown IMAP4 folder when it is online (by default the main frame's
    // request, flag nonzero at account level).
    virtual void RequestImapReread(int flag);
    // The frame's panes, bars and menus follow the tree becoming the active view.
    virtual void OnTreeActivated() {}

    // A transfer or a patrol runs now, or the IMAP4 online mode is on: the active account and the
    // tree's mode must not change.
    virtual bool TransferRunning() { return false; }
    // A patrol receive runs or the IMAP4 online mode is on.
    virtual bool PatrolOrOnline() { return false; }
    // Query results dropped on a folder: the result window moves (or copies) their messages there;
    // false when no result window is open.
    virtual bool DropQueryResults(const QString& target, bool move)
    {
        (void)target, (void)move;
        return false;
    }

    // The reading view leaves its HTML display.
    virtual void LeaveHtmlDisplay() {}

    // The folder's simple-sorting addresses (Ctrl with the right button, or the pop-up menu's
    // command); the account's sorting rules with the folder preselected (Alt with the right button).
    virtual void OpenSimpleSorting(const QString& folder) { (void)folder; }
    virtual void OpenSortingRulesForFolder(const QString& folder) { (void)folder; }

    // A plug-in event for an account.
    virtual void DispatchPluginEvent(int account, int event) { (void)account, (void)event; }
};

// Returns the previous one; null restores the defaults.
TreeNeighbours* SetTreeNeighbours(TreeNeighbours* neighbours);
// The installed one, or an object with the defaults.
TreeNeighbours& TheTreeNeighbours();
