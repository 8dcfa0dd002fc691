/*
 * Constant table of the folder tree's context menu, kept flat: a Popup row starts a submenu and
 * the End row closes it, so nesting lives in the order of the rows alone. Separators split the
 * commands into groups, inside the submenu as well as outside it. TreeContextMenuTable hands out
 * the array as a read-only span without copying it.
 */
#include "resources/menu_table.h"

namespace {

// Moving a row across the Popup or End row changes the menu it belongs to; the IMAP4 row after End
// is back at the top level.
constexpr MenuEntry kTreeContextMenu[] = {
    {MenuEntryKind::Command, 33089, u"新規メッセージ(&M)...", nullptr},
    {MenuEntryKind::Command, 33128, u"新規フォルダ(&N)", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 33131, u"削除(&D)", nullptr},
    {MenuEntryKind::Command, 33717, u"名前の変更(&R)", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 35237, u"修復(&V)", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 33184, u"ごみ箱を空にする(&E)", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 33716, u"フォルダプロパティ(&P)...", nullptr},
    {MenuEntryKind::Command, 35296, u"簡易振り分け設定(&K)...", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 35203, u"タブバーへ追加(&A)...", nullptr},
    {MenuEntryKind::Command, 33850, u"移動メニューへ追加(&S)...", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Popup, 0, u"この掲示板から(&B)", nullptr},
    {MenuEntryKind::Command, 34666, u"メッセージを受信(&R)", nullptr},
    {MenuEntryKind::Command, 34667, u"ブラウザで開く(&O)", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 34680, u"bbxをエディタで開く(&E)", nullptr},
    {MenuEntryKind::Command, 34681, u"bbxをKorviで開く(&M)", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 34404, u"掲示板グループ(&K)...", nullptr},
    {MenuEntryKind::End, 0, nullptr, nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 35235, u"IMAP4サーバーから再読込み(&E)", nullptr},
};

}  // namespace

std::span<const MenuEntry> TreeContextMenuTable()
{
    return kTreeContextMenu;
}
