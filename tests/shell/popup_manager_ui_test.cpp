// The right-button menus the user composes: built from their lists with access keys, and kept in
// three sections of the second data file, broken sections refused.
#include "shell/popup_manager.h"

#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "tests/support/scoped_setting.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>
#include <QtEndian>

#include <array>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Four bytes per value, least significant first whatever the host's order: Ints({3}) is 03 00 00
// 00.
QByteArray Ints(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (const qint32 value : values) {
        char le[4];
        qToLittleEndian(value, le);
        bytes.append(le, 4);
    }
    return bytes;
}

QStringList Texts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

TEST(PopupManager, TheDefaultListMenuHasItsTwentyOneEntries)
{
    const ScopedSetting<int> move(DefaultMoveOnMoveMenu, 1);
    CPopupManeger popups;
    QMenu* menu = popups.BuildListPopupMenu(nullptr);
    ASSERT_NE(menu, nullptr);
    const QStringList texts = Texts(*menu);
    ASSERT_EQ(texts.size(), 21);
    EXPECT_EQ(texts[0], u"差出人へ返信(&E)"_s);
    EXPECT_EQ(texts[3], u"移動(&M)"_s);
    EXPECT_EQ(texts[2], u"-"_s);
    EXPECT_EQ(texts[20], u"再読込み(&Y)"_s);
    // The setting is read when the menu is built, so the same object now labels entry 3 as copy.
    const ScopedSetting<int> copy(DefaultMoveOnMoveMenu, 0);
    EXPECT_EQ(Texts(*popups.BuildListPopupMenu(nullptr))[3], u"コピー(&C)"_s);
    delete popups.Menu();
}

TEST(PopupManager, AccessKeysGoOnTheirEntriesAndOnlyTheFirstOfAnIdCounts)
{
    CPopupManeger popups;
    popups.editorIds = {57634, CPopupManeger::kSeparator, 57634};
    // Keys pair with ids by position. Building the menu therefore gives the two entries of id
    // 57634 their own keys, K and J, while the lookup by id below stops at the first and gives K.
    popups.editorKeys = {'K', 0, 'J'};
    QMenu* menu = popups.BuildPopupMenu(nullptr);
    EXPECT_EQ(Texts(*menu), (QStringList{u"コピー(&K)"_s, u"-"_s, u"コピー(&J)"_s}));
    EXPECT_EQ(popups.ApplyEditorAccessKey(u"コピー(&C)"_s, 57634, 3), u"コピー(&K)"_s);
    EXPECT_EQ(popups.ApplyEditorAccessKey(u"コピー(&C)"_s, 57635, 3), u"コピー(&C)"_s);
    EXPECT_EQ(popups.ApplyEditorAccessKey(u"x"_s, CPopupManeger::kSeparator, 3), u"x"_s);
    // With the default count an item without an id is the move submenu.
    popups.ResetListDefaults();
    // Entry 3 is the move submenu of the default list. It is looked up with the separator's id, so
    // only the count of 21 tells it apart; with 20 the text comes back unchanged.
    popups.listKeys[3] = 'V';
    EXPECT_EQ(popups.ApplyListAccessKey(u"移動(&M)"_s, CPopupManeger::kSeparator, 21), u"移動(&V)"_s);
    EXPECT_EQ(popups.ApplyListAccessKey(u"移動(&M)"_s, CPopupManeger::kSeparator, 20), u"移動(&M)"_s);
    EXPECT_EQ(popups.IsTrackingEditorMenu(menu), 0);
    delete popups.Menu();
}

TEST(PopupManager, SectionsRoundTripAndBrokenOnesAreRefused)
{
    CPopupManeger popups;
    popups.listIds = {33091, CPopupManeger::kSeparator, 33131};
    popups.listKeys = {'R', 0, 'D'};
    popups.editorIds = {};
    popups.editorKeys = {};
    std::array<char, 512> room{};
    DataFileWriter out(room);
    // Each writer appends to the same buffer and returns its length, 4, 16 and 11 bytes here; the
    // readers below cut their sections by these lengths.
    const qsizetype editor = popups.WriteEditorIds(out);
    const qsizetype list = popups.WriteListIds(out);
    const qsizetype keys = popups.WriteKeys(out);
    const QByteArray written(out.Written().data(), out.Written().size());
    // An id section is a count and its ids, with a separator stored as -1. The keys section holds
    // a count and key bytes for the editor menu, then the same for the list menu. The explicit
    // length 3 keeps the zero byte in the middle.
    EXPECT_EQ(written, Ints({0}) + Ints({3, 33091, -1, 33131}) + Ints({0}) + Ints({3}) + QByteArray("R\0D", 3));

    CPopupManeger read;
    EXPECT_EQ(read.ReadEditorIds(QByteArrayView(written).first(editor)), 4);
    EXPECT_EQ(read.ReadListIds(QByteArrayView(written).sliced(editor, list)), 16);
    EXPECT_EQ(read.ReadKeys(QByteArrayView(written).sliced(editor + list, keys)), 11);
    EXPECT_TRUE(read.editorIds.empty());
    EXPECT_EQ(read.listIds, popups.listIds);
    EXPECT_EQ(read.listKeys, popups.listKeys);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool ids;  // an id section, else the keys section
    };
    // 31 ids are refused though their data is complete, so the count itself is over the limit; the
    // cut-short cases end before the data their count promises.
    const Case broken[] = {
        {"31 ids", Ints({31}) + QByteArray(31 * 4, '\0'), true},
        {"ids cut short", Ints({2, 33091}), true},
        {"no count", QByteArray(3, '\0'), true},
        {"31 editor keys", Ints({31}) + QByteArray(31, 'a') + Ints({0}), false},
        {"list keys cut short", Ints({0, 3}) + QByteArray("ab"), false},
    };
    for (const Case& c : broken) {
        EXPECT_EQ(c.ids ? CPopupManeger::ValidateIds(c.bytes) : CPopupManeger::ValidateKeys(c.bytes), 0) << c.name;
        CPopupManeger kept;
        EXPECT_EQ(c.ids ? kept.ReadListIds(c.bytes) : kept.ReadKeys(c.bytes), 0) << c.name;
        // A refused section leaves the default 21 entries in place instead of a half-read list.
        EXPECT_EQ(kept.listIds.size(), 21u) << c.name;
    }
    // A count of 0 (or below) is an empty menu.
    CPopupManeger empty;
    // 4 is the size of the count alone: an empty section was read, whereas a return of 0 would
    // mean refusal.
    EXPECT_EQ(empty.ReadListIds(Ints({-5})), 4);
    EXPECT_TRUE(empty.listIds.empty());
    QMenu* menu = empty.BuildListPopupMenu(nullptr);
    EXPECT_TRUE(menu->actions().isEmpty());
    delete menu;
}

}  // namespace
