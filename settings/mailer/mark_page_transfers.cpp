/*
 * Moves the marks between the mark manager with its two settings and the page's members. Apply
 * also notifies the windows through a replaceable services object.
 */
#include "settings/mailer/mark_page_transfers.h"

#include "foundation/mailer_settings.h"
#include "platform/seam.h"

namespace {

MarkPageServices defaultServices;
platform::Seam<MarkPageServices> markPageServicesSeam{"MarkPageServices"};

MarkPageServices& Services()
{
    MarkPageServices* services = markPageServicesSeam.Installed();
    return services ? *services : defaultServices;
}

}  // namespace

MarkPageServices* SetMarkPageServices(MarkPageServices* services)
{
    return markPageServicesSeam.Set(services);
}

void FillMarkPage(MarkTable& marks, int& markX, int& markY)
{
    marks = TheMarkManager().Marks();
    markX = MarkNoForX;
    markY = MarkNoForY;
}

void ApplyMarkPage(const MarkTable& marks, int markX, int markY)
{
    // The marks are stored before the services are called, because both redraw and rebuild work
    // from the stored table.
    TheMarkManager().CopyMarks(marks);
    MarkNoForX = markX;
    MarkNoForY = markY;
    MarkPageServices& services = Services();
    services.RedrawMessageList();
    services.RebuildMarkMenus();
}
