#include "views/tree/folder_jump_search.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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

bool IsFolderFileName(const char* name)
{
    const size_t length = std::strlen(name);
    return length > 4 && ::strcasecmp(name + length - 4, ".ctx") == 0;
}

// A jump lists every folder of the account on each search, and on a large account the time goes
// into the system calls: each directory is opened relative to its parent and read with
// getdents64, with no further stat unless the entry's type is unknown or a link, and a QString is
// made only for the folder files kept. Hidden entries are left out, and a directory reached
// through a link is not entered (a link may lead back up).
void CollectFolderFiles(int parentFd, const QByteArray& name, const QByteArray& path, int maxCount, QStringList* paths)
{
    // The account folder itself may be a link; below it, nothing is entered through one.
    const int fd = ::openat(parentFd, name.constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parentFd == AT_FDCWD ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return;
    std::vector<QByteArray> subdirectories;
    alignas(8) char buffer[32768];
    bool full = false;
    while (!full) {
        const ssize_t read = ::getdents64(fd, buffer, sizeof buffer);
        if (read <= 0)
            break;
        for (ssize_t at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] == '.')
                continue;
            bool isDirectory = entry->d_type == DT_DIR;
            bool isFile = entry->d_type == DT_REG;
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                struct stat info {};
                const bool link = entry->d_type == DT_LNK;
                if (::fstatat(fd, entry->d_name, &info, link ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                isDirectory = !link && S_ISDIR(info.st_mode);
                isFile = S_ISREG(info.st_mode);
            }
            if (isDirectory) {
                subdirectories.emplace_back(entry->d_name);
            } else if (isFile && IsFolderFileName(entry->d_name)) {
                if (paths->size() >= maxCount) {
                    full = true;
                    break;
                }
                *paths << QFile::decodeName(path + '/' + entry->d_name);
            }
        }
    }
    for (const QByteArray& subdirectory : subdirectories) {
        if (paths->size() >= maxCount)
            break;
        CollectFolderFiles(fd, subdirectory, path + '/' + subdirectory, maxCount, paths);
    }
    ::close(fd);
}

}  // namespace

QStringList ListFolderFilesUnder(const QString& accountFolder, int maxCount)
{
    QStringList paths;
    if (accountFolder.isEmpty())
        return paths;
    QByteArray root = QFile::encodeName(accountFolder);
    if (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    CollectFolderFiles(AT_FDCWD, root, root, maxCount, &paths);
    return paths;
}

void SortFolderPathsInTreeOrder(QStringList* paths, const QString& inbox, const QString& sent, const QString& trash,
                                const std::function<void(QStringList*)>& reorder)
{
    if (paths->size() < 2)
        return;
    // Folded once each: comparing folded texts orders them as a caseless compare does, without
    // folding both sides again on every comparison.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(paths->size()));
    for (QString& path : *paths)
        keyed.emplace_back(path.toCaseFolded(), std::move(path));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < paths->size(); ++i)
        (*paths)[i] = std::move(keyed[size_t(i)].second);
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
    std::stable_sort(paths->begin() + at + 1, paths->begin() + end,
                     [&](const QString& a, const QString& b) { return CompareByNameList(a, b, names) < 0; });
}

int FindNameInList(const QString& name, const QStringList& names)
{
    if (name.isEmpty())
        return -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int CompareByNameList(const QString& path1, const QString& path2, const QStringList& names)
{
    // A title that is not listed comes after every listed one.
    constexpr int kUnlisted = 10000;
    const auto position = [&names](const QString& path) {
        const int found = FindNameInList(QFileInfo(path).completeBaseName(), names);
        return found < 0 ? kUnlisted : found;
    };
    const int position1 = position(path1);
    const int position2 = position(path2);
    if (position1 == kUnlisted && position2 == kUnlisted)
        return path1.compare(path2, Qt::CaseInsensitive);
    return position1 == position2 ? 0 : (position1 < position2 ? -1 : 1);
}
