#include "foundation/paths.h"

#include "foundation/address_text.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/folder_operations.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/text_search.h"
#include "platform/file.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace {

// Longest name, in UTF-8 bytes, that the Linux file systems store.
constexpr qsizetype kMaxNameBytes = 255;
// An extension longer than this is not kept when a long name has to be shortened.
constexpr qsizetype kMaxKeptExtensionBytes = 32;

bool isForbiddenNameChar(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'/':
    case u':':
    case u',':
    case u';':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
    case 0x00A0:
        return true;
    default:
        return c.unicode() < 0x20;
    }
}

bool isDotName(const QString& name)
{
    return name == u"." || name == u"..";
}

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

// Cuts the title of a name, never inside a surrogate pair, until the name's UTF-8 form fits the
// file system; a short extension is kept.
QString fitNameBytes(const QString& name)
{
    if (utf8Length(name) <= kMaxNameBytes)
        return name;
    QString extension = GetPathExtension(name);
    if (extension.size() == name.size() || utf8Length(extension) > kMaxKeptExtensionBytes)
        extension.clear();
    QString title = name.left(name.size() - extension.size());
    const qsizetype extensionBytes = utf8Length(extension);
    while (!title.isEmpty() && utf8Length(title) + extensionBytes > kMaxNameBytes) {
        title.chop(1);
        if (!title.isEmpty() && title.back().isHighSurrogate())
            title.chop(1);
    }
    return title + extension;
}

constexpr qint64 kFourGigabytes = 4LL * 1024 * 1024 * 1024;
constexpr qsizetype kWorkFileListCapacity = 10400;

bool hasDotComponent(QStringView path)
{
    for (const QStringView component : path.split(u'/')) {
        if (component == u"." || component == u"..")
            return true;
    }
    return false;
}

QString companionPath(const QString& path, const QString& title, QStringView extension)
{
    QString result = GetPathWithoutExtension(path) + u'/' + title;
    result.append(extension);
    return result;
}

}  // namespace

bool IsForbiddenFileNameChar(QChar c)
{
    return isForbiddenNameChar(c);
}

QString GetPathFolder(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString GetPathFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString GetPathExtension(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= nameStart ? path.mid(dot) : QString();
}

QString GetPathFileTitle(const QString& path)
{
    const QString name = GetPathFileName(path);
    return name.left(name.size() - GetPathExtension(name).size());
}

QString GetPathWithoutExtension(const QString& path)
{
    return path.left(path.size() - GetPathExtension(path).size());
}

QString RemoveTrailingBackslash(const QString& path)
{
    const qsizetype last = path.lastIndexOf(u'/');
    if (last <= 0 || last != path.size() - 1)
        return path;
    return path.left(last);
}

QString AppendBackslash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

int SplitPathLevels(const QString& path, QStringList& levels, int max)
{
    levels.clear();
    if (path.isEmpty())
        return 0;
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (path[i] != u'/')
            continue;
        levels.append(path.left(i));
        if (levels.size() >= max) {
            levels.clear();
            return 0;
        }
    }
    return int(levels.size());
}

bool IsDriveSpec(const QString& text)
{
    return text == u"/";
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A dangling link counts: writing through it would create a file somewhere else.
    return info.exists() || info.isSymLink();
}

bool IsExistingFolder(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool FolderExists(const QString& folder)
{
    return folder.endsWith(u'/') && IsExistingFolder(folder.size() == 1 ? folder : folder.chopped(1));
}

bool PathIsFolder(const QString& path)
{
    const QString folder = RemoveTrailingBackslash(path);
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool HasCompanionFolder(const QString& path)
{
    return PathIsFolder(GetPathWithoutExtension(path) + u'/');
}

bool FileExistsInFolder(const QString& name, const QString& folder)
{
    return FileExists(folder + name);
}

namespace {

// True when path, with its symbolic links followed, is the folder or lies under it. A path that
// does not exist yet is judged by the nearest folder above it that does.
bool resolvesInside(const QString& canonicalFolder, const QString& path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.isSymLink()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info.setFile(parent);
    }
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        return false;  // a dangling link
    return real == canonicalFolder || real.startsWith(canonicalFolder + u'/');
}

}  // namespace

QString FileInsideFolder(const QString& folder, QStringView name)
{
    if (folder.isEmpty() || name.isEmpty() || name.size() > kMaxFileNameChars || name.contains(QChar(0)))
        return {};
    QString relative = name.toString();
    relative.replace(u'\\', u'/');
    if (relative.startsWith(u'/'))
        return {};
    for (QStringView level : QStringView(relative).split(u'/')) {
        if (level == u"..")
            return {};
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return {};
    const QString path = AppendBackslash(folder) + relative;
    return resolvesInside(canonicalFolder, path) ? path : QString();
}

bool IsValidFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxFileNameChars || isDotName(name))
        return false;
    for (QChar c : name) {
        if (isForbiddenNameChar(c))
            return false;
    }
    return utf8Length(name) <= kMaxNameBytes;
}

QString SanitizeFileName(const QString& name)
{
    if (name.isEmpty())
        return name;
    QString result = name.left(kMaxFileNameChars);
    if (result.back().isHighSurrogate())
        result.chop(1);
    for (QChar& c : result) {
        if (isForbiddenNameChar(c))
            c = u'$';
    }
    // "." and ".." name the folder itself and its parent, never a file in it.
    if (isDotName(result))
        result.fill(u'$');
    return fitNameBytes(result);
}

bool IsValidAttachmentName(const QString& name)
{
    return name.size() <= MaxAttachNameLen && IsValidFileName(name);
}

QString LimitAttachmentName(const QString& name)
{
    return SanitizeFileName(TruncateString(name, MaxAttachNameLen));
}

QString MakeNameFromAddress(const QString& display)
{
    return MakeUniqueName(false) + u'_' + GetAddressDomainPart(ExtractMailAddress(display));
}

bool IsHtmlExtension(const QString& extension)
{
    if (extension.compare(u"html", Qt::CaseInsensitive) == 0 || extension.compare(u".htm", Qt::CaseInsensitive) == 0)
        return true;
    const QString& extra = ExtHtmlExt;
    if (extra.isEmpty())
        return false;
    if (extra.size() < 4)
        return extension.right(extra.size()).compare(extra, Qt::CaseInsensitive) == 0;
    if (extra.size() == 4)
        return extension.compare(extra, Qt::CaseInsensitive) == 0;
    return extension.compare(extra.right(4), Qt::CaseInsensitive) == 0;
}

bool IsHtmlFileName(const QString& extension)
{
    static const QStringList htmlExtensions = {u".html"_s, u".htm"_s, u".shtm"_s, u".shtml"_s, u".asp"_s, u".htx"_s};
    return htmlExtensions.contains(extension, Qt::CaseInsensitive);
}

bool IsNetscapeExe(const QString& path)
{
    // The browser's program file carries no ".exe" on Linux; both names are recognised.
    const QString name = GetPathFileName(path);
    return name.compare(u"netscape.exe", Qt::CaseInsensitive) == 0
           || name.compare(u"netscape", Qt::CaseInsensitive) == 0;
}

qsizetype DropMediaAndArchiveEntries(QStringList& paths, qsizetype count, const QString& ownEntry)
{
    static const QStringList mediaExtensions
        = {u".gif"_s,  u".jpeg"_s, u".jpg"_s, u".jpe"_s,  u".png"_s, u".wav"_s, u".lzh"_s, u".zip"_s, u".mid"_s,
           u".midi"_s, u".bmp"_s,  u".mpe"_s, u".mpeg"_s, u".mpg"_s, u".mp3"_s, u".mov"_s, u".avi"_s};
    count = std::clamp<qsizetype>(count, 0, paths.size());
    qsizetype remaining = 0;
    for (qsizetype i = 0; i < count; ++i) {
        QString& entry = paths[i];
        const QString extension = GetPathExtension(entry);
        // Paths compare with case: on Linux two spellings name two files.
        if ((!extension.isEmpty() && mediaExtensions.contains(extension, Qt::CaseInsensitive))
            || (!CheckMeToo && !ownEntry.isEmpty() && entry == ownEntry))
            entry.clear();
        if (!entry.isEmpty())
            ++remaining;
    }
    return remaining;
}

QString MakeUniqueFileName(const QString& path)
{
    if (path.isEmpty() || !FileExists(path))
        return path;
    const QString base = GetPathFolder(path) + GetPathFileTitle(path) + u'_';
    const QString extension = GetPathExtension(path);
    for (int i = 1; i <= 1999; ++i) {
        const QString candidate = base + QString::number(i) + extension;
        if (!FileExists(candidate))
            return candidate;
    }
    // Every name is taken: giving back the path would overwrite the existing file.
    return {};
}

QString GetFolderPropertyPath(const QString& path)
{
    return companionPath(path, GetPathFileTitle(path), kFolderPropertyExtension);
}

QString GetFolderPropertyPathNamed(const QString& path, const QString& name)
{
    return companionPath(path, name, kFolderPropertyExtension);
}

QString GetDisplayPropPath(const QString& path)
{
    return companionPath(path, GetPathFileTitle(path), kDisplayPropertyExtension);
}

QString GetDisplayPropPathNamed(const QString& path, const QString& name)
{
    return companionPath(path, name, kDisplayPropertyExtension);
}

QString GetImapInfoPath(const QString& path)
{
    return companionPath(path, GetPathFileTitle(path), kImapInfoExtension);
}

QString GetImapInfoPathNamed(const QString& path, const QString& name)
{
    return companionPath(path, name, kImapInfoExtension);
}

QString GetThreadInfoPath(const QString& path)
{
    return companionPath(path, GetPathFileTitle(path), kThreadInfoExtension);
}

QString GetThreadInfoPathNamed(const QString& path, const QString& name)
{
    return companionPath(path, name, kThreadInfoExtension);
}

QString RebaseAccountPath(const QString& path)
{
    const QString& accounts = DataFolders.accountFolder;
    if (accounts.isEmpty() || path.size() < 16 || path.startsWith(accounts))
        return path;
    // A data folder brought over from Windows keeps its paths with backslashes.
    for (const QStringView marker : {QStringView(u"/Account/Account"), QStringView(u"\\Account\\Account")}) {
        const qsizetype at = FindNoCase(path, marker);
        if (at < 0)
            continue;
        QString rest = path.mid(at + 9);
        if (marker.front() == u'\\')
            rest.replace(u'\\', u'/');
        return accounts + rest;
    }
    return path;
}

QString RelativeToDataFolder(const QString& path)
{
    const QString& dataFolder = DataFolders.dataFolder;
    if (dataFolder.isEmpty() || !path.startsWith(dataFolder))
        return path;
    return path.mid(dataFolder.size());
}

bool DeleteFileQuietly(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

void DeleteFiles(std::span<const QString> paths)
{
    for (const QString& path : paths)
        DeleteFileQuietly(path);
}

bool MoveFileIfTargetAbsent(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty() || FileExists(to))
        return false;
    platform::ParkedFilesStepAside(from);
    // QFile::rename never replaces an existing target, so a file that appears meanwhile stays.
    return QFile::rename(from, to);
}

bool MoveFolder(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty() || IsExistingFolder(to))
        return false;
    platform::ParkedFilesStepAside(from);
    return QDir().rename(from, to);
}

void DeleteWorkFilesByEmlExt()
{
    if (DataFolders.workFolder.isEmpty())
        return;
    QStringList files;
    ListMatchingFiles(DataFolders.workFolder + u'*' + EmlExt, files, kWorkFileListCapacity);
    DeleteFiles(files);
}

void DeleteSignatureOriginal(const QString& path)
{
    const QString& folder = DataFolders.attachmentFolder;
    if (folder.isEmpty() || !path.startsWith(folder) || hasDotComponent(QStringView(path).mid(folder.size())))
        return;
    if (GetPathExtension(path).compare(u".sig", Qt::CaseInsensitive) != 0)
        return;
    DeleteFileQuietly(GetPathWithoutExtension(path) + u"_$org$_.txt"_s);
}

QString CreateEmptyWorkFile(const QString& name)
{
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u".." || DataFolders.workFolder.isEmpty())
        return {};
    const QString path = DataFolders.workFolder + name;
    // Writing through a link would create or empty a file outside the work folder.
    if (QFileInfo(path).isSymLink())
        return {};
    return WriteBufferToFile(path, QByteArrayView(), false) ? path : QString();
}

bool CheckDiskFreeSpace(bool strict)
{
    if (DiskFreeSpaceCheckType == 0 || (DiskFreeSpaceCheckType == 1 && !strict))
        return true;
    bool ok = false;
    const qint64 free = GetDiskFreeBytes(DataFolders.accountFolder, ok);
    if (!ok || free >= kFourGigabytes)
        return true;
    if (free >= qint64(MinDiskFreeSpaceKb) * 1024)
        return true;
    MessageBoxById(strict ? DiskSpaceWarningStringId : DiskSpaceRefusalStringId, MB_OK);
    return false;
}

qint64 GetDiskFreeBytes(const QString& root, bool& ok)
{
    const QStorageInfo storage(root);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    ok = true;
    return storage.bytesAvailable();
}

QString FormatFileSizeKb(const QString& path)
{
    if (path.isEmpty())
        return {};
    const qint64 size = QFileInfo(path).size();
    if (size <= 0)
        return {};
    const QString digits = QString::number((size + 1023) / 1024);
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result.append(u',');
        result.append(digits[i]);
    }
    return result;
}
