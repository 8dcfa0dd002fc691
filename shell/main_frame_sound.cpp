// The frame's sound commands and the sound page's copy of the sound table.
#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "shell/frame_services.h"
#include "shell/sound_manager.h"
#include "shell/sound_page.h"
#include "transport/account_file.h"

// Runs the commands that play the selected account's manual sound and stop the current one, and
// copies the sound table and the mute switch to and from the sound page. OnSoundCommand records
// and claims an id only if IsSoundCommand accepts it, even when nothing then plays. A sound starts
// only while no other is current.
bool CMainFrame::IsSoundCommand(int id)
{
    return id == ID_PLAY_ACCOUNT_SOUND || id == ID_STOP_SOUND;
}

bool CMainFrame::OnSoundCommand(int id)
{
    if (!IsSoundCommand(id))
        return false;
    RecordFrameCommand(id);
    if (id == ID_PLAY_ACCOUNT_SOUND)
        OnPlayAccountSound();
    else
        TheSoundManager().StopCurrentSound();
    return true;
}

bool CMainFrame::OnUpdateSoundCommand(int id) const
{
    const CSoundManeger& sounds = TheSoundManager();
    if (id == ID_STOP_SOUND)
        return sounds.HasCurrentSound();
    // The account's number counts from 1 and the event index from 0, so 3 tests event 2; zero or
    // less leaves the command disabled.
    const int number = SelectedAccountOptions.manualSound;
    return !sounds.HasCurrentSound() && number > 0 && sounds.IsEventSoundOn(number - 1) != 0;
}

void CMainFrame::OnPlayAccountSound()
{
    CSoundManeger& sounds = TheSoundManager();
    const int number = SelectedAccountOptions.manualSound;
    if (sounds.HasCurrentSound() || number <= 0 || sounds.IsEventSoundOn(number - 1) == 0)
        return;
    sounds.StartCurrentSound(number, true);
}

void CMainFrame::FillSoundPage(CSoundPage& page)
{
    page.sounds = TheSoundManager().Entries();
    page.disableAllSound = DisableAllSound;
}

void CMainFrame::ApplySoundPage(const CSoundPage& page)
{
    TheSoundManager().SetEntries(page.sounds);
    DisableAllSound = page.disableAllSound;
}
