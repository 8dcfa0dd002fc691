/*
 * Exercises the move menu's data without its windows: the stored section, the menu items built
 * from it, the lookup of a target folder and the edits of a group. Most tests load the full
 * fixture through Loaded, act on the groups and compare plain values or bytes. PopupItems and
 * SubmenuItems reflect the last BuildMenu, so a test calls it after changing the groups and before
 * reading them. The last test works on the shared TheMoveManager and puts its groups back.
 */
#include "mail/move_manager.h"

#include "fake_menu_services.h"
#include "foundation/program_data_file.h"
#include "support/modal_recorder.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray MoveMenuSection(const char* name)
{
    return ReadAll(QString::fromUtf8(KORVI_TEST_DATA "/") + QLatin1String(name));
}

// Writes into a fixed buffer and returns a byte array of its own, since the buffer ends with this
// function. The returned size must agree with what the writer counted.
QByteArray Written(const CMoveManeger& menu)
{
    std::vector<char> room(16384);
    DataFileWriter out(room);
    const qsizetype size = menu.WriteSection(out);
    EXPECT_EQ(size, out.Size());
    return out.Written().toByteArray();
}

// ReadSection returns the bytes it consumed, so equality with the file's size proves that nothing
// was left over. EXPECT is used because gtest's ASSERT macros need a function returning void.
CMoveManeger Loaded(const char* fixture)
{
    CMoveManeger menu;
    const QByteArray section = MoveMenuSection(fixture);
    EXPECT_EQ(menu.ReadSection(section), section.size());
    return menu;
}

using Kind = MoveMenuItem::Kind;

MoveMenuItem Command(int command, const QString& text)
{
    // Items are compared whole, so unused fields matter too: -1 stands for no submenu group, and
    // separators and submenus carry command 0.
    return {Kind::Command, command, text, -1};
}

MoveMenuItem Separator()
{
    return {Kind::Separator, 0, {}, -1};
}

MoveMenuItem Submenu(const QString& title, int group)
{
    return {Kind::Submenu, 0, title, group};
}

}  // namespace

TEST(MoveManager, EmptyGroupsWriteThePublishedEmptySection)
{
    const CMoveManeger menu;
    EXPECT_EQ(Written(menu), MoveMenuSection("move-menu-empty.bin"));
}

TEST(MoveManager, FullSectionReadsAndWritesBackByteForByte)
{
    const QByteArray section = MoveMenuSection("move-menu-full.bin");
    // Measuring comes first: a size of 0 would mean the section is refused, and the checks below
    // would say little.
    ASSERT_EQ(CMoveManeger::GetSectionSize(section, section.size()), section.size());
    const CMoveManeger menu = Loaded("move-menu-full.bin");
    EXPECT_EQ(menu.groups[0].title, u"仕事"_s);
    EXPECT_EQ(menu.groups[0].count, 3);
    EXPECT_EQ(menu.groups[0].folders[2], u"Account1/受信/プロジェクト.ctx"_s);
    // An entry with an empty name is a separator; it still takes a place in the count of 3.
    EXPECT_TRUE(menu.groups[0].names[1].isEmpty());
    EXPECT_EQ(menu.groups[2].names[0], u"家族"_s);
    EXPECT_EQ(Written(menu), section);
}

TEST(MoveManager, SectionMeasureRefusesWhatBreaksTheLayout)
{
    const QByteArray full = MoveMenuSection("move-menu-full.bin");
    // One group with one pair: title "a", count 1, name, folder.
    const QByteArray oneGroup = Word(1) + Str(u"a"_s) + Word(1) + Str(u"名"_s) + Str(u"Account1/x.ctx"_s);
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype expected;
    };
    // An expected 0 means refused; otherwise the result is the section's size in bytes. The cuts
    // follow the layout: a number takes 4 bytes and text is UTF-16 with a 2-byte zero. An empty
    // group is thus 2 + 4 = 6 bytes, which makes the 21 groups well formed apart from their
    // number. "count cut" keeps the group count (4), the title "a" with its zero (4) and half of
    // the entry count (2).
    const Case cases[] = {
        {"no groups", MoveMenuSection("move-menu-zero-groups.bin"), 0},
        {"21 groups", Word(21) + QByteArray(21 * 6, 0), 0},
        {"negative groups", Word(-1), 0},
        {"21 entries", MoveMenuSection("move-menu-21-entries.bin"), 0},
        {"negative entries", Word(1) + Str(u""_s) + Word(-1), 0},
        {"one group", oneGroup, oneGroup.size()},
        {"folder without its zero", oneGroup.left(oneGroup.size() - 1), 0},
        {"count cut", oneGroup.left(4 + 4 + 2), 0},
        {"fewer groups than declared", full.left(full.size() - 6), 0},
        {"three bytes", QByteArray(3, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMoveManeger::GetSectionSize(c.bytes, c.bytes.size()), c.expected) << c.name;
    // The array still holds the last byte here; the size passed in must be the limit, not the
    // array's own length.
    EXPECT_EQ(CMoveManeger::GetSectionSize(full, full.size() - 1), 0);
}

TEST(MoveManager, MenuShowsOneEntryDirectlyAndLargerGroupsAsSubmenus)
{
    CMoveManeger menu = Loaded("move-menu-full.bin");
    menu.BuildMenu();
    EXPECT_TRUE(menu.HasPopup());
    EXPECT_TRUE(menu.HasSubmenus());
    // Group 0 (3 entries) and group 3 (2 entries) as submenus, group 1 (empty) skipped, group 2
    // (one entry) directly with its own command 33851 + 20 * 2.
    const std::vector<MoveMenuItem> popup = {Submenu(u"仕事"_s, 0), Command(33891, u"家族"_s), Submenu(u"Lists"_s, 3)};
    EXPECT_EQ(menu.PopupItems(), popup);
    // A command is 33851 + 20 * group + index. The separator uses up index 1 without a command, so
    // the third entry gets 33853, not 33852.
    const std::vector<MoveMenuItem> work
        = {Command(33851, u"請求書"_s), Separator(), Command(33853, u"プロジェクト"_s)};
    EXPECT_EQ(menu.SubmenuItems(0), work);
    // Group 3 starts at 33851 + 20 * 3 = 33911.
    const std::vector<MoveMenuItem> lists = {Command(33911, u"korvi-dev"_s), Command(33912, u"announce"_s)};
    EXPECT_EQ(menu.SubmenuItems(3), lists);
    // Group 2 has its single entry in the pop-up itself, so it gets no submenu items.
    EXPECT_TRUE(menu.SubmenuItems(2).empty());
}

TEST(MoveManager, MenuCommandsSpanTheirRangeAndEmptyMenusSayUnregistered)
{
    CMoveManeger menu;
    menu.BuildMenu();
    // The placeholder's 34252 lies outside the entry commands, which end at 34250.
    EXPECT_EQ(menu.PopupItems(), std::vector<MoveMenuItem>{Command(34252, u"未登録"_s)});

    // A lone separator is still an entry: the pop-up shows it, not "未登録".
    menu.groups[5].count = 1;
    menu.BuildMenu();
    EXPECT_EQ(menu.PopupItems(), std::vector<MoveMenuItem>{Separator()});

    for (MoveMenuGroup& group : menu.groups) {
        group.title = u"g"_s;
        group.count = kMoveMenuEntryCount;
        group.names.fill(u"n"_s);
    }
    menu.BuildMenu();
    EXPECT_EQ(menu.SubmenuItems(0).front().command, 33851);
    // The last entry of the last group: 33851 + 20 * 19 + 19 = 34250.
    EXPECT_EQ(menu.SubmenuItems(19).back().command, 34250);
    // Rebuilding drops the old items.
    menu.groups = {};
    menu.BuildMenu();
    EXPECT_EQ(menu.PopupItems().size(), 1u);
    EXPECT_TRUE(menu.SubmenuItems(0).empty());
}

TEST(MoveManager, TargetFolderIsTheFullPathOfAnExistingFolder)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // The groups store folders relative to the data folder, so the path given here ends in a slash
    // and the stored part can simply follow it.
    FakeMenuServices services(data.path() + u'/');
    ModalRecorder boxes;
    ASSERT_TRUE(QDir(data.path()).mkpath(u"Account1/受信"_s));
    // An empty file is enough for the folder to exist. The fixture's third folder is left
    // uncreated for the last check.
    WriteAll(data.filePath(u"Account1/受信/請求書.ctx"_s), QByteArray());
    const CMoveManeger menu = Loaded("move-menu-full.bin");

    EXPECT_EQ(menu.GetTargetFolder(0, 0), data.path() + u"/Account1/受信/請求書.ctx"_s);
    EXPECT_EQ(boxes.count(), 0);

    // Separator, past the count, groups out of range: empty, silently.
    for (auto [group, index] : {std::pair{0, 1}, {0, 3}, {0, -1}, {1, 0}, {20, 0}, {-1, 0}})
        EXPECT_TRUE(menu.GetTargetFolder(group, index).isEmpty()) << group << "," << index;
    EXPECT_EQ(boxes.count(), 0);

    // A folder that vanished: message 59652 with its display path, and nothing to move to.
    EXPECT_TRUE(menu.GetTargetFolder(0, 2).isEmpty());
    // ASSERT, because front() below needs at least one recorded text.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().front(), u"仕事用/受信/プロジェクト がありません。"_s);
}

TEST(MoveManager, EntryEditingSwapsAndRemovesWithinTheGroup)
{
    CMoveManeger menu = Loaded("move-menu-full.bin");
    const MoveMenuGroup original = menu.groups[0];

    menu.MoveEntryUp(0, 0);    // first: nothing
    menu.MoveEntryDown(0, 2);  // last: nothing
    menu.MoveEntryDown(0, 5);  // past the count: nothing
    EXPECT_EQ(menu.groups[0], original);

    // The entries swap with name and folder together: the separator moves up to 0 and 請求書 down to
    // 1. MoveEntryUp on 1 then undoes it exactly.
    menu.MoveEntryDown(0, 0);
    EXPECT_TRUE(menu.groups[0].names[0].isEmpty());
    EXPECT_EQ(menu.groups[0].names[1], u"請求書"_s);
    EXPECT_EQ(menu.groups[0].folders[1], u"Account1/受信/請求書.ctx"_s);
    menu.MoveEntryUp(0, 1);
    EXPECT_EQ(menu.groups[0], original);

    // The later entries close the gap, so the separator lands at 0 and プロジェクト at 1. The slot they
    // vacate, index 2, must be cleared and not keep a stale copy.
    menu.DeleteEntry(0, 0);
    EXPECT_EQ(menu.groups[0].count, 2);
    EXPECT_TRUE(menu.groups[0].names[0].isEmpty());
    EXPECT_EQ(menu.groups[0].names[1], u"プロジェクト"_s);
    EXPECT_TRUE(menu.groups[0].names[2].isEmpty());
    EXPECT_TRUE(menu.groups[0].folders[2].isEmpty());
    menu.DeleteEntry(0, 2);  // past the count
    EXPECT_EQ(menu.groups[0].count, 2);

    CMoveManeger copy;
    copy.CopyGroups(menu.groups);
    EXPECT_EQ(copy.groups, menu.groups);
}

TEST(MoveManager, InstalledMenuIsTheOwnerOfItsDataFileSection)
{
    InstallMoveMenuDataFileSection();
    // Installing nullptr hands back the owner set on the line before, which lets the test call it
    // directly.
    DataFileSection* owner = InstallDataFileSection(ForeignSection::MoveMenu, nullptr);
    ASSERT_NE(owner, nullptr);
    const QByteArray full = MoveMenuSection("move-menu-full.bin");
    EXPECT_EQ(owner->Measure(MoveMenuSection("move-menu-21-entries.bin")), 0);
    EXPECT_EQ(owner->Measure(full), full.size());

    // The menu is shared by the whole test program. Only EXPECT checks follow, so the restoring
    // CopyGroups at the end is reached even when one fails.
    const MoveMenuGroups before = TheMoveManager().groups;
    EXPECT_EQ(owner->Read(full), full.size());
    EXPECT_EQ(TheMoveManager().groups[3].title, u"Lists"_s);
    std::vector<char> room(16384);
    DataFileWriter out(room);
    EXPECT_EQ(owner->Write(out), full.size());
    EXPECT_EQ(out.Written().toByteArray(), full);
    TheMoveManager().CopyGroups(before);
}
