#pragma once
// The main window's commands that edit the reject list and the spam list in their dialogs.

class CTesmoApp;

inline constexpr int kRejectListCommand = 35233;
inline constexpr int kSpamListCommand = 35282;

// Refused with message 59761 while a send or receive runs, so that no receive thread reads a list
// while it is edited. On OK the list, its mode and switches go back, the list file is saved and
// the settings are stored.
void RunRejectListCommand(CTesmoApp& app);
void RunSpamListCommand(CTesmoApp& app);
