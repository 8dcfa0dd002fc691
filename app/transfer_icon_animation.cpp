/*
 * Swings the tree items of accounts with running transfers and passes sounds on to the sound
 * manager. Start and stop calls change accounts_ under TrayIconLock, one entry per transfer, and
 * then run Settle on the interface thread, directly or queued. Settle starts or ends the timer to
 * match the list, and OnTick moves the images while it runs.
 */
#include "app/transfer_icon_animation.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "platform/interface_thread.h"
#include "platform/window_timers.h"
#include "shell/sound_manager.h"
#include "transport/account_table.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

#include <QMetaObject>

#include <algorithm>

namespace {

// The image step of each of the eight ticks: rest, A, B, C, rest, C, B, A.
constexpr int kStepOfTick[8] = {0, 1, 2, 3, 0, 3, 2, 1};

// The account's item at rest: the new-mail image while its new mail is unread, else its own.
void PutAccountItemToRest(int account)
{
    CFolderTree* tree = TheFolderTree();
    if (!tree)
        return;
    if (TheAccountManager().AccountHasNewMail(account)) {
        tree->SetAccountNewMailImage(account);
        return;
    }
    if (HTREEITEM item = tree->GetAccountRootItem(account)) {
        const int image = tree->GetAccountImage(account);
        tree->TreeModel()->SetImages(item, image, image);
    }
}

}  // namespace

// The callback uses this object's members. timers_ is declared last and so destroyed first, while
// the members a tick reads still exist.
TransferIconAnimation::TransferIconAnimation()
    : timers_(std::make_unique<platform::WindowTimers>([this](int id) {
          if (id == kAnimationTimer)
              OnTick();
      }))
{}

// Defined here because the header only forward-declares WindowTimers, and unique_ptr needs the
// full type to delete it.
TransferIconAnimation::~TransferIconAnimation() = default;

void TransferIconAnimation::StartSound(int eventId)
{
    if (TheSoundManager().StartCurrentSound(eventId, true))
        transferSoundCurrent_ = true;
}

void TransferIconAnimation::StopSound()
{
    // Reading and clearing in one step lets only one of two transfers ending together stop the
    // sound.
    if (transferSoundCurrent_.exchange(false))
        TheSoundManager().StopCurrentSound();
}

void TransferIconAnimation::PlayEventSoundOnce(int index)
{
    TheSoundManager().PlayEventSoundOnce(index);
}

void TransferIconAnimation::StartTrayAnimation(int accountIndex, int tour)
{
    (void)tour;  // the window's own icon does not swing here
    {
        CCriticSec guard(TrayIconLock);
        // Restarted only when nothing swings, so a second transfer joins the swing in progress.
        if (accounts_.empty())
            accountFrameCounter_ = 0;
        if (accounts_.size() < size_t(kMaxAnimatedAccounts))
            accounts_.push_back(accountIndex);
    }
    // The queued call has timers_ as its context, so it runs on that object's thread and is
    // dropped if the object is gone.
    if (platform::OnInterfaceThread())
        Settle(-1);
    else
        QMetaObject::invokeMethod(
            timers_.get(), [this] { Settle(-1); }, Qt::QueuedConnection);
}

void TransferIconAnimation::StopTrayAnimation(int accountIndex)
{
    {
        CCriticSec guard(TrayIconLock);
        // Only one entry goes: stopping account 2 in {2, 5, 2} leaves {5, 2}, and account 2 keeps
        // swinging.
        const auto found = std::find(accounts_.begin(), accounts_.end(), accountIndex);
        if (found != accounts_.end())
            accounts_.erase(found);
    }
    if (platform::OnInterfaceThread())
        Settle(accountIndex);
    else
        QMetaObject::invokeMethod(
            timers_.get(), [this, accountIndex] { Settle(accountIndex); }, Qt::QueuedConnection);
}

bool TransferIconAnimation::IsRunning() const
{
    return timers_->IsTimerRunning(kAnimationTimer);
}

void TransferIconAnimation::Settle(int restingAccount)
{
    bool empty = false;
    bool stillListed = false;
    {
        // The list is read afresh, as a queued call may run after another transfer has started or
        // ended. The lock is released before timer and tree are touched.
        CCriticSec guard(TrayIconLock);
        empty = accounts_.empty();
        stillListed = std::find(accounts_.begin(), accounts_.end(), restingAccount) != accounts_.end();
    }
    // A timer already running is left alone, so a new transfer does not put off the next tick.
    if (empty)
        timers_->KillTimer(kAnimationTimer);
    else if (!IsRunning())
        timers_->SetTimer(kAnimationTimer, kAnimationPeriod);
    if (restingAccount >= 0 && !stillListed)
        PutAccountItemToRest(restingAccount);
}

void TransferIconAnimation::OnTick()
{
    std::vector<int> accounts;
    int step = 0;
    {
        CCriticSec guard(TrayIconLock);
        // Working on a copy keeps the lock from being held during the tree updates.
        accounts = accounts_;
        ++accountFrameCounter_;
        // The counter is raised first: from 0 the first tick shows step 1, the fourth rest, the
        // eighth rest again.
        step = kStepOfTick[accountFrameCounter_ % 8];
    }
    if (accounts.empty()) {
        timers_->KillTimer(kAnimationTimer);
        return;
    }
    CFolderTree* tree = TheFolderTree();
    // Tested after the empty check, so the timer ends even with the setting off.
    if (ModifyAccountIconWhileCom == 0 || !tree)
        return;
    const CAccountManeger& table = TheAccountManager();
    for (const int account : accounts) {
        if (table.IsAccountUsed(account))
            tree->SetAccountAnimationImage(account, step, table.AccountHasNewMail(account) != 0);
    }
}
