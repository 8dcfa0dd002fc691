#pragma once
// The [Settings] values the main frame reads when it makes its bars and panes, and the interface
// words beside them. Each holds its default until the settings load sets it.

// The autosave period (timer 5) of the compositions.
extern int AutoSave;             // [0]
extern int AutoSaveIntervalSec;  // [30]
// The bars and the status bar.
extern int DisplayStatusBar;     // [1]
extern int DisplayTabBar;        // [1]
extern int DisplayExtBar;        // [0]
extern int DisplayMailerExtBar;  // [1]
extern int TabBarPosition;       // [1] top, 0 bottom
extern int ExtBarPosition;       // [0] bottom, above 0 top
extern int ExtBarFixedFirst;     // [1] on a shared side the extension bar is docked first
// The read-only pane says "閲覧" instead.
extern int ViewMode;             // [0]
extern int DispCurCharCount;     // [0]
extern int FindBoxFontNo;        // [7]
// The code panes; the settings load reads both and then turns them off.
extern int DisplayCharCode;      // [0]
extern int DisplayCodeEnter;     // [0]

// 1 for English interface texts.
extern int EnglishUiSwitch;
// The edit bar shows in a composition; the settings load sets it to 1, a View command toggles it.
extern int ToolBarShown;
