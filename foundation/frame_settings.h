#pragma once
// The [Settings] section of the ini profile: the general and editor settings, one program-wide
// value per key, of the same name, read once at start-up by LoadFrameSettings and written once at
// exit by SaveFrameSettings. Until the load each holds its default ([default] below). Keys held
// elsewhere: BeepSoundType (the shell's main frame), EnPlugins (DataFolderInput), NewTypePass and
// NewTypePassForInvoke (SetNewTypePass, SetNewTypePassForInvoke), WindowPos (the frame's placement).

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

class IniValueWriter;
struct WindowPlacement;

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
extern int ViewMode;  // [0]
// The mode command 33075 switches: kept for the run only, off at every start.
extern int Command33075Mode;
// Documents are written in Shift_JIS with CR LF whatever character code and line end they have.
extern int DisplayAlwaysShiftJis;  // [0]
extern int DispCurCharCount;       // [0]
extern int FindBoxFontNo;          // [7]
// The code panes; the settings load reads both and then turns them off.
extern int DisplayCharCode;   // [0]
extern int DisplayCodeEnter;  // [0]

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
extern QString UserLineComment;   // [">"]
extern QString UserLineComment1;  // ["|"]
extern QString UserLineComment2;  // [""]
extern QString UserLineComment3;  // [""]
extern QString UserLineComment4;  // [""]
extern int ULCommentColor;        // [0x008000]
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
extern int ULCommentApplyZen;    // [0] the full-width form of each mark counts too
extern int ULCommentLELen;       // [10] units before a mark on its line; outside 1..256 gives 10
extern int DrawUnderLine;        // [0] underline the caret row
extern int ColorCursorLineBack;  // [0]
extern int CursorLineBackColor;  // [0xFFFF80]
extern int ColorCursorLineText;  // [0]
extern int CursorLineTextColor;  // [0x0000C0]
extern int DispEofMark;          // [0]
extern QString EofMarkStr;       // ["[EOF]"] shown only with 1 to 10 units
extern int EofMarkColor;         // [0x808000]
extern int DisplayZenSpace;      // [0] mark full-width blanks
extern int EnReDispForOffUline;  // [1] removing the underline redraws the glyphs under it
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

// 1 for English interface texts; the load reads GlobalFindCodeDecision and the save writes
// ColumnOutString by it, so it is set before either.
extern int EnglishUiSwitch;
// The edit bar shows in a composition; the settings load sets it to 1, a View command toggles it.
extern int DisplayToolBar;
extern int& ToolBarShown;  // the same value under the name the frame's bars use

// ---- The workspace ----
extern int InitialCabinet;   // [1] start with the default workspace file rather than CabinetName
extern QString CabinetName;  // [""] the workspace file of the last run
// The workspace file in use, set by the load: CabinetName when InitialCabinet is 0 and a name is
// given, else "zizida.cab" beside the program (in the data folder in multi-user mode). The save
// writes it as CabinetName.
extern QString CabinetPath;
inline constexpr char16_t kDefaultCabinetFileName[] = u"zizida.cab";

// ---- Ruler colours (0x00BBGGRR) and the start count ----
extern int RulerCursorColorref;  // [0x00FF00]
extern int RulerBackColorref;    // [the button face colour the load is given]
extern int LineCursorColorref;   // [0xFF0000]
extern int LineBackColorref;     // [0xFFFFFF]
extern int RulerFontFlag;        // [0]
extern int UsedCount;            // [0] one more at each load

// The four frequently used folders (keys FrequentlyUsedDirectory1 to 4); after the load the set
// ones come first, in their order.
extern std::array<QString, 4> FrequentlyUsedDirectory;

// ---- Scrolling ----
extern int AutoScrollInt;       // [30] 1..600
extern int AutoScrollCount;     // [5] 1..60
extern int AutoScrollBreak;     // [0]
extern int ScrollLineCount;     // [2] 1..10
extern int OneScrollNotRepeat;  // [1]
extern int WheelLineCount;      // [3] 0..300
extern int WheelScrollMS;       // [30] 10..300
extern int StopAtLineTop;       // [0]

// ---- Typing and editing ----
extern int SpotConversionIME;      // [1]
extern int EnableRedirectForWin4;  // [0]
extern int EnableTabPosition;      // [0]
// The tab stops, columns counted from 0; empty when the stored text was refused.
extern QList<int> TabPosition;
extern QString InsertionString;     // [""]
extern int InsertionPosition;       // [0] 0..5
extern int ValiableInsertion;       // [1]
extern int JoinLinesTightly;        // [1]
extern int MoveFromLineTop;         // [1]
extern int PadSpaceForMoving;       // [1]
extern int InvertBracketArea;       // [0]
extern int EnableDragDropEdit;      // [0]
extern int RecordInsertText;        // [1]
extern int BracketExistsInTagLine;  // [1]
extern int DisableInvertOnPlaying;  // [0]
extern int ClipHistory;             // [0]
extern int MaxClipLength;           // [204800] 1024..786432
// The caret row is coloured: ColorCursorLineText or ColorCursorLineBack is on (set by the load).
extern int ColorCursorLine;
// Each quote mark in its full-width form (set by the load), in the order of QuoteMarkSettings.
extern std::array<QString, 5> UserLineCommentFullWidth;

// ---- Finding ----
extern int GlobalFindCodeDecision;  // [1] 0..3; always 1 with the English interface
extern int MultiText;               // [0]
extern int EnableSelFindByBox;      // [0]
extern int WholeWord;               // [0]
extern int FindNoneTextFile;        // [0]
extern int FindRound;               // [1]
extern int CloseAfterFind;          // [0]
extern int SubDirBufSizeKB;         // in bytes: the key's kilobytes (10..500, [60]) times 1024
extern int PickUpAllFiles;          // [1]

// ---- Files and documents ----
extern int LongTitle;                   // [0]
extern int RecentFileListCount;         // [4] 1..16
extern int UseDefaultExtension;         // [0]
extern int CrlfEqualSjis;               // [0]
extern int CloseUntitledWithoutPrompt;  // [0]
extern int FullPathFileList;            // [1]
extern int PathItemLength;              // [65] 10..256
extern int AutoSaveOriginalFile;        // [1]
extern int AutoSaveAlsoFile;            // [0]
extern int EnableEscapeSequence;        // [0]
extern int FullEscapeSequence;          // [0]
extern int EnableCharSetCheck;          // [1]
extern int ConvToLongFileName;          // [1]
extern int AddDocNumber;                // [0]
// The character code of the file dialogs (0..3), kept across runs only with SaveCodeSelection on.
extern int SaveCodeSelection;  // [0]
extern int CodeSelection;      // [0]

// ---- Bars ----
extern int ButtonStyleTabBar;      // [0]
extern int TabBarPositionAtStart;  // TabBarPosition as the load read it
extern int EnableTabBarImage;      // [1]
extern int TabBarImageNo;          // [0] 0..2
extern int ButtonStyleExtBar;      // [1]
extern int ExtMenuCount;           // [10] 1..20

// ---- The program ----
extern int MultiInstance;         // [0]
extern int EnableCtrlOnDDEDrop;   // [1]
extern QString NetscapeDotExe;    // ["Netscape.exe"]
extern int PassSpecialProcess;    // [0]
extern int EnableStartupMacro;    // [0]
extern QString StartupMacroName;  // [""]
// 1: the exit rewrites the whole profile from memory; 0: each value is written into the file.
extern int WriteIniDirectNew;  // [1]

inline constexpr int kAutoSaveIntervalDefault = 30;
inline constexpr int kAutoSaveIntervalLowest = 10;
inline constexpr int kAutoSaveIntervalHighest = 86400;
inline constexpr int kAutoSaveWaitDefault = 1;

// The interval as the load keeps it: a value outside 10..86400 seconds becomes 30.
int CheckedAutoSaveInterval(int seconds);
// The wait as the load keeps it: a value below 1 or above half the interval becomes 1.
int CheckedAutoSaveWait(int seconds, int intervalSeconds);

// The tab stops of a TabPosition text: decimal columns counted from 1, separated by commas, at
// most 20, each 2..250 and larger than the one before; a trailing comma adds none. Empty gives the
// ten built-in stops. False (and no stops) for any other text.
bool ParseTabPosition(QStringView text, QList<int>& stops);
// The stops as the save writes them: each plus 1 and a comma, at most 95 characters, the last
// comma removed.
QString FormatTabPosition(const QList<int>& stops);
// A quote mark is empty, or one or two characters each of code 33 or above.
bool IsValidUserLineComment(QStringView mark);

// Reads every key of the [Settings] section of the ini profile at profilePath (missing keys give
// the defaults), applies the checks (a refused TabPosition sounds the refusal beep), sets the
// derived values and the workspace path, and keeps the path as SettingsProfilePath.
// buttonFaceColour (0x00BBGGRR) is the default of RulerBackColorref.
inline constexpr int kButtonFaceColorrefDefault = 0xF0F0F0;
void LoadFrameSettings(const QString& profilePath, int buttonFaceColour = kButtonFaceColorrefDefault);
// Writes the keys the exit keeps through writer: WindowPos first (only when placement is given),
// then CabinetName (the workspace path in use), then the others in the section's order.
void SaveFrameSettings(IniValueWriter& writer, const WindowPlacement* placement);
// The ini profile the [Settings] keys were read from; the frame's placement is kept there too.
extern QString SettingsProfilePath;
