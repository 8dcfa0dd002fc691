#pragma once
// What the folder files ask of the mail window: the folder tree and the message list. The window
// installs its implementation at start-up; without one (no window yet, or a test) the folder
// files behave as if neither tree nor list existed. The folder files call it only on the
// interface thread; a store on a worker thread leaves the window to the notice it posts.

#include <QString>
#include <QtGlobal>

class FolderViews {
public:
    virtual ~FolderViews() = default;

    virtual bool TreeExists() const = 0;
    virtual bool ListExists() const = 0;
    // The folder the message list shows; empty when none.
    virtual QString ListFolderPath() const = 0;

    // The path, taken inside its account folder, names the waiting or drafts folder / the trash.
    virtual bool IsOutboxOrDraftsPath(const QString& folder) const = 0;
    virtual bool IsTrashFolderPath(const QString& folder) const = 0;

    // Shows the count beside the folder's tree item when counts are on.
    virtual void UpdateFolderCountLabel(const QString& folder, int count) = 0;
    // Sets the tree item's bold state from whether the folder holds unread messages.
    virtual void UpdateUnreadMark(const QString& folder) = 0;

    // The list shows the folder: item n is about to change and must be drawn again.
    virtual void RefreshListItem(int n) = 0;
    // The reply mark of message n of a folder: the list sets it on its own records when it shows
    // the folder, else in the folder's status file, only while n still carries the id.
    virtual void UpdateReplyMark(int kind, const QString& folder, int n, const QString& messageId) = 0;

    // The status-file path of the folder selected in the tree; empty when nothing or the root is
    // selected.
    virtual QString SelectedFolderPath() const { return {}; }
    // The status-file path of the folder's parent folder (its directory with the status
    // extension); empty for a top-level folder.
    virtual QString ParentFolderPath(const QString& folder) const
    {
        (void)folder;
        return {};
    }
};

// Returns the previous implementation.
FolderViews* SetFolderViews(FolderViews* views);
// The installed implementation, or null.
FolderViews* GetFolderViews();

// A reply mark set off the interface thread is posted to the main frame with this message; the
// frame's handler passes lParam to ApplyPostedReplyMark.
constexpr unsigned WM_SET_REPLY_MARK = 0x0400 + 120;
struct ReplyMarkNotice {
    int kind = 0;
    QString folder;
    int n = -1;
    QString messageId;
};
// On the interface thread: sets the posted mark (CMailManeger::SetMessageReplyMark) and frees the
// notice.
void ApplyPostedReplyMark(qintptr lParam);
