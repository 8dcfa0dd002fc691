// The extended menus' two sections of the second data file, against bytes laid out here
// (little-endian u32, UTF-16LE strings with a 0 unit, one access-key byte per item), and the
// validators' refusals.

#include "extensions/ext_menu_manager.h"

#include "foundation/program_data_file.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The value is turned to little-endian before its bytes are taken, so the result is the same on
// any host: 33091 (0x8143) gives 43 81 00 00.
QByteArray MenuWord(quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), 4);
}

// Each UTF-16 unit goes out low byte first and a 0 unit closes the text, so an empty string still
// takes 2 bytes and 返信 takes 6.
QByteArray MenuText(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

// Runs a section writer against a 64 KB buffer and checks that the length it returns is what the
// writer object counted. The bytes are copied out, since the buffer dies with this call.
template <typename Write>
QByteArray MenuBytesWritten(Write write)
{
    std::vector<char> room(64 * 1024);
    DataFileWriter out(room);
    const qsizetype length = write(out);
    EXPECT_EQ(length, out.Size());
    return out.Written().toByteArray();
}

TEST(ExtMenus, SectionsByteForByte)
{
    CExtMenuManeger menus;
    menus.menus[0].title = u"返信"_s;
    menus.menus[0].delay = 300;
    menus.menus[0].count = 3;
    menus.menus[0].commands = {33091, kExtMenuSeparator, kExtMenuMacroItem};
    menus.menus[0].accessKeys = {'R', 0, 'M'};
    menus.itemTexts[0][2] = u"挨拶"_s;
    menus.menus[2].title = u"ツール"_s;

    // Each item is a 4-byte command followed by its key byte, with no padding, so menu 0 takes 6 +
    // 4 + 4 + 3 * 5 = 29 bytes. The zero key is built with a length, because an empty C string
    // would add nothing.
    QByteArray expectedMenus = MenuWord(20) + MenuText(u"返信"_s) + MenuWord(300) + MenuWord(3) + MenuWord(33091) + "R"
                               + MenuWord(kExtMenuSeparator) + QByteArray(1, '\0') + MenuWord(kExtMenuMacroItem) + "M";
    // The text section has a string for every item of menu 0, not just for the macro: the command
    // and the separator hold their places with empty ones.
    QByteArray expectedTexts = MenuWord(20) + MenuWord(3) + MenuText({}) + MenuText({}) + MenuText(u"挨拶"_s);
    // The other nineteen menus are written even when empty: 10 bytes each in the menu section if
    // untitled, and a lone zero count in the text section.
    for (int m = 1; m < 20; ++m) {
        expectedMenus += MenuText(m == 2 ? u"ツール"_s : QString()) + MenuWord(0) + MenuWord(0);
        expectedTexts += MenuWord(0);
    }
    const QByteArray menuBytes = MenuBytesWritten([&](DataFileWriter& out) { return menus.WriteMenuSection(out); });
    const QByteArray textBytes = MenuBytesWritten([&](DataFileWriter& out) { return menus.WriteItemTextSection(out); });
    EXPECT_EQ(menuBytes.toHex(), expectedMenus.toHex());
    EXPECT_EQ(textBytes.toHex(), expectedTexts.toHex());
    EXPECT_EQ(ValidateExtMenuSection(menuBytes, menuBytes.size()), menuBytes.size());
    EXPECT_EQ(ValidateExtMenuTextSection(textBytes, textBytes.size()), textBytes.size());

    CExtMenuManeger read;
    // The four extra bytes must be neither counted nor refused: the reader reports where its own
    // section ends.
    EXPECT_EQ(read.ReadMenuSection(menuBytes + "tail"), menuBytes.size());
    EXPECT_EQ(read.ReadItemTextSection(textBytes), textBytes.size());
    EXPECT_EQ(read.GetMenuTitle(0), u"返信"_s);
    EXPECT_EQ(read.GetMenuTitle(2), u"ツール"_s);
    EXPECT_TRUE(read.GetMenuTitle(20).isEmpty());
    EXPECT_EQ(read.menus[0].commands[1], kExtMenuSeparator);
    EXPECT_EQ(read.menus[0].accessKeys[2], 'M');
    EXPECT_EQ(read.itemTexts[0][2], u"挨拶"_s);
}

TEST(ExtMenus, ValidatorsRefuseBrokenSections)
{
    // 21 bytes in all: 4 for the menu count, 4 for the title, 4 for the delay, 4 for the item
    // count and 5 for the item.
    const QByteArray oneMenu = MenuWord(1) + MenuText(u"a"_s) + MenuWord(0) + MenuWord(1) + MenuWord(33091) + "A";
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype length;
    };
    // A refusal is 0, an acceptance the section's length. The cases with excess counts bring
    // enough zero bytes for what they announce (21 empty menus need 210 of the 400, 21 items
    // exactly 105), so the count itself must cause the refusal.
    const Case menuCases[] = {
        {"one menu", oneMenu, oneMenu.size()},
        {"shorter than 13", MenuWord(1) + MenuWord(0), 0},
        {"no menus", MenuWord(0) + QByteArray(12, '\0'), 0},
        {"21 menus", MenuWord(21) + QByteArray(400, '\0'), 0},
        {"item cut short", oneMenu.left(oneMenu.size() - 1), 0},
        {"21 items", MenuWord(1) + MenuText({}) + MenuWord(0) + MenuWord(21) + QByteArray(5 * 21, '\0'), 0},
        {"title without its 0 unit", MenuWord(1) + QByteArray("a\0b\0c\0d\0e\0f\0", 12), 0},
    };
    for (const Case& c : menuCases)
        EXPECT_EQ(ValidateExtMenuSection(c.bytes, c.bytes.size()), c.length) << c.name;

    const QByteArray oneText = MenuWord(1) + MenuWord(1) + MenuText(u"m"_s);
    // Likewise 21 empty texts need 42 bytes and have them, while the cut text lacks only the last
    // byte of its closing 0 unit.
    const Case textCases[] = {
        {"one text", oneText, oneText.size()},
        {"shorter than 5", MenuWord(1), 0},
        {"21 items", MenuWord(1) + MenuWord(21) + QByteArray(2 * 21, '\0'), 0},
        {"text cut short", oneText.left(oneText.size() - 1), 0},
    };
    for (const Case& c : textCases)
        EXPECT_EQ(ValidateExtMenuTextSection(c.bytes, c.bytes.size()), c.length) << c.name;
}

// Menu 3: a command with access key R, a separator, a macro item with key M; menu 5 one command.
CExtMenuManeger MenusForKeys()
{
    CExtMenuManeger menus;
    menus.menus[3].count = 3;
    menus.menus[3].commands = {33091, kExtMenuSeparator, kExtMenuMacroItem};
    menus.menus[3].accessKeys = {'R', 0, 'M'};
    menus.itemTexts[3][2] = u"挨拶"_s;
    menus.menus[5].count = 1;
    menus.menus[5].commands = {33111};
    return menus;
}

TEST(ExtMenus, CountsFirstCommandsAccessKeysAndMacroNames)
{
    const CExtMenuManeger menus = MenusForKeys();
    struct Row {
        const char* name;
        int menu;
        int count;
        quint32 first;
    };
    const Row rows[] = {
        {"several items", 3, 3, 33091},   {"one item", 5, 1, 33111}, {"empty", 0, 0, 0},
        {"past the last menu", 20, 0, 0}, {"negative", -1, 0, 0},
    };
    for (const Row& row : rows) {
        // Starts at a value no row expects, so a call that returned 0 without writing the first
        // command would show.
        quint32 first = 99;
        EXPECT_EQ(menus.GetItemCountAndFirstCommand(row.menu, &first), row.count) << row.name;
        EXPECT_EQ(first, row.first) << row.name;
    }
    // A macro item runs by its own id: 33300 + 20 m + i.
    EXPECT_EQ(menus.GetMenuItemCommand(3, 2), 33300u + 60u + 2u);
    // The menu has three items, so index 3 is past the end and gives the plain macro code rather
    // than an id worked out from the index.
    EXPECT_EQ(menus.GetMenuItemCommand(3, 3), kExtMenuMacroItem);
    EXPECT_EQ(menus.FindAccessKeyCommand(3, 'R'), 33091u);
    // The stored command of a macro item, as the key wait posts it.
    EXPECT_EQ(menus.FindAccessKeyCommand(3, 'M'), kExtMenuMacroItem);
    EXPECT_EQ(menus.FindAccessKeyCommand(3, 'X'), 0u);
    EXPECT_EQ(menus.FindAccessKeyCommand(3, 0), 0u) << "the separator's empty key matches nothing";
    EXPECT_EQ(menus.FindAccessKeyCommand(20, 'R'), 0u);
    // A key typed in lower case on the page is its letter's key; the byte itself (F3's code for
    // "r") is no key of the item.
    CExtMenuManeger typed = MenusForKeys();
    typed.menus[3].accessKeys = {'r', 0, 'a'};
    EXPECT_EQ(typed.FindAccessKeyCommand(3, 'R'), 33091u);
    EXPECT_EQ(typed.FindAccessKeyCommand(3, 'A'), kExtMenuMacroItem);
    EXPECT_EQ(typed.FindAccessKeyCommand(3, 'r'), 0u);
    EXPECT_EQ(menus.GetMacroItemName(3, 2), u"挨拶"_s);
    EXPECT_EQ(menus.GetMacroItemName(3, 0), QString());
    EXPECT_EQ(menus.GetMacroItemName(3, 25), QString());
}

TEST(ExtMenus, PopupRowsTakeCommandTextsMacroNamesAndAccessKeys)
{
    CExtMenuManeger menus = MenusForKeys();
    std::vector<quint32> asked;
    ASSERT_TRUE(menus.BuildExtMenuPopup(3, [&asked](quint32 command) {
        asked.push_back(command);
        return u"返信(&A)"_s;
    }));
    ASSERT_EQ(menus.popup.size(), 3u);
    // The command's own mnemonic gives way to the item's access key.
    EXPECT_EQ(menus.popup[0].text, u"返信(&R)"_s);
    EXPECT_EQ(menus.popup[0].command, 33091u);
    EXPECT_TRUE(menus.popup[1].separator);
    EXPECT_EQ(menus.popup[2].text, u"挨拶(&M)"_s);
    // The row carries the item's running id, 33300 + 20 * 3 + 2, and not the stored macro code
    // that the access-key search returns.
    EXPECT_EQ(menus.popup[2].command, 33362u);
    EXPECT_EQ(asked, std::vector<quint32>{33091}) << "macro items and separators need no command text";
    // An empty menu builds nothing and leaves no rows of the last one behind.
    EXPECT_FALSE(menus.BuildExtMenuPopup(0, {}));
    EXPECT_TRUE(menus.popup.empty());
    EXPECT_FALSE(menus.BuildExtMenuPopup(20, {}));
}

}  // namespace
