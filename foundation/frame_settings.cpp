// The [Settings] keys of the main frame's autosave countdown and its close.

#include "foundation/frame_settings.h"

#include "platform/profile.h"

int AutoSave = 0;
int AutoSaveIntervalSec = kAutoSaveIntervalDefault;
int AutoSaveWaitSec = kAutoSaveWaitDefault;
int ResidentMode = 0;
int DisplayStatusBar = 1;
int DisplayTabBar = 1;
int DisplayExtBar = 0;
int DisplayMailerExtBar = 1;
int TabBarPosition = 1;
int ExtBarPosition = 0;
int ExtBarFixedFirst = 1;
int ViewMode = 0;
int DisplayAlwaysShiftJis = 0;
int DispCurCharCount = 0;
int FindBoxFontNo = 7;
int DisplayCharCode = 0;
int DisplayCodeEnter = 0;
QString ColumnOutString = QString::fromUtf16(kColumnOutStringDefault);
int EnglishUiSwitch = 0;
int ToolBarShown = 1;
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
    const auto read = [&profilePath](const char16_t* key, int fallback) {
        return platform::GetPrivateProfileInt(kSettingsSection, key, fallback, profilePath);
    };
    DisplayStatusBar = read(u"DisplayStatusBar", 1);
    DisplayTabBar = read(u"DisplayTabBar", 1);
    DisplayExtBar = read(u"DisplayExtBar", 0);
    DisplayMailerExtBar = read(u"DisplayMailerExtBar", 1);
    TabBarPosition = read(u"TabBarPosition", 1);
    ExtBarPosition = read(u"ExtBarPosition", 0);
    ExtBarFixedFirst = read(u"ExtBarFixedFirst", 1);
    ViewMode = read(u"ViewMode", 0);
    DisplayAlwaysShiftJis = read(u"DisplayAlwaysShiftJis", 0);
    DispCurCharCount = read(u"DispCurCharCount", 0);
    FindBoxFontNo = read(u"FindBoxFontNo", 7);
    ColumnOutString = platform::GetPrivateProfileString(kSettingsSection, u"ColumnOutString",
                                                        kColumnOutStringDefault, profilePath);
    // Whatever is stored, the frame always starts without the code panes.
    DisplayCharCode = 0;
    DisplayCodeEnter = 0;
    ToolBarShown = 1;
}
