#pragma once
// The plug-ins' event numbers that the program sends, and the command ids their menu items take.

// A menu is about to show: the plug-ins may add their items (the menu as an opaque handle).
inline constexpr int PluginEventMenuShown = 1001;
// New mail was received: the count and the messages' parallel lists.
inline constexpr int PluginEventNewMail = 1011;
// The command ids of plug-in menu items; the first twenty are never a plug-in's command.
inline constexpr int kFirstPluginCommand = 35000;
inline constexpr int kFirstUsablePluginCommand = 35020;
inline constexpr int kLastPluginCommand = 35199;
// The menu kinds of the menu-building event: the mail window's menus and a composition's.
inline constexpr int kPluginMenuKindMailWindow = 3;
inline constexpr int kPluginMenuKindComposer = 7;
