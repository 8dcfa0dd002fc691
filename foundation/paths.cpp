#include "foundation/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Longest name, in UTF-8 bytes, that the Linux file systems store.
constexpr qsizetype kMaxNameBytes = 255;
// An extension longer than this is not kept when a long name has to be shortened.
constexpr qsizetype kMaxKeptExtensionBytes = 32;

bool isForbiddenNameChar(QChar c)
{
    switch (c.unicode()) {
    case u'\\': case u'/': case u':': case u',': case u';': case u'*': case u'?': case u'"':
    case u'<': case u'>': case u'|': case 0x00A0:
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

QString companionPath(const QString& path, const QString& title, QStringView extension)
{
    QString result = GetPathWithoutExtension(path) + u'/' + title;
    result.append(extension);
    return result;
}

}  // namespace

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

bool IsHtmlFileName(const QString& extension)
{
    static const QStringList htmlExtensions = {
        QStringLiteral(".html"), QStringLiteral(".htm"), QStringLiteral(".shtm"),
        QStringLiteral(".shtml"), QStringLiteral(".asp"), QStringLiteral(".htx")};
    return htmlExtensions.contains(extension, Qt::CaseInsensitive);
}

bool IsNetscapeExe(const QString& path)
{
    // The browser's program file carries no ".exe" on Linux; both names are recognised.
    const QString name = GetPathFileName(path);
    return name.compare(u"netscape.exe", Qt::CaseInsensitive) == 0
        || name.compare(u"netscape", Qt::CaseInsensitive) == 0;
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
    // QFile::rename never replaces an existing target, so a file that appears meanwhile stays.
    return QFile::rename(from, to);
}

bool MoveFolder(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty() || IsExistingFolder(to))
        return false;
    return QDir().rename(from, to);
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
