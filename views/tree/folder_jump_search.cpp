#include "views/tree/folder_jump_search.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The path is the folder or lies below it (the folder's ".ctx" stands for its directory).
bool IsInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (path.compare(folder, Qt::CaseInsensitive) == 0)
        return true;
    QString directory = folder;
    if (directory.endsWith(u".ctx"_s, Qt::CaseInsensitive))
        directory.chop(4);
    return path.startsWith(directory + u'/');
}

}  // namespace

QStringList ListFolderFilesUnder(const QString& accountFolder, int maxCount)
{
    QStringList paths;
    if (accountFolder.isEmpty())
        return paths;
    QDirIterator it(accountFolder, {u"*.ctx"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext() && paths.size() < maxCount)
        paths << it.next();
    return paths;
}

void SortFolderPathsInTreeOrder(QStringList* paths, const QString& inbox, const QString& sent, const QString& trash,
                                const std::function<void(QStringList*)>& reorder)
{
    if (paths->size() < 2)
        return;
    std::sort(paths->begin(), paths->end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (reorder)
        reorder(paths);
    QStringList first;
    QStringList trashGroup;
    QStringList rest;
    for (const QString& path : std::as_const(*paths)) {
        if (IsInsideFolder(path, inbox) || IsInsideFolder(path, sent))
            first << path;
        else if (IsInsideFolder(path, trash))
            trashGroup << path;
        else
            rest << path;
    }
    *paths = first + trashGroup + rest;
}

QString FindFolderInOrder(const QStringList& ordered, const QString& current, bool forward, bool fromEdge,
                          const std::function<bool(const QString&)>& hasMatch)
{
    const int count = int(ordered.size());
    if (count == 0)
        return {};
    int start = forward ? 0 : count - 1;
    if (!current.isEmpty() && !fromEdge) {
        const auto it = std::find_if(ordered.begin(), ordered.end(), [&](const QString& path) {
            return path.compare(current, Qt::CaseInsensitive) == 0;
        });
        if (it == ordered.end())
            return {};
        start = int(it - ordered.begin()) + (forward ? 1 : -1);
    }
    for (int i = start; i >= 0 && i < count; i += forward ? 1 : -1) {
        if (!ordered[i].isEmpty() && hasMatch(ordered[i]))
            return ordered[i];
    }
    return {};
}

void OrderFolderRunByList(QStringList* paths, const QString& parent, const QStringList& names)
{
    const qsizetype count = paths->size();
    if (count < 3 || names.isEmpty() || !parent.endsWith(u".ctx"_s, Qt::CaseInsensitive))
        return;
    const auto found = std::find_if(paths->begin(), paths->end(), [&](const QString& path) {
        return path.compare(parent, Qt::CaseInsensitive) == 0;
    });
    const qsizetype at = found - paths->begin();
    if (found == paths->end() || at >= count - 2)
        return;
    const QString prefix = parent.chopped(4) + u'/';
    qsizetype end = at + 1;
    while (end < count && (*paths)[end].startsWith(prefix, Qt::CaseInsensitive))
        ++end;
    if (end - (at + 1) < 2)
        return;
    // A title that is not listed comes after every listed one.
    constexpr qsizetype kUnlisted = 10000;
    const auto position = [&names](const QString& path) {
        const QString title = QFileInfo(path).completeBaseName();
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(title, Qt::CaseInsensitive) == 0)
                return i;
        }
        return kUnlisted;
    };
    std::stable_sort(paths->begin() + at + 1, paths->begin() + end, [&](const QString& a, const QString& b) {
        const qsizetype pa = position(a);
        const qsizetype pb = position(b);
        if (pa == kUnlisted && pb == kUnlisted)
            return a.compare(b, Qt::CaseInsensitive) < 0;
        return pa < pb;
    });
}
