#pragma once
// What the frame's jumps between messages reach above the shell: the message list's searches and
// selection, the folder tree's folder and account searches and selection, and the mail window's
// panes. The program's window layer installs it; with nothing installed there is no list or
// tree, so the jumps do nothing.

#include <QString>

// The criterion of a jump.
enum class JumpKind { Unread, Mark, MessageId, Referring };

struct JumpRequest {
    JumpKind kind = JumpKind::Unread;
    bool forward = true;
    int mark = -1;  // 0..7, -1 any
    QString id;
};

// The panes of the mail window, as the focus commands name them.
enum class MailPane { View, List, Tree };
// The panes of a composer: its editing view, its fixed-text (template) pane, the header bar's To
// and Subject boxes.
enum class ComposerPane { Editor, Template, To, Subject };

// How the new-mail pop-up moves the reading view: a page on or back, to the message's end or start.
enum class ViewPaging { PageOn, PageBack, ToEnd, ToStart };

class NavigationTargets {
public:
    virtual ~NavigationTargets() = default;

    // ---- The list and the tree
    virtual bool HasListAndTree() { return false; }
    // The list's search of the request; fromEdge: from the first (last) row.
    virtual bool SelectInList(const JumpRequest& request, bool fromEdge)
    {
        (void)request, (void)fromEdge;
        return false;
    }
    // The tree's search of the current account's folders; empty when none.
    virtual QString FindFolder(const JumpRequest& request, bool fromEdge)
    {
        (void)request, (void)fromEdge;
        return {};
    }
    // The tree's search of the accounts after (before) the current one; -1 when none.
    virtual int FindAccount(const JumpRequest& request, bool fromStart)
    {
        (void)request, (void)fromStart;
        return -1;
    }
    // Each true when the tree (and the list) show what was asked.
    virtual bool SelectFolderByPath(const QString& path)
    {
        (void)path;
        return false;
    }
    virtual bool SelectAccountRoot(int account)
    {
        (void)account;
        return false;
    }
    virtual bool SelectAccountOfFolderPath(const QString& path)
    {
        (void)path;
        return false;
    }
    // Selects the item of the shown folder when it still carries the id.
    virtual bool SelectItemWithId(int item, const QString& id)
    {
        (void)item, (void)id;
        return false;
    }

    // ---- The panes
    virtual bool IsMailWindowActive() { return false; }
    virtual void ActivatePane(MailPane pane) { (void)pane; }
    // A composer is the active document (in the frame or in a frame of its own).
    virtual bool IsComposerActive() { return false; }
    // The active composer's pane takes the focus; false when the composer has no such pane (no
    // template pane, or a plain file without a header bar).
    virtual bool FocusComposerPane(ComposerPane pane)
    {
        (void)pane;
        return false;
    }
    // The list pages the reading view a page on (forward) or back; the selection stays.
    virtual void PageReadingView(bool forward) { (void)forward; }
    // The mail window has a reading view.
    virtual bool HasReadingView() { return false; }
    // The new-mail pop-up's paging: the list first marks its selection read as its own paging
    // would (going back, only when the view is not at its top), then the view moves; false when
    // there is no view or the message could not move.
    virtual bool PageReadingViewFromPopup(ViewPaging how)
    {
        (void)how;
        return false;
    }
    // The most characters a joined text may have.
    virtual qsizetype JoinTextLimit() { return 0; }
};

// Null restores the neutral targets; returns the previous ones (null for the neutral ones).
NavigationTargets* SetNavigationTargets(NavigationTargets* targets);
NavigationTargets& InstalledNavigationTargets();
