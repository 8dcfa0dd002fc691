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
// right button on a folder; empty for none).
void OpenSortingRulesPage(const QString& folder);
// The sheet opened on the server-filter page. Commands 34486 振り分け設定 and 34487 フィルタ設定 (the
// list's pop-up menu) open these two.
void OpenServerFilterPage();
inline constexpr int kSortingRulesCommand = 33106;
// Command 33106: the sorting-rule page alone, in a dialog of its own; IDOK or IDCANCEL.
int RunSortingRulesAlone();
