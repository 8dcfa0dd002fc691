// The program-wide values of the [Settings] keys and their checks; the section's load and save
// are in settings_section.cpp.

#include "foundation/frame_settings.h"

#include <algorithm>

int AutoSave = 0;
int AutoSaveIntervalSec = kAutoSaveIntervalDefault;
int AutoSaveWaitSec = kAutoSaveWaitDefault;
int ResidentMode = 0;
int DisplayStatusBar = 1;
int DisplayRulerBar = 1;
int DisplayLineBar = 0;
int FigureRuler = 0;
int DisplayTabBar = 1;
int DisplayExtBar = 0;
int DisplayMailerExtBar = 1;
int TabBarPosition = 1;
int ExtBarPosition = 0;
int ExtBarFixedFirst = 1;
int ViewMode = 0;
int Command33075Mode = 0;
int DisplayAlwaysShiftJis = 0;
int DispCurCharCount = 0;
int FindBoxFontNo = 7;
int DisplayCharCode = 0;
int DisplayCodeEnter = 0;
QString ColumnOutString = QString::fromUtf16(kColumnOutStringDefault);
int LeftMarginLM = kEditorMarginDefault;
int TopMarginLM = kEditorMarginDefault;
int DeleteSelectionAtInput = 1;
int FullEnterModeSx = 1;
int SetCompositionFont = 1;
int ScrollOnSize = 0;
int ClickableUrlEmail = 1;
QString UserLineComment = QStringLiteral(">");
QString UserLineComment1 = QStringLiteral("|");
QString UserLineComment2;
QString UserLineComment3;
QString UserLineComment4;
int ULCommentColor = 0x008000;
int ULComment1Color = 0x008000;
int ULComment2Color = 0x008000;
int ULComment3Color = 0x008000;
int ULComment4Color = 0x008000;
int ULCommentApplyZen = 0;
int ULCommentLELen = kQuoteMarkReachDefault;
int DrawUnderLine = 0;
int ColorCursorLineBack = 0;
int CursorLineBackColor = 0xFFFF80;
int ColorCursorLineText = 0;
int CursorLineTextColor = 0x0000C0;
int DispEofMark = 0;
QString EofMarkStr = QStringLiteral("[EOF]");
int EofMarkColor = 0x808000;
int DisplayZenSpace = 0;
int EnReDispForOffUline = 1;
int EnglishUiSwitch = 0;
int DisplayToolBar = 1;
// A second name for the same int: a write through either one changes both.
int& ToolBarShown = DisplayToolBar;
int InitialCabinet = 1;
QString CabinetName;
QString CabinetPath;
int RulerCursorColorref = 0x00FF00;
int RulerBackColorref = kButtonFaceColorrefDefault;
int LineCursorColorref = 0xFF0000;
int LineBackColorref = 0xFFFFFF;
int RulerFontFlag = 0;
int UsedCount = 0;
std::array<QString, 4> FrequentlyUsedDirectory;
int AutoScrollInt = 30;
int AutoScrollCount = 5;
int AutoScrollBreak = 0;
int ScrollLineCount = 2;
int OneScrollNotRepeat = 1;
int WheelLineCount = 3;
int WheelScrollMS = 30;
int StopAtLineTop = 0;
int SpotConversionIME = 1;
int EnableRedirectForWin4 = 0;
int EnableTabPosition = 0;
// Stops are stored one below the number written in the settings text, so 7 stands for a written 8.
// ParseTabPosition repeats this list for an empty text, and the two must be kept alike.
QList<int> TabPosition = {7, 11, 19, 27, 35, 43, 51, 59, 67, 71};
QString InsertionString;
int InsertionPosition = 0;
int ValiableInsertion = 1;
int JoinLinesTightly = 1;
int MoveFromLineTop = 1;
int PadSpaceForMoving = 1;
int InvertBracketArea = 0;
int EnableDragDropEdit = 0;
int RecordInsertText = 1;
int BracketExistsInTagLine = 1;
int DisableInvertOnPlaying = 0;
int ClipHistory = 0;
int MaxClipLength = 204800;
int ColorCursorLine = 0;
std::array<QString, 5> UserLineCommentFullWidth;
int GlobalFindCodeDecision = 1;
int MultiText = 0;
int EnableSelFindByBox = 0;
int WholeWord = 0;
int FindNoneTextFile = 0;
int FindRound = 1;
int CloseAfterFind = 0;
int SubDirBufSizeKB = 60 * 1024;
int PickUpAllFiles = 1;
int LongTitle = 0;
int RecentFileListCount = 4;
int UseDefaultExtension = 0;
int CrlfEqualSjis = 0;
int CloseUntitledWithoutPrompt = 0;
int FullPathFileList = 1;
int PathItemLength = 65;
int AutoSaveOriginalFile = 1;
int AutoSaveAlsoFile = 0;
int EnableEscapeSequence = 0;
int FullEscapeSequence = 0;
int EnableCharSetCheck = 1;
int ConvToLongFileName = 1;
int AddDocNumber = 0;
int SaveCodeSelection = 0;
int CodeSelection = 0;
int ButtonStyleTabBar = 0;
int TabBarPositionAtStart = 1;
int EnableTabBarImage = 1;
int TabBarImageNo = 0;
int ButtonStyleExtBar = 1;
int ExtMenuCount = 10;
int MultiInstance = 0;
int EnableCtrlOnDDEDrop = 1;
QString NetscapeDotExe = QStringLiteral("Netscape.exe");
int PassSpecialProcess = 0;
int EnableStartupMacro = 0;
QString StartupMacroName;
int WriteIniDirectNew = 1;
QString SettingsProfilePath;

int CheckedAutoSaveInterval(int seconds)
{
    // Both bounds are themselves allowed. A value outside them becomes the default, not the
    // nearest bound.
    if (seconds < kAutoSaveIntervalLowest || seconds > kAutoSaveIntervalHighest)
        return kAutoSaveIntervalDefault;
    return seconds;
}

int CheckedAutoSaveWait(int seconds, int intervalSeconds)
{
    // The wait may take up at most half the interval, rounded down: with an interval of 61 seconds
    // 30 is kept and 31 gives the default. The interval therefore has to be settled before the
    // wait is checked.
    if (seconds < 1 || seconds > intervalSeconds / 2)
        return kAutoSaveWaitDefault;
    return seconds;
}

std::array<QuoteMarkSetting, 5> QuoteMarkSettings()
{
    // Each mark is handed out as a pointer to the global string, so a later change of the setting
    // is seen through it. The order, from the unnumbered mark to mark 4, pairs each mark with its
    // own colour.
    return {{{&UserLineComment, ULCommentColor},
             {&UserLineComment1, ULComment1Color},
             {&UserLineComment2, ULComment2Color},
             {&UserLineComment3, ULComment3Color},
             {&UserLineComment4, ULComment4Color}}};
}

int CheckedEditorMargin(int tenths)
{
    // Zero is a valid margin; only negative values and those above the highest fall back to the
    // default.
    return tenths < 0 || tenths > kEditorMarginHighest ? kEditorMarginDefault : tenths;
}

int CheckedQuoteMarkReach(int units)
{
    // Unlike the margin, a reach of zero is refused and becomes the default.
    return units < 1 || units > kQuoteMarkReachHighest ? kQuoteMarkReachDefault : units;
}

bool IsValidUserLineComment(QStringView mark)
{
    // Counts UTF-16 units, so a character outside the basic plane uses up both. An empty mark
    // passes this test and the next one.
    if (mark.size() > 2)
        return false;
    // 33 is the first code after the space, which rules out spaces and control characters: ">>" is
    // valid, "> " is not.
    return std::all_of(mark.begin(), mark.end(), [](QChar c) { return c.unicode() >= 33; });
}

bool ParseTabPosition(QStringView text, QList<int>& stops)
{
    // Cleared before any check, so after a false result the list is empty and does not hold the
    // earlier stops.
    stops.clear();
    if (text.isEmpty()) {
        stops = {7, 11, 19, 27, 35, 43, 51, 59, 67, 71};
        return true;
    }
    constexpr int kMostStops = 20;
    constexpr int kLowestStop = 1;
    constexpr int kHighestStop = 249;
    QList<QStringView> numbers = text.split(u',');
    // One comma at the end is tolerated, so "8,12," reads like "8,12". A lone "," still fails,
    // because the empty field left over is not a number.
    if (numbers.size() > 1 && numbers.last().isEmpty())
        numbers.removeLast();
    if (numbers.size() > kMostStops)
        return false;
    QList<int> read;
    for (QStringView number : numbers) {
        bool ok = false;
        // Written numbers are one higher than stored stops: "8,12,20" becomes 7, 11, 19.
        const int stop = number.toInt(&ok) - 1;
        // Written values may run from 2 to 250 and must rise strictly, so "8,8" is refused. One
        // bad number rejects the whole text.
        if (!ok || stop < kLowestStop || stop > kHighestStop || (!read.isEmpty() && stop <= read.last()))
            return false;
        read.append(stop);
    }
    // Collected separately and handed over only now, so the caller never sees a partly read list.
    stops = read;
    return true;
}

QString FormatTabPosition(const QList<int>& stops)
{
    constexpr qsizetype kLongestText = 95;
    QString text;
    for (int stop : stops) {
        const QString item = QString::number(stop + 1) + u',';
        // Stops before an item that would not fit whole, so no number is cut in two. A list
        // accepted by ParseTabPosition always fits: 20 stops of three digits and a comma take 80
        // characters.
        if (text.size() + item.size() > kLongestText)
            break;
        text += item;
    }
    // Drops the comma after the last item. An empty list gives an empty text, which
    // ParseTabPosition reads back as the default stops.
    text.chop(text.endsWith(u',') ? 1 : 0);
    return text;
}
