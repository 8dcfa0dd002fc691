// The frame's timers by id and its timer handler.

#include "shell/main_frame.h"

#include <QTimer>

void CMainFrame::SetTimer(int id, int milliseconds)
{
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(milliseconds);
}

void CMainFrame::KillTimer(int id)
{
    auto found = timers_.find(id);
    if (found != timers_.end())
        found->second->stop();
}

bool CMainFrame::IsTimerRunning(int id) const
{
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

int CMainFrame::TimerInterval(int id) const
{
    return IsTimerRunning(id) ? timers_.at(id)->interval() : -1;
}

void CMainFrame::OnTimer(int id)
{
    OnTimerTick(id);
}
