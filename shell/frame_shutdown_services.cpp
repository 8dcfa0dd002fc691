// The installed composition and shut-down services of the frame, and their neutral forms.

#include "shell/frame_shutdown_services.h"

#include "transport/imap_monitor.h"

#include <QGuiApplication>
#include <atomic>

namespace {
FrameCompositionServices NeutralFrameCompositions;
FrameShutdownServices NeutralShutdown;
std::atomic<FrameCompositionServices*> InstalledCompositions{nullptr};
std::atomic<FrameShutdownServices*> InstalledShutdown{nullptr};
}  // namespace

bool FrameShutdownServices::CtrlKeyHeld()
{
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void FrameShutdownServices::StopImapMonitor()
{
    TheImapMonitor().StopAll();
}

FrameCompositionServices* SetFrameCompositionServices(FrameCompositionServices* services)
{
    return InstalledCompositions.exchange(services);
}

FrameCompositionServices& InstalledFrameCompositionServices()
{
    FrameCompositionServices* services = InstalledCompositions.load();
    return services ? *services : NeutralFrameCompositions;
}

FrameShutdownServices* SetFrameShutdownServices(FrameShutdownServices* services)
{
    return InstalledShutdown.exchange(services);
}

FrameShutdownServices& InstalledFrameShutdownServices()
{
    FrameShutdownServices* services = InstalledShutdown.load();
    return services ? *services : NeutralShutdown;
}
