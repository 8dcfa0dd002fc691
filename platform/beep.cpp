#include "platform/beep.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<RefusalBeepFunction> installedBeep{nullptr};

}  // namespace

RefusalBeepFunction SetRefusalBeep(RefusalBeepFunction beep)
{
    return installedBeep.exchange(beep);
}

void RefusalBeep()
{
    if (const RefusalBeepFunction beep = installedBeep.load())
        beep();
}

}  // namespace platform
