/*
 * Constant table of the tray menu's rows, split in two by a separator and handed out as a
 * read-only view that stays valid throughout the run.
 */
#include "resources/menu_table.h"

namespace {

constexpr MenuEntry kTrayMenu[] = {
    {MenuEntryKind::Command, 33726, u"新規メッセージ(&M)", nullptr},
    {MenuEntryKind::Command, 33727, u"メールの受信(&R)", nullptr},
    {MenuEntryKind::Command, 33729, u"巡回して受信(&U)", nullptr},
    {MenuEntryKind::Separator, 0, nullptr, nullptr},
    {MenuEntryKind::Command, 33730, u"元のサイズに戻す(&B)", nullptr},
    {MenuEntryKind::Command, 33728, u"終了(&X)", nullptr},
};

}  // namespace

std::span<const MenuEntry> TrayMenuTable()
{
    return kTrayMenu;
}
