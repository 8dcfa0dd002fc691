// What other panes ask of the tree about one folder: its name for the tab bar, its title path
// for the window title, whether its item is the sent folder or lies below another folder, and
// the folder files in and below it.

#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/folder_operations.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"

using namespace Qt::StringLiterals;

namespace {

// The recursive listing's room, in characters, as the folder commands offer it.
constexpr qsizetype kSubfolderListingCapacity = 0x30000;

}  // namespace

bool CFolderTree::IsSentFolderItem(HTREEITEM item) const
{
    const QString path = FolderItemPath(item);
    if (path.isEmpty())
        return false;
    const QString inner = GetFolderPathInAccount(path);
    return !inner.isEmpty() && SameFolderPath(inner, GetFolderPathInAccount(CurrentFolderSet.sent));
}

bool CFolderTree::IsDeepFolderItem(HTREEITEM item) const
{
    return item != nullptr && item->Parent() != nullptr && item->Parent()->Parent() != nullptr;
}

void CFolderTree::GetFolderDisplayName(QString* name, const QString& path, bool fileTitleInSingleMode) const
{
    *name = GetPathFileTitle(path);
    if (IsStandardFolderPath(path) == 0 || (fileTitleInSingleMode && bSeamlessAccount == 0))
        return;
    if (HTREEITEM item = GetItemOfPath(path))
        *name = item->label;
}

void CFolderTree::GetFolderTitlePath(QString* text, const QString& path) const
{
    text->clear();
    HTREEITEM item = GetItemOfPath(path);
    QStringList labels;
    // The item's folders upwards; the account item (no parent) ends the walk and is not named.
    for (; item != nullptr && item->Parent() != nullptr; item = item->Parent())
        labels.prepend(item->label);
    *text = labels.join(u" - "_s);
}

int CFolderTree::CollectSubfolderPaths(const QString& path, QStringList* out, bool includeSelf)
{
    out->clear();
    if (includeSelf)
        out->append(path);
    QStringList below;
    if (ExpandWildcardsInFileList(SubDirectoryOf(path) + u"*.ctx"_s, &below, kSubfolderListingCapacity) > 0)
        out->append(below);
    if (out->size() > kSlotCount)
        out->resize(kSlotCount);
    return int(out->size());
}
