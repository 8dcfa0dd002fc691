#pragma once
// The frame's whole-folder maintenance commands: compaction (of the shown folder, or of a range of
// folders chosen in a dialog) and the deletion of duplicate messages, each duplicate kept in the
// trash. They drive the message list and the folder tree of the mail window.

#include <QString>
#include <QStringList>

// The ranges of both commands: the list's folder, the tree's selected folder and those below it,
// the current account's folders, every used account's folders.
enum FolderRange : int {
    kRangeShownFolder = 0,
    kRangeSelectedAndBelow = 1,
    kRangeCurrentAccount = 2,
    kRangeAllAccounts = 3,
};

// Every folder of the account: the folder files under its folder.
QStringList FoldersOfAccount(int account);
// The folders of the range, in the tree's order of accounts for every account.
QStringList FoldersInRange(int range);

// Compaction while the list shows a folder and no transfer, selective receive, tour or dial-up
// runs. The list's selection does not matter: a row stays selected after every deletion.
bool CompactionAllowed();
// "コンパクション": asks the range (CompactionTarget), then compacts it.
void OnCompaction();
// Compacts the list's folder.
void OnCompactCurrentFolder();
// Each folder's thread index is dropped and its mailbox rewritten without the deleted messages;
// the status bar shows the folder. A folder that cannot be rewritten beeps and ends the run; Esc
// ends it between two folders.
// False when it ended early.
bool CompactFolders(int range);

// "重複メッセージの削除": asks the range and whether sizes must match, then deletes.
void OnDeleteDuplicates();
// Every folder of the range but the trash of its account. False when a folder was cancelled.
bool DeleteDuplicatesInScope(int range);
// The duplicates of the folder go: each copied into the trash first (none when the folder is the
// trash), one whose copy fails stays. 1 when done, 0 when cancelled.
int DeleteDuplicatesInFolder(const QString& folder, const QString& trash);
