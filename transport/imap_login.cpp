// The IMAP4 client's connection: the socket, the opening (TLS from the connect, or STARTTLS),
// the log-on with LOGIN or AUTHENTICATE CRAM-MD5, the reuse of a logged-on session, log-out and
// keep-alive.

#include "transport/imap_client.h"

#include "foundation/account_records.h"
#include "foundation/base64_utf.h"
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/md5.h"
#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/connection_opening.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"
#include "platform/seam.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

ImapFrameServices defaultFrameServices;
platform::Seam<ImapFrameServices> imapFrameServicesSeam{"ImapFrameServices", &defaultFrameServices};

// Whether a capability reply names the capability: a whole word of it, case ignored.
bool hasCapability(QByteArrayView reply, QByteArrayView name)
{
    // Words end at spaces, line ends and brackets, so the reply matches both as a line of its own
    // and as a bracketed code. Only whole words count: "LOGIN" is not found in "LOGINDISABLED",
    // nor "AUTH" in "AUTH=PLAIN".
    qsizetype at = 0;
    while (at < reply.size()) {
        while (at < reply.size()
               && (reply[at] == ' ' || reply[at] == '\r' || reply[at] == '\n' || reply[at] == '[' || reply[at] == ']'))
            ++at;
        qsizetype end = at;
        while (end < reply.size() && reply[end] != ' ' && reply[end] != '\r' && reply[end] != '\n' && reply[end] != '['
               && reply[end] != ']')
            ++end;
        if (end - at == name.size()
            && QByteArrayView(reply.data() + at, end - at).compare(name, Qt::CaseInsensitive) == 0)
            return true;
        at = end;
    }
    return false;
}

// Text that goes as a quoted string: printable ASCII only. Anything else goes as a literal.
bool quotable(QByteArrayView bytes)
{
    for (const char c : bytes) {
        // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
        // 0x7E. Empty text passes and goes as an empty quoted string.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

QByteArray literalHeader(qsizetype length)
{
    // The length counts bytes, not characters: "é" in UTF-8 gives "{2}".
    return '{' + QByteArray::number(length) + "}\r\n";
}

void StoreLoginResult(const CComInfo* job, int value)
{
    // The word is optional. 1 stands for a session that is logged on, new or reused, and 2 for a
    // connection that could not be opened.
    if (job != nullptr && job->connectedWord != nullptr)
        *job->connectedWord = value;
}

}  // namespace

ImapFrameServices* SetImapFrameServices(ImapFrameServices* services)
{
    return imapFrameServicesSeam.Set(services);
}

ImapFrameServices& ImapFrame()
{
    return *imapFrameServicesSeam.Get();
}

// Lets OpenConnection drive the IMAP4 part of opening a connection: the greeting and, for
// STARTTLS, the commands before the handshake. It holds plain references to the client and the
// socket, so it must not outlive the ImapConnect call that creates it.
struct CImapManeger::Opening : ConnectionProtocol {
    Opening(CImapManeger& client, CAySocket& socket) : client(client), socket(socket) {}

    // The greeting is one line; what it says is not examined (CAPABILITY follows).
    bool ReadGreeting() override
    {
        QByteArray greeting;
        return client.ImapReadServerReply(&socket, {}, &greeting, nullptr);
    }
    bool UpgradesToTls() const override { return socket.TlsMode() == SecurityStartTls; }
    // The account asks for TLS: a server that does not offer STARTTLS is not used in the clear.
    bool AskForTls() override
    {
        QByteArray reply;
        // This reply only decides about STARTTLS and is not kept. ImapConnectAndLogin asks again
        // once the connection is open, because what was said before TLS is not protected and may
        // differ afterwards.
        if (!Command(ImapCmdCapability, &reply))
            return false;
        if (!hasCapability(reply, "STARTTLS")) {
            client.ImapLog(u"STARTTLS is not offered by the server"_s, true);
            return false;
        }
        if (!Command(ImapCmdStartTls, &reply))
            return false;
        // Nothing may come between the answer and the handshake: such bytes were put there by
        // someone on the way, and would later be read as the server's encrypted answers.
        if (!client.pending_.isEmpty()) {
            client.ImapSocketLog(u"Data before TLS negotiation", u" Error=", u"", WSAEINVAL);
            client.pending_.clear();
            client.broken_ = true;
            return false;
        }
        return true;
    }
    void ReportTlsError(const QString& text) override { client.ReportText(text); }

    // Sends a command without arguments and succeeds only on a tagged OK. The reply is read for
    // its status, so the pointer must not be null.
    bool Command(int index, QByteArray* reply)
    {
        QByteArray tag;
        const QByteArray line = client.ImapBuildCommand(ImapCommandTable[size_t(index)], tag, {});
        client.lastTag_ = tag;
        return client.ImapSendRaw(&socket, line, reply, QString(), false, nullptr)
               && ImapStatusIsOk(ImapGetTaggedStatus(*reply, tag, true));
    }

    CImapManeger& client;
    CAySocket& socket;
};

// ---- Socket and connection ----

std::unique_ptr<CAySocket> CImapManeger::ImapCreateSocket(CComInfo* job)
{
    if (job == nullptr)
        return nullptr;
    const AccountOptions& options = job->options;
    const ConnectionSettings settings{options.receiveSecurity, options.receiveTlsVariant, options.verifyCertificate,
                                      options.useClientCertificate,
                                      TheAccountManager().GetClientCertificateName(job->accountIndex)};
    QString errorText;
    std::unique_ptr<CAySocket> socket = CreateConnectionSocket(settings, &errorText);
    if (!socket)
        ReportText(errorText);
    return socket;
}

bool CImapManeger::ImapConnect(CComInfo* job, CAySocket* socket, const QString& host, int port)
{
    Q_UNUSED(job);
    if (socket == nullptr)
        return false;
    Opening opening(*this, *socket);
    const std::optional<int> receiveBuffer
        = EnLargeRcvSocketBuffer != 0 ? std::optional(RcvSocketBufferLen) : std::nullopt;
    return OpenConnection(*socket, host, port, receiveBuffer, logs_, &cancelWord_, opening);
}

bool CImapManeger::ImapConnectStartTls(CComInfo* job, CAySocket* socket, const QString& host, int port)
{
    // Refuses a socket set up for any other mode; the steps themselves are those of ImapConnect,
    // where the socket's mode decides about the upgrade.
    if (socket == nullptr || socket->TlsMode() != SecurityStartTls)
        return false;
    return ImapConnect(job, socket, host, port);
}

// Clears all that belongs to one connection. Leftover pending bytes would otherwise be read as
// answers on the next one, and literals might be sent in a form the next server does not know. The
// busy state is not touched; callers end it with LeaveBusy.
void CImapManeger::DropConnection()
{
    socket_.reset();
    pending_.clear();
    broken_ = false;
    selected_ = false;
    loggedOn_ = false;
    nonSyncLiterals_ = false;
}

// Prepares a session that is already logged on for another operation, with fresh logs and no stop
// request left from the last one. nonSyncLiterals_ stays, as the server is the same.
void CImapManeger::ResumeSession()
{
    logs_.Reset(logs_.ServerName());
    commandLog_.clear();
    capability_.clear();
    ImapFrame().ClearDisconnectRequest();
    EnterBusy();
    ImapFrame().EnableStopButtons(1);
}

void CImapManeger::EnterBusy()
{
    // The flag makes repeated calls harmless: however often this runs, there is one BeginBusy and
    // later one EndBusy.
    if (!busy_) {
        busy_ = true;
        BeginBusy();
    }
}

void CImapManeger::LeaveBusy()
{
    if (busy_) {
        busy_ = false;
        EndBusy(false);
    }
}

// ---- Log-on ----

bool CImapManeger::ImapConnectAndLogin(CComInfo* job, const QString& host, int port, const QString& user,
                                       const QString& password, CRecvProgress* progress)
{
    // Set before the test for reuse, as a kept session may now serve another job with another mail
    // directory.
    job_ = job;
    mailDirectory_ = job != nullptr ? job->options.imapMailDirectory : QString();
    if (loggedOn_) {
        if (socket_ && !broken_) {
            ResumeSession();
            StoreLoginResult(job, 1);
            return true;
        }
        // A connection that fell out of step with its server is not used again.
        DropConnection();
    }
    // Applies only to a new connection; with a usable session a null job has already returned
    // above. The code below reads the job without further tests.
    if (job == nullptr || job->accountIndex < 0 || job->accountIndex >= kMaxAccounts) {
        ImapFrame().Beep();
        return false;
    }
    logs_.Reset(host);
    commandLog_.clear();
    tagCounter_ = 0;
    capability_.clear();
    DropConnection();
    ShowStatus(progress, FormatStringById(ConnectingStringId, host));

    socket_ = ImapCreateSocket(job);
    if (!socket_) {
        // Nothing is marked busy yet, so this exit needs no LeaveBusy.
        MessageBoxByStringId(SocketCreateErrorStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    ImapFrameServices& frame = ImapFrame();
    frame.ClearDisconnectRequest();
    // From here on each failure must end the busy state and drop the connection. On success it
    // stays busy until ImapDisconnect.
    EnterBusy();
    frame.EnableStopButtons(1);
    if (!ImapConnect(job, socket_.get(), host, port)) {
        ShowStatus(progress, StringTableText(ImapConnectErrorShortStringId));
        ImapShowError(ConnectErrorStringId, host, CommunicatingFlag == 0, frame.DisconnectRequested());
        LeaveBusy();
        DropConnection();
        StoreLoginResult(job, 2);
        return false;
    }

    QByteArray capability;
    // Asked after the connection is fully open, so with STARTTLS the answer comes through TLS.
    bool ok = ImapCapability(capability);
    if (ok && !hasCapability(capability, "IMAP4REV1")) {
        ImapLog(u"IMAP4rev1 is not offered by the server"_s, true);
        ok = false;
    }
    if (ok) {
        capability_ = capability;
        // LITERAL+ allows literals to be sent without waiting for the server's go-ahead.
        nonSyncLiterals_ = hasCapability(capability, "LITERAL+");
    }
    const bool cramMd5 = TheAccountManager().HasAccountFlag(job->accountIndex, kFlagReceiveCramMd5);
    // When the capability check failed, no log-on is tried and no password leaves the program.
    if (!ok || !ImapLogin(user, password, cramMd5 ? ImapLoginKindCramMd5 : ImapLoginKindPlain)) {
        ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, frame.DisconnectRequested());
        LeaveBusy();
        DropConnection();
        return false;
    }
    ShowStatus(progress, FormatStringById(ConnectedStringId, host));
    StoreLoginResult(job, 1);
    // Set last: until then ImapDisconnect does nothing, which is why the failures above clean up
    // themselves.
    loggedOn_ = true;
    return true;
}

bool CImapManeger::ImapLogin(const QString& user, const QString& password, int kind)
{
    return kind == ImapLoginKindCramMd5 ? ImapAuthCramMd5(user, password) : ImapLoginPlain(user, password);
}

bool CImapManeger::ImapLoginPlain(const QString& user, const QString& password)
{
    // Needs capability_ filled by the caller. The check comes before anything is sent, so the
    // password does not go to a server that will refuse it.
    if (hasCapability(capability_, "LOGINDISABLED")) {
        ImapLog(u"LOGIN is disabled by the server (LOGINDISABLED)"_s, true);
        return false;
    }
    const QByteArray tag = ImapMakeTag();
    lastTag_ = tag;
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();

    // Each of user and password is a quoted string, or a literal (its own piece after the
    // server's "+ "). The password's bytes reach no log.
    QList<QByteArray> pieces;
    // Runs parallel to pieces, one log text for each piece, so the two lists must grow together.
    // With user and password both quotable there is one piece. With both as literals there are
    // three: the command ending in the user's length, the user followed by the password's length,
    // and the password with the line end.
    QStringList logged;
    QByteArray piece = tag + " LOGIN ";
    QString shown;
    if (quotable(userBytes)) {
        piece += ImapQuote(userBytes);
        shown = LogTextOfBytes(piece);
    } else {
        pieces << piece + literalHeader(userBytes.size());
        logged << LogTextOfBytes(pieces.last());
        // The literal's bytes open the next piece, since they may go out only after the server has
        // answered the length.
        piece = userBytes;
        shown = user;
    }
    shown += u' ';
    piece += ' ';
    if (quotable(passwordBytes)) {
        pieces << piece + ImapQuote(passwordBytes) + "\r\n";
        logged << shown + SecretLogText.toString() + u"\r\n"_s;
    } else {
        pieces << piece + literalHeader(passwordBytes.size());
        logged << shown + LogTextOfBytes(literalHeader(passwordBytes.size()));
        pieces << passwordBytes + "\r\n";
        logged << SecretLogText.toString() + u"\r\n"_s;
    }
    QByteArray reply;
    return SendPieces(pieces, logged, tag, &reply, false, nullptr)
           && ImapStatusIsOk(ImapGetTaggedStatus(reply, tag, true));
}

bool CImapManeger::ImapAuthCramMd5(const QString& user, const QString& password)
{
    QByteArray tag;
    const QByteArray line = ImapBuildCommand(ImapCommandTable[ImapCmdAuthenticate], tag, "CRAM-MD5");
    lastTag_ = tag;
    QByteArray reply;
    if (!ImapSendRaw(socket_.get(), line, &reply, QString(), false, nullptr))
        return false;
    // A server that refuses the method answers with a tagged NO or BAD instead of "+ ", and the
    // log-on ends here.
    if (reply.size() < 2 || !reply.startsWith("+ "))
        return false;
    const QByteArray challenge = reply.mid(2).trimmed();
    if (challenge.isEmpty())
        return false;
    bool decoded = false;
    const QByteArray text = DecodeBase64ToStringA(challenge, &decoded);
    // Bad Base64 and an empty challenge are both refused; no digest is sent for them.
    if (!decoded || text.isEmpty())
        return false;
    // The digest (RFC 2195) keyed with the password's UTF-8 bytes, as the server keeps it.
    const QByteArray answer = (user.toUtf8() + ' ' + HmacMd5(password.toUtf8(), text)).toBase64() + "\r\n";
    // The answer line has no tag of its own, so the final status is looked up under the tag of the
    // AUTHENTICATE command. The log gets a placeholder instead of the answer.
    return SendAndRead(socket_.get(), answer, SecretLogText.toString() + u"\r\n"_s, &reply, false, nullptr, tag)
           && ImapStatusIsOk(ImapGetTaggedStatus(reply, tag, true));
}

// ---- Log-out and keep-alive ----

void CImapManeger::ImapDisconnect(bool logout, bool ui)
{
    if (!loggedOn_)
        return;
    // Without log-out the socket and loggedOn_ stay, so the next ImapConnectAndLogin can resume
    // the session. Only the selected mailbox is closed and the busy state ended.
    if (!logout) {
        if (selected_)
            ImapClose();
        LeaveBusy();
        return;
    }
    loggedOn_ = false;
    if (!socket_) {
        LeaveBusy();
        return;
    }
    if (ui) {
        // A stop request left from the operation before is cleared, so that it does not cut off
        // the log-out too.
        ImapFrame().ClearDisconnectRequest();
        EnterBusy();
        ImapFrame().EnableStopButtons(1);
    }
    // On a connection out of step the reply to LOGOUT could not be matched, so it is just dropped.
    if (!broken_)
        ImapLogout();
    LeaveBusy();
    DropConnection();
}

bool CImapManeger::ImapKeepAlive()
{
    // With no session there is nothing to keep alive, which is not a failure.
    if (!loggedOn_)
        return true;
    // The timer's keep-alive belongs to no job: the last log-on's may be gone by now.
    job_ = nullptr;
    ResumeSession();
    const bool ok = ImapNoop();
    // A failed NOOP logs out and drops the connection, so the next operation connects anew. After
    // a good one the session stays, and this call only ends the busy state that ResumeSession
    // began and closes a selected mailbox.
    ImapDisconnect(!ok, false);
    return ok;
}
