#include "mail/temp_files.h"

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/paths.h"
#include "foundation/system_helpers.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

// The list itself: interface thread only.
QStringList tempFileList;
std::atomic<ComposerFolderOpenTest> installedComposerTest{nullptr};

// The path when it names a file inside the Attachment folder (links followed); else empty.
QString AttachmentFileOf(const QString& path)
{
    const QString& root = DataFolders.attachmentFolder;
    if (!IsAllowedAttachmentPath(path))
        return {};
    return FileInsideFolder(root, QStringView(path).sliced(root.size()));
}

// A folder below the Attachment folder, never the Attachment folder itself.
bool IsFolderBelowAttachments(const QString& folder)
{
    const QString& root = DataFolders.attachmentFolder;
    const QString inside = AttachmentFileOf(folder);
    return !inside.isEmpty() && QFileInfo(inside).canonicalFilePath() != QFileInfo(root).canonicalFilePath();
}

}  // namespace

ComposerFolderOpenTest InstallComposerFolderOpenTest(ComposerFolderOpenTest test)
{
    return installedComposerTest.exchange(test);
}

void SetTempFileList(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    DeleteTempFileList();
    tempFileList = paths;
}

void DeleteTempFileList()
{
    if (!tempFileList.isEmpty())
        DeleteTempFiles(tempFileList);
    tempFileList.clear();
}

void DeleteTempFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QString folder = GetPathFolder(paths.first());
    if (const ComposerFolderOpenTest open = installedComposerTest.load(); open && open(folder))
        return;
    const QString& root = DataFolders.attachmentFolder;
    for (const QString& path : paths) {
        if (root.isEmpty() || !path.contains(root, Qt::CaseInsensitive))
            return;
        const QString file = AttachmentFileOf(path);
        if (file.isEmpty()) {
            MessageBeep();
            continue;
        }
        DeleteFileQuietly(file);
        DeleteSignatureOriginal(file);
    }
    if (IsFolderBelowAttachments(folder))
        QDir().rmdir(folder);
}
