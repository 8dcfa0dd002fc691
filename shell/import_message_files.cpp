#include "shell/import_message_files.h"

#include "foundation/file_io.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "transport/pop3_client.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// One message file: its bytes stored as one received message. A file over MaxReceiveMailLen is
// refused whole: a message cut at the limit would be stored as if it were all there. Files
// written on this system end their lines with LF; the store keeps CR LF.
bool ImportEmlFile(const QString& path, const QString& folder)
{
    if (QFileInfo(path).size() > std::max(MaxReceiveMailLen, 0))
        return false;
    ByteBuffer file = ReadFileHeadToBuffer(path, std::max(MaxReceiveMailLen, 0), nullptr, false, false);
    if (!file || file.length() == 0)
        return false;
    file = ConvertLfToCrLfBuffer(std::move(file));
    return ThePop3Manager().StoreMessageIntoFolderPath(QByteArrayView(file.data(), file.length()), folder);
}

bool ImportOneFile(const QString& path, int kind, const QString& folder, const QString& separator)
{
    CMailManeger& manager = TheMailManager();
    switch (kind) {
    case kImportKindEmlFile:
        return ImportEmlFile(path, folder);
    case kImportKindSource:
        // The source is written as the bytes received, one message ended by a line of one dot;
        // read as UTF-16 text it would come in garbled.
        return manager.ImportMessageFiles(path, kImportSeparatedBytes, separator, folder, true);
    case kImportKindUnixMailbox:
        return manager.ImportMessageFiles(path, kImportUnixMailbox, kReceiveLogSeparator.toString(), folder, true);
    case kImportKindRawLogMailbox:
        return manager.ImportMessageFiles(path, kImportSeparatedBytes, kReceiveLogSeparator.toString(), folder, true);
    default:
        return false;
    }
}

}  // namespace

bool ImportMessageFilesToFolder(const QStringList& paths, int kind, const QString& folder, const QString& separator,
                                int charset)
{
    (void)charset;
    if (paths.isEmpty() || folder.isEmpty())
        return false;
    // What waits to be drawn is drawn before the wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WaitCursor wait;
    for (const QString& path : paths) {
        if (!ImportOneFile(path, kind, folder, separator)) {
            if (kind == kImportKindEmlFile)
                MessageBeep();
            return false;
        }
    }
    return true;
}
