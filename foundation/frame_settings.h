#pragma once
// The [Settings] keys that the main frame reads for its bars, panes, autosave countdown and
// close: one program-wide value per key, of the same name, read once at start-up by
// LoadFrameSettings. Until then each holds its default.

#include <QString>

#include <array>

// Compositions are saved automatically: every AutoSaveIntervalSec seconds the frame waits until
// AutoSaveWaitSec seconds have passed without typing, then saves.
extern int AutoSave;
extern int AutoSaveIntervalSec;
extern int AutoSaveWaitSec;
// Closing the main window hides it to the notification area instead of ending the program.
extern int ResidentMode;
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
// Documents are written in Shift_JIS with CR LF whatever character code and line end they have.
extern int DisplayAlwaysShiftJis;  // [0]
extern int DispCurCharCount;     // [0]
extern int FindBoxFontNo;        // [7]
// The code panes; the settings load reads both and then turns them off.
extern int DisplayCharCode;      // [0]
extern int DisplayCodeEnter;     // [0]

// Editor layout: the characters that may hang in the column just behind the wrap column.
extern QString ColumnOutString;
inline constexpr char16_t kColumnOutStringDefault[] = u"、。，．）］｝」』),.]}｡｣､･ﾞﾟ";

// The editing window: margins, input handling and painting.
extern int LeftMarginLM;            // [15] tenths of a millimetre; outside 0..500 gives 15
extern int TopMarginLM;             // [15]
extern int DeleteSelectionAtInput;  // [1] typing or pasting over a selection deletes it
extern int FullEnterModeSx;         // [1] pasted lone CRs and LFs become CR LF
extern int SetCompositionFont;      // [1]
extern int ScrollOnSize;            // [0] a resize scrolls the caret into view
extern int ClickableUrlEmail;       // [1] URLs and mail addresses are coloured
// The five quote marks and the colours of the lines they quote (0x00BBGGRR).
extern QString UserLineComment;     // [">"]
extern QString UserLineComment1;    // ["|"]
extern QString UserLineComment2;    // [""]
extern QString UserLineComment3;    // [""]
extern QString UserLineComment4;    // [""]
extern int ULCommentColor;          // [0x008000]
extern int ULComment1Color;
extern int ULComment2Color;
extern int ULComment3Color;
extern int ULComment4Color;
// The five marks with their colours, in the order they are applied.
struct QuoteMarkSetting {
    const QString* mark;
    int colour;
};
std::array<QuoteMarkSetting, 5> QuoteMarkSettings();
extern int ULCommentApplyZen;       // [0] the full-width form of each mark counts too
extern int ULCommentLELen;          // [10] units before a mark on its line; outside 1..256 gives 10
extern int DrawUnderLine;           // [0] underline the caret row
extern int ColorCursorLineBack;     // [0]
extern int CursorLineBackColor;     // [0xFFFF80]
extern int ColorCursorLineText;     // [0]
extern int CursorLineTextColor;     // [0x0000C0]
extern int DispEofMark;             // [0]
extern QString EofMarkStr;          // ["[EOF]"] shown only with 1 to 10 units
extern int EofMarkColor;            // [0x808000]
extern int DisplayZenSpace;         // [0] mark full-width blanks
extern int EnReDispForOffUline;     // [1] removing the underline redraws the glyphs under it
inline constexpr int kEditorMarginDefault = 15;
inline constexpr int kEditorMarginHighest = 500;
inline constexpr int kQuoteMarkReachDefault = 10;
inline constexpr int kQuoteMarkReachHighest = 256;
// The margin as the load keeps it, and the quote-mark reach.
int CheckedEditorMargin(int tenths);
int CheckedQuoteMarkReach(int units);

// ---- The rulers of the editing views ----
// The column ruler above the text and the line ruler beside it are shown; the line ruler shows
// numbers (five digits wide) rather than ticks.
extern int DisplayRulerBar;  // [1]
extern int DisplayLineBar;   // [0]
extern int FigureRuler;      // [0]

// 1 for English interface texts.
extern int EnglishUiSwitch;
// The edit bar shows in a composition; the settings load sets it to 1, a View command toggles it.
extern int ToolBarShown;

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
