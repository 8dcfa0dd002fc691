// The installed composition services, with the neutral ones in their place.

#include "shell/frame_bars.h"
#include "platform/seam.h"

#include <QMdiSubWindow>

#include <utility>

namespace {
// Keeps one replaceable services object for the frame, starting with the defaults of the base
// class.
CompositionServices NeutralCompositions;
platform::Seam<CompositionServices> compositionServicesSeam{"CompositionServices", &NeutralCompositions};
}  // namespace

QWidget* CompositionServices::ActiveViewOf(const QMdiSubWindow* child)
{
    // Null without a child, and also for a child that has no widget set.
    return child ? child->widget() : nullptr;
}

CompositionServices* SetCompositionServices(CompositionServices* services)
{
    return compositionServicesSeam.Set(services);
}

CompositionServices& InstalledCompositionServices()
{
    // A reference kept across a later SetCompositionServices still names the earlier object.
    return *compositionServicesSeam.Get();
}
