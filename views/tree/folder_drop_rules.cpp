#include "views/tree/folder_drop_rules.h"

#include "shell/import_message_files.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The import dialog's file types, by the value it keeps in DropImportType.
constexpr int kTypeEmlFile = 0;
constexpr int kTypeUnixMbox = 2;
// A type the dialog does not offer, left from another program version: proposed over like eml.
constexpr int kTypeUnoffered = 5;

}  // namespace

DragScrollZone FolderDragScrollZone(int width, int height, QPoint point)
{
    if (width < 2 || height < 2)
        return DragScrollZone::None;
    const int x = point.x();
    const int y = point.y();
    if (y >= height - kFolderDragScrollMargin && y <= height)
        return DragScrollZone::Down;
    if (y >= 0 && y <= kFolderDragScrollMargin)
        return DragScrollZone::Up;
    if (x >= width - kFolderDragScrollMargin && x <= width)
        return DragScrollZone::Right;
    if (x >= 0 && x <= kFolderDragScrollMargin)
        return DragScrollZone::Left;
    return DragScrollZone::None;
}

int DropEffectOf(bool controlHeld, bool carriesFiles)
{
    if (controlHeld || carriesFiles)
        return kDropEffectCopy;
    return kDropEffectMove;
}

int ProposeDropImportType(const QString& firstFile, int lastType)
{
    const QString suffix = QFileInfo(firstFile).suffix();
    // Exact: these are the names the program itself writes.
    if (suffix == u"rcv"_s || suffix == u"eml"_s)
        return kTypeEmlFile;
    if (lastType == kTypeEmlFile || lastType == kTypeUnoffered)
        return kTypeUnixMbox;
    return lastType;
}

int DropImportKindOfType(int type)
{
    // Index: the file type. Types 3 to 6 are never chosen in the dialog; their kinds are kept so
    // that a type stored by hand still imports as it always did.
    constexpr int kinds[]
        = {kImportKindEmlFile, kImportKindSource, kImportKindUnixMailbox, 6, 7, 8, 9, kImportKindRawLogMailbox};
    if (type < 0 || type >= int(std::size(kinds)))
        return kImportKindEmlFile;
    return kinds[type];
}

QStringList ImportableDroppedFiles(const QStringList& paths, bool* overflow)
{
    *overflow = false;
    QStringList files;
    for (const QString& path : paths) {
        if (files.size() == kMaxDroppedFiles) {
            *overflow = true;
            break;
        }
        // isFile follows a link and is false for pipes, sockets, devices and directories.
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isAbsolute() || !info.isFile())
            continue;
        files << path;
    }
    return files;
}

QStringList DroppedFilePaths(const QStringList& urlsOrLines)
{
    QStringList paths;
    for (const QString& entry : urlsOrLines) {
        const QString line = entry.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
            const QUrl url(line);
            // A file on another host names no file here.
            if (url.isLocalFile() && (url.host().isEmpty() || url.host() == u"localhost"_s))
                paths << url.toLocalFile();
        } else if (line.startsWith(u'/')) {
            paths << line;
        }
    }
    return paths;
}

bool IsDropInsideFolder(const QString& targetDirectory, const QString& folderPath)
{
    if (!folderPath.endsWith(u".ctx"_s, Qt::CaseInsensitive))
        return false;
    QString own = folderPath;
    own.chop(4);
    own += u'/';
    QString target = targetDirectory;
    if (!target.endsWith(u'/'))
        target += u'/';
    return target.startsWith(own);
}
