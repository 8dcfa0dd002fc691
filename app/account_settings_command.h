#pragma once
// The main window's account commands: the account settings sheet on the current account, and a
// new account made in the first free slot and then shown in the same sheet.

#include "extensions/menu_tool_manager.h"

class AccountSettingsSheet;

// The sheet of the running program, with its pages and the page it last closed on.
AccountSettingsSheet& TheAccountSettingsSheet();

// Command 33150: the sheet on the current account.
void RunAccountSettingsCommand();
// Commands 34486 and 34487: the same sheet opened at its sorting-rules page or its server-filter
// page; on its first page when that page is not part of the sheet.
inline constexpr int kSortingSettingsCommand = 34486;
inline constexpr int kFilterSettingsCommand = 34487;
void RunAccountSettingsAtPage(int pageId);
// Command 33110: the first unused account slot becomes a new account, made the current account
// with its folders created and shown in the folder tree, and the sheet opens on it. With every
// slot in use, or while the sheet could not open, a beep and nothing else; when the account's
// folder cannot be made, a message and nothing else.
void OnNewAccount();
