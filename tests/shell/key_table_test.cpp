// The key table: key presses to commands, key texts, the preferred key of a command, additions and
// clean-ups, and the key file in both its forms, hostile ones included.
#include "shell/key_table.h"

#include "extensions/macro_flags.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "shell/main_frame.h"
#include "tests/support/modal_recorder.h"
#include "tests/support/scoped_setting.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Records the commands sent to the main frame.
class CommandRecorder : public QObject {
public:
    // SetMainFrameReceiver hands back the receiver it replaces. It is kept so that the destructor
    // can put it back, which means nested recorders have to go in reverse order of their making.
    CommandRecorder() { previous_ = platform::SetMainFrameReceiver(this); }
    ~CommandRecorder() override { platform::SetMainFrameReceiver(previous_); }
    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        const auto* message = static_cast<platform::FrameMessageEvent*>(event);
        // Only message 0x0111 is recorded, with its wParam as the command id. Other frame messages
        // are still reported as handled, so they go no further.
        if (message->message() == 0x0111)
            commands.push_back(int(message->wParam()));
        return true;
    }
    std::vector<int> commands;

private:
    QObject* previous_ = nullptr;
};

// Builds a key press as the table receives it: Alt turns it into a system key press with the
// context bit set in lParam, while Ctrl and Shift travel as flags of the message. Tests change the
// message field afterwards for the odd cases.
MSG Press(quint32 key, bool ctrl = false, bool shift = false, bool alt = false)
{
    MSG msg;
    msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = alt ? kKeyContextAltBit : 0;
    msg.ctrlHeld = ctrl;
    msg.shiftHeld = shift;
    return msg;
}

class KeyTableTest : public ::testing::Test {
protected:
    // Each test gets its own folder, so saving and loading never meet the file of another test.
    void SetUp() override { table.SetKeyFilePath(dir.filePath(u"Korvi.key"_s)); }

    // Builds one record of the current file form, little-endian: key, kind, modifiers and command
    // take 4 + 4 + 2 + 2 = 12 bytes, and the name fills the other 524, which is 262 UTF-16 units.
    // The zero fill ends a shorter name. The length is not checked here, so a name must not exceed
    // 262 units.
    QByteArray Entry(quint32 key, quint32 kind, quint16 modifiers, quint16 command, QStringView name = {})
    {
        QByteArray bytes(536, '\0');
        qToLittleEndian<quint32>(key, bytes.data());
        qToLittleEndian<quint32>(kind, bytes.data() + 4);
        qToLittleEndian<quint16>(modifiers, bytes.data() + 8);
        qToLittleEndian<quint16>(command, bytes.data() + 10);
        for (qsizetype i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name[i].unicode(), bytes.data() + 12 + 2 * i);
        return bytes;
    }
    // The size counts the whole file, these 12 bytes included. The values are taken as given and
    // not checked against a body, which lets a test write a head that contradicts its entries.
    static QByteArray Head(quint32 size, quint32 count, quint32 marker = 200)
    {
        QByteArray head(12, '\0');
        qToLittleEndian<quint32>(size, head.data());
        qToLittleEndian<quint32>(count, head.data() + 4);
        qToLittleEndian<quint32>(marker, head.data() + 8);
        return head;
    }
    // Joins the entries under a head that agrees with them: one entry gives size 12 + 536 = 548
    // and count 1.
    QByteArray File(const QList<QByteArray>& entries)
    {
        QByteArray body;
        for (const QByteArray& entry : entries)
            body += entry;
        return Head(quint32(12 + body.size()), quint32(entries.size())) + body;
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void Write(const QByteArray& bytes)
    {
        QFile file(table.KeyFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, the same as a file of no bytes.
    QByteArray Read() const
    {
        QFile file(table.KeyFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    // A table of the test's own, starting with the 30 default entries, so changes to it do not
    // reach the shared one.
    CAccTblManeger table;
    CommandRecorder recorder;
    ModalRecorder boxes;
    // The starting state is an active mail window, no folder name being edited and the one-key
    // action off. Tests then assign these globals directly.
    ScopedSetting<int> mailWindow{MailWindowActiveFlag, 1};
    ScopedSetting<int> editing{FolderLabelEditingFlag, 0};
    ScopedSetting<int> oneKey{EnableOneKeyAction, 0};
    // The type is a modifier mask: 66 is 0x42, Alt (0x40) plus Shift (2). With type 1, Ctrl, a
    // bare N is looked up as Ctrl+N.
    ScopedSetting<int> oneKeyType{OneKeyActionType, 66};
};

TEST_F(KeyTableTest, PressesRunTheirEntriesUnderTheWindowsRules)
{
    struct Case {
        const char* name;
        MSG msg;
        int mailWindowActive;
        int labelEditing;
        int oneKeyAction;
        int oneKeyType;
        int expected;  // the command sent, 0 for none
    };
    const Case cases[] = {
        {"Ctrl+G receives", Press('G', true), 1, 0, 0, 66, 33111},
        {"G alone is no key", Press('G'), 1, 0, 0, 66, 0},
        {"Space reads on in the mail window", Press(VK_SPACE), 1, 0, 0, 66, 33705},
        {"Shift+Space reads back", Press(VK_SPACE, false, true), 1, 0, 0, 66, 33706},
        {"Space types in a composer", Press(VK_SPACE), 0, 0, 0, 66, 0},
        {"Space reaches the folder-name box", Press(VK_SPACE), 1, 1, 0, 66, 0},
        {"Ctrl+C reaches the folder-name box", Press('C', true), 1, 1, 0, 66, 0},
        {"Ctrl+G still receives while a name is edited", Press('G', true), 1, 1, 0, 66, 33111},
        {"Ctrl+C copies in a composer while a name is edited", Press('C', true), 0, 1, 0, 66, 57634},
        {"Alt+C is the quoted copy", Press('C', false, false, true), 1, 0, 0, 66, 34408},
        {"Alt+Left goes back", Press(VK_LEFT, false, false, true), 1, 0, 0, 66, 33777},
        {"Alt+Ctrl+C has no entry", Press('C', true, false, true), 1, 0, 0, 66, 0},
        {"one-key action: bare N is Ctrl+N", Press('N'), 1, 0, 1, 1, 33089},
        {"one-key action: not in a composer", Press('N'), 0, 0, 1, 1, 0},
        {"one-key action: not while a name is edited", Press('N'), 1, 1, 1, 1, 0},
        {"one-key action off", Press('N'), 1, 0, 0, 1, 0},
        {"one-key action Alt+Shift: bare N has no such entry", Press('N'), 1, 0, 1, 66, 0},
    };
    for (const Case& c : cases) {
        // All four globals are set for each case, so no case depends on what the one before it
        // left behind.
        MailWindowActiveFlag = c.mailWindowActive;
        FolderLabelEditingFlag = c.labelEditing;
        EnableOneKeyAction = c.oneKeyAction;
        OneKeyActionType = c.oneKeyType;
        recorder.commands.clear();
        // No events are processed between this call and the checks, so the command has to reach
        // the receiver before TranslateKey returns.
        const int ran = table.TranslateKey(c.msg);
        EXPECT_EQ(ran, c.expected != 0 ? 1 : 0) << c.name;
        // The whole list is compared, so a command sent twice fails as well as a wrong one.
        EXPECT_EQ(recorder.commands, c.expected ? std::vector<int>{c.expected} : std::vector<int>{}) << c.name;
    }
}

TEST_F(KeyTableTest, F10AloneAndOtherMessagesAreNotLookedUp)
{
    // F10 gets an entry first. Without it the 0 below would only show that the key is unassigned,
    // not that the press is never looked up.
    table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, VK_F10, 0, 33111, {});
    MSG f10 = Press(VK_F10);
    f10.message = WM_SYSKEYDOWN;  // F10 comes as a system key without Alt
    EXPECT_EQ(table.TranslateKey(f10), 0);
    // Ctrl+G has a default entry, so only the kind of message can be the reason for the 0.
    MSG other = Press('G', true);
    other.message = 0x0101;  // a key release
    EXPECT_EQ(table.TranslateKey(other), 0);
    EXPECT_TRUE(recorder.commands.empty());
}

TEST_F(KeyTableTest, MailEditModeKeepsSpaceButNotCtrlSpace)
{
    // A bare Space normally runs 33705 in the mail window. With this callback answering true the
    // press is left to the window, so the text being edited gets its space.
    table.mailEditMode = [] { return true; };
    EXPECT_EQ(table.TranslateKey(Press(VK_SPACE)), 0);
    // Ctrl+Space is given its own entry to show that the edit mode holds back the bare key only.
    table.AddKeyAssignment(CAccTblManeger::kExtendedCommandKey, VK_SPACE, CAccTblManeger::kCtrlHeld, 33707, {});
    EXPECT_EQ(table.TranslateKey(Press(VK_SPACE, true)), 1);
    EXPECT_EQ(recorder.commands, std::vector<int>{33707});
}

TEST_F(KeyTableTest, ACommandGoesToTheTargetWhenOneIsGiven)
{
    std::vector<int> targetCommands;
    // The given function takes the place of the main frame: it gets 33182, the command of Ctrl+S,
    // and the recorder must stay empty.
    EXPECT_EQ(table.TranslateKey(Press('S', true), [&](int id) { targetCommands.push_back(id); }), 1);
    EXPECT_EQ(targetCommands, std::vector<int>{33182});
    EXPECT_TRUE(recorder.commands.empty());
}

TEST_F(KeyTableTest, KeyTextsPrintModifiersThenTheKey)
{
    struct Case {
        quint32 key;
        quint16 modifiers;
        QString expected;
    };
    // Modifiers are bits: 1 is Ctrl, 2 is Shift, 0x40 is Alt. The text has a fixed order, Alt,
    // Ctrl, Shift, then the key, so 0x43 = 0x40 + 2 + 1 prints "Alt+Ctrl+Shift+".
    const Case cases[] = {
        {'C', 3, u"Ctrl+Shift+C"_s},
        {VK_LEFT, 0x40, u"Alt+←"_s},
        {VK_F1 + 6, 0, u"F7"_s},
        {VK_ADD, 0, u"テンキー +"_s},
        {VK_NUMPAD0 + 5, 1, u"Ctrl+テンキー 5"_s},
        {'C', 0x43, u"Alt+Ctrl+Shift+C"_s},
        {VK_SPACE, 2, u"Shift+Space"_s},
        {VK_BACK, 0, u"BackSp"_s},
        {0xBC, 0, u"<"_s},  // the key of "<" on the layout in use
        {0xDB, 1, u"Ctrl+["_s},
        {0x91, 1, u"Ctrl+"_s},  // a code without a name: the modifiers only
    };
    for (const Case& c : cases) {
        KeyAssignment entry;
        entry.key = c.key;
        entry.modifiers = c.modifiers;
        EXPECT_EQ(MakeAccelKeyText(entry), c.expected) << c.expected.toStdString();
    }
}

TEST_F(KeyTableTest, ThePreferredKeyOfACommand)
{
    // Ctrl+C and Ctrl+Insert both copy: the higher key code shows.
    EXPECT_EQ(MakeAccelKeyText(table.Entries()[table.FindPreferredKeyEntry(57634, 0)]), u"Ctrl+C"_s);

    CAccTblManeger empty;
    // Deleting moves the later entries down, so index 0 is the right one to delete until nothing
    // is left.
    while (empty.Count() > 0)
        empty.DeleteKeyEntry(0);
    struct Step {
        quint32 key;
        quint16 modifiers;
        QString shown;
    };
    // Alt only while nothing else; Ctrl+Shift gives way to Shift, Shift to Ctrl, Ctrl to no modifier.
    const Step steps[] = {
        {'Q', 0x40, u"Alt+Q"_s}, {'Q', 3, u"Ctrl+Shift+Q"_s}, {'W', 2, u"Shift+W"_s}, {'E', 1, u"Ctrl+E"_s},
        {'A', 1, u"Ctrl+E"_s},   {'Z', 1, u"Ctrl+Z"_s},       {VK_F1, 0, u"F1"_s},    {'K', 1, u"F1"_s},
    };
    // The steps build on each other: each adds one more key to the same command and names the key
    // that should show among all so far. Ctrl+A does not displace Ctrl+E because 'A' is the lower
    // code, Ctrl+Z does because 'Z' is higher. F1 without a modifier then wins and stays, even
    // when Ctrl+K is added.
    for (const Step& step : steps) {
        ASSERT_EQ(empty.AddKeyAssignment(CAccTblManeger::kExtendedCommandKey, step.key, step.modifiers, 32790, {}), 1);
        // A second argument of 1 searches the extended-command entries and 0 the menu-command
        // ones, so the same command id can be found with one and missing with the other.
        const int index = empty.FindPreferredKeyEntry(32790, 1);
        ASSERT_GE(index, 0);
        EXPECT_EQ(MakeAccelKeyText(empty.Entries()[index]), step.shown) << step.shown.toStdString();
    }
    EXPECT_EQ(empty.FindPreferredKeyEntry(32790, 0), -1);  // no menu-command entry
}

TEST_F(KeyTableTest, AddingRefusesATakenKeyAndAFullTable)
{
    // 59431 names the entry that has the key.
    EXPECT_EQ(table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, 'N', 0x40, 33089, {}), 0);
    // A refusal is reported in one message box as well as by the 0, and the box names the entry
    // that holds the key.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().front(), u"既に [拡張コマンド : 次を検索] で割り付けられているため、追加できません。"_s);
    // Only the low byte of the key counts.
    EXPECT_EQ(table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, 0x100 | 'N', 0x40, 33089, {}), 0);

    // The current count serves as the key code, so each pass asks for a new key: 30, 31, 32 and so
    // on. Since only the low byte counts, this works while the limit is no higher than 256.
    while (table.Count() < CAccTblManeger::kMaxEntries)
        ASSERT_EQ(table.AddKeyAssignment(CAccTblManeger::kMacroKey, quint32(table.Count()), 0x43, 0, u"m"_s), 1)
            << table.Count();
    // The fillers all use modifiers 0x43, so Ctrl+Shift+F12 does not clash with them. The text of
    // the box confirms that the full table is the reason for the refusal.
    EXPECT_EQ(table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, VK_F1 + 11, 3, 33111, {}), 0);
    EXPECT_EQ(boxes.texts().back(), u"定義できる許容最大個数を越えるため追加できません。"_s);
    EXPECT_EQ(table.Count(), CAccTblManeger::kMaxEntries);
}

TEST_F(KeyTableTest, FindersAndDeletion)
{
    ASSERT_EQ(table.AddKeyAssignment(CAccTblManeger::kMacroKey, 'M', 0x41, 33111, u"SendAll"_s), 1);
    // Macro names are compared without regard to case, so "sendall" finds "SendAll".
    const int macro = table.FindKeyEntry(CAccTblManeger::kMacroKey, 0, 0, u"sendall"_s);
    ASSERT_GE(macro, 0);
    EXPECT_EQ(table.Entries()[macro].command, 0);  // a macro keeps no command
    QString name;
    // The search begins at the given index, returns the index of the entry found and writes the
    // name in its stored spelling. Going on from the hit plus one walks through all macros until
    // -1.
    EXPECT_EQ(table.FindNextMacroEntry(0, name), macro);
    EXPECT_EQ(name, u"SendAll"_s);
    EXPECT_EQ(table.FindNextMacroEntry(macro + 1, name), -1);
    EXPECT_EQ(table.FindKeyEntryByKey('M', 0x41), macro);
    EXPECT_EQ(table.FindKeyEntry(CAccTblManeger::kMenuCommandKey, 0, 57634, {}), 1);
    // The second argument is the index to start from. Copy has two default entries, at 1 and at
    // 23, so a search from 2 skips the first. Both numbers hang on the order of the default table.
    EXPECT_EQ(table.FindKeyEntry(CAccTblManeger::kMenuCommandKey, 2, 57634, {}), 23);

    const int before = table.Count();
    table.DeleteKeyEntry(before);  // past the end: nothing
    EXPECT_EQ(table.Count(), before);
    // Entry 1, the first copy key, moves down to index 0, so indexes found before a deletion no
    // longer hold after it.
    table.DeleteKeyEntry(0);
    EXPECT_EQ(table.Count(), before - 1);
    EXPECT_EQ(table.Entries()[0].command, 57634);
}

TEST_F(KeyTableTest, CleanUpsRemoveAndSaveOnlyWhenSomethingWent)
{
    table.RemoveObsoleteAssignments();
    EXPECT_FALSE(QFile::exists(table.KeyFilePath()));  // nothing removed, nothing saved

    table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, 'Q', 1, 32814, {});      // retired
    table.AddKeyAssignment(CAccTblManeger::kExtendedCommandKey, 'W', 1, 33776, {});  // now a menu command
    table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, 'K', 1, 33776, {});      // kept
    table.AddKeyAssignment(CAccTblManeger::kMacroKey, 'J', 1, 0, u"Old"_s);
    table.AddKeyAssignment(CAccTblManeger::kMacroKey, 'U', 1, 0, u"OLD"_s);
    table.AddKeyAssignment(CAccTblManeger::kMacroKey, 'I', 1, 0, u"Kept"_s);
    const int added = table.Count();
    table.RemoveObsoleteAssignments();
    // Two entries go: the retired command and the extended entry for 33776. The menu-command entry
    // for the same id stays, so the kind decides as well as the id.
    EXPECT_EQ(table.Count(), added - 2);
    EXPECT_EQ(table.FindKeyEntry(CAccTblManeger::kMenuCommandKey, 0, 33776, {}) >= 0, true);
    EXPECT_TRUE(QFile::exists(table.KeyFilePath()));

    table.RemoveMacroAssignments(u"old"_s);
    // "Old" and "OLD" both match "old", so one call takes two entries and the total is now four
    // below the count.
    EXPECT_EQ(table.Count(), added - 4);
    // The clean-up asks this callback which macros exist. The lower-case "kept" still protects
    // "Kept", while "Gone" is not in the list and loses its key.
    table.macroNames = [] { return QStringList{u"kept"_s}; };
    table.AddKeyAssignment(CAccTblManeger::kMacroKey, 'O', 1, 0, u"Gone"_s);
    table.RemoveMissingMacroAssignments();
    QString name;
    EXPECT_GE(table.FindNextMacroEntry(0, name), 0);
    EXPECT_EQ(name, u"Kept"_s);
    EXPECT_EQ(table.FindKeyEntry(CAccTblManeger::kMacroKey, 0, 0, u"Gone"_s), -1);
}

TEST_F(KeyTableTest, TheKeyFileIsWrittenByteForByteAndReadBack)
{
    ASSERT_EQ(table.AddKeyAssignment(CAccTblManeger::kMacroKey, 'M', 0x41, 0, u"受信後"_s), 1);
    ASSERT_EQ(table.SaveKeyFile(), 1);
    const QByteArray bytes = Read();
    // 30 defaults and the added macro make 31 entries: 12 + 536 * 31 = 16628 bytes.
    ASSERT_EQ(bytes.size(), 12 + 536 * 31);
    EXPECT_EQ(bytes.left(12), Head(quint32(bytes.size()), 31));
    // The first entry: Ctrl+A, menu command 32803; the macro entry last with its name.
    EXPECT_EQ(bytes.mid(12, 536), Entry('A', 1, 1, 32803));
    EXPECT_EQ(bytes.right(536), Entry('M', 2, 0x41, 0, u"受信後"));

    // A new table holds only the 30 defaults, so an equal image shows that the macro entry came
    // from the file.
    CAccTblManeger again;
    again.SetKeyFilePath(table.KeyFilePath());
    ASSERT_EQ(again.LoadKeyFile(), 1);
    EXPECT_EQ(again.KeyFileImage(), bytes);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(KeyTableTest, AWindowsWrittenFileReplacesTheDefaults)
{
    // Two entries, F5 and Alt+F. Loading replaces the table and does not merge into it, hence the
    // count of 2 and the unanswered Ctrl+G below.
    Write(File({Entry(VK_F1 + 4, 1, 0, 33111), Entry('F', 1, 0x40, 33089)}));
    ASSERT_EQ(table.LoadKeyFile(), 1);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.TranslateKey(Press(VK_F1 + 4)), 1);
    EXPECT_EQ(table.TranslateKey(Press('F', false, false, true)), 1);
    EXPECT_EQ(table.TranslateKey(Press('G', true)), 0);  // the defaults are gone
    EXPECT_EQ(recorder.commands, (std::vector<int>{33111, 33089}));
}

TEST_F(KeyTableTest, TheOlderFormIsReadAndSavedInTheNewOne)
{
    // The older form has a 6-byte head of three 16-bit fields, size, count and marker, then
    // records of 26 bytes: four 16-bit fields (8 bytes) and a name of 9 units (18 bytes). Two
    // records make 6 + 52 = 58 bytes.
    QByteArray old(6 + 26 * 2, '\0');
    qToLittleEndian<quint16>(quint16(old.size()), old.data());
    qToLittleEndian<quint16>(2, old.data() + 2);
    qToLittleEndian<quint16>(0x0604, old.data() + 4);
    // Writes one record at its place in the buffer. The name must not exceed nine units, or it
    // runs into the next record or past the end.
    const auto record = [&](int at, quint16 key, quint16 kind, quint16 modifiers, quint16 command, QStringView name) {
        char* p = old.data() + 6 + 26 * at;
        qToLittleEndian<quint16>(key, p);
        qToLittleEndian<quint16>(kind, p + 2);
        qToLittleEndian<quint16>(modifiers, p + 4);
        qToLittleEndian<quint16>(command, p + 6);
        for (qsizetype i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name[i].unicode(), p + 8 + 2 * i);
    };
    record(0, 'G', 1, 1, 33111, {});
    record(1, 'K', 2, 0x40, 0, u"Macro1234");  // nine units: the field's whole width
    Write(old);
    ASSERT_EQ(table.LoadKeyFile(), 1);
    ASSERT_EQ(table.Count(), 2);
    QString name;
    EXPECT_EQ(table.FindNextMacroEntry(0, name), 1);
    EXPECT_EQ(name, u"Macro1234"_s);
    ASSERT_EQ(table.SaveKeyFile(), 1);
    // The same two entries now take 12 + 2 * 536 = 1084 bytes, and the nine-unit name has survived
    // although its old field had no room for a terminator.
    EXPECT_EQ(Read(), File({Entry('G', 1, 1, 33111), Entry('K', 2, 0x40, 0, u"Macro1234")}));
}

TEST_F(KeyTableTest, HostileFilesAreRefusedAndTheTableStays)
{
    // A valid file that the variants below damage in one field each, so each refusal has a single
    // cause.
    const QByteArray good = File({Entry('G', 1, 1, 33111)});
    QByteArray badKind = good;
    // 12 skips the head and 4 the key, which leads to the kind of the first entry.
    qToLittleEndian<quint32>(4, badKind.data() + 12 + 4);
    QByteArray badModifiers = good;
    // 0x44 is Alt plus the bit 4, and 4 is none of Ctrl, Shift and Alt.
    qToLittleEndian<quint16>(0x44, badModifiers.data() + 12 + 8);
    QByteArray badCount = good;
    qToLittleEndian<quint32>(2, badCount.data() + 4);
    QByteArray badMarker = good;
    qToLittleEndian<quint32>(201, badMarker.data() + 8);
    QByteArray tooLong;
    for (int i = 0; i < 200; ++i)
        tooLong += Entry('A', 1, 1, 1);
    // 12 + 536 * 200 is 107212, so this file has one byte too many. The size field states the true
    // length, so it does not disagree with the file.
    tooLong = Head(12 + 536 * 200 + 1, 200) + tooLong + QByteArray(1, '\0');  // 107213 bytes
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The older-form case states size 0x0020 = 32, which is 6 + 26 for one record, but only 6 + 25
    // = 31 bytes follow the claim.
    const Case cases[] = {
        {"truncated", good.left(good.size() - 1)},
        {"107213 bytes", tooLong},
        {"a kind of 4", badKind},
        {"modifiers 0x44", badModifiers},
        {"a count of 2 for one entry", badCount},
        {"marker 201", badMarker},
        {"size field wrong", Head(999, 1) + Entry('G', 1, 1, 33111)},
        {"head only, count 1", Head(12, 1)},
        {"empty file", QByteArray()},
        {"older form, one byte short", QByteArray::fromHex("2000") + QByteArray::fromHex("0100")
                                           + QByteArray::fromHex("0406") + QByteArray(25, '\0')},
    };
    for (const Case& c : cases) {
        // A new table for each case, so its image can be compared with that of an untouched one: a
        // refused file must not leave even part of its entries behind.
        CAccTblManeger loaded;
        loaded.SetKeyFilePath(table.KeyFilePath());
        Write(c.bytes);
        const int boxesBefore = boxes.count();
        EXPECT_EQ(loaded.LoadKeyFile(), 0) << c.name;
        EXPECT_EQ(loaded.KeyFileImage(), CAccTblManeger().KeyFileImage()) << c.name;
        EXPECT_EQ(boxes.count(), boxesBefore + 1) << c.name;
    }
    EXPECT_TRUE(boxes.texts().back().startsWith(u"キー定義ファイルの内容が不正です。"_s));
}

TEST_F(KeyTableTest, AFileWithoutEntriesIsAnEmptyTable)
{
    while (table.Count() > 0)
        table.DeleteKeyEntry(0);
    ASSERT_EQ(table.SaveKeyFile(), 1);
    // Twelve bytes with a count of 0 are a valid file. A file of no bytes at all is refused, so
    // the head is needed even when there is nothing to list.
    EXPECT_EQ(Read(), Head(12, 0));
    CAccTblManeger again;
    again.SetKeyFilePath(table.KeyFilePath());
    EXPECT_EQ(again.LoadKeyFile(), 1);
    EXPECT_EQ(again.Count(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(KeyTableTest, AMissingFileKeepsTheDefaultsSilently)
{
    // The result is 0 as for a refused file; only the message box tells the two cases apart.
    EXPECT_EQ(table.LoadKeyFile(), 0);
    EXPECT_EQ(table.Count(), 30);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(KeyTableTest, AFailedSaveKeepsTheOldFile)
{
    Write(File({Entry('G', 1, 1, 33111)}));
    const QByteArray before = Read();
    // The folder cannot take the new file: the old one stays whole.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some accounts, such as root, can write despite the permissions. The probe finds that out,
    // and the folder is made writable again before skipping so that the temporary folder can be
    // removed.
    if (QFile file(dir.filePath(u"probe"_s)); file.open(QIODevice::WriteOnly)) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore the folder's permissions";
    }
    // The old file itself is still writable. A save that wrote straight into it would succeed, so
    // the 0 here depends on a new file being made in the folder first.
    EXPECT_EQ(table.SaveKeyFile(), 0);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(boxes.texts().back(), u"キー定義ファイルへの書き込みでエラーが発生しました。保存できません。"_s);
}

TEST_F(KeyTableTest, AMacroNameWithoutTerminatorOrWithAPathRunsNothingElse)
{
    // A name that fills its field with no NUL ends at the field's end.
    QByteArray full = Entry('M', 2, 1, 0);
    // 262 units fill the name field to the last byte: 12 + 2 * 262 = 536. The loaded name has 261,
    // one less than the field.
    for (int i = 0; i < 262; ++i)
        qToLittleEndian<quint16>(u'x', full.data() + 12 + 2 * i);
    Write(File({full, Entry('P', 2, 1, 0, u"../../bin/sh")}));
    ASSERT_EQ(table.LoadKeyFile(), 1);
    QString name;
    table.FindNextMacroEntry(0, name);
    EXPECT_EQ(name.size(), 261);
    // A path is no macro name: the key is taken, nothing runs.
    EXPECT_EQ(table.TranslateKey(Press('P', true)), 1);
    EXPECT_TRUE(recorder.commands.empty());
}

TEST(KeyFilePath, TheSecondDataFilesNameEndsInKey)
{
    EXPECT_EQ(KeyFilePathFor(u"/data/Korvi.daa"_s), u"/data/Korvi.key"_s);
    // A name this short has no ending to replace and gives an empty path.
    EXPECT_EQ(KeyFilePathFor(u"ab"_s), QString());
}

TEST(KeyCodes, TheAssignableKeysInTheDialogsOrder)
{
    const auto codes = AssignableKeyCodes();
    // The order by index: letters at 0 to 25, digits from 26, function keys from 36, then Insert
    // at 48, the layout keys at 51 to 56, and Space last at 81.
    ASSERT_EQ(codes.size(), 82u);
    EXPECT_EQ(codes[0], quint32('A'));
    EXPECT_EQ(codes[26], quint32('0'));
    EXPECT_EQ(codes[36], VK_F1);
    EXPECT_EQ(codes[48], VK_INSERT);
    // The six layout keys of "<", ">", "[", "]", "@" and "\".
    EXPECT_EQ((std::vector<quint32>(codes.begin() + 51, codes.begin() + 57)),
              (std::vector<quint32>{0xBC, 0xBE, 0xDB, 0xDD, '2', 0xDC}));
    EXPECT_EQ(codes[81], VK_SPACE);
}

TEST(KeyTableTexts, ToolAndMarkCommands)
{
    // Tool ids lie in two separate ranges: 32851 to 32870 are tools 1 to 20 and 32989 to 33018 are
    // 21 to 50, as 33018 - 32989 + 21 = 50. Ids just outside give 0.
    EXPECT_EQ(GetToolNumber(32851), 1);
    EXPECT_EQ(GetToolNumber(32870), 20);
    EXPECT_EQ(GetToolNumber(32989), 21);
    EXPECT_EQ(GetToolNumber(33018), 50);
    EXPECT_EQ(GetToolNumber(32871), 0);
    EXPECT_EQ(IsToolCommandId(32988), 0);
    EXPECT_EQ(IsMarkNavigationCommand(33766), 1);
    EXPECT_EQ(IsMarkNavigationCommand(33767), 0);
    EXPECT_EQ(GetMarkCommandPlaceholderText(33769), u"次のマークyへ"_s);
    const CAccTblManeger table;
    // The last flag puts the group name in front: with it the text is group, colon, item, and
    // without it the item alone. An id that is no mark command gives an empty text.
    EXPECT_EQ(table.GetMarkCommandText(33765, true, true), u"次のマークへ : すべて"_s);
    EXPECT_EQ(table.GetMarkCommandText(33766, true, false), u"すべて"_s);
    EXPECT_EQ(table.GetMarkCommandText(33111, true, true), QString());
    // While a recording runs the menu item offers to end it. The argument decides whether the
    // access key is part of the text.
    const ScopedSetting<bool> recording(TheMacroRecordingFlags().recording, true);
    EXPECT_EQ(GetRecordMenuText(true), u"操作の記録終了(&R)"_s);
    EXPECT_EQ(GetRecordMenuText(false), u"操作の記録終了"_s);
}

TEST(KeyTableTexts, TheExtendedCommandTables)
{
    const CAccTblManeger table;
    EXPECT_EQ(table.MailExtCommands().size(), 129u);
    // The first flag keeps the access key "(&A)", the second appends the key after a tab. With
    // both off only the plain name is left.
    EXPECT_EQ(table.GetCommandTextWithKey2(33705, true, true), u"メールを読む : 次の未読へ(&A)\tSpace"_s);
    EXPECT_EQ(table.GetCommandTextWithKey2(33705, false, false), u"メールを読む : 次の未読へ"_s);
    EXPECT_EQ(table.GetCommandTextWithKey2(35227, true, false), u"アカウント/フォルダタブ20表示(&20)"_s);
    {
        // The language switch selects the composer's command table, 61 entries in Japanese and 4
        // in English, so each language is tested in a block of its own.
        const ScopedSetting<int> japanese(EnglishUiSwitch, 0);
        EXPECT_EQ(table.ComposerExtCommands().size(), 61u);
        EXPECT_EQ(table.GetCommandTextWithKey(32790, true), u"検索文字列入力\tCtrl+F"_s);
        EXPECT_EQ(table.GetCommandTextWithKey(32988, false), u"拡張メニュー20"_s);
    }
    {
        const ScopedSetting<int> english(EnglishUiSwitch, 1);
        EXPECT_EQ(table.ComposerExtCommands().size(), 4u);
        EXPECT_EQ(table.GetCommandTextWithKey(32850, true), u"Find Next\tAlt+N"_s);
        EXPECT_EQ(table.GetCommandTextWithKey(33021, false), QString());
    }
    EXPECT_EQ(table.GetEntryDescription(5), u"[拡張コマンド : 検索文字列入力]"_s);
    // An index beyond the entries gives an empty text, not a read past the end.
    EXPECT_EQ(table.GetEntryDescription(200), QString());
}

}  // namespace
