// The session frame (socket, connect, TLS, log-on, STAT, QUIT, the error report) and the
// sessions that only count, list or log on.

#include "transport/pop3_session.h"

#include "foundation/busy_state.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/md5.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/protocol_logs.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <atomic>

namespace {

constexpr qsizetype kKeptDataBufferBytes = 4 * 1024 * 1024;

std::atomic<Pop3FrameHooks*> installedHooks{nullptr};

QString MessageText(int id, const QString& argument)
{
    return argument.isEmpty() ? StringTableText(id) : FormatStringById(id, argument);
}

}  // namespace

Pop3FrameHooks* SetPop3FrameHooks(Pop3FrameHooks* hooks)
{
    return installedHooks.exchange(hooks);
}

void Pop3Beep()
{
    if (Pop3FrameHooks* hooks = installedHooks.load())
        hooks->Beep();
}

CPop3Maneger::Session::Session(CPop3Maneger& client, CComInfo* job, const QString& host, int port,
                               const QString& user, const QString& password)
    : client(client), job(job), host(host), port(port), user(user), password(password)
{
}


bool CPop3Maneger::Session::KeepOnServer() const
{
    return job->options.deleteAfterReceive == 0 && TheAccountManager().HasAccountFlag(job->accountIndex, kFlagSkipReceived);
}

bool CPop3Maneger::Session::IsApop() const
{
    return TheAccountManager().HasAccountFlag(job->accountIndex, kFlagApop);
}

void CPop3Maneger::Session::Status(const QString& text)
{
    ShowStatusMessage(text, 0, job != nullptr ? job->accountIndex : -1);
}

void CPop3Maneger::Session::Fail(int messageId, const QString& argument)
{
    if (errorMessageId == 0) {
        errorMessageId = messageId;
        errorArgument = argument;
    }
}

void CPop3Maneger::Session::ReportError(int messageId, const QString& argument)
{
    errorReported = true;
    if (CommunicatingFlag == 0) {
        Pop3FrameHooks* hooks = installedHooks.load();
        Status(hooks != nullptr && hooks->DisconnectRequested() ? QStringLiteral("切断") : QStringLiteral("中止"));
        return;
    }
    const QString message = MessageText(messageId, argument);
    if (DoNotOpenErrorBoxForTR != 0 && (job->receiveArg1 != 0 || TourReceiveFlag != 0)) {
        Status(message);
        return;
    }
    ShowComErrorDialog({message, QStringLiteral("Pop3ﾛｸﾞ(&P)"), client.logs_.ProtocolText(), client.logs_.SocketText()});
}

void CPop3Maneger::Session::ReportText(const QString& text)
{
    errorReported = true;
    if (DoNotOpenErrorBoxForTR != 0 && (job->receiveArg1 != 0 || TourReceiveFlag != 0)) {
        Status(text);
        return;
    }
    MessageBoxText(text, MB_ICONERROR);
}

bool CPop3Maneger::Session::Open(const QString& connectingStatus, int logOnFailureId)
{
    client.logs_.Reset(host);
    if (client.receiveBuffer_.isEmpty())
        client.receiveBuffer_.resize(qsizetype(std::max(Pop3RcvBufferKb, 4)) * 1024 + 1);
    inStart = inEnd = 0;

    const AccountOptions& options = job->options;
    ownedSocket = std::make_unique<CAySocket>(options.receiveSecurity, options.receiveTlsVariant,
                                              options.verifyCertificate, options.useClientCertificate);
    bool created = false;
    {
        CCriticSec guard(SocketCreateLock);
        created = ownedSocket->Create();
    }
    if (!created) {
        ownedSocket.reset();
        ReportText(StringTableText(SocketCreateErrorStringId));
        return false;
    }
    QString tlsError;
    if (!ownedSocket->CreateTlsCredentials(TheAccountManager().GetClientCertificateName(job->accountIndex), tlsError)) {
        ownedSocket.reset();
        ReportText(tlsError);
        return false;
    }
    socket = ownedSocket.get();

    BeginBusy();
    busy = true;
    if (Pop3FrameHooks* hooks = installedHooks.load())
        hooks->EnableStopButtons(1);
    progress = std::make_unique<CRecvProgress>(job->accountIndex);
    Status(connectingStatus);

    // Connect, TLS and the greeting.
    const int tlsMode = socket->TlsMode();
    client.logs_.AppendSocketLine(u"Connect ", host, u" ", port);
    if (EnLargeRcvSocketBuffer != 0)
        socket->SetReceiveBuffer(RcvSocketBufferLen);
    int error = 0;
    bool ok = socket->ConnectWait(host, port, &error, &client.cancelWord_);
    if (!ok)
        client.logs_.AppendSocketLine(u"Connect Error=", u"", u"", error);
    if (ok && tlsMode == SecurityTlsFromConnect && !socket->NegotiateTls(host, tlsError)) {
        ReportText(tlsError);
        ok = false;
    }
    QByteArray greeting;
    if (ok) {
        ok = ReadLine(u"Read Server Reply") && ReplyOk();
        greeting = line;
    }
    if (ok && tlsMode == SecurityStartTls) {
        ok = Command("STLS");
        if (ok && !socket->NegotiateTls(host, tlsError)) {
            ReportText(tlsError);
            ok = false;
        }
    }
    if (job->connectedWord != nullptr)
        *job->connectedWord = ok ? 1 : 2;
    if (!ok) {
        Fail(ConnectErrorStringId, host);
        return false;
    }
    connected = true;

    // Log-on.
    if (IsApop()) {
        const qsizetype open = greeting.indexOf('<');
        const qsizetype close = open >= 0 ? greeting.indexOf('>', open) : -1;
        if (open < 0 || close < 0) {
            Fail(ApopUnsupportedStringId);
            return false;
        }
        const QString stamp = QString::fromLatin1(greeting.mid(open, close - open + 1));
        const QString digest = Md5HexOfAnsi(stamp + password).toLower();
        if (!Command("APOP " + user.toUtf8() + ' ' + digest.toLatin1())) {
            Fail(logOnFailureId != 0 ? logOnFailureId : ApopFailedStringId);
            return false;
        }
    } else if (!Command("USER " + user.toUtf8()) || !Command("PASS " + password.toUtf8())) {
        Fail(logOnFailureId != 0 ? logOnFailureId : ReceiveErrorStringId);
        return false;
    }
    Status(FormatStringById(ConnectedStringId, host));
    return true;
}

bool CPop3Maneger::Session::Stat(int* count, qint64* size)
{
    *count = 0;
    *size = 0;
    if (!Command("STAT"))
        return false;
    const QList<QByteArray> items = line.simplified().split(' ');
    bool countOk = false;
    bool sizeOk = false;
    const qint64 n = items.size() > 1 ? items[1].toLongLong(&countOk) : 0;
    const qint64 bytes = items.size() > 2 ? items[2].toLongLong(&sizeOk) : 0;
    if (!countOk || n < 0)
        return false;
    if (n == 0)
        return true;
    if (!sizeOk || bytes < 1)
        return false;
    *count = int(std::min<qint64>(n, kMaxStatCount));
    *size = bytes;
    return true;
}

bool CPop3Maneger::Session::Quit()
{
    if (desynchronised)
        return false;
    return Command("QUIT");
}

void CPop3Maneger::Session::End(bool ok, bool keepSocket)
{
    if (!ok && !errorReported)
        ReportError(errorMessageId != 0 ? errorMessageId : ReceiveErrorStringId, errorArgument);
    if (keepSocket)
        client.keptSocket_ = std::move(ownedSocket);
    ownedSocket.reset();
    socket = nullptr;
    if (ok && receivedSomething) {
        const QString done = QStringLiteral("受信完了");
        if (progress)
            progress->ShowText(done);
        Status(done);
    }
    progress.reset();
    // The data buffer is kept for the next session, unless a large message made it large.
    if (client.dataBuffer_.size() > kKeptDataBufferBytes)
        client.dataBuffer_ = QByteArray();
    if (busy) {
        busy = false;
        EndBusy();
    }
}

// ---- The sessions that receive nothing ----

bool CPop3Maneger::Session::OpenAndStat(int* count)
{
    qint64 size = 0;
    if (Open(ConnectingText()) && Stat(count, &size))
        return true;
    End(false);
    return false;
}

QString CPop3Maneger::Session::ConnectingText() const
{
    QString text = FormatStringById(ConnectingStringId, host);
    if (IsApop())
        text += QStringLiteral(" ...[APOP]");
    return text;
}

int CPop3Maneger::CheckNewMail(CComInfo* job, const QString& host, int port, const QString& user,
                               const QString& password, int* newCount)
{
    if (newCount != nullptr)
        *newCount = 0;
    Session session(*this, job, host, port, user, password);
    int count = 0;
    if (!session.OpenAndStat(&count))
        return 0;
    int found = 0;
    if (count > 0) {
        session.messages.assign(size_t(std::min(count, kMaxListedMessages)), Pop3Message{});
        session.serverCount = count;
        if (!session.RecoverJournal() || !session.FindNewMessages(session.NeedIdentities())) {
            session.End(false);
            return 0;
        }
        found = session.FilterMessages(nullptr);
    }
    if (found == 0)
        session.Status(QStringLiteral("新着メールはありません"));
    else
        TheMailManager().NoteNewMailArrived(job);
    if (newCount != nullptr)
        *newCount = found;
    const bool ok = session.Quit();
    session.End(ok);
    return ok ? 1 : 0;
}

int CPop3Maneger::PopBeforeSmtp(CComInfo* job, const QString& host, int port, const QString& user,
                                const QString& password)
{
    Session session(*this, job, host, port, user, password);
    QString status = QStringLiteral("POP before SMTP 認証中... ");
    if (session.IsApop())
        status += QStringLiteral(" ...[APOP]");
    if (!session.Open(status, PopBeforeSmtpFailedStringId)) {
        session.End(false);
        return 0;
    }
    session.Status(QStringLiteral("POP before SMTP 認証完了"));
    session.Quit();
    session.End(true);
    return 1;
}
