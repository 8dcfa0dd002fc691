#pragma once
// The [Settings] keys that the main frame's autosave countdown and its close read: one
// program-wide value per key, of the same name, read once at start-up by LoadFrameSettings.
// Until then each holds its default.

#include <QString>

// Compositions are saved automatically: every AutoSaveIntervalSec seconds the frame waits until
// AutoSaveWaitSec seconds have passed without typing, then saves.
extern int AutoSave;
extern int AutoSaveIntervalSec;
extern int AutoSaveWaitSec;
// Closing the main window hides it to the notification area instead of ending the program.
extern int ResidentMode;

inline constexpr int kAutoSaveIntervalDefault = 30;
inline constexpr int kAutoSaveIntervalLowest = 10;
inline constexpr int kAutoSaveIntervalHighest = 86400;
inline constexpr int kAutoSaveWaitDefault = 1;

// The interval as the load keeps it: a value outside 10..86400 seconds becomes 30.
int CheckedAutoSaveInterval(int seconds);
// The wait as the load keeps it: a value below 1 or above half the interval becomes 1.
int CheckedAutoSaveWait(int seconds, int intervalSeconds);

// Reads the keys from the [Settings] section of the ini profile at profilePath (missing keys
// give the defaults) and keeps the path as SettingsProfilePath.
void LoadFrameSettings(const QString& profilePath);
// The ini profile the [Settings] keys were read from; the frame's placement is kept there too.
extern QString SettingsProfilePath;
