/*
 * Collects protocol and socket text in two places: a log for each session, and shared logs, one
 * per protocol plus one for sockets, each guarded by its own lock. SessionLogs passes each line to
 * both; the shared copy is written only while CollectLog is on. A session log over its limit is
 * emptied, whereas a shared log loses its oldest lines. Text is stored as given, so a command
 * holding a secret must go through MaskSecretCommand before it is appended. Communication errors
 * are shown through an installable dialog function.
 */
#include "transport/protocol_logs.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "platform/modal.h"
#include "transport/ay_socket.h"

#include <atomic>

using namespace Qt::StringLiterals;

QString Pop3LogText;
QString SmtpLogText;
QString ImapLogText;
QString NntpLogText;
QString SocketLogText;

namespace {

std::atomic<ComErrorDialogFunction> comErrorDialog{nullptr};

// fileName must be zero-terminated, since SharedLogFileName converts it without passing a length.
struct SharedLog {
    QString* text;
    CriticalSection* lock;
    const char16_t* fileName;
};

SharedLog sharedLog(ProtocolLog log)
{
    switch (log) {
    case ProtocolLog::Pop3:
        return {&Pop3LogText, &Pop3LogLock, u"pop3.log"};
    case ProtocolLog::Smtp:
        return {&SmtpLogText, &SmtpLogLock, u"smtp.log"};
    case ProtocolLog::Imap4:
        return {&ImapLogText, &ImapLogLock, u"imap4.log"};
    case ProtocolLog::Nntp:
        return {&NntpLogText, &NntpLogLock, u"nntp.log"};
    // Leaves the switch for the return below, which also gives a value outside the enum a valid
    // log.
    case ProtocolLog::Socket:
        break;
    }
    return {&SocketLogText, &TransferLogLock, u"socket.log"};
}

bool startsWithNoCase(QStringView line, QStringView word)
{
    return line.startsWith(word, Qt::CaseInsensitive);
}

// Position just after the n-th blank-separated word that follows from, or -1 when the line ends
// first.
qsizetype afterWords(QStringView line, qsizetype from, int words)
{
    qsizetype pos = from;
    for (int i = 0; i < words; ++i) {
        while (pos < line.size() && line[pos] == u' ')
            ++pos;
        // Only a missing word gives -1; a word that runs up to the end of the line yields the
        // line's size.
        if (pos >= line.size())
            return -1;
        while (pos < line.size() && line[pos] != u' ' && line[pos] != u'\r' && line[pos] != u'\n')
            ++pos;
    }
    return pos;
}

}  // namespace

// The size is checked before appending, so the log may exceed the limit by the last text until the
// next call empties it.
void AppendSessionLog(QString& sessionLog, const QString& text)
{
    if (sessionLog.size() > SessionLogLimit)
        sessionLog.clear();
    sessionLog += text;
}

void CutLogText(QString& log, qsizetype limit, qsizetype cutFrom)
{
    if (log.size() <= limit)
        return;
    // Cutting at a line end keeps the first remaining line whole: with cutFrom 100 and the next
    // line end at 120, 122 characters go. Without a line end after cutFrom the whole log is
    // dropped.
    const qsizetype lineEnd = log.indexOf(u"\r\n", cutFrom);
    if (lineEnd < 0)
        log.clear();
    else
        log.remove(0, lineEnd + 2);
}

void AppendSharedLog(ProtocolLog log, const QString& name, const QString& text)
{
    if (CollectLog == 0)
        return;
    const SharedLog shared = sharedLog(log);
    CCriticSec guard(*shared.lock);
    // Cut before appending, so the new line itself is not lost.
    CutLogText(*shared.text, SharedLogLimit, SharedLogCutFrom);
    *shared.text += MakeLogLinePrefix(name) + text;
}

QString SharedLogText(ProtocolLog log)
{
    const SharedLog shared = sharedLog(log);
    CCriticSec guard(*shared.lock);
    // The copy is made while the lock is still held, so later appends do not alter what the caller
    // gets.
    return *shared.text;
}

QString SharedLogFileName(ProtocolLog log)
{
    return QString::fromUtf16(sharedLog(log).fileName);
}

QString SocketLogLine(QStringView a, QStringView b, QStringView c, int number)
{
    QString line;
    line.reserve(a.size() + b.size() + c.size() + 14);
    line.append(a).append(b).append(c);
    // After a text ending in "Error=" the number is an error code and is written out as text;
    // otherwise it is printed in decimal.
    line.append(line.endsWith(u"Error="_s) ? SocketErrorText(number) : QString::number(number)).append(u"\r\n");
    return line;
}

QString MaskSecretCommand(const QString& line)
{
    const QStringView view(line);
    const QString lineEnd = view.endsWith(u"\r\n") ? u"\r\n"_s : QString();
    // Where the secret begins: everything from there to the line end is masked.
    qsizetype secretAt = -1;
    if (startsWithNoCase(view, u"PASS ")) {
        secretAt = 5;
    } else if (startsWithNoCase(view, u"AUTHINFO PASS") || startsWithNoCase(view, u"AUTHINFO USER")) {
        // Both commands are 13 characters long; here the user name is hidden as well as the
        // password.
        return view.left(13).toString() + u' ' + SecretLogText.toString() + lineEnd;
    } else if (startsWithNoCase(view, u"APOP ")) {
        // In "APOP joe 0123" the user ends at 8, so masking starts at 9 and the name stays
        // readable. Without a user everything after "APOP " is masked.
        const qsizetype afterUser = afterWords(view, 5, 1);
        secretAt = afterUser < 0 ? 5 : afterUser + 1;
    } else {
        // tag LOGIN user password: the user stays, the rest is hidden.
        const qsizetype afterTag = afterWords(view, 0, 1);
        if (afterTag > 0 && view.mid(afterTag).trimmed().startsWith(u"LOGIN ", Qt::CaseInsensitive)) {
            // The search starts after the tag, so a tag containing "LOGIN" is not mistaken for the
            // command. "a1 LOGIN joe pw" gives loginAt 3 and secretAt 13.
            const qsizetype loginAt = view.indexOf(u"LOGIN", afterTag, Qt::CaseInsensitive);
            const qsizetype afterUser = afterWords(view, loginAt + 5, 1);
            secretAt = afterUser < 0 ? loginAt + 6 : afterUser + 1;
        }
    }
    if (secretAt < 0)
        return line;
    // secretAt can lie one past the end when nothing follows the user, hence the min.
    return view.left(std::min(secretAt, view.size())).toString() + SecretLogText.toString() + lineEnd;
}

void SessionLogs::Reset(const QString& serverName)
{
    serverName_ = serverName;
    protocolLog_.clear();
    socketLog_.clear();
}

void SessionLogs::AppendProtocolLine(const QString& text)
{
    AppendSessionLog(protocolLog_, text);
    AppendSharedLog(protocol_, serverName_, text);
}

void SessionLogs::AppendSocketLine(QStringView a, QStringView b, QStringView c, int number)
{
    const QString line = SocketLogLine(a, b, c, number);
    AppendSessionLog(socketLog_, line);
    AppendSharedLog(ProtocolLog::Socket, serverName_, line);
}

void SetComErrorDialog(ComErrorDialogFunction show)
{
    comErrorDialog = show;
}

void ShowComErrorDialog(const ComErrorReport& report)
{
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CComErrorDialog"_s;
    request.caption = report.message;
    if (ComErrorDialogFunction show = comErrorDialog.load()) {
        // The report is captured by value, so the function does not depend on the caller's object.
        // The request gets a run function only when a dialog is installed.
        request.run = [show, report] {
            show(report);
            return platform::IDOK;
        };
    }
    platform::RunModal(request);
}
