#include "shell/import_message_files.h"

#include "foundation/wait_cursor.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"

#include <QCoreApplication>

bool ImportMessageFilesToFolder(const QStringList& paths, int kind, const QString& folder, const QString& separator,
                                int charset)
{
    (void)charset;
    if (paths.isEmpty() || folder.isEmpty())
        return false;
    // What waits to be drawn is drawn before the wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WaitCursor wait;
    CMailManeger& manager = TheMailManager();
    for (const QString& path : paths) {
        if (kind != kImportKindSource)
            return false;
        // The source is written as the bytes received, one message ended by a line of one dot;
        // read as UTF-16 text it would come in garbled.
        if (!manager.ImportMessageFiles(path, kImportSeparatedBytes, separator, folder, true))
            return false;
    }
    return true;
}
