// The frame's timers by id and its timer handler: the autosave countdown, the key-sequence
// time-out, the wake-ups of waiting pumps, the IMAP4 keep-alive and the web-fetch slots; and the
// editor settings' effect on the autosave timer.

#include "shell/main_frame.h"

#include "shell/frame_messages.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/messages.h"
#include "platform/window_timers.h"
#include "shell/frame_shutdown_services.h"
#include "transport/transfer_progress.h"

#include <QTimer>

// Timer ids are mapped to real timers, and their firings come back through OnTimer, which handles
// the id and then passes it on to OnTimerTick. Autosave runs in two stages: a long interval timer
// starts a short-step countdown, and the save happens when the countdown reaches its waiting time
// without being reset. The two counters here are shared by both stages, by the reset function and
// by the settings code. Web-fetch slots use the same timers to drop a finished reporter after a
// delay.
int AutoSaveCountdownRunning = 0;
int AutoSaveCountdownSeconds = 0;

namespace {

// Lowers the flag alone. A countdown timer still running finds the flag down at its next tick and
// stops itself.
void StopCountdown()
{
    AutoSaveCountdownRunning = 0;
}
}  // namespace

// Starts the wait over without stopping the countdown. With a wait of 5, a reset after 4 ticks
// means 5 more ticks before the save.
void ResetAutoSaveCountdown()
{
    AutoSaveCountdownSeconds = 0;
}

// The key-sequence timer lives in clockTimers_, whose due timers FireDueTimers can fire on
// request; other ids get a QTimer of their own. Setting a running QTimer restarts it with the new
// interval.
void CMainFrame::SetTimer(int id, int milliseconds)
{
    if (id == kKeySequenceTimer) {
        if (!clockTimers_)
            clockTimers_ = std::make_unique<platform::WindowTimers>([this](int fired) { OnTimer(fired); });
        clockTimers_->SetTimer(id, milliseconds);
        return;
    }
    std::unique_ptr<QTimer>& timer = timers_[id];
    // The timer is created and connected once per id. Connecting on each call would make one
    // time-out run OnTimer several times.
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(milliseconds);
}

// Stops the QTimer but keeps it in the map. OnTimer calls this from inside the timer's own timeout
// signal, so erasing it here would destroy the sender while it is still signalling.
void CMainFrame::KillTimer(int id)
{
    if (id == kKeySequenceTimer) {
        if (clockTimers_)
            clockTimers_->KillTimer(id);
        return;
    }
    auto found = timers_.find(id);
    if (found != timers_.end())
        found->second->stop();
}

void CMainFrame::FireDueTimers()
{
    if (clockTimers_)
        clockTimers_->FireDueTimers();
}

bool CMainFrame::IsTimerRunning(int id) const
{
    if (id == kKeySequenceTimer)
        return clockTimers_ && clockTimers_->IsTimerRunning(id);
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

// Gives -1 for a timer that does not exist or is stopped. The running check also guarantees that
// at() finds the id.
int CMainFrame::TimerInterval(int id) const
{
    if (id == kKeySequenceTimer)
        return clockTimers_ ? clockTimers_->TimerInterval(id) : -1;
    return IsTimerRunning(id) ? timers_.at(id)->interval() : -1;
}

void CMainFrame::OnTimer(int id)
{
    switch (id) {
    case kAutoSaveTimer:
        OnAutoSaveTimer();
        break;
    case kAutoSaveCountdownTimer:
        OnAutoSaveCountdownTimer();
        break;
    case kKeySequenceTimer: {
        // A one-shot: no access key came in time, the pop-up opens.
        KillTimer(kKeySequenceTimer);
        // Nothing is pending, so no pop-up is posted; the break still leads to OnTimerTick below.
        if (keySequence_.pending == 0)
            break;
        keySequence_.pending = 0;
        const qintptr point = PackFramePoint(keySequence_.x, keySequence_.y);
        platform::PostFrameMessage(WM_RUN_EXT_MENU_COMMAND, quintptr(keySequence_.firstKeyIndex), point);
        break;
    }
    case kSocketWakeTimer:
        // A one-shot: the timer message itself was the wake-up.
        KillTimer(kSocketWakeTimer);
        break;
    case kImapKeepAliveTimer:
        platform::PostFrameMessage(WM_IMAP_KEEP_ALIVE, 0, 0);
        break;
    default:
        // Timer 10 is the tick's; 23 and 24 only wake the waiting pump.
        if (id >= kFirstWebFetchTimer && id <= kLastWebFetchTimer)
            OnWebFetchTimer(id);
        break;
    }
    OnTimerTick(id);
}

// Does not save by itself; it begins the countdown. While one is running, further firings are
// ignored so that they do not set its seconds back to 0.
void CMainFrame::OnAutoSaveTimer()
{
    if (AutoSave == 0) {
        StopCountdown();
        KillTimer(kAutoSaveTimer);
        return;
    }
    if (AutoSaveCountdownRunning != 0)
        return;
    AutoSaveCountdownSeconds = 0;
    AutoSaveCountdownRunning = 1;
    SetTimer(kAutoSaveCountdownTimer, kCountdownStepMs);
}

void CMainFrame::OnAutoSaveCountdownTimer()
{
    if (AutoSave == 0 || AutoSaveCountdownRunning == 0) {
        StopCountdown();
        KillTimer(kAutoSaveCountdownTimer);
        return;
    }
    ++AutoSaveCountdownSeconds;
    // With a wait of 3 the first two ticks return here and the third saves.
    if (AutoSaveCountdownSeconds < AutoSaveWaitSec)
        return;
    InstalledFrameCompositionServices().AutoSaveAllCompositions();
    AutoSaveCountdownSeconds = 0;
    StopCountdown();
    KillTimer(kAutoSaveCountdownTimer);
}

// Takes ownership of the reporter and holds it until the slot's timer fires. A reporter already
// kept for the slot is replaced and its delay starts again; for a slot out of range the reporter
// is destroyed on return.
void CMainFrame::KeepWebFetchReporter(int slot, std::unique_ptr<CWebProgress> reporter)
{
    const int id = kFirstWebFetchTimer + slot;
    if (id < kFirstWebFetchTimer || id > kLastWebFetchTimer)
        return;
    webFetchReporters_[id] = std::move(reporter);
    SetTimer(id, kWebFetchTimerMs);
}

void CMainFrame::OnWebFetchTimer(int id)
{
    auto found = webFetchReporters_.find(id);
    if (found != webFetchReporters_.end()) {
        // The flags are cleared first because erasing the entry destroys the reporter.
        if (found->second)
            found->second->ClearSlotFlags();
        webFetchReporters_.erase(found);
    }
    // QTimer repeats by default, so this one-shot has to be stopped.
    KillTimer(id);
}

// The old values are saved before the globals are overwritten, because the steps below act on what
// changed and not on the new values alone.
void CMainFrame::ApplyEditorSettings(const EditorSettingsPages& pages)
{
    const int oldAutoSave = AutoSave;
    const int oldInterval = AutoSaveIntervalSec;
    const int oldExternalEditor = UseExternalEditor;
    const int oldHtmlEditor = UseHtmlEditor;
    AutoSave = pages.autoSave;
    AutoSaveIntervalSec = pages.autoSaveIntervalSec;
    UseExternalEditor = pages.useExternalEditor;
    UseHtmlEditor = pages.useHtmlEditor;

    if (oldAutoSave == AutoSave) {
        // Autosave stays on with a new interval: both stages are dropped and the interval starts
        // afresh. 300 seconds becomes a timer of 300000 milliseconds.
        if (AutoSave != 0 && oldInterval != AutoSaveIntervalSec) {
            KillTimer(kAutoSaveTimer);
            if (AutoSaveCountdownRunning != 0)
                KillTimer(kAutoSaveCountdownTimer);
            StopCountdown();
            SetTimer(kAutoSaveTimer, AutoSaveIntervalSec * 1000);
        }
    } else if (AutoSave != 0) {
        SetTimer(kAutoSaveTimer, AutoSaveIntervalSec * 1000);
        StopCountdown();
    } else {
        KillTimer(kAutoSaveTimer);
        if (AutoSaveCountdownRunning != 0) {
            KillTimer(kAutoSaveCountdownTimer);
            StopCountdown();
        }
    }

    FrameCompositionServices& compositions = InstalledFrameCompositionServices();
    // Acts only on a switch from on to off; the argument tells the external editor, false, from
    // the HTML editor, true.
    if (oldExternalEditor != 0 && UseExternalEditor == 0)
        compositions.EndExternalEditing(false);
    if (oldHtmlEditor != 0 && UseHtmlEditor == 0)
        compositions.EndExternalEditing(true);
    if (pages.displayChanged) {
        compositions.RepaintAllCompositions();
        update();
    }
    if (pages.editorDisplayChanged)
        compositions.ReloadEditorSettings();
}
