#include "mail/menu_services.h"

#include "foundation/data_folder.h"

#include <atomic>

namespace {

MenuServices defaultMenuServices;
std::atomic<MenuServices*> installedMenuServices{nullptr};

}  // namespace

QString MenuServices::MakeDataFolderPath(const QString& relative)
{
    return DataFolders.accountFolder + relative;
}

QString MenuServices::StripDataFolderPrefix(const QString& fullPath)
{
    const qsizetype prefix = DataFolders.accountFolder.size();
    return fullPath.size() > prefix ? fullPath.mid(prefix) : QString();
}

QString MenuServices::MakeFolderDisplayPath(const QString& relative, bool cutExtension)
{
    if (!cutExtension)
        return relative;
    const qsizetype dot = relative.lastIndexOf(u'.');
    return dot > relative.lastIndexOf(u'/') ? relative.left(dot) : relative;
}

MenuServices* SetMenuServices(MenuServices* services)
{
    return installedMenuServices.exchange(services);
}

MenuServices& TheMenuServices()
{
    MenuServices* services = installedMenuServices.load();
    return services ? *services : defaultMenuServices;
}
