#include "settings/mailer/mark_page_transfers.h"

#include "foundation/mailer_settings.h"

#include <atomic>

namespace {

MarkPageServices defaultServices;
std::atomic<MarkPageServices*> installedServices{nullptr};

MarkPageServices& Services()
{
    MarkPageServices* services = installedServices.load();
    return services ? *services : defaultServices;
}

}  // namespace

MarkPageServices* SetMarkPageServices(MarkPageServices* services)
{
    return installedServices.exchange(services);
}

void FillMarkPage(MarkTable& marks, int& markX, int& markY)
{
    marks = TheMarkManager().Marks();
    markX = MarkNoForX;
    markY = MarkNoForY;
}

void ApplyMarkPage(const MarkTable& marks, int markX, int markY)
{
    TheMarkManager().CopyMarks(marks);
    MarkNoForX = markX;
    MarkNoForY = markY;
    MarkPageServices& services = Services();
    services.RedrawMessageList();
    services.RebuildMarkMenus();
}
