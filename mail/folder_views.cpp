#include "mail/folder_views.h"

#include <atomic>

namespace {

std::atomic<FolderViews*> installedViews{nullptr};

}  // namespace

FolderViews* SetFolderViews(FolderViews* views)
{
    return installedViews.exchange(views);
}

FolderViews* GetFolderViews()
{
    return installedViews.load();
}
