// The one-second tick and the periodic receive's timing: the due rule and its countdown, the
// night interval, the hours without periodic receive and the switch of the mode.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "transport/account_table.h"
#include "transport/dialup.h"
#include "transport/rsv_manager.h"
#include "transport/worker_threads.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// The hour-aligned rule counts an interval of 0 as a whole hour, and so does the free-running one.
constexpr int kWholeHourMinutes = 60;
// The free-running rule counts in minutes, or in ten-second units when that switch is on.
constexpr int kSecondsPerMinute = 60;
constexpr int kShortUnitSeconds = 10;
// The night interval applies outside these hours (08:00 to 22:59).
constexpr int kDayFirstHour = 8;
constexpr int kDayLastHour = 22;

// One tick for the program, so one count: the main frame's.
struct PeriodicState {
    qint32 counter = 0;
    // The time of the last tick the due rule saw, so that the hour-aligned rule starts a receive
    // on the first tick within an aligned minute whatever its second, and only on that one.
    QDateTime seen;
};
PeriodicState Periodic;

std::atomic<CMainFrame::DueAccountCheck> DueCheck{nullptr};

int ManagerDueAccount()
{
    return TheRsvManager().FindDueAccount();
}

bool AnyReceiveWorkRunning()
{
    return CommunicatingFlag != 0 || SelectiveReceiveFlag != 0 || Pop3SelectionCount() != 0 || PatrolReceiveFlag != 0
           || TourReceiveFlag != 0 || FrameOperationFlag != 0;
}

// The minute that starts at or before now, as the clock counts it.
QDateTime MinuteStart(const QDateTime& now)
{
    const QTime time = now.time();
    return now.addSecs(-time.second()).addMSecs(-time.msec());
}

}  // namespace

CMainFrame::DueAccountCheck CMainFrame::SetDueAccountCheck(DueAccountCheck check)
{
    return DueCheck.exchange(check);
}

void CMainFrame::OnTimerTick(int id)
{
    if (id != kTickTimer)
        return;
    ++TimerTickCount;
    const DueAccountCheck check = DueCheck.load();
    const int dueAccount = check ? check() : ManagerDueAccount();
    if (TimerReceiving != 0) {
        // The periodic receive runs: the count waits for its end.
        if (TourReceiveFlag != 0)
            return;
        ++Periodic.counter;
        // A tick that starts a receive starts no scheduled send; a later tick finds it due again.
        if (IsPeriodicReceiveDue()) {
            platform::PostFrameMessage(WM_COMMAND, ID_PERIODIC_RECEIVE_TICK, 0);
            return;
        }
    } else if (TourReceiveFlag != 0) {
        return;
    }
    if (dueAccount != -1)
        platform::PostFrameMessage(WM_START_SCHEDULED_SEND, quintptr(dueAccount), 0);
}

void CMainFrame::ResetPeriodicCounter()
{
    Periodic.counter = 0;
    Periodic.seen = platform::CurrentLocalDateTime();
}

int CMainFrame::PeriodicCounter() const
{
    return Periodic.counter;
}

bool CMainFrame::DispatchPeriodicCommand(int id)
{
    switch (id) {
    case ID_PERIODIC_RECEIVE_TICK:
        OnPeriodicReceiveTick();
        return true;
    case ID_TOGGLE_PERIODIC_RECEIVE:
        OnTogglePeriodicReceive();
        return true;
    case ID_PATROL_RECEIVE:
    case ID_PATROL_RECEIVE_TRAY:
        OnPatrolReceive();
        return true;
    default:
        return false;
    }
}

std::function<bool(int id)> CMainFrame::SetCommandRouter(std::function<bool(int id)> router)
{
    return std::exchange(commandRouter_, std::move(router));
}

int CMainFrame::IsPeriodicReceiveDue()
{
    const QDateTime now = platform::CurrentLocalDateTime();
    const QDateTime seen = std::exchange(Periodic.seen, now);
    // Any other work restarts the count: the next receive comes a full interval after it.
    if (AnyReceiveWorkRunning()) {
        Periodic.counter = 0;
        ShowPeriodicCountdown(0);
        return 0;
    }
    int interval = PeriodicInterval(IntervalMinutes);
    if (interval <= 0)
        interval = kWholeHourMinutes;
    int due = 0;
    int secondsLeft = 0;
    if (ByBaseTime != 0) {
        const int minute = now.time().minute();
        const int second = now.time().second();
        const QDateTime minuteStart = MinuteStart(now);
        // A one-second timer drifts and may pass over second 0: the first tick of the minute
        // counts, and once only.
        const bool seenThisMinute = seen.isValid() && seen >= minuteStart && seen <= now;
        if (minute % interval == 0 && !seenThisMinute) {
            due = 1;
            Periodic.counter = 0;
        } else {
            // An interval that does not divide the hour starts again at minute 0.
            const int minutesToNext = std::min(interval - minute % interval, kWholeHourMinutes - minute);
            secondsLeft = minutesToNext * kSecondsPerMinute - second;
        }
    } else {
        const int unit = ShorterTMBaseSecFlag != 0 ? kShortUnitSeconds : kSecondsPerMinute;
        const qint32 limit = interval * unit;
        if (Periodic.counter < limit) {
            secondsLeft = limit - Periodic.counter;
        } else {
            Periodic.counter = 0;
            due = 1;
        }
    }
    // Outside the receive hours the pane is blank; the command refuses the receive itself.
    if (!IsPeriodicReceiveAllowedNow(0))
        secondsLeft = 0;
    ShowPeriodicCountdown(secondsLeft);
    return due;
}

void CMainFrame::ShowPeriodicCountdown(int secondsLeft)
{
    if (isMinimized())
        return;
    QString text;
    if (secondsLeft > 0) {
        const int minutes = (secondsLeft + kSecondsPerMinute - 1) / kSecondsPerMinute;
        text = QStringLiteral("%1:%2")
                   .arg(minutes / kWholeHourMinutes, 2, 10, QLatin1Char('0'))
                   .arg(minutes % kWholeHourMinutes, 2, 10, QLatin1Char('0'));
    }
    // Posted, so that the pane changes from the message loop even when the tick runs inside the
    // pump of a running job.
    SetCountdownPaneText(text, 1);
}

int CMainFrame::IsPeriodicReceiveAllowedNow(int testConnection) const
{
    if (testConnection == 1 && DisableTRForOffLine != 0 && CountRasConnections() == 0)
        return 0;
    if (DisableTRForTheTime == 0)
        return 1;
    const int hour = platform::CurrentLocalDateTime().time().hour();
    const int first = DisableTRStartH;
    const int end = DisableTREndH;
    // The hours from first up to end - 1 are without periodic receive, across midnight too.
    if (first > end)
        return hour >= first ? 0 : (hour >= end ? 1 : 0);
    return hour < first || hour >= end ? 1 : 0;
}

int CMainFrame::PeriodicInterval(int baseMinutes) const
{
    if (TRShorterForTelepho == 0)
        return baseMinutes;
    const int hour = platform::CurrentLocalDateTime().time().hour();
    return hour < kDayFirstHour || hour > kDayLastHour ? TRIntmForTelepho : baseMinutes;
}

void CMainFrame::OnTogglePeriodicReceive()
{
    if (TimerReceiving != 0) {
        TimerReceiving = 0;
        ResetPeriodicCounter();
        SetCountdownPaneText(QString(), 0);
        return;
    }
    // The first receive comes after a full interval, or at the next aligned minute.
    TimerReceiving = 1;
    ResetPeriodicCounter();
}

bool CMainFrame::OnUpdateTogglePeriodicReceive(bool* checked) const
{
    if (checked)
        *checked = TimerReceiving != 0;
    return TheAccountManager().CountAccountsWithFlag(kFlagPeriodicReceive) > 0;
}
