// The [Settings] section's load and save: one walk over the key table each way, in the section's
// order, so that the save appends new keys in that order.

#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/password_scrambler.h"
#include "foundation/second_data_file.h"
#include "foundation/text_conversions.h"
#include "foundation/window_placement.h"
#include "platform/beep.h"
#include "platform/profile.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

const QString kSettingsSection = u"Settings"_s;

// Loads the profile once, when built, and answers the lookups of a whole walk from it, so the keys
// are not read from the disk one by one.
class SettingsReader {
public:
    explicit SettingsReader(const QString& path) : profile_(platform::ProfileFile::Load(path)) {}
    // The fallback is used twice: for a key that is absent, and handed to the conversion for a
    // value that is present. Ranges are not tested here; LoadKey or the key's own rule does that.
    int Int(const char16_t* key, int fallback) const
    {
        const auto value = profile_.Value(kSettingsSection, QStringView(key));
        return value ? platform::ProfileValueToInt(*value, fallback) : fallback;
    }
    QString Text(const char16_t* key, const char16_t* fallback) const
    {
        const auto value = profile_.Value(kSettingsSection, QStringView(key));
        return value ? *value : QString::fromUtf16(fallback);
    }

private:
    platform::ProfileFile profile_;
};

// A key of the section. A plain key is a number (integer) or a text; a number outside
// lowest..highest, or a text the check refuses, gives the default. A key with its own load or save
// rule runs that instead.
struct SettingsKey {
    // One row of the table that both walks share. Which pointers are set decides how a row
    // behaves: LoadKey and SaveKey look for a rule first, then for the integer, then for the text.
    // The pointers lead to variables that the row does not own.
    const char16_t* key;
    int* integer = nullptr;
    QString* text = nullptr;
    int integerDefault = 0;
    const char16_t* textDefault = u"";
    // The defaults span the whole int range, so a row without its own limits accepts any number.
    int lowest = INT_MIN;
    int highest = INT_MAX;
    // False means that the key is read but SaveKey leaves it alone, either because nobody saves it
    // or because SaveFrameSettings writes it itself, as with CabinetName.
    bool written = true;
    bool (*textCheck)(QStringView) = nullptr;
    // Plain function pointers, so the lambdas in the table cannot capture anything. A default that
    // is known only at run time cannot reach them, which is why LoadFrameSettings reads
    // RulerBackColorref directly.
    void (*load)(const SettingsReader&) = nullptr;
    void (*save)(IniValueWriter&) = nullptr;
};

SettingsKey Number(const char16_t* key, int* value, int fallback, bool written = true)
{
    return {.key = key, .integer = value, .integerDefault = fallback, .written = written};
}

// A number outside the limits gives the default; it is not moved to the nearer limit.
// AutoScrollInt with 1 to 600 and the default 30 turns a stored 601 into 30, not 600.
SettingsKey Ranged(const char16_t* key, int* value, int fallback, int lowest, int highest)
{
    return {.key = key, .integer = value, .integerDefault = fallback, .lowest = lowest, .highest = highest};
}

// A key that always starts at its default whatever the file holds.
SettingsKey Fixed(const char16_t* key, int* value, int fallback, bool written)
{
    // Both limits equal the default, so a stored number is either that very value or out of range
    // and replaced by it. For DisplayToolBar, fixed at 1, a stored 0 is below the lowest and gives
    // 1.
    return {.key = key,
            .integer = value,
            .integerDefault = fallback,
            .lowest = fallback,
            .highest = fallback,
            .written = written};
}

SettingsKey Text(const char16_t* key, QString* value, const char16_t* fallback, bool written = true,
                 bool (*check)(QStringView) = nullptr)
{
    // The check is applied on loading only; SaveKey writes the text as it stands. Designated
    // initialisers must follow the order of the fields in SettingsKey, so moving a field there
    // means changing these lists.
    return {.key = key, .text = value, .textDefault = fallback, .written = written, .textCheck = check};
}

SettingsKey Special(const char16_t* key, void (*load)(const SettingsReader&), void (*save)(IniValueWriter&))
{
    // A null save rule marks the key as not written. A null load rule makes LoadKey do nothing for
    // the row, since neither integer nor text is set; the value must then be loaded elsewhere.
    return {.key = key, .written = save != nullptr, .load = load, .save = save};
}

bool EofMarkFits(QStringView mark)
{
    constexpr qsizetype kLongestEofMark = 10;
    // Counted in UTF-16 units: "[EOF]" has 5 and passes. A mark of 11 units is not shortened but
    // replaced by the default in LoadKey.
    return mark.size() <= kLongestEofMark;
}

// The file holds kilobytes, but the variable SubDirBufSizeKB holds bytes; kBytesPerKB converts in
// both directions.
constexpr int kSubDirBufDefaultKB = 60;
constexpr int kBytesPerKB = 1024;

// Builds the table anew on each call. Besides fixing where new keys are appended, the order
// carries dependencies: AutoSaveIntervalSec has to stand before AutoSaveWaitSec, and
// SaveCodeSelection before CodeSelection, because the later row's load rule uses the value that
// the earlier one has just set. Keep such pairs in order when rows are added or moved.
std::vector<SettingsKey> SettingsKeys()
{
    // clang-format off
    return {
        Number(u"InitialCabinet", &InitialCabinet, 1),
        // CabinetName and WindowPos are written ahead of the walk; the frame reads WindowPos itself.
        Text(u"CabinetName", &CabinetName, u"", false),
        Number(u"DisplayRulerBar", &DisplayRulerBar, 1),
        Number(u"DisplayLineBar", &DisplayLineBar, 0),
        Number(u"RulerCursorColorref", &RulerCursorColorref, 0x00FF00),
        Special(u"RulerBackColorref", nullptr,  // its default is the button face, given to the load
                [](IniValueWriter& w) { w.WriteIniInt(kSettingsSection, u"RulerBackColorref"_s, RulerBackColorref); }),
        Number(u"LineCursorColorref", &LineCursorColorref, 0xFF0000),
        Number(u"LineBackColorref", &LineBackColorref, 0xFFFFFF),
        Special(u"UsedCount",
                [](const SettingsReader& r) { UsedCount = r.Int(u"UsedCount", 0) + 1; },
                [](IniValueWriter& w) { w.WriteIniInt(kSettingsSection, u"UsedCount"_s, UsedCount); }),
        Text(u"FrequentlyUsedDirectory1", &FrequentlyUsedDirectory[0], u""),
        Text(u"FrequentlyUsedDirectory2", &FrequentlyUsedDirectory[1], u""),
        Text(u"FrequentlyUsedDirectory3", &FrequentlyUsedDirectory[2], u""),
        Text(u"FrequentlyUsedDirectory4", &FrequentlyUsedDirectory[3], u""),
        Ranged(u"AutoScrollInt", &AutoScrollInt, 30, 1, 600),
        Ranged(u"AutoScrollCount", &AutoScrollCount, 5, 1, 60),
        Number(u"AutoScrollBreak", &AutoScrollBreak, 0),
        // BeepSoundType belongs to the main frame, which reads it before this walk.
        Number(u"RulerFontFlag", &RulerFontFlag, 0, false),
        Number(u"SpotConversionIME", &SpotConversionIME, 1, false),
        Number(u"EnableRedirectForWin4", &EnableRedirectForWin4, 0, false),
        Number(u"EnableTabPosition", &EnableTabPosition, 0),
        Special(u"TabPosition",
                [](const SettingsReader& r) {
                    // A refused list of positions is only signalled by a beep; the walk goes on
                    // with the next key. An absent key is parsed as an empty text.
                    if (!ParseTabPosition(r.Text(u"TabPosition", u""), TabPosition))
                        platform::RefusalBeep();
                },
                [](IniValueWriter& w) {
                    w.WriteIniValueDirect(kSettingsSection, u"TabPosition"_s, FormatTabPosition(TabPosition));
                }),
        Special(u"ColumnOutString",
                [](const SettingsReader& r) { ColumnOutString = r.Text(u"ColumnOutString", kColumnOutStringDefault); },
                [](IniValueWriter& w) {
                    // With the English interface on, the key is not written at all, so the save
                    // does not replace what the profile holds for it.
                    if (!EnglishUiSwitch)
                        w.WriteIniValueDirect(kSettingsSection, u"ColumnOutString"_s, ColumnOutString);
                }),
        Special(u"InsertionString",
                [](const SettingsReader& r) { InsertionString = r.Text(u"InsertionString", u""); },
                [](IniValueWriter& w) {
                    constexpr qsizetype kLongestInsertion = 259;
                    // An ini value is a single line, so a text with a carriage return cannot be
                    // stored. Such a text, or one of 260 units or more, is saved as an empty value
                    // rather than cut; the variable itself keeps the text for the rest of the run.
                    const bool storable = InsertionString.size() <= kLongestInsertion && !InsertionString.contains(u'\r');
                    w.WriteIniValueDirect(kSettingsSection, u"InsertionString"_s, storable ? InsertionString : QString());
                }),
        Ranged(u"InsertionPosition", &InsertionPosition, 0, 0, 5),
        Number(u"ValiableInsertion", &ValiableInsertion, 1, false),
        Number(u"DeleteSelectionAtInput", &DeleteSelectionAtInput, 1),
        Ranged(u"ScrollLineCount", &ScrollLineCount, 2, 1, 10),
        Ranged(u"LeftMarginLM", &LeftMarginLM, kEditorMarginDefault, 0, kEditorMarginHighest),
        Ranged(u"TopMarginLM", &TopMarginLM, kEditorMarginDefault, 0, kEditorMarginHighest),
        Fixed(u"DisplayToolBar", &DisplayToolBar, 1, true),
        Number(u"DisplayStatusBar", &DisplayStatusBar, 1),
        Special(u"GlobalFindCodeDecision",
                [](const SettingsReader& r) {
                    const int decision = r.Int(u"GlobalFindCodeDecision", 1);
                    // The conditions are joined before the choice is made, so 4 gives 1, and 2
                    // stays 2 unless the English interface is on, which forces 1.
                    GlobalFindCodeDecision = decision < 0 || decision > 3 || EnglishUiSwitch ? 1 : decision;
                },
                [](IniValueWriter& w) {
                    w.WriteIniInt(kSettingsSection, u"GlobalFindCodeDecision"_s, GlobalFindCodeDecision);
                }),
        Number(u"DrawUnderLine", &DrawUnderLine, 0),
        Number(u"EnableCharSetCheck", &EnableCharSetCheck, 1, false),
        Number(u"LongTitle", &LongTitle, 0),
        Number(u"SetCompositionFont", &SetCompositionFont, 1),
        Number(u"FigureRuler", &FigureRuler, 0),
        Number(u"DisplayTabBar", &DisplayTabBar, 1),
        Number(u"ButtonStyleTabBar", &ButtonStyleTabBar, 0),
        Special(u"TabBarPosition",
                [](const SettingsReader& r) { TabBarPosition = TabBarPositionAtStart = r.Int(u"TabBarPosition", 1); },
                [](IniValueWriter& w) { w.WriteIniInt(kSettingsSection, u"TabBarPosition"_s, TabBarPosition); }),
        Ranged(u"RecentFileListCount", &RecentFileListCount, 4, 1, 16),
        Number(u"JoinLinesTightly", &JoinLinesTightly, 1),
        Number(u"MoveFromLineTop", &MoveFromLineTop, 1),
        Number(u"PadSpaceForMoving", &PadSpaceForMoving, 1),
        Number(u"InvertBracketArea", &InvertBracketArea, 0),
        Number(u"UseDefaultExtension", &UseDefaultExtension, 0),
        Number(u"CrlfEqualSjis", &CrlfEqualSjis, 0),
        Number(u"MultiText", &MultiText, 0),
        Number(u"EnableSelFindByBox", &EnableSelFindByBox, 0),
        Number(u"WholeWord", &WholeWord, 0),
        Special(u"SubDirBufSizeKB",
                [](const SettingsReader& r) {
                    int kilobytes = r.Int(u"SubDirBufSizeKB", kSubDirBufDefaultKB);
                    // The limits are in kilobytes, so this test has to come before the conversion
                    // to bytes.
                    if (kilobytes < 10 || kilobytes > 500)
                        kilobytes = kSubDirBufDefaultKB;
                    // The default of 60 is kept as 61440.
                    SubDirBufSizeKB = kilobytes * kBytesPerKB;
                },
                [](IniValueWriter& w) {
                    // Divides back to kilobytes. Written as bytes, 61440 would fail the limit of
                    // 500 at the next load and turn into the default.
                    w.WriteIniInt(kSettingsSection, u"SubDirBufSizeKB"_s, SubDirBufSizeKB / kBytesPerKB);
                }),
        Number(u"PickUpAllFiles", &PickUpAllFiles, 1),
        // The numbers below index tables: a negative one is refused as well.
        Ranged(u"FindBoxFontNo", &FindBoxFontNo, 7, 0, 7),
        Number(u"EnableTabBarImage", &EnableTabBarImage, 1),
        Ranged(u"TabBarImageNo", &TabBarImageNo, 0, 0, 2),
        Fixed(u"DisplayCodeEnter", &DisplayCodeEnter, 0, false),
        Number(u"CloseUntitledWithoutPrompt", &CloseUntitledWithoutPrompt, 0),
        Number(u"FullPathFileList", &FullPathFileList, 1),
        Ranged(u"PathItemLength", &PathItemLength, 65, 10, 256),
        Number(u"EnableDragDropEdit", &EnableDragDropEdit, 0),
        Number(u"AutoSave", &AutoSave, 0),
        Number(u"AutoSaveOriginalFile", &AutoSaveOriginalFile, 1),
        Ranged(u"AutoSaveIntervalSec", &AutoSaveIntervalSec, kAutoSaveIntervalDefault, kAutoSaveIntervalLowest,
               kAutoSaveIntervalHighest),
        Special(u"AutoSaveWaitSec",
                [](const SettingsReader& r) {
                    // The wait is checked against the interval that the row above has just loaded,
                    // so the limit follows the user's own interval and not the default one.
                    AutoSaveWaitSec = CheckedAutoSaveWait(r.Int(u"AutoSaveWaitSec", kAutoSaveWaitDefault),
                                                          AutoSaveIntervalSec);
                },
                [](IniValueWriter& w) { w.WriteIniInt(kSettingsSection, u"AutoSaveWaitSec"_s, AutoSaveWaitSec); }),
        Number(u"AutoSaveAlsoFile", &AutoSaveAlsoFile, 0),
        Number(u"ResidentMode", &ResidentMode, 0),
        Number(u"FindNoneTextFile", &FindNoneTextFile, 0),
        Number(u"EnableEscapeSequence", &EnableEscapeSequence, 0),
        Number(u"FullEscapeSequence", &FullEscapeSequence, 0),
        Fixed(u"DisplayCharCode", &DisplayCharCode, 0, false),
        Number(u"DisplayAlwaysShiftJis", &DisplayAlwaysShiftJis, 0, false),
        Number(u"MultiInstance", &MultiInstance, 0),
        Number(u"EnableCtrlOnDDEDrop", &EnableCtrlOnDDEDrop, 1),
        Number(u"ULCommentApplyZen", &ULCommentApplyZen, 0),
        Text(u"UserLineComment", &UserLineComment, u">", true, IsValidUserLineComment),
        Text(u"UserLineComment1", &UserLineComment1, u"|", true, IsValidUserLineComment),
        Text(u"UserLineComment2", &UserLineComment2, u"", true, IsValidUserLineComment),
        Text(u"UserLineComment3", &UserLineComment3, u"", true, IsValidUserLineComment),
        Text(u"UserLineComment4", &UserLineComment4, u"", true, IsValidUserLineComment),
        Ranged(u"ULCommentLELen", &ULCommentLELen, kQuoteMarkReachDefault, 1, kQuoteMarkReachHighest),
        Number(u"ULCommentColor", &ULCommentColor, 0x008000),
        Number(u"ULComment1Color", &ULComment1Color, 0x008000),
        Number(u"ULComment2Color", &ULComment2Color, 0x008000),
        Number(u"ULComment3Color", &ULComment3Color, 0x008000),
        Number(u"ULComment4Color", &ULComment4Color, 0x008000),
        Number(u"ButtonStyleExtBar", &ButtonStyleExtBar, 1),
        Number(u"ExtBarPosition", &ExtBarPosition, 0),
        Number(u"DisplayExtBar", &DisplayExtBar, 0),
        Number(u"DisplayMailerExtBar", &DisplayMailerExtBar, 1),
        Ranged(u"ExtMenuCount", &ExtMenuCount, 10, 1, 20),
        Number(u"ExtBarFixedFirst", &ExtBarFixedFirst, 1),
        Number(u"OneScrollNotRepeat", &OneScrollNotRepeat, 1),
        Number(u"DisableInvertOnPlaying", &DisableInvertOnPlaying, 0),
        Number(u"ViewMode", &ViewMode, 0),
        Number(u"ClickableUrlEmail", &ClickableUrlEmail, 1),
        Text(u"NetscapeDotExe", &NetscapeDotExe, u"Netscape.exe", false),
        Number(u"PassSpecialProcess", &PassSpecialProcess, 0, false),
        Number(u"ClipHistory", &ClipHistory, 0),
        Ranged(u"MaxClipLength", &MaxClipLength, 204800, 1024, 786432),
        Number(u"FindRound", &FindRound, 1),
        Number(u"ConvToLongFileName", &ConvToLongFileName, 1),
        Number(u"AddDocNumber", &AddDocNumber, 0),
        Ranged(u"WheelLineCount", &WheelLineCount, 3, 0, 300),
        Ranged(u"WheelScrollMS", &WheelScrollMS, 30, 10, 300),
        Number(u"ScrollOnSize", &ScrollOnSize, 0, false),
        Number(u"RecordInsertText", &RecordInsertText, 1),
        Number(u"StopAtLineTop", &StopAtLineTop, 0),
        Number(u"DispEofMark", &DispEofMark, 0),
        Text(u"EofMarkStr", &EofMarkStr, u"[EOF]", true, EofMarkFits),
        Number(u"EofMarkColor", &EofMarkColor, 0x808000),
        Number(u"ColorCursorLineText", &ColorCursorLineText, 0),
        Number(u"CursorLineTextColor", &CursorLineTextColor, 192),
        Number(u"ColorCursorLineBack", &ColorCursorLineBack, 0),
        Number(u"CursorLineBackColor", &CursorLineBackColor, 0xFFFF80),
        Number(u"SaveCodeSelection", &SaveCodeSelection, 0),
        Special(u"CodeSelection",
                [](const SettingsReader& r) {
                    // The stored code counts only while SaveCodeSelection is on; otherwise the
                    // program starts with 0, whatever the file holds.
                    const int code = SaveCodeSelection ? r.Int(u"CodeSelection", 0) : 0;
                    // Codes 0 to 3 are accepted, so a stored 4 or -1 gives 0.
                    CodeSelection = code < 0 || code > 3 ? 0 : code;
                },
                [](IniValueWriter& w) { w.WriteIniInt(kSettingsSection, u"CodeSelection"_s, CodeSelection); }),
        Number(u"DisplayZenSpace", &DisplayZenSpace, 0),
        Number(u"EnableStartupMacro", &EnableStartupMacro, 0),
        Text(u"StartupMacroName", &StartupMacroName, u""),
        Special(u"NewTypePass", [](const SettingsReader& r) { SetNewTypePass(r.Int(u"NewTypePass", 1) != 0); },
                nullptr),
        Special(u"NewTypePassForInvoke",
                [](const SettingsReader& r) { SetNewTypePassForInvoke(r.Int(u"NewTypePassForInvoke", 1) != 0); },
                nullptr),
        Number(u"BracketExistsInTagLine", &BracketExistsInTagLine, 1),
        Number(u"DispCurCharCount", &DispCurCharCount, 0),
        Number(u"EnReDispForOffUline", &EnReDispForOffUline, 1, false),
        Number(u"CloseAfterFind", &CloseAfterFind, 0),
        Number(u"FullEnterModeSx", &FullEnterModeSx, 1, false),
        Number(u"EnPlugins", &DataFolderInput.EnPlugins, 1, false),
        Number(u"WriteIniDirectNew", &WriteIniDirectNew, 1, false),
    };
    // clang-format on
}

void LoadKey(const SettingsKey& key, const SettingsReader& reader)
{
    // A load rule replaces the plain handling completely: the limits and the text check of the row
    // are not applied afterwards, so a rule has to do its own checking.
    if (key.load) {
        key.load(reader);
    } else if (key.integer) {
        // The default serves both an absent key and, in the next step, a number outside the
        // limits. ScrollLineCount, with 1 to 10 and the default 2, keeps a stored 10 and turns 11
        // into 2.
        const int value = reader.Int(key.key, key.integerDefault);
        *key.integer = value < key.lowest || value > key.highest ? key.integerDefault : value;
    } else if (key.text) {
        // A refused text gives the row's default, which is used without being checked itself.
        // UserLineComment falls back to ">" in this way.
        const QString value = reader.Text(key.key, key.textDefault);
        *key.text = key.textCheck && !key.textCheck(value) ? QString::fromUtf16(key.textDefault) : value;
    }
}

void SaveKey(const SettingsKey& key, IniValueWriter& writer)
{
    // Tested before the save rule, so a row marked as not written stays unwritten whatever else it
    // sets.
    if (!key.written)
        return;
    if (key.save)
        key.save(writer);
    else if (key.integer)
        writer.WriteIniInt(kSettingsSection, QString::fromUtf16(key.key), *key.integer);
    else if (key.text)
        writer.WriteIniValueDirect(kSettingsSection, QString::fromUtf16(key.key), *key.text);
}

// The set folders first, in their order; the empty ones after them.
void CloseUpFrequentlyUsedDirectories()
{
    // The partition is stable because the position decides under which numbered key a folder is
    // saved. Slots holding nothing, A, nothing, B become A, B, nothing, nothing, so the next save
    // puts A under the first key and B under the second.
    std::stable_partition(FrequentlyUsedDirectory.begin(), FrequentlyUsedDirectory.end(),
                          [](const QString& folder) { return !folder.isEmpty(); });
}

QString DefaultCabinetPath()
{
    // A program path this long has no folder part the workspace could be put beside.
    constexpr qsizetype kLongestProgramPath = 499;
    const QString program = ProgramFilePath();
    // With a program path of 500 units or more the result is the bare file name, without a folder.
    QString path = program.size() <= kLongestProgramPath
                       ? JoinFolderAndFileName(QFileInfo(program).path(), QString::fromUtf16(kDefaultCabinetFileName))
                       : QString::fromUtf16(kDefaultCabinetFileName);
    // Comes last because it changes the finished path in place. With no multi-user folder set, the
    // path beside the program stands.
    if (!DataFolderInput.multiUserDataFolder.isEmpty())
        RebaseToDataFolder(path, DataFolderInput.multiUserDataFolder);
    return path;
}

}  // namespace

// Fills the settings from the profile and then works out the values that depend on them. The order
// matters: the folders, the workspace path, the cursor-line flag and the full-width marks all use
// what the walk over the table has loaded.
void LoadFrameSettings(const QString& profilePath, int buttonFaceColour)
{
    SettingsProfilePath = profilePath;
    const SettingsReader reader(profilePath);
    // Read apart from the table, as its default, the button face colour, is an argument of this
    // call. The table's row has no load rule, so the walk below does not overwrite the value.
    RulerBackColorref = reader.Int(u"RulerBackColorref", buttonFaceColour);
    for (const SettingsKey& key : SettingsKeys())
        LoadKey(key, reader);

    CloseUpFrequentlyUsedDirectories();
    // The stored workspace is used only when InitialCabinet is 0 and a name is there. Since an
    // absent InitialCabinet loads as 1, a profile without these keys leads to the default path.
    CabinetPath = !CabinetName.isEmpty() && InitialCabinet == 0 ? CabinetName : DefaultCabinetPath();
    // Derived and not stored: 1 as soon as either the text or the background of the cursor line is
    // coloured. Code that changes one of the two later has to update this as well.
    ColorCursorLine = ColorCursorLineText || ColorCursorLineBack ? 1 : 0;
    // The full-width forms are worked out once, after the walk, because they are made from the
    // marks it loads. Entry i belongs to mark i, so both lists must keep the same order.
    const auto marks = QuoteMarkSettings();
    for (std::size_t i = 0; i < marks.size(); ++i)
        UserLineCommentFullWidth[i] = ConvertWidthDefault(*marks[i].mark);
}

void SaveFrameSettings(IniValueWriter& writer, const WindowPlacement* placement)
{
    // Without a placement the WindowPos key is not written, so this call does not replace a stored
    // position.
    if (placement)
        writer.WriteIniValueDirect(kSettingsSection, u"WindowPos"_s, FormatWindowPlacement(*placement));
    // Writes the path in use, not the name that was loaded, so that a later start with
    // InitialCabinet at 0 can open this workspace again. The table marks CabinetName as not
    // written; otherwise the walk below would put the older name over it.
    writer.WriteIniValueDirect(kSettingsSection, u"CabinetName"_s, CabinetPath);
    for (const SettingsKey& key : SettingsKeys())
        SaveKey(key, writer);
}
