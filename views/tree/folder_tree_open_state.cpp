/*
 * Turns the open branches of the folder tree into text, one folder path per line, and opens them
 * again from such text. Saving walks the visible items in display order and stores the result in
 * the active account's options, so it has to run before another account becomes active. Restoring
 * picks the text by openFolderKind, 1 for the saved state and 2 for the chosen one, and passes
 * each path to SelectFolderByPath without selecting it.
 */
#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

HTREEITEM CFolderTree::NextVisibleItem(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    if (item->ChildCount() > 0 && IsItemExpanded(item))
        return item->FirstChild();
    // With no open children to enter, the walk climbs until an ancestor has a next sibling; null
    // means the last visible item was passed.
    for (HTREEITEM up = item; up; up = up->Parent()) {
        if (HTREEITEM next = m_model->NextSibling(up))
            return next;
    }
    return nullptr;
}

namespace {

// How many levels item lies below its top-level item.
int LevelsBelowTop(HTREEITEM item)
{
    int levels = 0;
    for (HTREEITEM up = item->Parent(); up; up = up->Parent())
        ++levels;
    return levels;
}

}  // namespace

QString CFolderTree::CollectOpenPaths(HTREEITEM first, bool untilNextTop, int account) const
{
    QString text;
    const QString accountFolder = account >= 0 ? TheAccountManager().GetAccountFolderPath(account) : QString();
    int steps = 0;
    for (HTREEITEM item = first; item; item = NextVisibleItem(item)) {
        // Reaching this limit, or the size limit below, gives up the whole text instead of
        // returning a shortened one.
        if (++steps >= kMaxVisibleSteps)
            return {};
        if (item->Parent() == nullptr) {
            if (untilNextTop && item != first)
                break;
            continue;
        }
        // With top > A > B, B is at level 2, and its being visible shows that A is open. A itself
        // is at level 1 and says nothing beyond the top item being open, so it is not listed.
        if (LevelsBelowTop(item) < 2 || item->data >= kSlotCount)
            continue;
        const QString path = GetSlotPath(int(item->data));
        if (path.isEmpty())
            continue;
        if (untilNextTop) {
            // The first path outside the account's folder ends the walk, but the paths gathered so
            // far are kept.
            if (!accountFolder.isEmpty() && !path.startsWith(accountFolder))
                break;
        } else if (StandardFolderRank(path) != kOtherFolderRank) {
            continue;
        }
        text += path + u"\r\n"_s;
        if (text.size() >= kMaxOpenStateChars)
            return {};
    }
    return text;
}

QString CFolderTree::GetOpenFolderPathsText() const
{
    return CollectOpenPaths(m_model->RootItem(), false, -1);
}

void CFolderTree::GetAccountOpenStateText(QString* text, int account) const
{
    text->clear();
    // The account's item is a top-level one; the root item counts too, or the first account of the
    // all-accounts mode would never keep its state.
    const HTREEITEM item = GetAccountRootItem(account);
    if (item == nullptr || item->Parent() != nullptr)
        return;
    *text = CollectOpenPaths(item, true, account);
}

void CFolderTree::SaveOpenState()
{
    // Cleared before the checks, so no stale state survives when saving is off or another kind is
    // set.
    DefaultAccountOptions.lastShownFolder.clear();
    if (!SaveFolderTreeState || DefaultAccountOptions.openFolderKind != 1)
        return;
    if (bSeamlessAccount)
        GetAccountOpenStateText(&DefaultAccountOptions.lastShownFolder, CurrentAccountIndex);
    else
        DefaultAccountOptions.lastShownFolder = GetOpenFolderPathsText();
}

void CFolderTree::RestoreOpenState(const QString& text)
{
    QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return;
    if (lines.size() > kMaxOpenStateLines) {
        MessageBeep();
        return;
    }
    const bool fromCache = EnFolderStateSaving && m_bFillFromListCache && !m_strListCache.isEmpty();
    for (const QString& line : lines) {
        if (!QFileInfo::exists(line))
            continue;
        // Without its last four characters, "Work.ctx" names the directory "Work" that holds its
        // subfolders; when filling from the cache, a folder lacking that directory is skipped.
        if (fromCache && !QFileInfo(line.chopped(4)).isDir())
            continue;
        SelectFolderByPath(line, false);
    }
}

namespace {

QString OpenStateText(const AccountOptions& options)
{
    if (options.openFolderKind == 1)
        return options.lastShownFolder;
    if (options.openFolderKind == 2)
        return options.chosenFolder;
    return {};
}

}  // namespace

void CFolderTree::RestoreActiveAccountOpenState()
{
    RestoreOpenState(OpenStateText(DefaultAccountOptions));
}

void CFolderTree::RestoreAccountOpenState(int account)
{
    if (account == CurrentAccountIndex) {
        RestoreOpenState(OpenStateText(DefaultAccountOptions));
        return;
    }
    if (SelectedAccountIndex != account)
        TheAccountManager().SelectCurrentAccount(account);
    // The selection may not have taken effect, and the options read next would then belong to
    // another account.
    if (SelectedAccountIndex != account)
        return;
    const AccountOptions options = SelectedAccountOptions;
    if (options.openFolderKind == 0)
        return;
    if (HTREEITEM item = GetAccountRootItem(account)) {
        m_bExpandingByProgram = 1;
        ExpandItem(item);
        m_bExpandingByProgram = 0;
    }
    RestoreOpenState(OpenStateText(options));
}
