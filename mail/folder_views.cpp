/*
 * Keeps the installed FolderViews pointer in one file-local seam that setter and getter share.
 */
#include "mail/folder_views.h"
#include "platform/seam.h"

namespace {

platform::Seam<FolderViews> folderViewsSeam{"FolderViews"};

}  // namespace

FolderViews* SetFolderViews(FolderViews* views)
{
    return folderViewsSeam.Set(views);
}

FolderViews* GetFolderViews()
{
    return folderViewsSeam.Installed();
}
