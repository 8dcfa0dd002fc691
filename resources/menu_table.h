#pragma once
// The main window's menu bar as the resource script would hold it: pop-up menus with their texts
// and mnemonics, the command items with their ids, texts and shortcut keys, separators, and the
// place where the recent files are listed when the menu opens. Data only: the application builds
// the bar from it and dispatches the ids.

#include <span>

enum class MenuEntryKind {
    Popup,    // opens a pop-up menu; the entries up to its End are its items
    End,      // closes the innermost open pop-up
    Command,  // an item with a command id
    Separator,
    RecentFiles,  // the recent files, ids kFirstRecentFile on, as many as are listed
    WindowList,   // the open compositions, ids kFirstWindowListCommand on, as many as are open
};

struct MenuEntry {
    MenuEntryKind kind;
    int id;                // the command id of a Command (the first id of RecentFiles), else 0
    const char16_t* text;  // the item's text with its "&" mnemonic; null for End and Separator
    const char* shortcut;  // a key as QKeySequence writes it ("Ctrl+G"), or null
};

// The recent-file commands: one id per listed file.
inline constexpr int kFirstRecentFile = 57616;
inline constexpr int kLastRecentFile = 57631;
// The window list's commands: one id per open composition (the first twenty).
inline constexpr int kFirstWindowListCommand = 33035;
inline constexpr int kLastWindowListCommand = 33054;
// The context-menu key's command: the active pane opens its own right-click menu.
inline constexpr int kContextMenuCommand = 34377;

std::span<const MenuEntry> MainMenuTable();
// The editor's right-click menus: addresses and message ids (173), URLs (220).
std::span<const MenuEntry> AddressPopupMenuTable();
std::span<const MenuEntry> UrlPopupMenuTable();

// Menu 170: the tab bar's menu of a composition tab (the items of its first pop-up, in order).
std::span<const MenuEntry> WindowBarMenuTable();

// Menu 217: the tray icon's menu ("アイコン"), its items in order.
std::span<const MenuEntry> TrayMenuTable();

// Menu 174: the folder tree's context menu (its first pop-up's items, in order).
std::span<const MenuEntry> TreeContextMenuTable();

// Menu 394: the address-book window's menu bar (its pop-ups in order) with its accelerators.
std::span<const MenuEntry> AddressBookMenuTable();
