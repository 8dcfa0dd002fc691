#pragma once
// The range of folders an operation runs over, shared by the duplicate-deletion and compaction
// dialogs: a drop-down list whose index is the range.

class QComboBox;
class QWidget;

enum FolderRange : int {
    CurrentFolderRange = 0,
    CurrentAndSubfoldersRange = 1,
    CurrentAccountRange = 2,
    AllAccountsRange = 3,
};

// The drop-down list of the four ranges, with the control id as its object name.
QComboBox* MakeFolderRangeList(int id, QWidget* parent);

// A range as it is stored: no selection (-1) is kept as the current folder.
int StoredFolderRange(int range);
