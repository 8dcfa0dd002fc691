/*
 * Gives the default answers about folder paths and chooses between them and an installed services
 * object. TheMenuServices looks the object up at each call, so a change made by SetMenuServices
 * counts from the next call on.
 */
#include "mail/menu_services.h"

#include "foundation/data_folder.h"
#include "platform/seam.h"

namespace {

MenuServices defaultMenuServices;
platform::Seam<MenuServices> menuServicesSeam{"MenuServices"};

}  // namespace

QString MenuServices::MakeDataFolderPath(const QString& relative)
{
    return DataFolders.accountFolder + relative;
}

QString MenuServices::StripDataFolderPrefix(const QString& fullPath)
{
    // The prefix is cut by its length alone; the text is not compared.
    const qsizetype prefix = DataFolders.accountFolder.size();
    return fullPath.size() > prefix ? fullPath.mid(prefix) : QString();
}

QString MenuServices::MakeFolderDisplayPath(const QString& relative, bool cutExtension)
{
    if (!cutExtension)
        return relative;
    // A dot counts only after the last slash: "a/in.dat" becomes "a/in", while "a.b/in" stays
    // whole.
    const qsizetype dot = relative.lastIndexOf(u'.');
    return dot > relative.lastIndexOf(u'/') ? relative.left(dot) : relative;
}

MenuServices* SetMenuServices(MenuServices* services)
{
    return menuServicesSeam.Set(services);
}

MenuServices& TheMenuServices()
{
    MenuServices* services = menuServicesSeam.Installed();
    return services ? *services : defaultMenuServices;
}
