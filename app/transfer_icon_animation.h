#pragma once
// The swing of an account's item in the folder tree while the account sends or receives. Every
// transfer's icon scope names its account when it starts and ends (on whichever thread runs the
// job); while any is live a one-second timer on the interface thread steps the items of the
// listed accounts through four frames, on their new-mail frames once new mail has arrived. When
// an account's last transfer ends its item rests again: on the new-mail image when new mail came,
// else on its own image. The transfers' sounds and the mail events' sounds go to the sound manager. The same account
// may transfer twice at once: it swings until both end.

#include "transport/com_info.h"

#include <atomic>
#include <memory>
#include <vector>

namespace platform {
class WindowTimers;
}

class TransferIconAnimation final : public JobEffects {
public:
    // The main window's timer that drives the swing, and its period.
    static constexpr int kAnimationTimer = 13;
    static constexpr int kAnimationPeriod = 1000;
    // The most transfers listed at once; more are not animated.
    static constexpr int kMaxAnimatedAccounts = 100;

    TransferIconAnimation();
    ~TransferIconAnimation() override;
    TransferIconAnimation(const TransferIconAnimation&) = delete;
    TransferIconAnimation& operator=(const TransferIconAnimation&) = delete;

    // A transfer's sound becomes the sound manager's current one unless another is current
    // (the play command's); only the sound it started is stopped with it.
    void StartSound(int eventId) override;
    void StopSound() override;
    void PlayEventSoundOnce(int index) override;
    void StartTrayAnimation(int accountIndex, int tour) override;
    void StopTrayAnimation(int accountIndex) override;

    // Timer 13: one step of every listed account's item.
    void OnTick();
    bool IsRunning() const;
    platform::WindowTimers& Timers() const { return *timers_; }

private:
    // On the interface thread: the timer started or ended as the list says, and the account's
    // item put back to rest when it is no longer listed (-1: none).
    void Settle(int restingAccount);

    std::vector<int> accounts_;  // under TrayIconLock
    int accountFrameCounter_ = 0;
    std::atomic<bool> transferSoundCurrent_{false};
    std::unique_ptr<platform::WindowTimers> timers_;
};
