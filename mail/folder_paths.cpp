/*
 * Derives the paths of a folder's companion files from its status file's path, renames the set,
 * and measures files. A rename moves the status file, then the index, then the message file, and
 * walks back through the moves already made when one of these fails. The remaining companions
 * follow only once those three are settled.
 */
#include "mail/folder_paths.h"

#include "foundation/paths.h"
#include "mail/mail_dates.h"
#include "platform/file.h"

namespace {

QString CompanionPath(const QString& ctxPath, const QString& name, QStringView extension)
{
    // The directory comes from ctxPath and the file name from name; the two differ only while a
    // folder is being renamed.
    QString path = GetPathWithoutExtension(ctxPath) + u'/' + name;
    return path.append(extension);
}

// A companion that is not there needs no move.
bool MoveIfPresent(const QString& from, const QString& to)
{
    return !FileExists(from) || MoveFileIfTargetAbsent(from, to);
}

}  // namespace

QString GetIndexPath(const QString& ctxPath)
{
    return CompanionPath(ctxPath, GetPathFileTitle(ctxPath), kIndexFileExtension);
}

QString GetMailboxPath(const QString& ctxPath)
{
    return CompanionPath(ctxPath, GetPathFileTitle(ctxPath), kMessageFileExtension);
}

void GetIndexAndMailboxPaths(const QString& ctxPath, QString& hdxPath, QString& mbxPath)
{
    GetIndexAndMailboxPathsNamed(ctxPath, hdxPath, mbxPath, GetPathFileTitle(ctxPath));
}

void GetIndexAndMailboxPathsNamed(const QString& ctxPath, QString& hdxPath, QString& mbxPath, const QString& name)
{
    hdxPath = CompanionPath(ctxPath, name, kIndexFileExtension);
    mbxPath = CompanionPath(ctxPath, name, kMessageFileExtension);
}

bool MoveMailboxWithCompanions(const QString& from, const QString& to)
{
    if (!MoveFileIfTargetAbsent(from, to))
        return false;
    const QString newName = GetPathFileTitle(to);
    QString oldIndex, oldMailbox, newIndex, newMailbox;
    GetIndexAndMailboxPaths(from, oldIndex, oldMailbox);
    // The new names are built on from, because the directory still bears the old name: renaming
    // d/A.ctx to d/B.ctx moves d/A/A.hdx to d/A/B.hdx.
    GetIndexAndMailboxPathsNamed(from, newIndex, newMailbox, newName);

    // Remembered so that a later failure moves back only an index that was moved here.
    const bool indexPresent = FileExists(oldIndex);
    if (indexPresent && !MoveFileIfTargetAbsent(oldIndex, newIndex)) {
        MoveFileIfTargetAbsent(to, from);
        return false;
    }
    if (!MoveIfPresent(oldMailbox, newMailbox)) {
        MoveFileIfTargetAbsent(to, from);
        if (indexPresent)
            MoveFileIfTargetAbsent(newIndex, oldIndex);
        return false;
    }
    MoveIfPresent(GetFolderPropertyPath(from), GetFolderPropertyPathNamed(from, newName));
    MoveIfPresent(GetDisplayPropPath(from), GetDisplayPropPathNamed(from, newName));
    MoveIfPresent(GetImapInfoPath(from), GetImapInfoPathNamed(from, newName));
    MoveIfPresent(GetThreadInfoPath(from), GetThreadInfoPathNamed(from, newName));
    return true;
}

quint32 GetFileSizeAndExists(const QString& path, bool* opened)
{
    platform::File file;
    const bool open = !path.isEmpty() && file.open(path, platform::File::Mode::Read);
    if (opened)
        *opened = open;
    const qint64 length = open ? file.length() : 0;
    // A negative length becomes 0, and a file of 4 GiB and 10 bytes reports 10.
    return quint32(quint64(std::max<qint64>(length, 0)) & 0xFFFFFFFFu);
}

quint32 GetFileSizeByPath(const QString& path)
{
    return GetFileSizeAndExists(path, nullptr);
}

quint32 GetFileLengthInChars(const QString& path)
{
    // The halving comes after the cut to 32 bits; an odd last byte is dropped, so 7 bytes give 3.
    return GetFileSizeByPath(path) / 2;
}
