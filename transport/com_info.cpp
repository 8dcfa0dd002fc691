#include "transport/com_info.h"
#include "platform/seam.h"

std::atomic<int> ReceiveJobFlag{0};
std::atomic<int> SendJobFlag{0};

namespace {

platform::Seam<JobEffects> jobEffectsSeam{"JobEffects"};
// Set while one CSoundRepeatSx plays; the process plays one repeated sound at a time.
std::atomic<bool> SoundRepeating{false};

}  // namespace

JobEffects* SetJobEffects(JobEffects* effects)
{
    return jobEffectsSeam.Set(effects);
}

void PlayEventSoundOnce(int index)
{
    if (JobEffects* effects = jobEffectsSeam.Installed())
        effects->PlayEventSoundOnce(index);
}

CSoundRepeatSx::CSoundRepeatSx(int eventId)
{
    bool expected = false;
    if (!SoundRepeating.compare_exchange_strong(expected, true))
        return;
    playing_ = true;
    if (JobEffects* effects = jobEffectsSeam.Installed())
        effects->StartSound(eventId);
}

CSoundRepeatSx::~CSoundRepeatSx()
{
    if (!playing_)
        return;
    if (JobEffects* effects = jobEffectsSeam.Installed())
        effects->StopSound();
    SoundRepeating.store(false);
}

CTrayIcon::CTrayIcon(const CComInfo* job, int tour) : accountIndex_(job ? job->accountIndex : -1)
{
    if (JobEffects* effects = jobEffectsSeam.Installed())
        effects->StartTrayAnimation(accountIndex_, tour);
}

CTrayIcon::~CTrayIcon()
{
    if (JobEffects* effects = jobEffectsSeam.Installed())
        effects->StopTrayAnimation(accountIndex_);
}

CComInfo::CComInfo() = default;

CComInfo::~CComInfo()
{
    // Sound first, then the icon, then the flags: the busy state of the job's kind ends only once
    // nothing of the job is left running.
    delete sound;
    sound = nullptr;
    delete trayIcon;
    trayIcon = nullptr;
    if (ownsSendFlag)
        SendJobFlag.store(0);
    if (ownsReceiveFlag)
        ReceiveJobFlag.store(0);
}

void CComInfo::StartSoundRepeat(int eventId)
{
    if (!sound)
        sound = new CSoundRepeatSx(eventId);
}

void CComInfo::StartTrayIcon(int tour)
{
    if (!trayIcon)
        trayIcon = new CTrayIcon(this, tour);
}
