/*
 * Checks how the toolbars' buttons and the user's tools are stored, named and given images. Stored
 * bytes are first measured, which gives their length or 0 for a refusal, then read into a manager
 * whose counted lists are compared, and written again for a byte comparison with fixture files.
 * The text tests work on managers of their own. The bitmap tests and the data-file fixture use the
 * one from TheMenuToolManager() together with global settings, so guard objects or TearDown put
 * the earlier state back and the tests stay independent of their order.
 */
#include "extensions/menu_tool_manager.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/second_data_file.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sections built from the published layout by tools/make_menu_section_fixtures.py.
QByteArray Fixture(const char* name)
{
    return ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/") + QLatin1String(name));
}

// The size the writer returns must agree with what the buffer counted; the bytes are then copied,
// as the buffer lives only for this call.
template <typename Write>
QByteArray Written(Write write)
{
    std::vector<char> room(16384);
    DataFileWriter out(room);
    const qsizetype size = write(out);
    EXPECT_EQ(size, out.Size());
    return out.Written().toByteArray();
}

QByteArray ToolsOf(const CMenuToolManeger& manager)
{
    return Written([&](DataFileWriter& out) { return manager.WriteToolsSection(out); });
}

QByteArray MailerOf(const CMenuToolManeger& manager)
{
    return Written([&](DataFileWriter& out) { return manager.WriteMailerButtons(out); });
}

// The storage can hold more than the list, and only its first editorButtonCount entries belong to
// it; comparing everything would bring in what lies behind them.
std::vector<quint32> EditorList(const CMenuToolManeger& manager)
{
    return {manager.editorButtons.begin(), manager.editorButtons.begin() + manager.editorButtonCount};
}

std::vector<quint32> MailerList(const CMenuToolManeger& manager)
{
    return {manager.mailerButtons.begin(), manager.mailerButtons.begin() + manager.mailerButtonCount};
}

// An image list that takes a fixed number of bitmaps after the built-in strip.
class FakeImageList : public ToolbarImageList {
public:
    // Indices run on from the built-in images: with 69 and a room of 2 the calls return 69, 70 and
    // then -1.
    FakeImageList(int builtIn, int room) : next_(builtIn), room_(room) {}
    int AddBitmap(const QByteArray& bitmap) override
    {
        if (room_ == 0)
            return -1;
        --room_;
        added.push_back(bitmap);
        return next_++;
    }
    std::vector<QByteArray> added;

private:
    int next_;
    int room_;
};

// The user's bitmaps held by the program's manager for one test.
class ToolBitmapsGuard {
public:
    // Takes the manager's bitmaps out and puts count made-up ones in their place, BM-utbt1
    // onwards. They are not real images, so they suit only tests that pass the bytes along unread.
    explicit ToolBitmapsGuard(int count)
    {
        saved_ = std::exchange(TheMenuToolManager().toolBitmaps, {});
        for (int i = 0; i < count; ++i)
            TheMenuToolManager().toolBitmaps.push_back("BM-utbt" + QByteArray::number(i + 1));
    }
    ~ToolBitmapsGuard() { TheMenuToolManager().toolBitmaps = std::move(saved_); }

private:
    std::vector<QByteArray> saved_;
};

}  // namespace

TEST(MenuToolTables, AvailableButtonsFollowThePublishedOrder)
{
    // Spot checks against the published tables: first, last and the entries around the tools.
    EXPECT_EQ(EditorAvailableButtons[0].command, 57600u);
    EXPECT_EQ(EditorAvailableButtons[12].command, kHelpCommand);
    EXPECT_EQ(EditorAvailableButtons[25].command, 32771u);
    // The twenty tools fill 26 to 45 as one run of commands, so the last is 32851 + 19 = 32870; in
    // the mailer's table the run starts at 39.
    EXPECT_EQ(EditorAvailableButtons[26].command, 32851u);
    EXPECT_EQ(QString::fromUtf16(EditorAvailableButtons[45].name), u"ツール20"_s);
    EXPECT_EQ(EditorAvailableButtons[46].command, 32808u);
    EXPECT_EQ(EditorAvailableButtons[67].command, 32873u);
    EXPECT_EQ(MailerAvailableButtons[0].command, kNewAccountCommand);
    EXPECT_EQ(MailerAvailableButtons[18].command, kHelpCommand);
    EXPECT_EQ(MailerAvailableButtons[38].command, 34337u);
    EXPECT_EQ(MailerAvailableButtons[39].command, 32851u);
    EXPECT_EQ(MailerAvailableButtons[59].command, 34375u);
    EXPECT_EQ(QString::fromUtf16(MailerAvailableButtons[64].name), u"HTML形式での送信許可"_s);
    for (const auto* table : {&EditorAvailableButtons, &MailerAvailableButtons}) {
        for (int i = 0; i < kAvailableButtonCount; ++i) {
            EXPECT_NE((*table)[i].command, 0u) << i;
            // A tool entry must be followed by the next command number. The upper bound stops at
            // 32869, because 32870 is the last tool of the run and its neighbour is an ordinary
            // button.
            if (i >= 1 && (*table)[i - 1].command >= 32851 && (*table)[i - 1].command < 32870) {
                EXPECT_EQ((*table)[i].command, (*table)[i - 1].command + 1) << i;
            }
        }
    }
    const CMenuToolManeger manager;
    EXPECT_EQ(manager.editorButtonIds.size(), 69u);
    EXPECT_EQ(manager.mailerButtonIds.size(), 69u);
}

TEST(MenuToolSections, FreshManagerWritesTheDefaultLists)
{
    const CMenuToolManeger manager;
    EXPECT_EQ(manager.editorButtonCount, 26);
    EXPECT_EQ(manager.mailerButtonCount, 38);
    EXPECT_EQ(ToolsOf(manager), Fixture("tools-default.bin"));
    EXPECT_EQ(MailerOf(manager), Fixture("mailer-default.bin"));
    // The default editor list keeps help as the help command in memory.
    EXPECT_EQ(manager.editorButtons[25], kHelpCommand);

    CMenuToolManeger reread;
    const QByteArray tools = Fixture("tools-default.bin");
    EXPECT_EQ(reread.ReadSection(tools), tools.size());
    EXPECT_EQ(EditorList(reread), EditorList(manager));
}

TEST(MenuToolSections, ToolsSectionRoundTripsAndDropsTheRetiredButton)
{
    const QByteArray stored = Fixture("tools-full.bin");
    ASSERT_EQ(CMenuToolManeger::GetToolsSectionSize(stored, stored.size()), stored.size());
    CMenuToolManeger manager;
    EXPECT_EQ(manager.ReadSection(stored), stored.size());

    ASSERT_EQ(manager.runHistoryCount, 2);
    EXPECT_EQ(manager.runHistory[0].parameters, u"-n 請求 $F"_s);
    EXPECT_EQ(manager.runHistory[1].dosCommand, 1u);
    ASSERT_EQ(manager.toolCount, 3);
    EXPECT_EQ(manager.tools[0].title, u"差分を見る"_s);
    EXPECT_EQ(manager.tools[0].askParameters, 1u);
    EXPECT_EQ(manager.tools[1].kind, quint32(UserToolRecord::Separator));
    EXPECT_EQ(manager.tools[2].command, u"あいさつ"_s);
    // 57668 is the help command again; both 32881 are gone.
    EXPECT_EQ(EditorList(manager), (std::vector<quint32>{57600, 0, 33083, kHelpCommand, 0, 32851, 194}));

    // Nine stored buttons have become seven, so the output is compared with its own fixture and
    // not with the input.
    EXPECT_EQ(ToolsOf(manager), Fixture("tools-full-rewritten.bin"));
}

TEST(MenuToolSections, MailerButtonsRoundTripAndDropTheRetiredButton)
{
    const QByteArray stored = Fixture("mailer-with-32881.bin");
    ASSERT_EQ(CMenuToolManeger::GetMailerButtonsSize(stored, stored.size()), stored.size());
    CMenuToolManeger manager;
    EXPECT_EQ(manager.ReadMailerButtons(stored), stored.size());
    EXPECT_EQ(MailerList(manager), (std::vector<quint32>{33111, 0, kHelpCommand, 32852, 33202}));
    EXPECT_EQ(MailerOf(manager), Fixture("mailer-with-32881-rewritten.bin"));

    const QByteArray defaults = Fixture("mailer-default.bin");
    EXPECT_EQ(manager.ReadMailerButtons(defaults), defaults.size());
    EXPECT_EQ(MailerOf(manager), defaults);

    // An empty list is valid: its count alone is read, 4 bytes, and the buttons held before are
    // gone.
    EXPECT_EQ(manager.ReadMailerButtons(Word(0)), 4);
    EXPECT_EQ(manager.mailerButtonCount, 0);
}

TEST(MenuToolSections, MeasuresRefuseWhatDoesNotFitTheTables)
{
    const QByteArray full = Fixture("tools-full.bin");
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype expected;
    };
    // Negative counts differ: for history and tools they refuse the section, for the buttons they
    // mean none, leaving three count words of 4 bytes, 12. An empty history record takes three
    // 2-byte strings and three words, 18 bytes, so twenty come to 4 + 360 + 8 = 372.
    const Case tools[] = {
        {"21 run-history records", Fixture("tools-21-history.bin"), 0},
        {"51 tools", Fixture("tools-51-tools.bin"), 0},
        {"51 editor buttons", Fixture("tools-51-buttons.bin"), 0},
        {"negative history count", Word(-1) + Word(0) + Word(0), 0},
        {"negative tool count", Word(0) + Word(-1) + Word(0), 0},
        {"negative button count is an empty list", Word(0) + Word(0) + Word(-5), 12},
        {"buttons cut", full.left(full.size() - 2), 0},
        {"no button count", full.left(full.size() - 4 - 9 * 4), 0},
        {"string without its zero", Word(1) + Str(u"ls"_s).left(5), 0},
        {"twenty history records fit",
         Word(20) + (Str(u""_s) + Str(u""_s) + Str(u""_s) + Word(0) + Word(0) + Word(0)).repeated(20) + Word(0)
             + Word(0),
         4 + 20 * 18 + 8},
    };
    for (const Case& c : tools)
        EXPECT_EQ(CMenuToolManeger::GetToolsSectionSize(c.bytes, c.bytes.size()), c.expected) << c.name;
    // The bytes are whole but the stated length is one short, which shows that the length argument
    // is the limit.
    EXPECT_EQ(CMenuToolManeger::GetToolsSectionSize(full, full.size() - 1), 0);

    // Fifty buttons are the most that fit: 4 + 50 * 4 = 204. A negative count is again an empty
    // list and takes only its own 4 bytes.
    const Case mailer[] = {
        {"51 buttons", Fixture("mailer-51.bin"), 0},
        {"50 buttons", Word(50) + Word(33111).repeated(50), 204},
        {"count only", Word(3), 0},
        {"negative count", Word(-2), 4},
        {"three bytes", QByteArray(3, 0), 0},
    };
    for (const Case& c : mailer)
        EXPECT_EQ(CMenuToolManeger::GetMailerButtonsSize(c.bytes, c.bytes.size()), c.expected) << c.name;
}

// Separators get a title and a command too, so the numbering has to go by kind and not by empty
// fields.
UserToolRecord Tool(quint32 kind, const QString& title)
{
    UserToolRecord tool;
    tool.kind = kind;
    tool.title = title;
    tool.command = u"/usr/bin/true"_s;
    return tool;
}

TEST(MenuToolTexts, ToolNumbersCountTheToolsAndSkipTheSeparators)
{
    CMenuToolManeger manager;
    manager.tools[0] = Tool(UserToolRecord::Command, u"差分を見る"_s);
    manager.tools[1] = Tool(UserToolRecord::Separator, u"--------"_s);
    manager.tools[2] = Tool(UserToolRecord::Macro, QString());
    manager.tools[3] = Tool(UserToolRecord::Command, u"Spell check"_s);
    // With the separator in slot 1, slot i holds tool number i from slot 2 on, so the titles match
    // the numbers. The 25 records make 24 tools, which leaves number 25 without one.
    for (int i = 4; i < 25; ++i)
        manager.tools[size_t(i)] = Tool(UserToolRecord::Command, u"tool "_s + QString::number(i));
    manager.toolCount = 25;
    // Numbers 1 to 20 are 32851 to 32870 and 21 to 50 are 32989 to 33018. A number without a tool,
    // or whose tool has no title, gets the default text with the number in it.
    const struct {
        quint32 command;
        const char16_t* text;
    } rows[] = {
        {32851, u"差分を見る"},
        // The separator has no number: tool 2 is the macro after it, which has no title.
        {32852, u"ユーザーツール2"},
        {32853, u"Spell check"},
        {32870, u"tool 20"},
        // Tools 21-50 run on from the second block of commands.
        {32989, u"tool 21"},
        {32992, u"tool 24"},
        {32993, u"ユーザーツール25"},
        {33018, u"ユーザーツール50"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(manager.GetToolMenuText(row.command), QString::fromUtf16(row.text)) << row.command;
    // Just outside the two ranges there is no tool number, so not even the default text is given.
    EXPECT_EQ(manager.GetToolMenuText(32850), QString());
    EXPECT_EQ(manager.GetToolMenuText(32871), QString());
    EXPECT_EQ(manager.GetToolMenuText(33019), QString());
}

TEST(MenuToolTexts, ButtonNamesTakeTheUsersWellFormedRenames)
{
    // The flag picks the table, true for the mailer's; -1 would mean that the command is not in
    // it, and the index is used below.
    const int save = FindToolbarButtonIndex(33083, false);
    const int receive = FindToolbarButtonIndex(33111, true);
    ASSERT_GE(save, 0);
    ASSERT_GE(receive, 0);
    // A rename counts only if the built-in name starts a line, = follows, and 1 to 40 characters
    // end with a line break. Otherwise the built-in name stays, as with 上書き保存, which merely ends
    // in 保存.
    const struct {
        const char* name;
        const char16_t* text;
        const char16_t* shown;
    } rows[] = {
        {"no file", u"", u"保存"},
        {"first line", u"保存=しまう\r\n", u"しまう"},
        {"later line", u"// 大きなツールボタン用\r\n開く=Open\r\n保存=Save\r\n", u"Save"},
        {"name inside another name", u"上書き保存=X\r\n", u"保存"},
        {"last line without its end", u"開く=Open\r\n保存=Save", u"保存"},
        {"empty name", u"保存=\r\n", u"保存"},
        {"forty characters", u"保存=0123456789012345678901234567890123456789\r\n",
         u"0123456789012345678901234567890123456789"},
        {"forty-one characters", u"保存=01234567890123456789012345678901234567890\r\n", u"保存"},
    };
    for (const auto& row : rows) {
        CMenuToolManeger manager;
        manager.editorNameText = QString::fromUtf16(row.text);
        EXPECT_EQ(manager.GetButtonText(save), QString::fromUtf16(row.shown)) << row.name;
        // With true the user's text is passed over and the built-in name returned.
        EXPECT_EQ(manager.GetButtonText(save, true), u"保存"_s) << row.name;
    }
    CMenuToolManeger manager;
    manager.editorNameText = u"受信=Get\r\n"_s;
    manager.mailerNameText = u"受信=Fetch\r\n"_s;
    EXPECT_EQ(manager.GetMailerButtonText(receive), u"Fetch"_s);
    EXPECT_EQ(manager.GetButtonText(-1), QString());
    EXPECT_EQ(manager.GetButtonText(kAvailableButtonCount), QString());
    EXPECT_EQ(manager.GetMailerButtonText(kAvailableButtonCount), QString());
    EXPECT_EQ(FindToolbarButtonIndex(33111, false), -1);
}

// A button-name file as the user saves it: UTF-16LE after a byte-order mark.
QByteArray Utf16File(const QString& text)
{
    // The length is given for the mark, and no 0 unit ends the text, so the file's size alone
    // tells where it stops.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

TEST(MenuToolTexts, ButtonNamesComeFromTheTemplateFolderUnlessTheMailersFileIsUnreadable)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    // The slash at the end is needed, because the file names are appended directly.
    DataFolders.templateFolder = root.path() + u"/Template/"_s;
    ASSERT_TRUE(QDir().mkpath(DataFolders.templateFolder));
    const QString mailerFile = DataFolders.templateFolder + u"mbtnname.txt"_s;
    const QString editorFile = DataFolders.templateFolder + u"ebtnname.txt"_s;

    CMenuToolManeger manager;
    manager.editorNameText = u"left from before"_s;
    manager.LoadButtonNames();
    EXPECT_EQ(manager.mailerNameText, QString());
    EXPECT_EQ(manager.editorNameText, QString());

    // Only the editor's file: it is read.
    WriteAll(editorFile, Utf16File(u"保存=しまう\r\n"_s));
    manager.LoadButtonNames();
    EXPECT_EQ(manager.GetButtonText(FindToolbarButtonIndex(33083, false)), u"しまう"_s);
    EXPECT_EQ(manager.mailerNameText, QString());

    // Both, the mailer's of exactly the longest length.
    const QString longest = u"受信=Fetch\r\n"_s + QString(kMaxButtonNameFileChars - 10, u'x');
    ASSERT_EQ(longest.size(), kMaxButtonNameFileChars);
    WriteAll(mailerFile, Utf16File(longest));
    manager.LoadButtonNames();
    EXPECT_EQ(manager.GetMailerButtonText(FindToolbarButtonIndex(33111, true)), u"Fetch"_s);
    EXPECT_EQ(manager.GetButtonText(FindToolbarButtonIndex(33083, false)), u"しまう"_s);

    // A mailer's file one character too long is not read, and neither is the editor's.
    WriteAll(mailerFile, Utf16File(longest + u'x'));
    // A missing mailer's file let the editor's be read above; one that exists but is too long ends
    // the load, and the names from the last load are cleared.
    manager.LoadButtonNames();
    EXPECT_EQ(manager.mailerNameText, QString());
    EXPECT_EQ(manager.editorNameText, QString());
    EXPECT_EQ(manager.GetButtonText(FindToolbarButtonIndex(33083, false)), u"保存"_s);
}

TEST(MenuToolImages, CommandsMapToTheirPlaceInTheStrips)
{
    // Off, so that user bitmaps left by another test cannot replace the tools' images.
    const ScopedSetting<int> custom(UseCustomButton, 0);
    struct Case {
        quint32 command;
        int editor;
        int mailer;
    };
    // 69 is the answer for no image, one past the built-in strip of 0 to 68. Tool images follow
    // the tools' places in the tables: 32854 is the fourth tool, so 26 + 3 = 29 and 39 + 3 = 42.
    const Case cases[] = {
        {57600, 0, 69},                                            // editor only
        {33110, 69, 0},                                            // mailer only
        {kHelpCommand, 12, 18},                                    // both
        {32814, 66, 19},                                           // editor settings: the image of 33202
        {32881, 66, 19},        {33202, 66, 19}, {32854, 29, 42},  // tool 4: its built-in image
        {32989, 69, 69},                                           // tool 21: no image in either strip
        {12345, 69, 69},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetEditorButtonImage(c.command, true), c.editor) << c.command;
        EXPECT_EQ(GetMailerButtonImage(c.command, true), c.mailer) << c.command;
    }

    bool inEditor = false;
    // This search is narrower than the two above: 33110 has image 0 in the mailer's strip and
    // 32851 has a built-in image, yet both give -1.
    EXPECT_EQ(FindToolbarCommandImage(33110, inEditor), -1);
    EXPECT_EQ(FindToolbarCommandImage(32851, inEditor), -1);
    EXPECT_EQ(FindToolbarCommandImage(33018, inEditor), -1);
    EXPECT_EQ(FindToolbarCommandImage(57637, inEditor), 8);
    EXPECT_TRUE(inEditor);
    EXPECT_EQ(FindToolbarCommandImage(33111, inEditor), 4);
    EXPECT_FALSE(inEditor);
    // The command has a place in both strips, 66 and 19; the editor's wins and the flag says so.
    EXPECT_EQ(FindToolbarCommandImage(32881, inEditor), 66);
    EXPECT_TRUE(inEditor);
    EXPECT_EQ(FindToolbarCommandImage(1, inEditor), -1);
}

TEST(MenuToolImages, UserBitmapsGoIntoTheListAndReplaceTheFirstToolImages)
{
    const ScopedSetting<int> custom(UseCustomButton, 1);
    // Given no value, the guards just keep the present one and restore it, as the loads below
    // change these globals.
    const ScopedSetting<int> mailerFirst(MailerToolImageFirst), mailerCount(MailerToolImageCount);
    const ScopedSetting<int> editorFirst(EditorToolImageFirst), editorCount(EditorToolImageCount);
    const ToolBitmapsGuard bitmaps(3);

    FakeImageList mailerList(69, 10);
    LoadToolbarButtonImages(mailerList, true);
    // The bitmaps are added in tool order; the index of the first and the number taken are kept
    // for the lookups.
    EXPECT_EQ(mailerList.added, TheMenuToolManager().toolBitmaps);
    EXPECT_EQ(MailerToolImageFirst, 69);
    EXPECT_EQ(MailerToolImageCount, 3);

    // The editor's list has room for two only: the third tool keeps its built-in image.
    FakeImageList editorList(69, 2);
    LoadToolbarButtonImages(editorList, false);
    EXPECT_EQ(EditorToolImageFirst, 69);
    EXPECT_EQ(EditorToolImageCount, 2);

    // Tool n shows first + n - 1 as long as n is within the count: 32853 is the third, so 69 + 2 =
    // 71.
    EXPECT_EQ(GetMailerButtonImage(32851, true), 69);
    EXPECT_EQ(GetMailerButtonImage(32853, true), 71);
    EXPECT_EQ(GetMailerButtonImage(32854, true), 42);  // fourth tool: no fourth bitmap
    EXPECT_EQ(GetMailerButtonImage(32851, false), 39);
    EXPECT_EQ(GetEditorButtonImage(32852, true), 70);
    EXPECT_EQ(GetEditorButtonImage(32853, true), 28);
    EXPECT_EQ(GetEditorButtonImage(57600, true), 0);

    // Switched off, the tools show their built-in images and a new load adds nothing.
    UseCustomButton = 0;
    // The count is still 3 here, so the lookup itself must consult the setting.
    EXPECT_EQ(GetMailerButtonImage(32851, true), 39);
    FakeImageList again(69, 10);
    LoadToolbarButtonImages(again, true);
    EXPECT_TRUE(again.added.empty());
    EXPECT_EQ(MailerToolImageFirst, 0);
    EXPECT_EQ(MailerToolImageCount, 0);
}

TEST(MenuToolImages, WithoutUserBitmapsNothingIsAdded)
{
    const ScopedSetting<int> custom(UseCustomButton, 1);
    // Stale values, so that the zeros below prove the load resets them.
    const ScopedSetting<int> mailerFirst(MailerToolImageFirst, 5), mailerCount(MailerToolImageCount, 2);
    const ToolBitmapsGuard none(0);
    FakeImageList list(69, 10);
    LoadToolbarButtonImages(list, true);
    EXPECT_TRUE(list.added.empty());
    EXPECT_EQ(MailerToolImageFirst, 0);
    EXPECT_EQ(MailerToolImageCount, 0);
    EXPECT_EQ(GetMailerButtonImage(32851, true), 39);
}

// The whole second data file with the manager as the owner of its two parts.
class MenuToolDataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        saved_ = TheMenuToolManager();
        TheMenuToolManager() = CMenuToolManeger();
        DataFileA = CDataFileA();
        InstallMenuToolDataFileSections();
    }
    void TearDown() override
    {
        InstallDataFileASection(SecondFileSection::UserTools, nullptr);
        InstallDataFileASection(SecondFileSection::MailerButtons, nullptr);
        DataFileA = CDataFileA();
        TheMenuToolManager() = saved_;
    }
    static QByteArray SecondFileFixture(const char* name)
    {
        return ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/../../foundation/data/") + QLatin1String(name));
    }

    QTemporaryDir folder;
    ModalRecorder boxes;
    CMenuToolManeger saved_;
};

TEST_F(MenuToolDataFile, LoadsItsPartsFromTheFileAndSavesThemInPlace)
{
    const QByteArray full = SecondFileFixture("second-data-full.daa");
    // One offset per line; ends[0] is where section 1 starts and ends[1] where it stops. The last
    // line break leaves an empty piece, which would otherwise be read as 0.
    QList<qsizetype> ends;
    for (const QByteArray& line : SecondFileFixture("second-data-full.txt").split('\n')) {
        if (!line.isEmpty())
            ends.append(line.toLongLong());
    }
    ASSERT_EQ(ends.size(), 13);
    const QString path = folder.filePath(u"korvi.daa"_s);
    WriteAll(path, full);
    ASSERT_TRUE(DataFileA.LoadDataFileA(path));
    EXPECT_EQ(boxes.count(), 0);

    const CMenuToolManeger& manager = TheMenuToolManager();
    ASSERT_EQ(manager.runHistoryCount, 2);
    EXPECT_EQ(manager.runHistory[1].command, u"メニュー2"_s);
    EXPECT_TRUE(manager.runHistory[1].parameters.isEmpty());
    EXPECT_EQ(manager.runHistory[1].folder, u"/usr/bin/tool"_s);
    ASSERT_EQ(manager.toolCount, 1);
    EXPECT_EQ(manager.tools[0].command, u"/usr/bin/editor"_s);
    EXPECT_EQ(EditorList(manager), (std::vector<quint32>{kHelpCommand, 33202}));
    EXPECT_EQ(MailerList(manager), (std::vector<quint32>{32800, 0, 32801, 33110}));

    ASSERT_TRUE(DataFileA.SaveDataFileA(path, false));
    const QByteArray saved = ReadAll(path);
    // Section 1 loses its 32881 (the list count 3 becomes 2); section 10 is written as read.
    QByteArray tools = full.mid(ends[0], ends[1] - ends[0]);
    // The section ends with its button list: a count and three commands, 16 bytes. The new list
    // has a count of 2 and two commands, 12 bytes, with help in its stored form 57668.
    const qsizetype buttons = tools.size() - 16;
    tools = tools.left(buttons) + Word(2) + Word(57668) + Word(33202);
    // The comparison starts at ends[0] because the file begins with its total size, which is now 4
    // less.
    EXPECT_EQ(saved.mid(ends[0], tools.size()), tools);
    EXPECT_EQ(saved.mid(ends[0] + tools.size()), full.mid(ends[1]));
    EXPECT_EQ(saved.size(), full.size() - 4);
}

TEST_F(MenuToolDataFile, FileWithMoreToolsThanTheTableIsRefusedWhole)
{
    const QByteArray full = SecondFileFixture("second-data-full.daa");
    QList<qsizetype> ends;
    for (const QByteArray& line : SecondFileFixture("second-data-full.txt").split('\n')) {
        if (!line.isEmpty())
            ends.append(line.toLongLong());
    }
    QByteArray file = full.left(ends[0]) + Fixture("tools-51-tools.bin") + full.mid(ends[1]);
    // The size at the start must fit the new content, or the file could be refused for that
    // instead of for its tools.
    qToLittleEndian(qint32(file.size()), file.data());
    EXPECT_FALSE(ValidateDataFileA(file));
    // With the stand-in the same file is kept as it is: only the owner knows the table's room.
    InstallDataFileASection(SecondFileSection::UserTools, nullptr);
    // The file passes now, so nothing but the number of tools caused the refusal.
    EXPECT_TRUE(ValidateDataFileA(file));
}

TEST(MenuToolImages, UserBitmapsAreReadInTurnUpToTheFirstMissingOrBrokenOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    const ScopedSetting<int> custom(UseCustomButton, 1);
    // Nothing is put in, but the guard still restores the manager's own bitmaps after the loads
    // below.
    const ToolBitmapsGuard before(0);
    DataFolders.templateFolder = root.path() + u"/Template/"_s;
    ASSERT_TRUE(QDir().mkpath(DataFolders.templateFolder));
    const QString fixtures = QString::fromUtf8(KORVI_TEST_DATA) + u"/../../foundation/data/"_s;
    const QByteArray small = ReadAll(fixtures + u"bmp-8bit-2x2.bmp"_s);
    const QByteArray trueColour = ReadAll(fixtures + u"bmp-24bit-2x2.bmp"_s);
    ASSERT_FALSE(small.isEmpty());
    ASSERT_FALSE(trueColour.isEmpty());
    const auto place = [](int n, const QByteArray& bytes) {
        WriteAll(DataFolders.templateFolder + u"utbt"_s + QString::number(n) + u".bmp"_s, bytes);
    };

    CMenuToolManeger& tools = TheMenuToolManager();
    // Only the first two count: the third cannot be shown, so the fourth is not looked at.
    place(1, small);
    place(2, small);
    place(3, trueColour);
    place(4, small);
    tools.LoadToolButtonBitmaps();
    EXPECT_EQ(tools.toolBitmaps, (std::vector<QByteArray>{small, small}));

    // A gap ends the run too.
    QFile::remove(DataFolders.templateFolder + u"utbt2.bmp"_s);
    // Files 3 and 4 are still there, but the search stops at the missing second; the list is
    // replaced by the one image.
    tools.LoadToolButtonBitmaps();
    EXPECT_EQ(tools.toolBitmaps, (std::vector<QByteArray>{small}));

    // All twenty, and not a twenty-first.
    for (int n = 1; n <= kMaxToolBitmaps + 1; ++n)
        place(n, small);
    // The loop has also overwritten the true-colour third file, so nothing but the limit ends this
    // run.
    tools.LoadToolButtonBitmaps();
    EXPECT_EQ(tools.toolBitmaps.size(), size_t(kMaxToolBitmaps));

    // Switched off, the files are left alone and earlier images go.
    UseCustomButton = 0;
    tools.LoadToolButtonBitmaps();
    EXPECT_TRUE(tools.toolBitmaps.empty());
}
