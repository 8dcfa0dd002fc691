#pragma once
// The main window's commands that edit the reject list and the spam list in their dialogs.

#include "shell/rule_list_dialogs.h"

class CTesmoApp;

inline constexpr int kRejectListCommand = 35233;
inline constexpr int kSpamListCommand = 35282;

// Refused with message 59761 while a send or receive runs, so that no receive thread reads a list
// while it is edited. On OK the list, its mode and switches go back, the list file is saved and
// the settings are stored.
// newEntries, when given, are offered in the add dialog, which opens at once over the list (each
// text cut to the longest an entry holds). 1 on OK, else 0.
int OpenRejectListDialog(CTesmoApp& app, const FilterFieldTexts* newEntries);
int OpenSpamListDialog(CTesmoApp& app, const FilterFieldTexts* newEntries);
// The menu commands: the dialogs with nothing offered.
void RunRejectListCommand(CTesmoApp& app);
void RunSpamListCommand(CTesmoApp& app);

// The frame's list commands reach the dialogs through this.
class AppRuleListDialogs final : public RuleListDialogs {
public:
    explicit AppRuleListDialogs(CTesmoApp& app) : app_(app) {}
    int OpenRejectListDialog(const FilterFieldTexts* newEntries) override;
    int OpenSpamListDialog(const FilterFieldTexts* newEntries) override;

private:
    CTesmoApp& app_;
};
