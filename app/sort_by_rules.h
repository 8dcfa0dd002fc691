#pragma once
// Sorting stored mail by the current account's rules now: the inbox, the sent folder, both, the
// list's folder or its selected messages. A rule's target gets a copy of the message, which then
// leaves its folder; marks are set in place.

#include <QString>

// "振り分け": on an IMAP4 account a message; else the dialog, the settings stored, the run.
void OnSortByRules();
// The folder's unread messages through the rule set DistTypeForLocal. A move goes only to a
// folder other than this one whose status file exists and whose account is not IMAP4. Nothing
// with none of the three actions; a damaged index leaves the folder as it is (59750). The number
// of messages moved, -1 when the folder could not be sorted.
// With simpleSorting, a message the rules do not move goes where the simple-sorting list says.
int SortFolderByRules(const QString& folder, bool move, bool mark, bool sound, bool simpleSorting = false);
// The same over the list's selected messages, read or unread, when the folder is the list's.
int SortSelectedByRules(const QString& folder, bool move, bool mark, bool sound, bool simpleSorting = false);
