/*
 * Maps the show-log command numbers to protocol logs, and shows a log by writing its collected
 * text to a file and opening that file as a document.
 */
#include "app/protocol_log_command.h"

#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "transport/protocol_logs.h"

std::optional<ProtocolLog> ProtocolLogOfCommand(int id)
{
    switch (id) {
    case kSmtpLogCommand:
        return ProtocolLog::Smtp;
    case kPop3LogCommand:
        return ProtocolLog::Pop3;
    case kNntpLogCommand:
        return ProtocolLog::Nntp;
    case kImap4LogCommand:
        return ProtocolLog::Imap4;
    case kSocketLogCommand:
        return ProtocolLog::Socket;
    default:
        return std::nullopt;
    }
}

bool ShowProtocolLog(CTesmoApp& app, ProtocolLog log)
{
    // Taken once, so that the test for emptiness and the written file use the same text even if
    // the log grows meanwhile.
    const QString text = SharedLogText(log);
    if (text.isEmpty()) {
        MessageBoxByStringId(NoProtocolLogStringId, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const QString path = DataFolders.baseFolder + SharedLogFileName(log);
    // Opening after a failed write could show an older file as if it were the present log.
    if (!WriteWideBufferToFile(path, text, false))
        return false;
    app.OpenDocumentFile(path);
    return true;
}
