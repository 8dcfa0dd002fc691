// The [Settings] keys of the main frame's autosave countdown and its close.

#include "foundation/frame_settings.h"

#include "platform/profile.h"

int AutoSave = 0;
int AutoSaveIntervalSec = kAutoSaveIntervalDefault;
int AutoSaveWaitSec = kAutoSaveWaitDefault;
int ResidentMode = 0;
QString SettingsProfilePath;

namespace {
constexpr char16_t kSettingsSection[] = u"Settings";
}

int CheckedAutoSaveInterval(int seconds)
{
    if (seconds < kAutoSaveIntervalLowest || seconds > kAutoSaveIntervalHighest)
        return kAutoSaveIntervalDefault;
    return seconds;
}

int CheckedAutoSaveWait(int seconds, int intervalSeconds)
{
    if (seconds < 1 || seconds > intervalSeconds / 2)
        return kAutoSaveWaitDefault;
    return seconds;
}

void LoadFrameSettings(const QString& profilePath)
{
    SettingsProfilePath = profilePath;
    AutoSave = platform::GetPrivateProfileInt(kSettingsSection, u"AutoSave", 0, profilePath);
    AutoSaveIntervalSec = CheckedAutoSaveInterval(
        platform::GetPrivateProfileInt(kSettingsSection, u"AutoSaveIntervalSec", kAutoSaveIntervalDefault, profilePath));
    AutoSaveWaitSec = CheckedAutoSaveWait(
        platform::GetPrivateProfileInt(kSettingsSection, u"AutoSaveWaitSec", kAutoSaveWaitDefault, profilePath),
        AutoSaveIntervalSec);
    ResidentMode = platform::GetPrivateProfileInt(kSettingsSection, u"ResidentMode", 0, profilePath);
}
