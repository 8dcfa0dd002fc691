/*
 * Holds the installed tray factory in an atomic pointer, so a swap returns exactly the factory it
 * replaced.
 */
#include "platform/tray_icon.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<TrayIconFactory> installedTrayFactory{nullptr};

}  // namespace

TrayIconFactory SetTrayIconFactory(TrayIconFactory factory)
{
    return installedTrayFactory.exchange(factory);
}

TrayIconFactory InstalledTrayIconFactory()
{
    return installedTrayFactory.load();
}

}  // namespace platform
