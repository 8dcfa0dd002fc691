// The installed composition and shut-down services of the frame, and their neutral forms.

#include "shell/frame_shutdown_services.h"

#include "transport/imap_monitor.h"
#include "platform/seam.h"

#include <QGuiApplication>

namespace {
// Handed out whenever nothing is installed, so the getters below return a usable reference and
// their callers need no null check.
FrameCompositionServices NeutralFrameCompositions;
FrameShutdownServices NeutralShutdown;
platform::Seam<FrameCompositionServices> frameCompositionServicesSeam{"FrameCompositionServices"};
platform::Seam<FrameShutdownServices> frameShutdownServicesSeam{"FrameShutdownServices"};
}  // namespace

bool FrameShutdownServices::CtrlKeyHeld()
{
    // The keyboard is queried at the moment of the call, instead of relying on the modifiers of
    // the last event Qt delivered.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void FrameShutdownServices::StopImapMonitor()
{
    TheImapMonitor().StopAll();
}

FrameCompositionServices* SetFrameCompositionServices(FrameCompositionServices* services)
{
    return frameCompositionServicesSeam.Set(services);
}

FrameCompositionServices& InstalledFrameCompositionServices()
{
    // The seam is asked on each call, so a replacement takes effect at the next one; a reference
    // kept from earlier still points to the previous services.
    FrameCompositionServices* services = frameCompositionServicesSeam.Installed();
    return services ? *services : NeutralFrameCompositions;
}

FrameShutdownServices* SetFrameShutdownServices(FrameShutdownServices* services)
{
    return frameShutdownServicesSeam.Set(services);
}

FrameShutdownServices& InstalledFrameShutdownServices()
{
    FrameShutdownServices* services = frameShutdownServicesSeam.Installed();
    return services ? *services : NeutralShutdown;
}
