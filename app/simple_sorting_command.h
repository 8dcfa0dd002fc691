#pragma once
// The folder tree's simple-sorting command: the folder's addresses in CSmDistDialog, with the
// senders of the messages selected in the list offered as new ones; after OK the list is saved
// and, when asked, the selected messages are sorted at once.

#include <QString>

class QWidget;

// 1 after OK, 0 otherwise (refused while communicating: 59761).
int OnSimpleSortingSettings(const QString& folder, QWidget* parent = nullptr);
