#include "views/tree/folder_drop.h"

#include "foundation/account_paths.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "foundation/system_helpers.h"
#include "transport/account_table.h"
#include "views/tree/folder_drop_rules.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString WithoutSlash(QString directory)
{
    while (directory.endsWith(u'/'))
        directory.chop(1);
    return directory;
}

// The new path of the folder in the target directory, or empty after a beep when the drop is
// refused.
QString DropTargetPath(const QString& targetDirectory, const QString& folderPath)
{
    if (targetDirectory.isEmpty() || folderPath.isEmpty())
        return {};
    // Dropped on itself, or into its own directory or below it: a copy would copy itself over
    // and over until the disk is full, a move would lose the folder.
    if (targetDirectory == folderPath || WithoutSlash(targetDirectory) + u".ctx"_s == folderPath
        || IsDropInsideFolder(targetDirectory, folderPath)) {
        MessageBeep();
        return {};
    }
    QString target = targetDirectory;
    if (!target.endsWith(u'/'))
        target += u'/';
    const QString newPath = target + QFileInfo(folderPath).fileName();
    if (QFileInfo::exists(newPath)) {
        MessageBeep();
        return {};
    }
    return newPath;
}

QString DirectoryOf(const QString& ctxPath)
{
    return ctxPath.chopped(4) + u'/';
}

}  // namespace

bool CopyFolderIntoDirectory(const QString& targetDirectory, const QString& folderPath)
{
    const QString newPath = DropTargetPath(targetDirectory, folderPath);
    if (newPath.isEmpty())
        return false;
    CCriticSec store(StoreLock);
    const QString source = DirectoryOf(folderPath);
    const QString target = DirectoryOf(newPath);
    // A folder that never had sub-folders or messages may have no directory yet.
    const bool hasDirectory = QFileInfo(source).isDir();
    bool copied = !hasDirectory || (CreateFolderPath(target) && CopyFolderTree(target, source, false));
    // A folder without messages has an empty status file: copied as it is.
    if (copied)
        copied = QFileInfo(folderPath).size() == 0 ? WriteBufferToFile(newPath, QByteArrayView(), false)
                                                   : CopyFileThroughMemory(newPath, folderPath);
    if (!copied) {
        // Half a copy is no folder: what was made goes again, the original is untouched.
        if (hasDirectory)
            RemoveFolderTree(target, false);
        MessageBeep();
        return false;
    }
    return true;
}

bool MoveFolderIntoDirectory(const QString& targetDirectory, const QString& folderPath)
{
    const QString newPath = DropTargetPath(targetDirectory, folderPath);
    if (newPath.isEmpty())
        return false;
    CCriticSec store(StoreLock);
    const QString source = WithoutSlash(DirectoryOf(folderPath));
    if (QFileInfo(source).isDir() && !MoveFolder(source, WithoutSlash(DirectoryOf(newPath)))) {
        MessageBeep();
        return false;
    }
    if (!MoveFileIfTargetAbsent(folderPath, newPath)) {
        // The directory goes back, so that the folder stays whole where it was.
        if (QFileInfo(WithoutSlash(DirectoryOf(newPath))).isDir())
            MoveFolder(WithoutSlash(DirectoryOf(newPath)), source);
        MessageBeep();
        return false;
    }
    return true;
}

bool IsStandardFolderForDrop(const QString& path)
{
    const AccountFolderSet& set = CurrentFolderSet;
    for (const QString* standard : {&set.inbox, &set.sent, &set.waiting, &set.drafts, &set.trash}) {
        if (standard->isEmpty())
            continue;
        if (bSeamlessAccount ? GetFolderPathInAccount(path) == GetFolderPathInAccount(*standard) : path == *standard)
            return true;
    }
    return false;
}
