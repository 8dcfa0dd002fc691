// The installed bar and composition services, with the neutral ones in their place.

#include "shell/frame_bars.h"

#include <QMdiSubWindow>

#include <utility>

namespace {
FrameBars NeutralBars;
CompositionServices NeutralCompositions;
FrameBars* Bars = nullptr;
CompositionServices* Compositions = nullptr;
}  // namespace

FrameBars* SetFrameBars(FrameBars* bars)
{
    return std::exchange(Bars, bars);
}

FrameBars& InstalledFrameBars()
{
    return Bars ? *Bars : NeutralBars;
}

QWidget* CompositionServices::ActiveViewOf(const QMdiSubWindow* child)
{
    return child ? child->widget() : nullptr;
}

CompositionServices* SetCompositionServices(CompositionServices* services)
{
    return std::exchange(Compositions, services);
}

CompositionServices& InstalledCompositionServices()
{
    return Compositions ? *Compositions : NeutralCompositions;
}
