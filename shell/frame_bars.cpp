// The installed bar and composition services, with the neutral ones in their place.

#include "shell/frame_bars.h"
#include "platform/seam.h"

#include <QMdiSubWindow>

#include <utility>

namespace {
FrameBars NeutralBars;
CompositionServices NeutralCompositions;
platform::Seam<FrameBars> frameBarsSeam{"FrameBars", &NeutralBars};
platform::Seam<CompositionServices> compositionServicesSeam{"CompositionServices", &NeutralCompositions};
}  // namespace

FrameBars* SetFrameBars(FrameBars* bars)
{
    return frameBarsSeam.Set(bars);
}

FrameBars& InstalledFrameBars()
{
    return *frameBarsSeam.Get();
}

QWidget* CompositionServices::ActiveViewOf(const QMdiSubWindow* child)
{
    return child ? child->widget() : nullptr;
}

CompositionServices* SetCompositionServices(CompositionServices* services)
{
    return compositionServicesSeam.Set(services);
}

CompositionServices& InstalledCompositionServices()
{
    return *compositionServicesSeam.Get();
}
