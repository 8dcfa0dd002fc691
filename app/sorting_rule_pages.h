#pragma once
// The account sheet's sorting-rule page (振り分け) and server-filter page (フィルタ): the rules
// windows of the rules subsystem, filled from the current account's rules and sound and mark
// names, with the program's file dialogs for export and import; after OK their rules replace the
// current account's and are saved with its settings file.

#include <QString>

#include <memory>

class AccountSheetPage;

std::unique_ptr<AccountSheetPage> MakeDistSheetPage();
std::unique_ptr<AccountSheetPage> MakeWallSheetPage();

// The sheet opened on the sorting-rule page, the folder preselected as the target (Alt with the
// right button on a folder).
void OpenSortingRulesPage(const QString& folder);
inline constexpr int kSortingRulesCommand = 33106;
// Command 33106: the sorting-rule page alone, in a dialog of its own; IDOK or IDCANCEL.
int RunSortingRulesAlone();
