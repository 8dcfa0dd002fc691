// The IMAP4 client's logs, error reports and short status texts.

#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/charsets.h"
#include "foundation/diagnostics.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/com_info.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A receive tour's error goes to the status bar instead of a window while the user wants that.
bool unattended(const CComInfo* job)
{
    // The tour counts whether it shows in the global flag or in the job's own receiveArg1, so a
    // null job can still be unattended.
    return DoNotOpenErrorBoxForTR != 0 && (TourReceiveFlag != 0 || (job != nullptr && job->receiveArg1 != 0));
}

}  // namespace

QString CImapManeger::LogTextOfBytes(QByteArrayView bytes)
{
    const std::optional<QString> text = CodePageBytesToText(kSystemCodePage, bytes);
    // Latin-1 gives one character for each byte, so a reply that fails the code page conversion is
    // still logged in full.
    return text ? *text : QString::fromLatin1(bytes.data(), bytes.size());
}

QString CImapManeger::CutLogTextOfBytes(QByteArrayView bytes)
{
    const qsizetype limit = EnLargeImap4Log != 0 ? kImapLargeLoggedReplyBytes : kImapLoggedReplyBytes;
    if (bytes.size() <= limit)
        return LogTextOfBytes(bytes);
    // Head and tail together make exactly limit bytes, and the omission note comes on top: a reply
    // one byte over the limit loses one byte from its middle. The limit must not be smaller than
    // kImapLoggedTailBytes, or first() would get a negative length.
    return LogTextOfBytes(bytes.first(limit - kImapLoggedTailBytes)) + StringTableText(LogOmittedStringId)
           + LogTextOfBytes(bytes.last(kImapLoggedTailBytes));
}

void CImapManeger::LogReply(QByteArrayView reply)
{
    if (!reply.isEmpty())
        ImapLog(CutLogTextOfBytes(reply), false);
}

void CImapManeger::ImapLog(const QString& line, bool addCrLf)
{
    QString text = addCrLf ? line + u"\r\n"_s : line;
    // The cut drops the line's own ending, so CR LF is put back; a cut line is thus
    // kImapLoggedLineChars + 2 characters long.
    if (EnLargeImap4Log == 0 && text.size() > kImapLoggedLineChars)
        text = text.left(kImapLoggedLineChars) + u"\r\n"_s;
    // This comes before the CollectLog test because ImapShowError shows commandLog_ even when the
    // shared log is off.
    AppendSessionLog(commandLog_, text);
    if (CollectLog == 0)
        return;
    const bool large = EnLargeImap4Log != 0;
    const QString prefix = MakeLogLinePrefix(logs_.ServerName());
    QString body = text;
    // Line ends at the tail go first; otherwise the replacement below would leave a last line of
    // nothing but spaces. With a 10-character prefix, "A\r\nB\r\n" becomes the prefix and A, then
    // ten spaces and B.
    while (body.endsWith(u'\r') || body.endsWith(u'\n'))
        body.chop(1);
    // The lines of a reply line up under the text of its first line.
    body.replace(u"\r\n"_s, u"\r\n"_s + QString(prefix.size(), u' '));
    // The lock covers both the trim and the append, as ImapLogText is shared; the entry is built
    // before it, which keeps the hold short.
    CCriticSec guard(ImapLogLock);
    CutLogText(ImapLogText, large ? kImapLargeLogLimit : kImapLogLimit, large ? kImapLargeLogCutFrom : kImapLogCutFrom);
    ImapLogText += prefix + body + u"\r\n"_s;
}

void CImapManeger::ImapSocketLog(QStringView a, QStringView b, QStringView c, int number)
{
    // Only the local view shrinks; the caller's text keeps its line end.
    while (a.endsWith(u'\r') || a.endsWith(u'\n'))
        a.chop(1);
    logs_.AppendSocketLine(a, b, c, number);
}

void CImapManeger::ImapLogRefusedNames(const QStringList& refused)
{
    for (const QString& name : refused)
        ImapLog(u"Mailbox name not taken: "_s + name, true);
}

// ---- Errors and status texts ----

void CImapManeger::ShowStatus(CRecvProgress* progress, const QString& text)
{
    if (progress)
        progress->ShowText(text);
    else
        ShowStatusMessage(text, 0, job_ != nullptr ? job_->accountIndex : -1);
}

// An abort comes first and never opens a window: messageId and argument are then ignored. hungUp
// matters only together with aborted.
void CImapManeger::ImapShowError(int messageId, const QString& argument, bool aborted, bool hungUp)
{
    const int account = job_ != nullptr ? job_->accountIndex : -1;
    if (aborted) {
        ShowStatusMessage(hungUp ? u"切断"_s : u"中止"_s, 0, account);
        return;
    }
    const QString text = argument.isEmpty() ? StringTableText(messageId) : FormatStringById(messageId, argument);
    if (unattended(job_)) {
        ShowStatusMessage(text, 0, account);
        return;
    }
    // The dialog gets the command log that ImapLog filled and the socket log kept by logs_.
    ShowComErrorDialog({text, u"IMAP4ﾛｸﾞ(&P)"_s, commandLog_, logs_.SocketText()});
}

void CImapManeger::ImapReportByIdOrBox(int messageId)
{
    if (unattended(job_)) {
        ShowStatusMessage(StringTableText(messageId), 0, job_ != nullptr ? job_->accountIndex : -1);
        return;
    }
    MessageBoxByStringId(messageId, MB_OK | MB_ICONWARNING);
}

void CImapManeger::ImapShowStoreError()
{
    // Outside a running communication the failure is dropped without a message.
    if (CommunicatingFlag != 0)
        ImapReportByIdOrBox(StoreFailedStringId);
}

void CImapManeger::ImapShowNoNewMail(CRecvProgress* progress)
{
    ShowStatus(progress, StringTableText(NoNewMailStringId));
}

void CImapManeger::ImapShowWorking(int accountIndex, bool bodies)
{
    ShowStatusMessage(StringTableText(bodies ? ReceivingBodiesStringId : WorkingStringId), 0, accountIndex);
}

void CImapManeger::ImapShowDone(int accountIndex)
{
    ShowStatusMessage(StringTableText(DoneStringId), 0, accountIndex);
}

void CImapManeger::ReportText(const QString& text)
{
    // An empty text means nothing to report, so no blank box opens and the status bar keeps its
    // text.
    if (text.isEmpty())
        return;
    if (unattended(job_)) {
        ShowStatusMessage(text, 0, job_ != nullptr ? job_->accountIndex : -1);
        return;
    }
    MessageBoxText(text, MB_OK | MB_ICONWARNING);
}
