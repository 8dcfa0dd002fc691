#pragma once
// The folder lists behind the jumps between folders, without windows: an account's folder files
// from the disk, put into the order the tree shows them, and the search along that order.

#include <QString>
#include <QStringList>

#include <functional>

// The folder files (".ctx") below the account folder, recursively, at most maxCount.
QStringList ListFolderFilesUnder(const QString& accountFolder, int maxCount);
// The tree's order: the inbox and the sent group (with everything below them), then the trash
// and what is below it, then every other folder; each part sorted without regard to case.
// reorder, when given, runs on the sorted list before it is split into the three parts (the
// news-group and board folders take the order of their lists there).
void SortFolderPathsInTreeOrder(QStringList* paths, const QString& inbox, const QString& sent, const QString& trash,
                                const std::function<void(QStringList*)>& reorder = {});
// The folders directly or deeper below parent (a ".ctx" path) that follow it in the sorted list
// take the order of names (their file titles, compared without case); a title not in names comes
// after every listed one, and two such compare by their whole paths without case. Nothing when
// parent is missing, among the last two entries, or has fewer than two folders after it.
void OrderFolderRunByList(QStringList* paths, const QString& parent, const QStringList& names);
// From the folder after (forward) or before the current one, or from the first (last) with
// fromEdge or without a current folder, the first that has a match. Empty when none, and when
// the current folder is not listed or is the last (first) one.
QString FindFolderInOrder(const QStringList& ordered, const QString& current, bool forward, bool fromEdge,
                          const std::function<bool(const QString&)>& hasMatch);
// The position of the name in names, compared without case; -1 when missing or empty.
int FindNameInList(const QString& name, const QStringList& names);
// Two folders by the positions of their file titles in names: a title not listed comes after
// every listed one, two unlisted ones by their whole paths without case. Negative, 0, positive.
int CompareByNameList(const QString& path1, const QString& path2, const QStringList& names);
