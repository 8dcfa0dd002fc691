// The [Settings] keys of the main frame's autosave countdown and its close.

#include "foundation/frame_settings.h"

#include "platform/profile.h"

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

std::array<QuoteMarkSetting, 5> QuoteMarkSettings()
{
    return {{{&UserLineComment, ULCommentColor},
             {&UserLineComment1, ULComment1Color},
             {&UserLineComment2, ULComment2Color},
             {&UserLineComment3, ULComment3Color},
             {&UserLineComment4, ULComment4Color}}};
}

int CheckedEditorMargin(int tenths)
{
    return tenths < 0 || tenths > kEditorMarginHighest ? kEditorMarginDefault : tenths;
}

int CheckedQuoteMarkReach(int units)
{
    return units < 1 || units > kQuoteMarkReachHighest ? kQuoteMarkReachDefault : units;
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
    DisplayRulerBar = read(u"DisplayRulerBar", 1);
    DisplayLineBar = read(u"DisplayLineBar", 0);
    FigureRuler = read(u"FigureRuler", 0);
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
    const auto text = [&profilePath](const char16_t* key, const QString& fallback) {
        return platform::GetPrivateProfileString(kSettingsSection, key, fallback, profilePath);
    };
    LeftMarginLM = CheckedEditorMargin(read(u"LeftMarginLM", kEditorMarginDefault));
    TopMarginLM = CheckedEditorMargin(read(u"TopMarginLM", kEditorMarginDefault));
    DeleteSelectionAtInput = read(u"DeleteSelectionAtInput", 1);
    FullEnterModeSx = read(u"FullEnterModeSx", 1);
    SetCompositionFont = read(u"SetCompositionFont", 1);
    ScrollOnSize = read(u"ScrollOnSize", 0);
    ClickableUrlEmail = read(u"ClickableUrlEmail", 1);
    UserLineComment = text(u"UserLineComment", QStringLiteral(">"));
    UserLineComment1 = text(u"UserLineComment1", QStringLiteral("|"));
    UserLineComment2 = text(u"UserLineComment2", QString());
    UserLineComment3 = text(u"UserLineComment3", QString());
    UserLineComment4 = text(u"UserLineComment4", QString());
    ULCommentColor = read(u"ULCommentColor", 0x008000);
    ULComment1Color = read(u"ULComment1Color", 0x008000);
    ULComment2Color = read(u"ULComment2Color", 0x008000);
    ULComment3Color = read(u"ULComment3Color", 0x008000);
    ULComment4Color = read(u"ULComment4Color", 0x008000);
    ULCommentApplyZen = read(u"ULCommentApplyZen", 0);
    ULCommentLELen = CheckedQuoteMarkReach(read(u"ULCommentLELen", kQuoteMarkReachDefault));
    DrawUnderLine = read(u"DrawUnderLine", 0);
    ColorCursorLineBack = read(u"ColorCursorLineBack", 0);
    CursorLineBackColor = read(u"CursorLineBackColor", 0xFFFF80);
    ColorCursorLineText = read(u"ColorCursorLineText", 0);
    CursorLineTextColor = read(u"CursorLineTextColor", 0x0000C0);
    DispEofMark = read(u"DispEofMark", 0);
    EofMarkStr = text(u"EofMarkStr", QStringLiteral("[EOF]"));
    EofMarkColor = read(u"EofMarkColor", 0x808000);
    DisplayZenSpace = read(u"DisplayZenSpace", 0);
    EnReDispForOffUline = read(u"EnReDispForOffUline", 1);
    // Whatever is stored, the frame always starts without the code panes.
    DisplayCharCode = 0;
    DisplayCodeEnter = 0;
    ToolBarShown = 1;
}
