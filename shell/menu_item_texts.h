#pragma once
// The texts of menu items that the key table does not name: a few commands of the context menus,
// the Help menu's links, and the submenus that stand for a choice (move or copy, the board's and
// the newsgroup's) by their item data.

#include <QString>
#include <QStringList>

// The item data of the submenus that are named by what they stand for.
inline constexpr int kMoveOrCopyPseudoItem = 21;
inline constexpr int kBoardPseudoItem = 22;
inline constexpr int kNewsgroupPseudoItem = 23;
inline constexpr int kFirstPluginPseudoItem = 24;
inline constexpr int kLastPseudoItem = 223;

// A link's name for 34690 + i (i below the link count), one of the built-in commands' texts, else
// empty. Plug-in commands have no name while no plug-in host is built.
QString GetBuiltinCommandText(int id);
// 0 to 20 the submenu's text from submenuTexts; 21 "移動(&M)" when the move menu moves by default,
// else "コピー(&C)"; 22 and 23 the board's and the newsgroup's submenu; else empty (no plug-in
// submenus while no plug-in host is built).
QString GetPseudoItemText(int data, const QStringList& submenuTexts = {});
