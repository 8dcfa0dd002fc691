// The news client's connection: the socket, the opening (plain, TLS from the connect, or STARTTLS
// once CAPABILITIES offers it), the greeting and the early log-on, the close, and how failures
// are shown.

#include "transport/nntp_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/connection_opening.h"
#include "transport/pop3_reply_reader.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

NntpFrameServices defaultNntpFrameServices;
platform::Seam<NntpFrameServices> nntpFrameServicesSeam{"NntpFrameServices", &defaultNntpFrameServices};

void StoreGreetingResult(const CComInfo* job, int value)
{
    if (job != nullptr && job->connectedWord != nullptr)
        *job->connectedWord = value;
}

bool accountUsable(const CComInfo* job)
{
    return job != nullptr && TheAccountManager().IsAccountUsed(job->accountIndex)
           && TheAccountManager().NewsRecord(job->accountIndex) != nullptr;
}

// Whether a CAPABILITIES answer has a line whose first word is the capability, case ignored.
bool offersCapability(QByteArrayView data, QByteArrayView name)
{
    qsizetype at = 0;
    while (at < data.size()) {
        qsizetype end = data.indexOf('\n', at);
        if (end < 0)
            end = data.size();
        QByteArrayView line = data.sliced(at, end - at).trimmed();
        const qsizetype blank = line.indexOf(' ');
        if (blank >= 0)
            line = line.first(blank);
        if (line.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

NntpFrameServices* SetNntpFrameServices(NntpFrameServices* services)
{
    return nntpFrameServicesSeam.Set(services);
}

NntpFrameServices& NntpFrame()
{
    return *nntpFrameServicesSeam.Get();
}

CNntpManeger& TheNntpManager()
{
    static CNntpManeger manager;
    return manager;
}

CNntpManeger::CNntpManeger()
    : input_(kNntpReceiveBytes, '\0'), reader_(std::make_unique<Pop3ReplyReader>(input_, data_, int(kNntpReceiveBytes)))
{}

CNntpManeger::~CNntpManeger()
{
    DropSocket();
}

// The news side of the opening: a greeting of 200 or 201 (480 is answered after the opening,
// where a log-on cannot go out in the clear), and STARTTLS after CAPABILITIES (RFC 4642).
struct CNntpManeger::Opening : ConnectionProtocol {
    explicit Opening(CNntpManeger& client) : client(client) {}

    bool ReadGreeting() override
    {
        greeting = client.ReadReply();
        return greeting == NntpReadyPostingAllowed || greeting == NntpReadyNoPosting || greeting == NntpAuthRequired;
    }
    bool UpgradesToTls() const override { return client.socket_->TlsMode() == SecurityStartTls; }
    // The account asks for TLS: a server that does not offer STARTTLS is not used in the clear.
    bool AskForTls() override
    {
        QByteArray capabilities;
        if (!Capabilities(&capabilities))
            return false;
        if (!offersCapability(capabilities, "STARTTLS")) {
            client.logs_.AppendProtocolLine(u"STARTTLS is not offered by the server\r\n"_s);
            return false;
        }
        if (client.SendCommand(u"STARTTLS"_s, true) != NntpContinueWithTls)
            return false;
        // Nothing may come between the answer and the handshake: such bytes were put there by
        // someone on the way, and would later be read as the server's encrypted answers.
        if (!client.reader_->Pending().isEmpty()) {
            client.logs_.AppendSocketLine(u"Data before TLS negotiation", u" Error=", u"", WSAEINVAL);
            return false;
        }
        return true;
    }
    // What the server said before the handshake is forgotten and asked again.
    bool AfterTls() override
    {
        QByteArray capabilities;
        return Capabilities(&capabilities);
    }
    void ReportTlsError(const QString& text) override { client.logs_.AppendProtocolLine(text + u"\r\n"_s); }

    bool Capabilities(QByteArray* data)
    {
        const int code = client.SendCommand(u"CAPABILITIES"_s, true);
        if (code != NntpCapabilityList)
            return code > 0;
        return client.ReadData(data, NntpReplyList, nullptr);
    }

    CNntpManeger& client;
    int greeting = -1;
};

int CNntpManeger::OpenSession(CComInfo* job, const QString& host, int port, CNewsProgress* progress,
                              int* postingAllowed)
{
    return Open(job, host, port, progress, postingAllowed, true);
}

int CNntpManeger::OpenPostingSession(CComInfo* job, const QString& host, int port, CSendProgress* progress,
                                     int* postingAllowed)
{
    return Open(job, host, port, progress, postingAllowed, false);
}

int CNntpManeger::Open(CComInfo* job, const QString& host, int port, CSendProgress* progress, int* postingAllowed,
                       bool connectedWord)
{
    (void)progress;
    if (postingAllowed != nullptr)
        *postingAllowed = 0;
    directMode_
        = NntpDirectMode != 0
                  || (!NntpDirectModeHostNames.isEmpty() && !host.isEmpty() && NntpDirectModeHostNames.contains(host))
              ? 1
              : 0;
    if (!accountUsable(job)) {
        NntpFrame().Beep();
        return 0;
    }
    DropSocket();
    job_ = job;
    const AccountNewsRecord* news = TheAccountManager().NewsRecord(job->accountIndex);
    user_ = news->newsUserId;
    password_ = news->newsPassword;
    logs_.Reset(host);
    cancelWord_ = 0;
    ShowProgressText(FormatStringById(ConnectingStringId, host));

    const AccountOptions& options = job->options;
    const ConnectionSettings settings{options.receiveSecurity, options.receiveTlsVariant, options.verifyCertificate,
                                      options.useClientCertificate,
                                      TheAccountManager().GetClientCertificateName(job->accountIndex)};
    QString errorText;
    socket_ = CreateConnectionSocket(settings, &errorText);
    if (!socket_) {
        if (errorText.isEmpty())
            MessageBoxByStringId(SocketCreateErrorStringId, MB_OK | MB_ICONWARNING);
        else
            MessageBoxText(errorText, MB_ICONERROR);
        return 0;
    }
    NntpFrameServices& frame = NntpFrame();
    frame.ClearDisconnectRequest();
    BeginBusy();
    busy_ = true;
    frame.EnableStopButtons(1);

    Opening opening(*this);
    const std::optional<int> receiveBuffer
        = EnLargeRcvSocketBuffer != 0 ? std::optional(RcvSocketBufferLen) : std::nullopt;
    bool ok = OpenConnection(*socket_, host, port, receiveBuffer, logs_, &cancelWord_, opening);
    int greeting = opening.greeting;
    if (ok && greeting == NntpAuthRequired) {
        // A server that wants the log-on first: log on, then ask again on the same connection.
        ok = Authenticate() == 1;
        if (ok) {
            greeting = SendCommand(u"MODE READER"_s, true);
            ok = greeting == NntpReadyPostingAllowed || greeting == NntpReadyNoPosting;
        }
    } else if (ok && NntpAuthFirst != 0 && (!user_.isEmpty() || !password_.isEmpty())) {
        // Whether the early log-on succeeds does not matter: a 480 later asks again.
        Authenticate();
    }
    if (!ok) {
        ShowProgressText(u"接続ｴﾗｰ"_s);
        // A failed handshake's reason is in the protocol log the dialog shows.
        ReportError(ConnectErrorStringId, host);
        DropSocket();
        if (connectedWord)
            StoreGreetingResult(job, 2);
        return 0;
    }
    if (postingAllowed != nullptr)
        *postingAllowed = greeting == NntpReadyPostingAllowed ? 1 : 0;
    ShowProgressText(FormatStringById(ConnectedStringId, host));
    if (connectedWord)
        StoreGreetingResult(job, 1);
    return 1;
}

void CNntpManeger::CloseSession(CComInfo* job)
{
    (void)job;
    if (Usable())
        Quit();
    DropSocket();
}

void CNntpManeger::DropSocket()
{
    socket_.reset();
    broken_ = false;
    reader_->Reset();
    if (busy_) {
        busy_ = false;
        EndBusy(false);
    }
}

void CNntpManeger::ShowProgressText(const QString& text)
{
    ShowStatusMessage(text, 0, job_ != nullptr ? job_->accountIndex : -1);
}

void CNntpManeger::ReportError(int stringId, const QString& argument)
{
    const int account = job_ != nullptr ? job_->accountIndex : -1;
    if (CommunicatingFlag == 0) {
        // The user stopped the transfer: no dialog for what the user did.
        ShowStatusMessage(NntpFrame().DisconnectRequested() ? u"切断"_s : u"中止"_s, 0, account);
        return;
    }
    const QString text = argument.isEmpty() ? StringTableText(stringId) : FormatStringById(stringId, argument);
    if (DoNotOpenErrorBoxForTR != 0 && (TourReceiveFlag != 0 || (job_ != nullptr && job_->receiveArg1 != 0))) {
        ShowStatusMessage(text, 0, account);
        return;
    }
    ShowComErrorDialog({text, u"NNTPﾛｸﾞ(&P)"_s, logs_.ProtocolText(), logs_.SocketText()});
}
