// The [Settings] section: the checks applied when it is read, what the exit writes back and in
// which order, and a load-save-load round trip through the exit's in-memory writer.

#include "app/ini_sections.h"
#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/window_placement.h"
#include "platform/beep.h"
#include "platform/profile.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The tests write a small profile into a temporary folder, load it with LoadFrameSettings and look
// at the global settings, or save with SaveFrameSettings into a RecordingWriter and look at the
// recorded keys and texts. The last test takes the same path through CTesmoApp. The settings are
// globals shared by the whole process, so the fixture loads a missing file after each test to put
// defaults back. This counter stands in for the refusal beep and tells a value refused aloud from
// one replaced in silence; it has to be zeroed before each load that is counted.
int beeps = 0;
void CountBeep()
{
    ++beeps;
}

// Stands in for the profile at a save. The list keeps the keys in the order written, repeats
// included, while the map keeps the last text for each key; order and repeats are therefore
// checked on the list and contents on the map.
class RecordingWriter final : public IniValueWriter {
public:
    bool WriteIniInt(const QString& section, const QString& key, int value) override
    {
        // Numbers take the text path in decimal, so both kinds of value end up in one record and
        // 77 is compared as "77".
        return WriteIniValueDirect(section, key, QString::number(value));
    }
    bool WriteIniValueDirect(const QString& section, const QString& key, const QString& text) override
    {
        keys.append(key);
        values.insert(key, text);
        // A wrong section fails the running test without stopping the save, and the true below
        // lets the save go on as after a successful write.
        EXPECT_EQ(section, u"Settings"_s);
        return true;
    }
    QStringList keys;
    QMap<QString, QString> values;
};

// Gives the tests a private folder, a counting beep and a known start. gtest calls TearDown before
// the fixture's members are destroyed, so the folder still exists during the last load and the
// scoped members act after it.
class SettingsSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beeps = 0;
        // SetRefusalBeep hands back the function it replaces, which TearDown installs again.
        previousBeep_ = platform::SetRefusalBeep(CountBeep);
    }
    void TearDown() override
    {
        platform::SetRefusalBeep(previousBeep_);
        // Every value back to its default for the tests that follow.
        LoadFrameSettings(dir.filePath(u"missing.ini"_s));
    }
    // Writes a profile in the file's own form (UTF-16LE with its mark) and reads it.
    QString WriteProfile(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The literal ends at its terminating zero, so exactly the two bytes of the mark are
        // written.
        file.write("\xFF\xFE");
        // size() counts 16-bit units, hence the doubling. The units go out in the machine's own
        // byte order, which agrees with the mark on a little-endian machine. The file is closed
        // when the function returns, before the caller reads it.
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return path;
    }
    // Takes the lines below the section heading, separated by plain \n, and loads them. The same
    // file name is truncated and written anew at each call, so no line of an earlier call stays in
    // the file.
    void Load(const QString& settingsLines)
    {
        QString text = u"[Settings]\r\n"_s + settingsLines;
        // The first replacement turns a\nb into a\r\nb but also makes \r\r\n of the heading's own
        // \r\n; the second folds that back.
        text.replace(u"\n"_s, u"\r\n"_s).replace(u"\r\r\n"_s, u"\r\n"_s);
        LoadFrameSettings(WriteProfile(u"korvi.ini"_s, text + u"\r\n"_s));
    }

    QTemporaryDir dir;
    const ScopedSetting<QString> profile_{SettingsProfilePath};
    // Tests start with the switch at 0; the one for the English interface sets it to 1 before its
    // load.
    const ScopedSetting<int> english_{EnglishUiSwitch, 0};
    const ScopedSetting<DataFolderInputs> inputs_{DataFolderInput};
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

QString N(int value)
{
    return QString::number(value);
}

// Gives the stops as they are held in memory, one less than the numbers in the profile:
// TabPosition=2,250 shows as "1 249". An emptied list gives an empty text.
QString Stops()
{
    QStringList texts;
    for (int stop : TabPosition)
        texts.append(N(stop));
    return texts.join(u' ');
}

// One row of the table: profile lines to load and what a setting must then be.
struct CheckCase {
    const char* name;
    QString lines;
    // A function and not a value, because the table is built before the load and the globals have
    // to be read after it.
    std::function<QString()> actual;
    QString expected;
    // Refusal beeps the load must give; the rows with refused tab stops set it to 1, the others
    // leave it at 0.
    int beeps = 0;
};

// The rows share one process and run in order, so a row also shows that nothing is left from the
// one before: after /c in the folder list the next row expects "/b|/d||". A new row has to name in
// its lines whatever its result depends on beyond the defaults.
TEST_F(SettingsSectionTest, ValuesAreCheckedAsTheyAreRead)
{
    // The numbers 2 to 22 are 21 stops, one more than is taken; cutting at the last comma drops 22
    // and leaves the 20 that are accepted.
    const QString twentyOne = u"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22"_s;
    // Rows come in pairs around a limit where there is one. The wait may be at most half the
    // interval: of 60 seconds 30 stays and 40 becomes 1. An interval of 5 is first repaired to 30,
    // so a wait of 15 is exactly half and stays. The buffer is given in KB and held in bytes, 100
    // becoming 102400, while 9 falls back to 61440, which is 60 times 1024. One bad tab stop
    // empties the whole list with a beep, but a trailing comma is tolerated.
    const std::vector<CheckCase> cases = {
        {"wait above half the interval", u"AutoSaveIntervalSec=60\nAutoSaveWaitSec=40"_s,
         [] { return N(AutoSaveWaitSec); }, u"1"_s},
        {"wait at half the interval", u"AutoSaveIntervalSec=60\nAutoSaveWaitSec=30"_s,
         [] { return N(AutoSaveWaitSec); }, u"30"_s},
        {"wait checked against the repaired interval", u"AutoSaveIntervalSec=5\nAutoSaveWaitSec=15"_s,
         [] { return N(AutoSaveIntervalSec) + u' ' + N(AutoSaveWaitSec); }, u"30 15"_s},
        {"auto scroll below its range", u"AutoScrollInt=0\nAutoScrollCount=61"_s,
         [] { return N(AutoScrollInt) + u' ' + N(AutoScrollCount); }, u"30 5"_s},
        {"auto scroll at its limits", u"AutoScrollInt=600\nAutoScrollCount=1"_s,
         [] { return N(AutoScrollInt) + u' ' + N(AutoScrollCount); }, u"600 1"_s},
        {"clip length", u"MaxClipLength=1023"_s, [] { return N(MaxClipLength); }, u"204800"_s},
        {"wheel lines may be 0", u"WheelLineCount=0\nWheelScrollMS=301"_s,
         [] { return N(WheelLineCount) + u' ' + N(WheelScrollMS); }, u"0 30"_s},
        {"margins", u"LeftMarginLM=501\nTopMarginLM=0"_s, [] { return N(LeftMarginLM) + u' ' + N(TopMarginLM); },
         u"15 0"_s},
        {"font and image numbers", u"FindBoxFontNo=8\nTabBarImageNo=3"_s,
         [] { return N(FindBoxFontNo) + u' ' + N(TabBarImageNo); }, u"7 0"_s},
        {"negative index numbers", u"FindBoxFontNo=-1\nTabBarImageNo=-1\nGlobalFindCodeDecision=-2"_s,
         [] { return N(FindBoxFontNo) + u' ' + N(TabBarImageNo) + u' ' + N(GlobalFindCodeDecision); }, u"7 0 1"_s},
        {"find code decision above 3", u"GlobalFindCodeDecision=4"_s, [] { return N(GlobalFindCodeDecision); }, u"1"_s},
        {"find code decision kept", u"GlobalFindCodeDecision=3"_s, [] { return N(GlobalFindCodeDecision); }, u"3"_s},
        {"sub-folder buffer in bytes", u"SubDirBufSizeKB=100"_s, [] { return N(SubDirBufSizeKB); }, u"102400"_s},
        {"sub-folder buffer too small", u"SubDirBufSizeKB=9"_s, [] { return N(SubDirBufSizeKB); }, u"61440"_s},
        {"recent files and menus", u"RecentFileListCount=17\nExtMenuCount=0\nPathItemLength=9"_s,
         [] { return N(RecentFileListCount) + u' ' + N(ExtMenuCount) + u' ' + N(PathItemLength); }, u"4 10 65"_s},
        {"insertion position", u"InsertionPosition=6"_s, [] { return N(InsertionPosition); }, u"0"_s},
        {"quote reach", u"ULCommentLELen=257"_s, [] { return N(ULCommentLELen); }, u"10"_s},
        // Tab stops.
        {"tab stops built in", u""_s, Stops, u"7 11 19 27 35 43 51 59 67 71"_s},
        {"tab stops with a trailing comma", u"TabPosition=8,12,"_s, Stops, u"7 11"_s},
        {"tab stops at their limits", u"TabPosition=2,250"_s, Stops, u"1 249"_s},
        {"tab stops not increasing", u"TabPosition=5,3"_s, Stops, u""_s, 1},
        {"tab stops repeated", u"TabPosition=5,5"_s, Stops, u""_s, 1},
        {"tab stop at the first column", u"TabPosition=1"_s, Stops, u""_s, 1},
        {"tab stop past 250", u"TabPosition=251"_s, Stops, u""_s, 1},
        {"tab stop that is no number", u"TabPosition=8,x"_s, Stops, u""_s, 1},
        {"tab stops with an empty one", u"TabPosition=8,,12"_s, Stops, u""_s, 1},
        {"twenty tab stops", u"TabPosition="_s + twentyOne.first(twentyOne.lastIndexOf(u',')),
         [] { return N(int(TabPosition.size())); }, u"20"_s},
        {"twenty-one tab stops", u"TabPosition="_s + twentyOne, Stops, u""_s, 1},
        // Quote marks.
        {"two-character mark", u"UserLineComment=>>"_s, [] { return UserLineComment; }, u">>"_s},
        {"three-character mark", u"UserLineComment=>>>"_s, [] { return UserLineComment; }, u">"_s},
        {"mark with a control character", u"UserLineComment1=\x01#"_s, [] { return UserLineComment1; }, u"|"_s},
        {"full-width mark", u"UserLineComment3=＃"_s, [] { return UserLineComment3; }, u"＃"_s},
        {"mark emptied", u"UserLineComment1="_s, [] { return UserLineComment1; }, u""_s},
        {"full-width forms kept beside the marks", u"UserLineComment=>"_s, [] { return UserLineCommentFullWidth[0]; },
         u"＞"_s},
        {"end-of-file mark too long", u"EofMarkStr=[END OF TEXT]"_s, [] { return EofMarkStr; }, u"[EOF]"_s},
        // Frequently used folders close up.
        {"third folder moves up", u"FrequentlyUsedDirectory3=/c"_s,
         [] { return QStringList(FrequentlyUsedDirectory.begin(), FrequentlyUsedDirectory.end()).join(u'|'); },
         u"/c|||"_s},
        {"gaps between folders", u"FrequentlyUsedDirectory2=/b\nFrequentlyUsedDirectory4=/d"_s,
         [] { return QStringList(FrequentlyUsedDirectory.begin(), FrequentlyUsedDirectory.end()).join(u'|'); },
         u"/b|/d||"_s},
        // The character code of the file dialogs.
        {"code not kept", u"CodeSelection=2"_s, [] { return N(CodeSelection); }, u"0"_s},
        {"code kept", u"SaveCodeSelection=1\nCodeSelection=2"_s, [] { return N(CodeSelection); }, u"2"_s},
        {"code above 3", u"SaveCodeSelection=1\nCodeSelection=4"_s, [] { return N(CodeSelection); }, u"0"_s},
        // Values the load always takes as it does.
        {"tool bar always shown", u"DisplayToolBar=0"_s, [] { return N(DisplayToolBar) + u' ' + N(ToolBarShown); },
         u"1 1"_s},
        {"code panes always off", u"DisplayCharCode=1\nDisplayCodeEnter=1"_s,
         [] { return N(DisplayCharCode) + u' ' + N(DisplayCodeEnter); }, u"0 0"_s},
        {"start counted", u"UsedCount=41"_s, [] { return N(UsedCount); }, u"42"_s},
        {"tab bar position remembered", u"TabBarPosition=0"_s,
         [] { return N(TabBarPosition) + u' ' + N(TabBarPositionAtStart); }, u"0 0"_s},
        {"caret row coloured", u"ColorCursorLineBack=1"_s, [] { return N(ColorCursorLine); }, u"1"_s},
        {"caret row plain", u"ColorCursorLineBack=0"_s, [] { return N(ColorCursorLine); }, u"0"_s},
        {"plug-in switch", u"EnPlugins=0"_s, [] { return N(DataFolderInput.EnPlugins); }, u"0"_s},
        {"workspace named", u"InitialCabinet=0\nCabinetName=/w/mine.cab"_s, [] { return CabinetPath; },
         u"/w/mine.cab"_s},
        {"workspace named but not chosen", u"CabinetName=/w/mine.cab"_s, [] { return CabinetPath; },
         u"/opt/korvi/zizida.cab"_s},
    };
    // The default workspace is expected beside the program, /opt/korvi/zizida.cab in the last row,
    // so the path has to be set before the loads.
    DataFolderInput.programFilePath = u"/opt/korvi/korvi"_s;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is per row; without this a refused row would also fail those after it.
        beeps = 0;
        Load(c.lines);
        EXPECT_EQ(c.actual(), c.expected);
        EXPECT_EQ(beeps, c.beeps);
    }
}

// With the switch at 1 a find code decision of 2 is expected to become 1, whereas the table, with
// the switch at 0, keeps a 3. The multi-user folder wins over the program's folder as the place of
// the default workspace, though both are set here.
TEST_F(SettingsSectionTest, EnglishInterfaceAndMultiUserFolder)
{
    EnglishUiSwitch = 1;
    DataFolderInput.programFilePath = u"/opt/korvi/korvi"_s;
    DataFolderInput.multiUserDataFolder = u"/home/u/korvi/"_s;
    Load(u"GlobalFindCodeDecision=2"_s);
    EXPECT_EQ(GlobalFindCodeDecision, 1);
    EXPECT_EQ(CabinetPath, u"/home/u/korvi/zizida.cab"_s);

    RecordingWriter writer;
    SaveFrameSettings(writer, nullptr);
    // The switch is still 1 at this save; the exit test below runs with it at 0 and does find the
    // key.
    EXPECT_FALSE(writer.keys.contains(u"ColumnOutString"_s));
}

TEST_F(SettingsSectionTest, ExitWritesWindowPosThenCabinetNameThenTheSectionOrder)
{
    // Three of these keys are in the profile although the save must leave them out, so their
    // absence from the record does not come from their being absent in the file.
    Load(u"BeepSoundType=16\nRulerFontFlag=1\nWriteIniDirectNew=0\nInsertionString=abc"_s);
    WindowPlacement placement;
    ASSERT_TRUE(ParseWindowPlacement(placement, u"0,1,-1,-1,-8,-8,10,20,810,620"));
    RecordingWriter writer;
    SaveFrameSettings(writer, &placement);

    // Stops the test here if too little was written, before the first six keys are compared.
    ASSERT_GE(writer.keys.size(), 6);
    EXPECT_EQ(writer.keys.mid(0, 6),
              (QStringList{u"WindowPos"_s, u"CabinetName"_s, u"InitialCabinet"_s, u"DisplayRulerBar"_s,
                           u"DisplayLineBar"_s, u"RulerCursorColorref"_s}));
    EXPECT_EQ(writer.values.value(u"WindowPos"_s), u"0,1,-1,-1,-8,-8,10,20,810,620"_s);
    // The name is written near the front, right after the placement, and must not come a second
    // time further down.
    EXPECT_EQ(writer.keys.count(u"CabinetName"_s), 1);
    EXPECT_LT(writer.keys.indexOf(u"AutoSaveIntervalSec"_s), writer.keys.indexOf(u"AutoSaveWaitSec"_s));
    EXPECT_LT(writer.keys.indexOf(u"SaveCodeSelection"_s), writer.keys.indexOf(u"CodeSelection"_s));
    EXPECT_EQ(writer.keys.last(), u"CloseAfterFind"_s);
    for (const QString& notWritten : {u"BeepSoundType"_s, u"RulerFontFlag"_s, u"WriteIniDirectNew"_s, u"EnPlugins"_s,
                                      u"NewTypePass"_s, u"DisplayCharCode"_s, u"NetscapeDotExe"_s, u"ScrollOnSize"_s})
        EXPECT_FALSE(writer.keys.contains(notWritten)) << notWritten.toStdString();
    // The stops are written one higher than they are held, so the built-in 7, 11 and 19 leave as
    // 8, 12 and 20 and the next load gives the same list.
    EXPECT_EQ(writer.values.value(u"TabPosition"_s), u"8,12,20,28,36,44,52,60,68,72"_s);
    // Back from bytes to KB: 61440 divided by 1024 is 60. Writing the bytes would multiply the
    // value again at the next load.
    EXPECT_EQ(writer.values.value(u"SubDirBufSizeKB"_s), u"60"_s);
    EXPECT_EQ(writer.values.value(u"InsertionString"_s), u"abc"_s);
    EXPECT_EQ(writer.values.value(u"ColumnOutString"_s), QString::fromUtf16(kColumnOutStringDefault));

    // Without a placement kept at the close WindowPos stays as the file holds it.
    RecordingWriter withoutPlacement;
    SaveFrameSettings(withoutPlacement, nullptr);
    EXPECT_EQ(withoutPlacement.keys.first(), u"CabinetName"_s);
}

// The text is set directly and not through a load, since the check under test belongs to the save.
// A carriage return or 260 characters gives an empty value; 259 characters are the most that is
// written, and then unshortened.
TEST_F(SettingsSectionTest, InsertionTextThatCannotBeStoredIsWrittenEmpty)
{
    const ScopedSetting<QString> insertion(InsertionString);
    for (const QString& text : {u"a\rb"_s, QString(260, u'x')}) {
        InsertionString = text;
        RecordingWriter writer;
        SaveFrameSettings(writer, nullptr);
        EXPECT_EQ(writer.values.value(u"InsertionString"_s), QString());
    }
    InsertionString = QString(259, u'x');
    RecordingWriter writer;
    SaveFrameSettings(writer, nullptr);
    EXPECT_EQ(writer.values.value(u"InsertionString"_s), InsertionString);
}

// Compares two records, one taken after the first load and one after the values have gone through
// a real file and been loaded again. Keys and values must match, apart from the start counter.
TEST_F(SettingsSectionTest, LoadSaveLoadKeepsEveryWrittenValue)
{
    DataFolderInput.programFilePath = u"/opt/korvi/korvi"_s;
    // The values differ from the defaults, so a key lost on the way would show. The single folder
    // is put in the second slot on purpose: it moves to the first at the load and is written from
    // there.
    Load(
        u"InitialCabinet=0\nCabinetName=/w/日本語.cab\nAutoScrollInt=45\nTabPosition=3,9,17\n"
        u"UserLineComment2=##\nFrequentlyUsedDirectory2=/home/u/文書\nSaveCodeSelection=1\nCodeSelection=3\n"
        u"SubDirBufSizeKB=120\nEofMarkStr=<END>\nULComment3Color=255\nStartupMacroName=朝.mac\nUsedCount=7"_s);
    RecordingWriter first;
    SaveFrameSettings(first, nullptr);

    const QString path = dir.filePath(u"korvi.ini"_s);
    // The order matters: the object takes in the file, then receives the settings as the writer,
    // and WriteIniSections has to run before the next load for that load to see them.
    IniSections sections(path, true);
    ASSERT_TRUE(sections.LoadIniSections());
    SaveFrameSettings(sections, nullptr);
    ASSERT_TRUE(sections.WriteIniSections());
    LoadFrameSettings(path);
    RecordingWriter second;
    SaveFrameSettings(second, nullptr);

    EXPECT_EQ(second.keys, first.keys);
    // The profile's 7 becomes 8 at the first load, which the first record holds and the file gets;
    // the second load makes it 9.
    first.values[u"UsedCount"_s] = u"9"_s;  // one more at each load
    EXPECT_EQ(second.values, first.values);
    EXPECT_EQ(first.values.value(u"FrequentlyUsedDirectory1"_s), u"/home/u/文書"_s);
    EXPECT_EQ(first.values.value(u"TabPosition"_s), u"3,9,17"_s);
}

// Goes through the application object instead of calling the load and save functions directly,
// first with a recording writer installed and then without one.
TEST_F(SettingsSectionTest, ApplicationReadsTheBeepTypeAndWritesThroughTheInstalledWriter)
{
    const ScopedSetting<int> beepType(BeepSoundType);
    const ScopedSetting<WindowPlacement> placement(SavedWindowPlacement);
    const QString path = WriteProfile(u"app.ini"_s, u"[Settings]\r\nBeepSoundType=16\r\nAutoScrollInt=77\r\n"_s);
    CTesmoApp app;
    app.profilePath = path;
    app.LoadSettingsSection();
    EXPECT_EQ(BeepSoundType, 16);
    EXPECT_EQ(AutoScrollInt, 77);
    EXPECT_EQ(SettingsProfilePath, path);

    // A placement marked as not saved must be left out, which shows in CabinetName being the first
    // key.
    SavedWindowPlacement.flags = kPlacementNotSaved;
    RecordingWriter writer;
    IniValueWriter* previous = SetIniValueWriter(&writer);
    app.SaveSettingsSection();
    // The writer is a local object, so the previous one has to be back before it goes out of
    // scope; the save further down also depends on it.
    SetIniValueWriter(previous);
    EXPECT_EQ(writer.keys.first(), u"CabinetName"_s);
    EXPECT_EQ(writer.values.value(u"AutoScrollInt"_s), u"77"_s);

    // Without an installed writer each value goes into the profile itself.
    AutoScrollInt = 88;
    app.SaveSettingsSection();
    // 0 is what the call gives for a key it does not find, so 88 and 16 must come from the file.
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Settings", u"AutoScrollInt", 0, path), 88);
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Settings", u"BeepSoundType", 0, path), 16);
}

}  // namespace
