// The [Settings] values of the main frame's bars and panes.

#include "shell/frame_settings.h"

int AutoSave = 0;
int AutoSaveIntervalSec = 30;
int DisplayStatusBar = 1;
int DisplayTabBar = 1;
int DisplayExtBar = 0;
int DisplayMailerExtBar = 1;
int TabBarPosition = 1;
int ExtBarPosition = 0;
int ExtBarFixedFirst = 1;
int ViewMode = 0;
int DispCurCharCount = 0;
int FindBoxFontNo = 7;
int DisplayCharCode = 0;
int DisplayCodeEnter = 0;

int EnglishUiSwitch = 0;
int ToolBarShown = 1;
