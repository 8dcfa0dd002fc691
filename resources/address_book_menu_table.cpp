/*
 * Holds the address book's menus as one flat constant list. A Popup entry opens a menu, the
 * entries after it belong to that menu, and an End closes it, so the three menus need three pairs
 * of Popup and End. The order of the lines is the order of the items.
 */
#include "resources/menu_table.h"

namespace {

// Menu 394 with its accelerators; the group sub-menu of 編集 is filled when it opens.
constexpr MenuEntry kAddressBookMenu[] = {
    {MenuEntryKind::Popup, 0, u"ファイル(&F)", nullptr},
    {MenuEntryKind::Command, 35254, u"新規アドレス(&N)...", "Ctrl+N"},
    {MenuEntryKind::Command, 35253, u"新規グループ(&G)...", nullptr},
    {MenuEntryKind::Command, 35252, u"新規アドレス帳(&B)...", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 35261, u"上書き保存(&S)", "Ctrl+S"},
    {MenuEntryKind::Command, 33848, u"ニックネーム(&M)...", nullptr},
    {MenuEntryKind::Command, 35265, u"LDAP設定(&L)...", nullptr},
    {MenuEntryKind::Command, 35267, u"インポート(&I)...", nullptr},
    {MenuEntryKind::Command, 35268, u"エクスポート(&E)...", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 35250, u"保存して閉じる(&O)", "Ctrl+O"},
    {MenuEntryKind::Command, 35262, u"閉じる(&C)", nullptr},
    {MenuEntryKind::End, 0, nullptr, nullptr},
    {MenuEntryKind::Popup, 0, u"編集(&E)", nullptr},
    {MenuEntryKind::Command, 35255, u"名前の変更(&R)...", nullptr},
    {MenuEntryKind::Command, 35256, u"すべて選択(&A)", "Ctrl+A"},
    {MenuEntryKind::Command, 33098, u"削除(&D)", nullptr},
    {MenuEntryKind::Command, 35266, u"検索(&S)...", "Ctrl+F"},
    {MenuEntryKind::Command, 33847, u"プロパティ(&P)...", "Ctrl+P"},
    {MenuEntryKind::End, 0, nullptr, nullptr},
    {MenuEntryKind::Popup, 0, u"表示(&V)", nullptr},
    {MenuEntryKind::Command, 35260, u"オプション(&O)...", nullptr},
    {MenuEntryKind::Command, 35263, u"アドレス帳ヘルプ(&H)", nullptr},
    {MenuEntryKind::End, 0, nullptr, nullptr},
};

}  // namespace

// The span covers 25 entries and takes its length from the array, so a line added to the table
// needs no count changed elsewhere.
std::span<const MenuEntry> AddressBookMenuTable()
{
    // The array has static storage, so the span stays valid until the program ends.
    return kAddressBookMenu;
}
