#pragma once
// A QMenu built from a menu table: pop-ups nest, separators stand, and each command becomes an
// action carrying its id as data and "command-<id>" as object name, so the window that shows the
// menu runs the chosen id as it runs its menu bar's.

#include "resources/menu_table.h"

#include <functional>
#include <span>

class QAction;
class QMenu;

// `shape`, when given, finishes each command's action (icon, enabled state).
void FillMenuFromTable(QMenu& menu, std::span<const MenuEntry> table,
                       const std::function<void(QAction&, const MenuEntry&)>& shape = {});
