// The folder tree's unread marks: each folder item's image follows its folder's unread class
// after messages are stored, read, deleted or moved.

#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The walk up the ancestors never goes further than this, whatever the paths say.
constexpr int kMaxUpwardSteps = 2000;

// The parent folder's status file of a folder inside the account folder; empty for a top folder,
// which lies in the account folder itself.
QString ParentFolderInside(const QString& path, const QString& accountFolder)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || slash + 1 <= accountFolder.size())
        return {};
    return path.left(slash) + QStringLiteral(".ctx");
}

}  // namespace

void CFolderTree::UpdateUnreadMark(const QString& path)
{
    if (path.isEmpty())
        return;
    // New mail stored in an account shows on the account's item until the user reads there.
    const CAccountManeger& accounts = TheAccountManager();
    if (const int account = accounts.GetAccountIndexOfFolder(path); account >= 0 && accounts.AccountHasNewMail(account))
        SetAccountNewMailImage(account);
    ForgetUnreadBelowAbove(path);
    if (ConsiderSubFolderUnread != 0) {
        RefreshClassUpwards(path);
        return;
    }
    if (!GetItemOfPath(path))
        return;
    // Without sub-folder marks a folder is read or unread by its own new-mail flag alone. The
    // pair comes from the class so that standard folders and custom icon sets keep their own
    // pictures; for any other folder it is (0, 1) or (3, 4).
    SetItemClass(path, TheMailManager().HasFolderNewFlag(path) ? 1 : 0);
}

void CFolderTree::RefreshClassUpwards(const QString& path)
{
    if (bSeamlessAccount == 0 && !path.startsWith(CurrentFolderSet.account))
        return;
    QString folder = path;
    // Once a folder on the way has its new flag set, every folder above has an unread folder
    // below: their classes need no listing of their sub-folders, which with a large tree below
    // costs far more than a frame. The listing would find that folder only while each directory
    // between stays a real one (it does not follow linked directories) and the name matches its
    // pattern, so the knowledge is kept only then.
    bool unreadBelow = false;
    // A folder without an item answers 0 and the walk goes on to its parent.
    for (int step = 0; step < kMaxUpwardSteps && !folder.isEmpty(); ++step) {
        if (SetItemClass(folder, FolderClass(folder, unreadBelow)) == 1)
            return;
        if (unreadBelow)
            unreadBelow = !QFileInfo(folder.chopped(4)).isSymLink();
        else
            unreadBelow = folder.endsWith(u".ctx"_s) && TheMailManager().HasFolderNewFlag(folder);
        folder = GetParentFolderPath(folder);
    }
}

void CFolderTree::ForgetUnreadBelowAbove(const QString& path)
{
    QString folder = GetParentFolderPath(path);
    for (int step = 0; step < kMaxUpwardSteps && !folder.isEmpty(); ++step) {
        m_unreadBelow.remove(folder);
        folder = GetParentFolderPath(folder);
    }
}

QString CFolderTree::GetParentFolderPath(const QString& path) const
{
    if (bSeamlessAccount != 0)
        return GetParentFolderPathAnyAccount(path);
    const QString accountFolder = CurrentFolderSet.account;
    if (accountFolder.isEmpty() || !path.startsWith(accountFolder))
        return {};
    return ParentFolderInside(path, accountFolder);
}

QString CFolderTree::GetParentFolderPathAnyAccount(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString accountFolder = TheAccountManager().GetOwningAccountFolderPath(path);
    if (accountFolder.isEmpty())
        return {};
    return ParentFolderInside(path, accountFolder);
}
