// The tree's searches for the jumps: the folders of the current account in the order the tree
// shows them, and the accounts after or before the current one, each tested on the folder files
// on disk. Nothing is cached: each search lists the folders again.

#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"
#include "views/list/pry_manager.h"
#include "views/tree/folder_jump_search.h"

#include <functional>

namespace {

using JumpFolderTest = std::function<bool(const QString&)>;

bool IsUnreadJumpFolder(const QString& path)
{
    return TheMailManager().HasFolderNewFlag(path) && (EnPassUnread == 0 || IsExemptFromUnreadJump(path) == 0);
}

JumpFolderTest FolderMarkedTest(int mark)
{
    return [mark](const QString& path) { return TheMailManager().FolderHasUnreadMarked(path, mark); };
}

JumpFolderTest FolderIdTest(const QString& id)
{
    return [id](const QString& path) { return TheMailManager().FolderHasMessageWithId(path, id); };
}

JumpFolderTest FolderReferringTest(const QString& id)
{
    return [id](const QString& path) { return TheMailManager().FolderHasMessageReferringToId(path, id); };
}

QString FindJumpFolderInAccount(const CFolderTree& tree, bool forward, bool fromEdge, const JumpFolderTest& test)
{
    QStringList paths = tree.ListFolderFilesOfAccount(-1);
    const CAccountManeger& accounts = TheAccountManager();
    const int account = CurrentAccountIndex;
    SortFolderPathsInTreeOrder(&paths, accounts.GetInboxFolderPath(account), accounts.GetStandardFolderPath(account, 1),
                               accounts.GetTrashFolderPath(account));
    return FindFolderInOrder(paths, tree.GetSelectedFolderPath(), forward, fromEdge, test);
}

bool AccountHasJumpFolder(const CFolderTree& tree, int account, const JumpFolderTest& test)
{
    if (!TheAccountManager().IsAccountUsed(account))
        return false;
    for (const QString& path : tree.ListFolderFilesOfAccount(account)) {
        if (!path.isEmpty() && test(path))
            return true;
    }
    return false;
}

// Accounts do not wrap: forward up to the last index, backward down to 0.
int FindJumpAccount(const CFolderTree& tree, int first, bool forward, const JumpFolderTest& test)
{
    for (int account = first; account >= 0 && account < CFolderTree::kMaxAccounts; account += forward ? 1 : -1) {
        if (AccountHasJumpFolder(tree, account, test))
            return account;
    }
    return -1;
}

}  // namespace

QStringList CFolderTree::ListFolderFilesOfAccount(int account) const
{
    const int index = account < 0 ? CurrentAccountIndex : account;
    return ListFolderFilesUnder(TheAccountManager().GetAccountFolderPathChecked(index, true), kSlotCount);
}

QString CFolderTree::FindNextUnreadFolder(bool fromFirst) const
{
    return FindJumpFolderInAccount(*this, true, fromFirst, IsUnreadJumpFolder);
}

QString CFolderTree::FindPreviousUnreadFolder(bool fromLast) const
{
    return FindJumpFolderInAccount(*this, false, fromLast, IsUnreadJumpFolder);
}

QString CFolderTree::FindNextMarkedFolder(int mark, bool fromFirst) const
{
    return FindJumpFolderInAccount(*this, true, fromFirst, FolderMarkedTest(mark));
}

QString CFolderTree::FindPreviousMarkedFolder(int mark, bool fromLast) const
{
    return FindJumpFolderInAccount(*this, false, fromLast, FolderMarkedTest(mark));
}

QString CFolderTree::FindNextFolderWithMessageId(bool fromFirst, const QString& id) const
{
    return FindJumpFolderInAccount(*this, true, fromFirst, FolderIdTest(id));
}

QString CFolderTree::FindPreviousFolderWithMessageId(bool fromLast, const QString& id) const
{
    return FindJumpFolderInAccount(*this, false, fromLast, FolderIdTest(id));
}

QString CFolderTree::FindNextFolderReferringToId(bool fromFirst, const QString& id) const
{
    return FindJumpFolderInAccount(*this, true, fromFirst, FolderReferringTest(id));
}

QString CFolderTree::FindPreviousFolderReferringToId(bool fromLast, const QString& id) const
{
    return FindJumpFolderInAccount(*this, false, fromLast, FolderReferringTest(id));
}

int CFolderTree::FindNextAccountWithNewMail() const
{
    if (!TheAccountManager().IsAccountUsed(CurrentAccountIndex))
        return -1;
    return FindJumpAccount(*this, CurrentAccountIndex + 1, true, IsUnreadJumpFolder);
}

int CFolderTree::FindPreviousAccountWithNewMail() const
{
    if (!TheAccountManager().IsAccountUsed(CurrentAccountIndex))
        return -1;
    return FindJumpAccount(*this, CurrentAccountIndex - 1, false, IsUnreadJumpFolder);
}

int CFolderTree::FindNextAccountWithMark(int mark) const
{
    return FindJumpAccount(*this, CurrentAccountIndex + 1, true, FolderMarkedTest(mark));
}

int CFolderTree::FindPreviousAccountWithMark(int mark) const
{
    return FindJumpAccount(*this, CurrentAccountIndex - 1, false, FolderMarkedTest(mark));
}

int CFolderTree::FindNextAccountWithMessageId(const QString& id, bool fromFirst) const
{
    return FindJumpAccount(*this, fromFirst ? 0 : CurrentAccountIndex + 1, true, FolderIdTest(id));
}

int CFolderTree::FindPreviousAccountWithMessageId(const QString& id) const
{
    return FindJumpAccount(*this, CurrentAccountIndex - 1, false, FolderIdTest(id));
}

int CFolderTree::FindNextAccountReferringToId(const QString& id, bool fromFirst) const
{
    return FindJumpAccount(*this, fromFirst ? 0 : CurrentAccountIndex + 1, true, FolderReferringTest(id));
}

int CFolderTree::FindPreviousAccountReferringToId(const QString& id) const
{
    return FindJumpAccount(*this, CurrentAccountIndex - 1, false, FolderReferringTest(id));
}
