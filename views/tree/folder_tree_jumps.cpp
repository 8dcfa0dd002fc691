// The tree's searches for the jumps: the folders of the current account in the order the tree
// shows them, and the accounts after or before the current one, each tested on the folder files
// on disk. Nothing is cached: each search lists the folders again.

#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "foundation/wait_cursor.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "transport/account_table.h"
#include "views/list/pry_manager.h"
#include "views/tree/folder_jump_search.h"
#include "views/tree/folder_tree_model.h"

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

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
    WaitCursor wait;
    QStringList paths = tree.ListFolderFilesOfAccount(-1);
    tree.SortFolderPathsInTreeOrder(&paths);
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

// Accounts do not wrap: forward up to the last index, backward down to 0; none when the current
// account is not in use.
int FindJumpAccount(int first, bool forward, const std::function<bool(int)>& passes)
{
    if (!TheAccountManager().IsAccountUsed(CurrentAccountIndex))
        return -1;
    WaitCursor wait;
    for (int account = first; account >= 0 && account < CFolderTree::kMaxAccounts; account += forward ? 1 : -1) {
        if (passes(account))
            return account;
    }
    return -1;
}

// The Id searches along the top-level items never wrap round: from the first item with
// fromFirst (tested itself), else from the current account's.
int FindAccountInTreeOrderOnce(const CFolderTree& tree, bool forward, bool fromFirst,
                               const std::function<bool(int)>& passes)
{
    if (!TheAccountManager().IsAccountUsed(CurrentAccountIndex))
        return -1;
    WaitCursor wait;
    int account = CurrentAccountIndex;
    if (forward && fromFirst) {
        account = tree.GetFirstAccountInTree();
        if (account < 0)
            return -1;
        if (passes(account))
            return account;
    }
    for (int i = 0; i < CFolderTree::kMaxAccounts; ++i) {
        account = forward ? tree.GetNextAccountInTree(account) : tree.GetPreviousAccountInTree(account);
        if (account < 0)
            return -1;
        if (passes(account))
            return account;
    }
    return -1;
}

// The account search along the top-level items from the current account, round to the first
// (last) item with JumpRound; the current account is found only when the round reaches it first.
int FindAccountInTreeOrder(const CFolderTree& tree, bool forward, const std::function<bool(int)>& passes)
{
    const int current = CurrentAccountIndex;
    if (!TheAccountManager().IsAccountUsed(current))
        return -1;
    WaitCursor wait;
    const auto step = [&](int account) {
        return forward ? tree.GetNextAccountInTree(account) : tree.GetPreviousAccountInTree(account);
    };
    int account = current;
    for (int i = 0; i < CFolderTree::kMaxAccounts; ++i) {
        account = step(account);
        if (account < 0)
            break;
        if (passes(account))
            return account;
    }
    if (JumpRound == 0)
        return -1;
    account = forward ? tree.GetFirstAccountInTree() : tree.GetLastAccountInTree();
    if (account < 0)
        return -1;
    if (passes(account))
        return account;
    for (int i = 0; i < CFolderTree::kMaxAccounts; ++i) {
        if (account == current)
            return -1;
        account = step(account);
        if (account < 0)
            return -1;
        if (passes(account))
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
    if (bSeamlessAccount)
        return FindNextAccountWithNewMailInTreeOrder();
    return FindJumpAccount(CurrentAccountIndex + 1, true,
                           [this](int account) { return AccountHasNewMailFolder(account) != 0; });
}

int CFolderTree::FindPreviousAccountWithNewMail() const
{
    if (bSeamlessAccount)
        return FindPreviousAccountWithNewMailInTreeOrder();
    return FindJumpAccount(CurrentAccountIndex - 1, false,
                           [this](int account) { return AccountHasNewMailFolder(account) != 0; });
}

int CFolderTree::CollectFolderPathsOfAccount(int account, QStringList* paths) const
{
    paths->clear();
    if (account != -1) {
        *paths = ListFolderFilesOfAccount(account);
        return int(paths->size());
    }
    const QString selected = GetSelectedFolderPath();
    if (!selected.isEmpty())
        *paths << selected;
    return int(paths->size());
}

void CFolderTree::SortFolderPathsInTreeOrder(QStringList* paths) const
{
    const CAccountManeger& accounts = TheAccountManager();
    const int account = CurrentAccountIndex;
    ::SortFolderPathsInTreeOrder(paths, accounts.GetInboxFolderPath(account),
                                 accounts.GetStandardFolderPath(account, 1), accounts.GetTrashFolderPath(account),
                                 [this](QStringList* sorted) {
                                     SortNewsGroupPaths(sorted);
                                     SortBoardPaths(sorted);
                                 });
}

int CFolderTree::AccountHasNewMailFolder(int account) const
{
    return AccountHasJumpFolder(*this, account, IsUnreadJumpFolder) ? 1 : 0;
}

int CFolderTree::GetAccountIndexesOfRoots(int* accounts) const
{
    int count = 0;
    for (HTREEITEM item = m_model->RootItem(); item && count < kMaxAccounts; item = m_model->NextSibling(item)) {
        const int account = AccountOfTopItem(item);
        if (account < 0)
            break;
        accounts[count++] = account;
    }
    return count;
}

int CFolderTree::GetNextAccountInTree(int account) const
{
    if (!TheAccountManager().IsAccountUsed(account))
        return -1;
    HTREEITEM item = GetAccountRootItem(account);
    HTREEITEM next = item ? m_model->NextSibling(item) : nullptr;
    return next ? AccountOfTopItem(next) : -1;
}

int CFolderTree::GetPreviousAccountInTree(int account) const
{
    if (!TheAccountManager().IsAccountUsed(account))
        return -1;
    HTREEITEM item = GetAccountRootItem(account);
    HTREEITEM previous = nullptr;
    for (int i = 0; item && i < m_model->TopLevelCount(); ++i) {
        if (m_model->TopLevelItem(i) == item)
            return previous ? AccountOfTopItem(previous) : -1;
        previous = m_model->TopLevelItem(i);
    }
    return -1;
}

int CFolderTree::GetFirstAccountInTree() const
{
    std::array<int, kMaxAccounts> accounts{};
    return GetAccountIndexesOfRoots(accounts.data()) > 0 ? accounts[0] : -1;
}

int CFolderTree::GetLastAccountInTree() const
{
    std::array<int, kMaxAccounts> accounts{};
    const int count = GetAccountIndexesOfRoots(accounts.data());
    return count > 0 ? accounts[size_t(count - 1)] : -1;
}

int CFolderTree::FindNextAccountWithNewMailInTreeOrder() const
{
    return FindAccountInTreeOrder(*this, true, [this](int account) { return AccountHasNewMailFolder(account) != 0; });
}

int CFolderTree::FindPreviousAccountWithNewMailInTreeOrder() const
{
    return FindAccountInTreeOrder(*this, false, [this](int account) { return AccountHasNewMailFolder(account) != 0; });
}

bool CFolderTree::AccountHasMarkedFolder(int account, int mark) const
{
    return AccountHasJumpFolder(*this, account, FolderMarkedTest(mark));
}

bool CFolderTree::AccountHasFolderWithMessageId(int account, const QString& id) const
{
    return AccountHasJumpFolder(*this, account, FolderIdTest(id));
}

bool CFolderTree::AccountHasFolderReferringToId(int account, const QString& id) const
{
    return AccountHasJumpFolder(*this, account, FolderReferringTest(id));
}

int CFolderTree::FindNextAccountWithMarkInTreeOrder(int mark) const
{
    return FindAccountInTreeOrder(*this, true, [&](int account) { return AccountHasMarkedFolder(account, mark); });
}

int CFolderTree::FindPreviousAccountWithMarkInTreeOrder(int mark) const
{
    return FindAccountInTreeOrder(*this, false, [&](int account) { return AccountHasMarkedFolder(account, mark); });
}

int CFolderTree::FindNextAccountWithMessageIdInTreeOrder(const QString& id, bool fromFirst) const
{
    return FindAccountInTreeOrderOnce(*this, true, fromFirst,
                                      [&](int account) { return AccountHasFolderWithMessageId(account, id); });
}

int CFolderTree::FindPreviousAccountWithMessageIdInTreeOrder(const QString& id) const
{
    return FindAccountInTreeOrderOnce(*this, false, false,
                                      [&](int account) { return AccountHasFolderWithMessageId(account, id); });
}

int CFolderTree::FindNextAccountReferringToIdInTreeOrder(const QString& id, bool fromFirst) const
{
    return FindAccountInTreeOrderOnce(*this, true, fromFirst,
                                      [&](int account) { return AccountHasFolderReferringToId(account, id); });
}

int CFolderTree::FindPreviousAccountReferringToIdInTreeOrder(const QString& id) const
{
    return FindAccountInTreeOrderOnce(*this, false, false,
                                      [&](int account) { return AccountHasFolderReferringToId(account, id); });
}

int CFolderTree::FindNextAccountWithMark(int mark) const
{
    if (bSeamlessAccount)
        return FindNextAccountWithMarkInTreeOrder(mark);
    return FindJumpAccount(CurrentAccountIndex + 1, true,
                           [&](int account) { return AccountHasMarkedFolder(account, mark); });
}

int CFolderTree::FindPreviousAccountWithMark(int mark) const
{
    if (bSeamlessAccount)
        return FindPreviousAccountWithMarkInTreeOrder(mark);
    return FindJumpAccount(CurrentAccountIndex - 1, false,
                           [&](int account) { return AccountHasMarkedFolder(account, mark); });
}

int CFolderTree::FindNextAccountWithMessageId(const QString& id, bool fromFirst) const
{
    if (bSeamlessAccount)
        return FindNextAccountWithMessageIdInTreeOrder(id, fromFirst);
    return FindJumpAccount(fromFirst ? 0 : CurrentAccountIndex + 1, true,
                           [&](int account) { return AccountHasFolderWithMessageId(account, id); });
}

int CFolderTree::FindPreviousAccountWithMessageId(const QString& id) const
{
    if (bSeamlessAccount)
        return FindPreviousAccountWithMessageIdInTreeOrder(id);
    return FindJumpAccount(CurrentAccountIndex - 1, false,
                           [&](int account) { return AccountHasFolderWithMessageId(account, id); });
}

int CFolderTree::FindNextAccountReferringToId(const QString& id, bool fromFirst) const
{
    if (bSeamlessAccount)
        return FindNextAccountReferringToIdInTreeOrder(id, fromFirst);
    return FindJumpAccount(fromFirst ? 0 : CurrentAccountIndex + 1, true,
                           [&](int account) { return AccountHasFolderReferringToId(account, id); });
}

int CFolderTree::FindPreviousAccountReferringToId(const QString& id) const
{
    if (bSeamlessAccount)
        return FindPreviousAccountReferringToIdInTreeOrder(id);
    return FindJumpAccount(CurrentAccountIndex - 1, false,
                           [&](int account) { return AccountHasFolderReferringToId(account, id); });
}
