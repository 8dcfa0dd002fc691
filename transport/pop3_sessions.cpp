// The session frame (socket, connect, TLS, log-on, STAT, QUIT, the error report) and the
// sessions that only count, list or log on.

#include "transport/pop3_session.h"

#include "foundation/busy_state.h"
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
#include "transport/connection_opening.h"
#include "transport/protocol_logs.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A data buffer above this size (4194304 bytes) is released by End; one of exactly this size or
// less stays allocated for the client's next session.
constexpr qsizetype kKeptDataBufferBytes = 4 * 1024 * 1024;

platform::Seam<Pop3FrameHooks> pop3FrameHooksSeam{"Pop3FrameHooks"};

QString MessageText(int id, const QString& argument)
{
    return argument.isEmpty() ? StringTableText(id) : FormatStringById(id, argument);
}

}  // namespace

Pop3FrameHooks* SetPop3FrameHooks(Pop3FrameHooks* hooks)
{
    return pop3FrameHooksSeam.Set(hooks);
}

void Pop3Beep()
{
    if (Pop3FrameHooks* hooks = pop3FrameHooksSeam.Installed())
        hooks->Beep();
}

// The reader holds references to the client's two buffers, so successive sessions of one client
// work in the same memory. The receive buffer may still be empty here; Open gives it its size
// before the first read.
CPop3Maneger::Session::Session(CPop3Maneger& client, CComInfo* job, const QString& host, int port, const QString& user,
                               const QString& password)
    : client(client),
      job(job),
      host(host),
      port(port),
      user(user),
      password(password),
      reader(client.receiveBuffer_, client.dataBuffer_, kPop3ReplyBytes)
{}

// Needs a job. Deleting after receipt wins: with that option set the answer is false whatever the
// account flag says.
bool CPop3Maneger::Session::KeepOnServer() const
{
    return job->options.deleteAfterReceive == 0
           && TheAccountManager().HasAccountFlag(job->accountIndex, kFlagSkipReceived);
}

bool CPop3Maneger::Session::IsApop() const
{
    return TheAccountManager().HasAccountFlag(job->accountIndex, kFlagApop);
}

// Allows for a session without a job, in which case the text is shown for account index -1.
void CPop3Maneger::Session::Status(const QString& text)
{
    ShowStatusMessage(text, 0, job != nullptr ? job->accountIndex : -1);
}

// The first failure is kept and later ones are ignored, so End reports the cause and not a
// consequence met while unwinding.
void CPop3Maneger::Session::Fail(int messageId, const QString& argument)
{
    if (errorMessageId == 0) {
        errorMessageId = messageId;
        errorArgument = argument;
    }
}

// Marks the failure as reported, which keeps End from reporting it again. When CommunicatingFlag
// is 0 the session was stopped, so only a status text appears and the message itself is dropped.
void CPop3Maneger::Session::ReportError(int messageId, const QString& argument)
{
    errorReported = true;
    if (CommunicatingFlag == 0) {
        Pop3FrameHooks* hooks = pop3FrameHooksSeam.Installed();
        Status(hooks != nullptr && hooks->DisconnectRequested() ? u"切断"_s : u"中止"_s);
        return;
    }
    const QString message = MessageText(messageId, argument);
    // Both parts are needed to replace the dialog by a status text: the setting, and a receive
    // marked by receiveArg1 or TourReceiveFlag.
    if (DoNotOpenErrorBoxForTR != 0 && (job->receiveArg1 != 0 || TourReceiveFlag != 0)) {
        Status(message);
        return;
    }
    ShowComErrorDialog({message, u"Pop3ﾛｸﾞ(&P)"_s, client.logs_.ProtocolText(), client.logs_.SocketText()});
}

// For a failure whose text is already worded and has no string id. It sets errorReported like
// ReportError, so the general message of End does not follow it.
void CPop3Maneger::Session::ReportText(const QString& text)
{
    errorReported = true;
    if (DoNotOpenErrorBoxForTR != 0 && (job->receiveArg1 != 0 || TourReceiveFlag != 0)) {
        Status(text);
        return;
    }
    MessageBoxText(text, MB_ICONERROR);
}

namespace {

// The POP3 side of the opening: a "+OK" greeting, kept for APOP's time stamp, and STLS.
class Pop3Opening : public ConnectionProtocol {
public:
    explicit Pop3Opening(CPop3Maneger::Session& session) : session_(session) {}
    bool ReadGreeting() override
    {
        if (!session_.ReadLine(u"Read Server Reply") || !session_.ReplyOk())
            return false;
        // Copied because line holds just the latest reply: the answer to STLS would replace the
        // greeting before the APOP log-on looks for its time stamp.
        greeting = session_.line;
        return true;
    }
    bool UpgradesToTls() const override { return session_.socket->TlsMode() == SecurityStartTls; }
    bool AskForTls() override { return session_.Command("STLS"); }
    void ReportTlsError(const QString& text) override { session_.ReportText(text); }

    QByteArray greeting;

private:
    CPop3Maneger::Session& session_;
};

}  // namespace

// On false the caller must still call End(false), which shows the stored failure and undoes
// whatever was begun here: the busy state, the progress display and the socket.
bool CPop3Maneger::Session::Open(const QString& connectingStatus, int logOnFailureId)
{
    client.logs_.Reset(host);
    // Sized only while empty, since the reader relies on a fixed size. A setting of 16 gives 16385
    // bytes, and one below 4 is raised to 4, giving 4097.
    if (client.receiveBuffer_.isEmpty())
        client.receiveBuffer_.resize(qsizetype(std::max(Pop3RcvBufferKb, 4)) * 1024 + 1);
    reader.Reset();

    const AccountOptions& options = job->options;
    const ConnectionSettings settings{options.receiveSecurity, options.receiveTlsVariant, options.verifyCertificate,
                                      options.useClientCertificate,
                                      TheAccountManager().GetClientCertificateName(job->accountIndex)};
    QString socketError;
    ownedSocket = CreateConnectionSocket(settings, &socketError);
    // This failure comes before BeginBusy, so busy is still false and End will not call EndBusy
    // for it.
    if (!ownedSocket) {
        ReportText(socketError.isEmpty() ? StringTableText(SocketCreateErrorStringId) : socketError);
        return false;
    }
    socket = ownedSocket.get();

    BeginBusy();
    // Remembers that BeginBusy was called, so that End balances it exactly once.
    busy = true;
    if (Pop3FrameHooks* hooks = pop3FrameHooksSeam.Installed())
        hooks->EnableStopButtons(1);
    progress = std::make_unique<CRecvProgress>(job->accountIndex);
    Status(connectingStatus);

    Pop3Opening opening(*this);
    const std::optional<int> receiveBuffer
        = EnLargeRcvSocketBuffer != 0 ? std::optional(RcvSocketBufferLen) : std::nullopt;
    const bool ok = OpenConnection(*socket, host, port, receiveBuffer, client.logs_, &client.cancelWord_, opening);
    const QByteArray greeting = opening.greeting;
    // Written before the failure check below, so that either outcome of the opening is passed on:
    // 1 for connected, 2 for failed.
    if (job->connectedWord != nullptr)
        *job->connectedWord = ok ? 1 : 2;
    if (!ok) {
        Fail(ConnectErrorStringId, host);
        return false;
    }
    connected = true;

    // Log-on.
    if (IsApop()) {
        // In "+OK ready <12.34@host>" the brackets are at 10 and 21, so 12 characters are taken,
        // brackets included, as the digest is computed over them too. Searching for '>' from the
        // '<' onward ignores a stray '>' earlier in the greeting.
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
        // Also reached when USER is refused, in which case PASS is not sent. A caller's
        // logOnFailureId takes the place of the usual message.
        Fail(logOnFailureId != 0 ? logOnFailureId : ReceiveErrorStringId);
        return false;
    }
    Status(FormatStringById(ConnectedStringId, host));
    return true;
}

// Both results are 0 on failure, so a caller must use the return value to tell a failure from an
// empty mailbox.
bool CPop3Maneger::Session::Stat(int* count, qint64* size)
{
    *count = 0;
    *size = 0;
    if (!Command("STAT"))
        return false;
    // For "+OK 3 4096" the items are "+OK", "3" and "4096". simplified() folds runs of blanks,
    // which would otherwise yield empty items and shift the numbers.
    const QList<QByteArray> items = line.simplified().split(' ');
    bool countOk = false;
    bool sizeOk = false;
    const qint64 n = items.size() > 1 ? items[1].toLongLong(&countOk) : 0;
    const qint64 bytes = items.size() > 2 ? items[2].toLongLong(&sizeOk) : 0;
    if (!countOk || n < 0)
        return false;
    // An empty mailbox is accepted before the size is looked at, so "+OK 0" without a size
    // succeeds; with messages present a size of at least 1 is required.
    if (n == 0)
        return true;
    if (!sizeOk || bytes < 1)
        return false;
    *count = int(std::min<qint64>(n, kMaxStatCount));
    *size = bytes;
    return true;
}

// After a broken exchange nothing is sent, because the next line read might belong to the earlier
// reply and be mistaken for the answer to QUIT.
bool CPop3Maneger::Session::Quit()
{
    if (desynchronised)
        return false;
    return Command("QUIT");
}

void CPop3Maneger::Session::End(bool ok, bool keepSocket)
{
    // A failure that set no message, such as a refused STAT, falls back to the general receive
    // error.
    if (!ok && !errorReported)
        ReportError(errorMessageId != 0 ? errorMessageId : ReceiveErrorStringId, errorArgument);
    // Moving the socket out first leaves ownedSocket empty, so the reset below closes nothing and
    // the connection lives on in the client.
    if (keepSocket)
        client.keptSocket_ = std::move(ownedSocket);
    ownedSocket.reset();
    socket = nullptr;
    if (ok && receivedSomething) {
        const QString done = u"受信完了"_s;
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
    // Stat runs only after a successful Open. Either failure ends the session here, so the caller
    // must not call End again.
    if (Open(ConnectingText()) && Stat(count, &size))
        return true;
    End(false);
    return false;
}

QString CPop3Maneger::Session::ConnectingText() const
{
    QString text = FormatStringById(ConnectingStringId, host);
    if (IsApop())
        text += u" ...[APOP]"_s;
    return text;
}

// Returns 1 only if QUIT is also answered with +OK. The count is stored before that, so it can be
// above 0 although the result is 0.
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
        // The table is capped at kMaxListedMessages, while serverCount keeps the count that Stat
        // gave.
        session.messages.assign(size_t(std::min(count, kMaxListedMessages)), Pop3Message{});
        session.serverCount = count;
        // The journal comes first, so that what an interrupted receive left behind is dealt with
        // before old and new messages are told apart.
        if (!session.RecoverJournal() || !session.FindNewMessages(session.NeedIdentities())) {
            session.End(false);
            return 0;
        }
        found = session.FilterMessages(nullptr);
    }
    if (found == 0)
        session.Status(u"新着メールはありません"_s);
    else
        TheMailManager().NoteNewMailArrived(job);
    if (newCount != nullptr)
        *newCount = found;
    const bool ok = session.Quit();
    session.End(ok);
    return ok ? 1 : 0;
}

// The log-on alone decides the result: once Open succeeds, the answer to QUIT is ignored and 1 is
// returned.
int CPop3Maneger::PopBeforeSmtp(CComInfo* job, const QString& host, int port, const QString& user,
                                const QString& password)
{
    Session session(*this, job, host, port, user, password);
    QString status = u"POP before SMTP 認証中... "_s;
    if (session.IsApop())
        status += u" ...[APOP]"_s;
    if (!session.Open(status, PopBeforeSmtpFailedStringId)) {
        session.End(false);
        return 0;
    }
    session.Status(u"POP before SMTP 認証完了"_s);
    session.Quit();
    session.End(true);
    return 1;
}
