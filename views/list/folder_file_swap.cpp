/*
 * Replaces a group of files with staged new versions, going back to the old ones when a step
 * fails, and settles what an interrupted replacement left on disk. The swap renames the old files
 * to backups, then the staged files into place, and deletes the backups last.
 * ResolveInterruptedReplace relies on that order: the names that still exist tell it whether to go
 * back or to finish.
 */
#include "views/list/folder_file_swap.h"

#include "platform/file.h"

#include <QFile>

namespace {

// An old backup of that name goes first; a backup that cannot be removed stops the swap.
bool ClearBackupName(const QString& backup)
{
    return !QFile::exists(backup) || QFile::remove(backup);
}

}  // namespace

bool ReplaceFolderFilesTogether(const std::vector<StagedFolderFile>& files)
{
    // backedUp[i]: the old file i is under its backup name; placed: how many new files are in.
    std::vector<bool> backedUp(files.size(), false);
    size_t placed = 0;
    // The new file has to go first, since QFile::rename does not overwrite. If the second of three
    // placements fails, placed is 1: file 0's new version is removed, the backups return and the
    // remaining staged files are deleted.
    const auto undo = [&] {
        for (size_t i = 0; i < files.size(); ++i) {
            if (i < placed)
                QFile::remove(files[i].path);
            if (backedUp[i])
                QFile::rename(files[i].backup, files[i].path);
            QFile::remove(files[i].staged);
        }
        return false;
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const StagedFolderFile& file = files[i];
        // A parked open would follow the old file to its backup name.
        platform::ParkedFilesStepAside(file.path);
        if (!QFile::exists(file.staged) || !ClearBackupName(file.backup))
            return undo();
        // A file without an old version needs no backup; an undo then only removes what was
        // placed.
        if (QFile::exists(file.path)) {
            if (!QFile::rename(file.path, file.backup))
                return undo();
            backedUp[i] = true;
        }
    }
    for (; placed < files.size(); ++placed) {
        if (!QFile::rename(files[placed].staged, files[placed].path))
            return undo();
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (backedUp[i])
            QFile::remove(files[i].backup);
    }
    if (!files.empty())
        platform::FlushFolderOfFile(files.front().path);
    return true;
}

bool ResolveInterruptedReplace(const std::vector<StagedFolderFile>& files)
{
    bool anyBackup = false;
    bool anyStaged = false;
    bool anyMissing = false;
    for (const StagedFolderFile& file : files) {
        const bool backup = QFile::exists(file.backup);
        anyBackup = anyBackup || backup;
        anyStaged = anyStaged || (!file.staged.isEmpty() && QFile::exists(file.staged));
        anyMissing = anyMissing || (backup && !QFile::exists(file.path));
    }
    if (!anyBackup) {
        for (const StagedFolderFile& file : files) {
            if (!file.staged.isEmpty())
                QFile::remove(file.staged);
        }
        return false;
    }
    // A staged file or a missing original means that the placing had not finished, so the backups
    // return. Otherwise only the deletion of backups was left, and the new files stay.
    const bool rollBack = anyStaged || anyMissing;
    for (const StagedFolderFile& file : files) {
        platform::ParkedFilesStepAside(file.path);
        if (QFile::exists(file.backup)) {
            if (rollBack) {
                QFile::remove(file.path);
                QFile::rename(file.backup, file.path);
            } else {
                QFile::remove(file.backup);
            }
        }
        if (!file.staged.isEmpty())
            QFile::remove(file.staged);
    }
    if (!files.empty())
        platform::FlushFolderOfFile(files.front().path);
    return true;
}
