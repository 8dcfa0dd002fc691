#include "transport/smtp_client.h"

#include "foundation/address_text.h"
#include "foundation/base64_utf.h"
#include "foundation/busy_state.h"
#include "foundation/char_classes.h"
#include "foundation/charsets.h"
#include "foundation/mailer_settings.h"
#include "foundation/md5.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "mail/message_partial.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "platform/profile.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/connection_opening.h"
#include "transport/pop3_client.h"
#include "transport/protocol_logs.h"
#include "transport/smtp_reply_reader.h"
#include "transport/transfer_progress.h"
#include "platform/seam.h"

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

std::atomic<int> SmtpReplyTimeoutMs{600000};
int AllowPlainSmtpAuth = 0;
std::atomic<int> TimerActionFlag{0};
std::atomic<int> AutoForwardRunningFlag{0};
std::atomic<int> ReservedSendRunningFlag{0};

namespace {

// The pieces in which DATA hands the text to the socket; the progress follows each.
constexpr int kDataPieceBytes = 16 * 1024;

const QString kLineEnd = u"\r\n"_s;

// The one session of the one CSmtpSession (send jobs run one at a time).
struct SmtpSession {
    std::unique_ptr<CAySocket> socket;
    SessionLogs logs{ProtocolLog::Smtp};
    SmtpCapabilities capabilities;
    // Handed to every socket wait of the session; nothing sets it (the stop ends a wait).
    int cancelWord = 0;
};

SmtpSession& session()
{
    static SmtpSession instance;
    return instance;
}

SmtpFrameServices defaultSmtpFrameServices;
platform::Seam<SmtpFrameServices> smtpFrameServicesSeam{"SmtpFrameServices", &defaultSmtpFrameServices};

SmtpFrameServices& frame()
{
    return *smtpFrameServicesSeam.Get();
}

bool isSuccess(int code)
{
    return code >= 200 && code <= 299;
}

bool automaticRun()
{
    return TimerActionFlag != 0 || AutoForwardRunningFlag != 0 || ReservedSendRunningFlag != 0;
}

bool stopped()
{
    return CommunicatingFlag == 0;
}

void showStatus(CSendProgress* progress, const QString& text)
{
    if (progress)
        progress->ShowItemCount(text);
    else
        ShowStatusMessage(text, 0, -1);
}

QString replyText(QByteArrayView bytes)
{
    const std::optional<QString> text = CodePageBytesToText(kSystemCodePage, bytes);
    return text ? *text : QString::fromLatin1(bytes.data(), bytes.size());
}

// The index of the first character above 0xFF, which is no byte; -1 when there is none.
qsizetype firstWideCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0xFF)
            return i;
    }
    return -1;
}

// The bytes of a text that holds one byte per character.
QByteArray lowBytes(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode() & 0xFF);
    return bytes;
}

// A line that ends a reply: a non-zero code and no "-" after it. head holds the first (up to
// four) bytes of the line, its line end included when it is shorter.
bool isFinalLine(QByteArrayView head)
{
    if (head.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (head[i] < '0' || head[i] > '9')
            return false;
    }
    if ((head[0] - '0') * 100 + (head[1] - '0') * 10 + (head[2] - '0') == 0)
        return false;
    return head.size() < 4 || head[3] != '-';
}

bool accountHasFlag(const CComInfo* job, quint32 mask)
{
    return job && TheAccountManager().HasAccountFlag(job->accountIndex, mask);
}

// The option block a send reads: the job's; without a job, that of the message's own account
// (the selected account, loaded with it) when SendFromOpenedAccount is on, else the global block
// of the current account. Goes with GetSendingAccountIndex.
const AccountOptions& sendOptionsOf(const CComInfo* job)
{
    if (job)
        return job->options;
    return SendFromOpenedAccount ? SelectedAccountOptions : DefaultAccountOptions;
}

// The assembly's view of the sending account.
OutgoingAccountSettings outgoingSettingsOf(const CComInfo* job)
{
    const CAccountManeger& accounts = TheAccountManager();
    const int index = GetSendingAccountIndex(job);
    const AccountOptions& options = sendOptionsOf(job);
    OutgoingAccountSettings settings;
    settings.charsetCode = options.sendCharset;
    settings.transferEncoding = options.sendEncoding;
    settings.isNews = accounts.HasAccountFlag(index, kFlagNews);
    settings.makeMessageId = accounts.HasAccountFlag(index, kFlagMakeMessageId);
    if (const AccountTableSlot* slot = accounts.Slot(index))
        settings.smtpServer = slot->smtpServer;
    if (const AccountNewsRecord* news = accounts.NewsRecord(index))
        settings.newsServer = news->newsServer;
    settings.ownFromAddress = accounts.MakeFromAddress(index);
    return settings;
}

DivisionSettings divisionOf(const CComInfo* job)
{
    const AccountOptions& options = sendOptionsOf(job);
    return DivisionSettings{options.splitLargeMessages != 0, options.splitSizeKb};
}

// The address of a recipient entry for RCPT TO; empty when the entry fails the address test
// (the message was shown).
QString recipientAddress(const QString& entry)
{
    const QString address = ExtractMailAddress(entry);
    if (!address.isEmpty())
        return address;
    if (EnableSimpleAdr)
        return entry.trimmed();
    ShowSendErrorMessage(LocalAddressStringId);
    return {};
}

// The count of the address-list file's recipients sent so far, on the status line.
void showRecipientCount(int number, int count)
{
    ShowStatusMessage(u"受取人アドレス送信中 ... "_s + QString::number(number) + u'/' + QString::number(count), 0, -1);
}

int sendRecipients(CAySocket* socket, const QString* addresses, int count, bool withStatus)
{
    for (int i = 0; i < count; ++i) {
        if (withStatus)
            showRecipientCount(i + 1, count);
        const QString address = recipientAddress(addresses[i]);
        if (address.isEmpty())
            return 0;
        if (!isSuccess(SmtpSendCommand(socket, u"RCPT TO:<"_s + address + u'>', nullptr, false)))
            return 0;
    }
    return 1;
}

// The wire bytes of one command, logged as they go (a secret as "*****"); nothing when the line
// holds a line end or NUL, which would start a command of its own: an address or a name taken
// from a message must never do that.
std::optional<QByteArray> commandBytes(const QString& line, bool secret)
{
    CSmtpSession& manager = TheSmtpSession();
    const QString shown = secret ? SecretLogText.toString() : line;
    manager.AppendSocketLog(shown, u"  ", u"", 0);
    if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0))) {
        manager.AppendSocketLog(shown, u" Error=", u"", WSAEINVAL);
        return std::nullopt;
    }
    const QString wire = line + kLineEnd;
    QString logged;
    if (secret)
        logged = SecretLogText.toString() + kLineEnd;
    else if (line.startsWith(u"PASS "))
        logged = u"PASS "_s + SecretLogText.toString() + kLineEnd;
    else
        logged = wire;
    manager.AppendSmtpLog(logged);
    return MakeAnsiString(wire);
}

// Writes the bytes of one command or of a group of commands; shown names them in the log when the
// write fails.
bool sendCommandBytes(CAySocket* socket, const QByteArray& bytes, const QString& shown)
{
    int error = 0;
    if (socket->Send(bytes.constData(), int(bytes.size()), &error, 0, &session().cancelWord) == bytes.size())
        return true;
    TheSmtpSession().AppendSocketLog(shown, u" Error=", u"", error);
    return false;
}

// The address of MAIL FROM: that of the sender entry, or what stands between its angle brackets.
QString mailFromAddress(const QString& sender)
{
    QString address = ExtractMailAddress(sender);
    if (address.isEmpty()) {
        const qsizetype open = sender.indexOf(u'<');
        const qsizetype close = open < 0 ? -1 : sender.indexOf(u'>', open + 1);
        if (close > open)
            address = sender.mid(open + 1, close - open - 1);
    }
    return address;
}

// The text holds one byte per character. A character beyond a byte cannot go as itself, and its
// low byte alone could be a CR, LF or "." that ends the data early and hands the rest of the text
// to the server as commands: such a message is not sent at all (false, logged).
bool allBytes(QStringView data)
{
    const qsizetype wide = firstWideCharacter(data);
    if (wide < 0)
        return true;
    const QString code = QString::number(data[wide].unicode(), 16).toUpper().rightJustified(4, u'0');
    TheSmtpSession().AppendSocketLog(u"Data Error: not a byte: U+", code + u" at character "_s, u"", int(wide));
    return false;
}

// After the 354 to DATA: the text (one byte per character, with its end-of-data line), then its
// final reply. True when the server took the message.
bool sendDataText(CAySocket* socket, QStringView data, CSendProgress* progress)
{
    TheSmtpSession().AppendSocketLog(u"Data Start", u" ", u"", 0);
    const QByteArray bytes = lowBytes(data);
    // Bytes are compared with bytes: the text holds one byte per character, whatever its values.
    qsizetype sent = 0;
    int error = 0;
    while (sent < bytes.size()) {
        const int piece = int(std::min<qsizetype>(kDataPieceBytes, bytes.size() - sent));
        const int n = socket->Send(bytes.constData() + sent, piece, &error, 0, &session().cancelWord);
        if (n <= 0)
            break;
        sent += n;
        if (progress)
            progress->ShowSending(sent);
    }
    if (sent != bytes.size()) {
        TheSmtpSession().AppendSocketLog(u"Data Start", u" Error=", u"", error);
        return false;
    }
    return isSuccess(SmtpReadReply(socket, nullptr));
}

// EHLO; on a 2xx reply its capabilities are kept for the session. Returns the reply code.
int sendEhlo(CAySocket* socket, const QString& host)
{
    session().capabilities = SmtpCapabilities();
    QString reply;
    const int code = SmtpSendCommand(socket, u"EHLO "_s + GetHeloName(host), &reply, false);
    if (isSuccess(code))
        session().capabilities = ParseEhloCapabilities(reply);
    return code;
}

// The greeting of a session without authentication: EHLO, to learn whether the server takes
// pipelined commands; a server that does not know EHLO refuses it (5xx) and is greeted with HELO,
// offering nothing.
int greetServer(CAySocket* socket, const QString& host)
{
    const int code = sendEhlo(socket, host);
    if (isSuccess(code))
        return 1;
    if (code < 500 || code == kSmtpNoReply)
        return 0;
    return SmtpHelo(socket, host);
}

// The failure of an opening: reported, the busy state left and the socket deleted.
int failOpening(int id, const QString* argument)
{
    TheSmtpSession().ReportError(id, argument, stopped(), frame().DisconnectRequested());
    EndBusy(false);
    session().socket.reset();
    return 0;
}

// The steps 2-5 of every opening: logs, socket, busy state, connection. 1 when connected.
int connectSession(CComInfo* job, const QString& host, int port, CSendProgress* progress)
{
    CSmtpSession& manager = TheSmtpSession();
    manager.ClearSessionLogs();
    showStatus(progress, FormatStringById(ConnectingStringId, host));
    std::unique_ptr<CAySocket> socket(manager.CreateSocket(job));
    if (!socket) {
        MessageBoxByStringId(SocketCreateErrorStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    session().socket = std::move(socket);
    frame().ClearDisconnectRequest();
    BeginBusy();
    frame().EnableStopButtons(1);
    if (!SmtpConnect(job, session().socket.get(), host, port)) {
        showStatus(progress, u"接続ｴﾗｰ"_s);
        return failOpening(ConnectErrorStringId, &host);
    }
    return 1;
}

}  // namespace

OutgoingAccountSettings OutgoingSettingsOf(const CComInfo* job)
{
    return outgoingSettingsOf(job);
}

// ---- Settings and services ----

void LoadSmtpClientSettings(const QString& profilePath)
{
    AllowPlainSmtpAuth = platform::GetPrivateProfileInt(u"Mailer", u"AllowPlainSmtpAuth", 0, profilePath) != 0 ? 1 : 0;
}

SmtpFrameServices* SetSmtpFrameServices(SmtpFrameServices* services)
{
    return smtpFrameServicesSeam.Set(services);
}

SmtpCapabilities ParseEhloCapabilities(const QString& reply)
{
    SmtpCapabilities capabilities;
    capabilities.valid = true;
    const QStringList lines = reply.split(kLineEnd, Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString keywords = lines.at(i).mid(4).trimmed();
        const QStringList words = keywords.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString keyword = words.front().toUpper();
        if (keyword == u"STARTTLS") {
            capabilities.startTls = true;
        } else if (keyword == u"PIPELINING") {
            capabilities.pipelining = true;
        } else if (keyword == u"AUTH" || keyword.startsWith(u"AUTH=")) {
            // "AUTH=LOGIN" is the form of old servers.
            QStringList mechanisms = words.mid(1);
            if (keyword.startsWith(u"AUTH="))
                mechanisms.prepend(keyword.mid(5));
            for (const QString& mechanism : std::as_const(mechanisms)) {
                const QString name = mechanism.toUpper();
                if (!name.isEmpty() && !capabilities.authMechanisms.contains(name))
                    capabilities.authMechanisms.append(name);
            }
        }
    }
    return capabilities;
}

const SmtpCapabilities& SmtpSessionCapabilities()
{
    return session().capabilities;
}

// ---- Small getters ----

int GetSendingAccountIndex(const CComInfo* job)
{
    if (job)
        return job->accountIndex;
    return SendFromOpenedAccount ? SelectedAccountIndex : CurrentAccountIndex;
}

bool IsStartTlsJob(const CComInfo* job)
{
    return job && job->options.smtpSecurity == SecurityStartTls;
}

bool IsRfc822AttachmentName(const QString& fileName)
{
    if (!EnableMessageRfc822 || fileName.isEmpty())
        return false;
    const QString extension = GetPathExtension(fileName);
    return !extension.isEmpty() && extension.compare(EmlExt, Qt::CaseInsensitive) == 0;
}

QString GetHeloName(const QString& host)
{
    if (!SmtpHeloName.isEmpty() && SmtpHeloName.startsWith(host, Qt::CaseInsensitive)) {
        if (SmtpHeloName.size() >= host.size() + 2) {
            const QString rest = SmtpHeloName.mid(host.size() + 1).trimmed();
            if (!rest.isEmpty())
                return rest;
        }
        return host;
    }
    if (EnNewHeloName && host.size() >= 2) {
        const qsizetype dot = host.indexOf(u'.');
        if (dot >= 0 && dot != host.size() - 1) {
            const QString domain = host.mid(dot + 1);
            if (domain.contains(u'.'))
                return domain;
        }
    }
    return host;
}

int GetReplyCode(QStringView reply)
{
    if (reply.size() < 3)
        return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const char16_t c = reply[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        code = code * 10 + (c - u'0');
    }
    return code;
}

// ---- Errors ----

void ReportTransferError(const QString& text)
{
    if (text.isEmpty())
        return;
    if (DoNotOpenErrorBoxForTR && automaticRun()) {
        ShowStatusMessage(text, 0, -1);
        return;
    }
    MessageBoxText(text, MB_OK | MB_ICONWARNING);
}

void ShowSendErrorMessage(int id)
{
    if (DoNotOpenErrorBoxForTR && automaticRun()) {
        ShowStatusMessage(StringTableText(id), 0, -1);
        return;
    }
    MessageBoxByStringId(id, MB_OK | MB_ICONWARNING);
}

QStringList ExpandAddressListFile(const QString& entry, int* count)
{
    return ReadAddressListFile(entry, count);
}

// ---- Protocol steps ----

int SmtpSendCommand(CAySocket* socket, const QString& line, QString* reply, bool secret)
{
    if (reply)
        reply->clear();
    const std::optional<QByteArray> bytes = commandBytes(line, secret);
    if (!bytes || !socket || !sendCommandBytes(socket, *bytes, secret ? SecretLogText.toString() : line))
        return kSmtpNoReply;
    return SmtpReadReply(socket, reply);
}

int SmtpReadReply(CAySocket* socket, QString* reply)
{
    if (reply)
        reply->clear();
    CSmtpSession& manager = TheSmtpSession();
    if (!socket)
        return kSmtpNoReply;
    const SocketReplyDeadline deadline(*socket, SmtpReplyTimeoutMs.load());
    SmtpReplyReader reader;
    bool drained = true;
    int error = 0;
    char peeked[4096];
    char taken[4096];
    while (reader.Current() == SmtpReplyReader::State::NeedMore) {
        // Look first, then take exactly the bytes of this reply, so that nothing of what follows
        // it is consumed.
        const int available = socket->Receive(peeked, int(sizeof peeked), &error, MSG_PEEK, &session().cancelWord);
        if (available <= 0) {
            if (available == 0 && error == 0)
                error = WSAECONNRESET;
            break;
        }
        const int take = int(reader.Feed(QByteArrayView(peeked, available)));
        int got = 0;
        while (got < take) {
            const int n = socket->Receive(taken + got, take - got, &error, 0, &session().cancelWord);
            if (n <= 0)
                break;
            got += n;
        }
        if (got < take) {
            drained = false;
            if (error == 0)
                error = WSAECONNRESET;
            break;
        }
    }
    const bool complete = drained && reader.Current() == SmtpReplyReader::State::Complete;
    if (reader.Current() == SmtpReplyReader::State::TooLong)
        error = WSAEMSGSIZE;
    const QByteArrayView kept = reader.Kept();
    const QString text = replyText(kept);
    if (reply)
        *reply = text;
    if (!text.isEmpty())
        manager.AppendSmtpLog(text + kLineEnd);
    if (!complete) {
        // A reply cut off, never ended or overlong: what was read of it says nothing reliable.
        manager.AppendSocketLog(u"ReadReplyError=", u"", u"", error);
        return kSmtpNoReply;
    }
    return GetReplyCode(text);
}

int SmtpHelo(CAySocket* socket, const QString& host)
{
    return isSuccess(SmtpSendCommand(socket, u"HELO "_s + GetHeloName(host), nullptr, false)) ? 1 : 0;
}

int SmtpEhlo(CAySocket* socket, const QString& host)
{
    return isSuccess(sendEhlo(socket, host)) ? 1 : 0;
}

int SmtpSendMailFrom(CAySocket* socket, const QString& sender)
{
    const QString line = u"MAIL FROM:<"_s + mailFromAddress(sender) + u'>';
    return isSuccess(SmtpSendCommand(socket, line, nullptr, false)) ? 1 : 0;
}

int SmtpRcptTo(CAySocket* socket, const QString* addresses, int count)
{
    return sendRecipients(socket, addresses, count, false);
}

int SmtpRcptToWithStatus(CAySocket* socket, const QString* addresses, int count)
{
    return sendRecipients(socket, addresses, count, true);
}

int SmtpData(CAySocket* socket, const QString& text, qsizetype length, CSendProgress* progress)
{
    const QStringView data = QStringView(text).left(std::clamp<qsizetype>(length, 0, text.size()));
    if (!allBytes(data))
        return 0;
    if (SmtpSendCommand(socket, u"DATA"_s, nullptr, false) != 354)
        return 0;
    return sendDataText(socket, data, progress) ? 1 : 0;
}

int SmtpQuit(CAySocket* socket)
{
    return isSuccess(SmtpSendCommand(socket, u"QUIT"_s, nullptr, false)) ? 1 : 0;
}

int SmtpStartTls(CAySocket* socket)
{
    return isSuccess(SmtpSendCommand(socket, u"STARTTLS"_s, nullptr, false)) ? 1 : 0;
}

int SmtpAuthCramMd5(CAySocket* socket, const QString& userId, const QString& password)
{
    QString reply;
    if (SmtpSendCommand(socket, u"AUTH CRAM-MD5"_s, &reply, false) != 334)
        return 0;
    const QString challenge = reply.mid(4).trimmed();
    if (challenge.isEmpty())
        return 0;
    bool ok = false;
    const QString decoded = DecodeBase64ToString(challenge, &ok);
    if (!ok || decoded.isEmpty())
        return 0;
    const QString answer = userId + u' ' + HmacMd5Text(password, decoded);
    return SmtpSendCommand(socket, EncodeBase64Text(answer, false), nullptr, true) == 235 ? 1 : 0;
}

int SmtpAuthLogin(CAySocket* socket, const QString& userId, const QString& password)
{
    const QString user = EncodeBase64Text(userId, false);
    if (AuthLogin3Step) {
        if (SmtpSendCommand(socket, u"AUTH LOGIN"_s, nullptr, false) != 334)
            return 0;
        if (SmtpSendCommand(socket, user, nullptr, false) != 334)
            return 0;
    } else if (SmtpSendCommand(socket, u"AUTH LOGIN "_s + user, nullptr, false) != 334) {
        return 0;
    }
    return SmtpSendCommand(socket, EncodeBase64Text(password, false), nullptr, true) == 235 ? 1 : 0;
}

namespace {

// The SMTP side of the opening: a 2xx greeting; STARTTLS only when the EHLO reply offers it, and
// the EHLO again once the connection is encrypted.
class SmtpOpening : public ConnectionProtocol {
public:
    SmtpOpening(CAySocket* socket, const QString& host, bool startTls)
        : socket_(socket), host_(host), startTls_(startTls)
    {}
    bool ReadGreeting() override { return isSuccess(SmtpReadReply(socket_, nullptr)); }
    bool UpgradesToTls() const override { return startTls_; }
    bool AskForTls() override
    {
        if (!SmtpEhlo(socket_, host_))
            return false;
        if (!session().capabilities.startTls) {
            // The account asks for TLS: going on in the clear is no choice, and a server that does
            // not offer STARTTLS would refuse it anyway.
            TheSmtpSession().AppendSmtpLog(u"STARTTLS is not offered by the server\r\n"_s);
            return false;
        }
        return SmtpStartTls(socket_) != 0;
    }
    // Only the second EHLO's capabilities count.
    bool AfterTls() override { return SmtpEhlo(socket_, host_) != 0; }
    void ReportTlsError(const QString& text) override { ReportTransferError(text); }

private:
    CAySocket* socket_;
    const QString& host_;
    bool startTls_;
};

}  // namespace

int SmtpConnect(CComInfo* job, CAySocket* socket, const QString& host, int port)
{
    session().logs.Reset(host);  // the logs were emptied just before; the prefix names the server
    session().capabilities = SmtpCapabilities();
    SmtpOpening opening(socket, host, IsStartTlsJob(job));
    return OpenConnection(*socket, host, port, std::nullopt, session().logs, &session().cancelWord, opening) ? 1 : 0;
}

// ---- Session steps ----

int PopBeforeSmtp(CComInfo* job, CSendProgress* progress)
{
    if (!accountHasFlag(job, kFlagPopBeforeSmtp))
        return 1;
    const AccountTableSlot* slot = TheAccountManager().Slot(job->accountIndex);
    if (!slot)
        return 0;
    QString userId = slot->userId;
    QString password = slot->password;
    if ((userId.isEmpty() || password.isEmpty()) && !GetCachedLogonOrAsk(job->accountIndex, &userId, &password))
        return 0;
    CPop3Maneger pop3;
    if (!pop3.PopBeforeSmtp(job, slot->receiveServer, slot->receivePort, userId, password))
        return 0;
    if (job->options.popBeforeSmtpWait > 0) {
        showStatus(progress, u"POP before SMTP 送信待ち..."_s);
        WaitSecondsPumping(job->options.popBeforeSmtpWait);
    }
    return 1;
}

int SmtpOpenAuthSession(CComInfo* job, const QString& host, int port, CSendProgress* progress)
{
    CSmtpSession& manager = TheSmtpSession();
    QString userId = job->options.smtpAuthUserId;
    QString password = job->options.smtpAuthPassword;
    const bool useLogin = accountHasFlag(job, kFlagSmtpAuthLogin);
    const QString mechanism = useLogin ? u"LOGIN"_s : u"CRAM-MD5"_s;
    if (useLogin && job->options.smtpSecurity == SecurityPlain && !AllowPlainSmtpAuth) {
        // AUTH LOGIN sends the password itself: without TLS a listener would read it. CRAM-MD5
        // sends only the answer to the server's challenge, so it needs no TLS.
        manager.ClearSessionLogs();
        manager.AppendSmtpLog(u"AUTH "_s + mechanism
                              + u" is not sent over a connection without TLS "
                                               "(account security setting; Mailer AllowPlainSmtpAuth)\r\n"_s);
        manager.ReportError(SendErrorStringId, nullptr, false, false);
        return 0;
    }
    if ((userId.isEmpty() || password.isEmpty()) && !AskLogOn(LogOnKind::Smtp, userId, password))
        return 0;
    if (!PopBeforeSmtp(job, progress))
        return 0;
    if (!connectSession(job, host, port, progress))
        return 0;
    CAySocket* socket = session().socket.get();
    if (!IsStartTlsJob(job) && !SmtpEhlo(socket, host))
        return failOpening(SendErrorStringId, nullptr);
    if (!session().capabilities.authMechanisms.contains(mechanism)) {
        manager.AppendSmtpLog(u"AUTH "_s + mechanism + u" is not offered by the server\r\n"_s);
        return failOpening(SendErrorStringId, nullptr);
    }
    const int done = useLogin ? SmtpAuthLogin(socket, userId, password) : SmtpAuthCramMd5(socket, userId, password);
    if (!done)
        return failOpening(SendErrorStringId, nullptr);
    return 1;
}

namespace {

// The text that goes after DATA: the given one, or the one built from the record; without its Bcc
// field unless SendBccHeader asks for it.
QString outgoingText(const CComInfo* job, const ParsedMessageRecord& record, const QString& text)
{
    QString message = text;
    if (message.isEmpty()) {
        const OutgoingAccountSettings account = outgoingSettingsOf(job);
        message = TheSmtpManager().BuildHeaderBlock(&account, record, QString(), QString());
        message += TheSmtpManager().BuildOutgoingBody(&account, record);
    }
    if (!SendBccHeader)
        message = TheMailManager().RemoveHeaderLine(message, u"Bcc:");
    return message;
}

// Commands written ahead of their replies at most. Their replies stay far below what a connection
// buffers, so the server never stops reading because the client has not read yet.
constexpr int kSmtpPipelineWindow = 64;

enum class GroupEnd {
    DataAccepted,  // every command was taken and the server waits for the text
    Refused,       // a command was refused and DATA was refused or never sent
    DataOpen,      // a command was refused, yet the server took DATA and waits for a text
    Broken,        // no reply could be read, or a write failed
};

// Writes the group (MAIL FROM, RCPT TO..., DATA) in windows and reads the replies in order, each
// checked as a command sent alone would be: 2xx, and 354 for DATA. No window is written after a
// refusal. listed: how many RCPTs after MAIL FROM are of the address-list file (their count is
// shown).
GroupEnd sendGroup(CAySocket* socket, const QStringList& lines, const QList<QByteArray>& commands, int listed,
                   const QString& host, CSendProgress* progress)
{
    const qsizetype count = commands.size();
    bool refused = false;
    for (qsizetype next = 0; next < count && !refused;) {
        const qsizetype end = std::min<qsizetype>(count, next + kSmtpPipelineWindow);
        QByteArray bytes;
        for (qsizetype i = next; i < end; ++i)
            bytes += commands[i];
        if (!sendCommandBytes(socket, bytes, lines[next]))
            return GroupEnd::Broken;
        for (qsizetype i = next; i < end; ++i) {
            if (i >= 1 && i <= listed)
                showRecipientCount(int(i), listed);
            const int code = SmtpReadReply(socket, nullptr);
            if (code == kSmtpNoReply)
                return GroupEnd::Broken;
            if (i == count - 1) {
                if (code != 354)
                    return GroupEnd::Refused;
                return refused ? GroupEnd::DataOpen : GroupEnd::DataAccepted;
            }
            if (!isSuccess(code))
                refused = true;
            else if (i == 0)
                showStatus(progress, FormatStringById(ConnectedStringId, host));
        }
        next = end;
    }
    return GroupEnd::Refused;
}

// One message over a server that takes pipelined commands: MAIL FROM, every RCPT TO and DATA go as
// one group, then the text. Everything that can stop the message locally (an address, a character
// beyond a byte, a line end in a command) is checked before anything is written. After a refusal
// the transaction is reset; a server that took DATA all the same gets no text: the connection is
// dropped, which discards the transaction, rather than an empty message delivered.
bool sendPipelined(CAySocket* socket, const CComInfo* job, const ParsedMessageRecord& record, const QString& host,
                   CSendProgress* progress, const QString& sender, const QString& text)
{
    const int toCount = std::clamp(record.toCount, 0, ParsedMessageRecord::kMaxAddresses);
    const int ccCount = std::clamp(record.ccCount, 0, ParsedMessageRecord::kMaxAddresses);
    const int bccCount = std::clamp(record.bccCount, 0, ParsedMessageRecord::kMaxAddresses);
    const bool addressList
        = EnableHugeRcpt && bccCount == 1 && record.bcc[0].size() > 1 && record.bcc[0].startsWith(u"$$");
    QStringList entries;
    int listed = 0;
    if (addressList) {
        int count = 0;
        entries = ExpandAddressListFile(record.bcc[0], &count);
        if (entries.isEmpty())
            return false;
        listed = int(entries.size());
    }
    for (int i = 0; i < toCount; ++i)
        entries.append(record.to[i]);
    for (int i = 0; i < ccCount; ++i)
        entries.append(record.cc[i]);
    for (int i = 0; !addressList && i < bccCount; ++i)
        entries.append(record.bcc[i]);

    QStringList lines{u"MAIL FROM:<"_s + mailFromAddress(sender) + u'>'};
    for (const QString& entry : std::as_const(entries)) {
        const QString address = recipientAddress(entry);
        if (address.isEmpty())
            return false;
        lines.append(u"RCPT TO:<"_s + address + u'>');
    }
    lines.append(u"DATA"_s);
    const QString message = outgoingText(job, record, text);
    if (!allBytes(message))
        return false;
    QList<QByteArray> commands;
    for (const QString& line : std::as_const(lines)) {
        const std::optional<QByteArray> bytes = commandBytes(line, false);
        if (!bytes)
            return false;
        commands.append(*bytes);
    }

    switch (sendGroup(socket, lines, commands, listed, host, progress)) {
    case GroupEnd::DataAccepted:
        if (!sendDataText(socket, message, progress))
            return false;
        showStatus(progress, u"送信完了"_s);
        return true;
    case GroupEnd::Refused:
        SmtpSendCommand(socket, u"RSET"_s, nullptr, false);
        return false;
    case GroupEnd::DataOpen:
        TheSmtpSession().AppendSmtpLog(u"DATA was taken after a refusal: the connection is closed\r\n"_s);
        session().socket.reset();
        return false;
    case GroupEnd::Broken:
        return false;
    }
    return false;
}

}  // namespace

int SmtpSendMessage(CComInfo* job, const ParsedMessageRecord& record, const QString& host, int port,
                    CSendProgress* progress, const QString& sender, const QString& text)
{
    Q_UNUSED(port);
    CSmtpSession& manager = TheSmtpSession();
    CAySocket* socket = session().socket.get();
    if (!socket)
        return 0;
    manager.ClearSessionLogs();
    showStatus(progress, FormatStringById(ConnectingStringId, host));
    frame().ClearDisconnectRequest();
    frame().EnableStopButtons(1);
    const auto fail = [&manager] {
        manager.ReportError(SendErrorStringId, nullptr, stopped(), frame().DisconnectRequested());
        return 0;
    };
    if (session().capabilities.pipelining)
        return sendPipelined(socket, job, record, host, progress, sender, text) ? 1 : fail();
    if (!SmtpSendMailFrom(socket, sender))
        return fail();
    showStatus(progress, FormatStringById(ConnectedStringId, host));

    const int toCount = std::clamp(record.toCount, 0, ParsedMessageRecord::kMaxAddresses);
    const int ccCount = std::clamp(record.ccCount, 0, ParsedMessageRecord::kMaxAddresses);
    const int bccCount = std::clamp(record.bccCount, 0, ParsedMessageRecord::kMaxAddresses);
    const bool addressList
        = EnableHugeRcpt && bccCount == 1 && record.bcc[0].size() > 1 && record.bcc[0].startsWith(u"$$");
    if (addressList) {
        int count = 0;
        const QStringList expanded = ExpandAddressListFile(record.bcc[0], &count);
        if (expanded.isEmpty())
            return fail();
        if (!SmtpRcptToWithStatus(socket, expanded.constData(), int(expanded.size())))
            return fail();
    }
    if (!SmtpRcptTo(socket, record.to, toCount) || !SmtpRcptTo(socket, record.cc, ccCount))
        return fail();
    if (!addressList && !SmtpRcptTo(socket, record.bcc, bccCount))
        return fail();

    const QString message = outgoingText(job, record, text);
    if (!SmtpData(socket, message, message.size(), progress))
        return fail();
    showStatus(progress, u"送信完了"_s);
    return 1;
}

// ---- CSmtpSession: the session ----

CSmtpSession& TheSmtpSession()
{
    static CSmtpSession instance;
    return instance;
}

int CSmtpSession::OpenSession(CComInfo* job, const QString& host, int port, CSendProgress* progress)
{
    if (accountHasFlag(job, kFlagSmtpAuthLogin) || accountHasFlag(job, kFlagSmtpAuthCramMd5))
        return SmtpOpenAuthSession(job, host, port, progress);
    if (!PopBeforeSmtp(job, progress))
        return 0;
    if (!connectSession(job, host, port, progress))
        return 0;
    if (!IsStartTlsJob(job) && !greetServer(session().socket.get(), host))
        return failOpening(SendErrorStringId, nullptr);
    return 1;
}

int CSmtpSession::SendMessageSplitting(CComInfo* job, const ParsedMessageRecord& record, const QString& extraHeaders,
                                       const QString& host, int port, CSendProgress* progress, const QString& sender,
                                       const QString& text)
{
    const OutgoingAccountSettings account = outgoingSettingsOf(job);
    QString message = text;
    if (message.isEmpty())
        message = TheSmtpManager().BuildOutgoingMessage(&account, record, QString(), QString());
    const DivisionSettings division = divisionOf(job);
    const qsizetype limit = DivisionLimitChars(division.sizeKb);
    if (!division.divide || message.size() <= limit)
        return SmtpSendMessage(job, record, host, port, progress, sender, message);
    if (IsUuencodeOrBinHexMessage(message)) {
        MessageBoxByStringId(EncodedMessageNotDividedStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    QString plain = UndoDotStuffing(message, true);
    if (!SendBccHeader)
        plain = TheMailManager().RemoveHeaderLine(plain, u"Bcc:");
    // The pieces are cut at the limit that decided the division, so a message over the job's
    // limit is always divided to fit it.
    QStringList pieces;
    const int total = TheMailManager().SplitTextIntoParts(plain, limit, &pieces);
    if (total == 0)
        return 0;
    if (total == 1)
        return SmtpSendMessage(job, record, host, port, progress, sender, message);
    const QString id = MakePartialId(record.sender);
    for (int number = 1; number <= total; ++number) {
        const QString part = TheSmtpManager().BuildPartialPart(&account, record, pieces.at(number - 1), extraHeaders,
                                                               total, number, id);
        if (progress)
            progress->SetItem(QString::number(number) + u'/' + QString::number(total), false, part.size());
        if (!SmtpSendMessage(job, record, host, port, progress, sender, part))
            return 0;
    }
    return 1;
}

void CSmtpSession::CloseSession()
{
    SmtpSession& state = session();
    if (state.socket) {
        SmtpQuit(state.socket.get());
        EndBusy(false);
        state.socket.reset();
    } else {
        EndBusy(false);
    }
}

// ---- CSmtpSession: logs, errors, socket ----

void CSmtpSession::AppendSmtpLog(const QString& text)
{
    session().logs.AppendProtocolLine(text);
}

void CSmtpSession::AppendSocketLog(QStringView a, QStringView b, QStringView c, int number)
{
    session().logs.AppendSocketLine(a, b, c, number);
}

void CSmtpSession::ClearSessionLogs()
{
    SessionLogs& logs = session().logs;
    logs.Reset(logs.ServerName());
}

void CSmtpSession::ReportError(int id, const QString* argument, bool stoppedByUser, bool hangUp)
{
    if (stoppedByUser) {
        ShowStatusMessage(hangUp ? u"切断"_s : u"中止"_s, 0, -1);
        return;
    }
    const QString text = argument ? FormatStringById(id, *argument) : StringTableText(id);
    if (DoNotOpenErrorBoxForTR && automaticRun()) {
        ShowStatusMessage(text, 0, -1);
        return;
    }
    const SessionLogs& logs = session().logs;
    ShowComErrorDialog(ComErrorReport{text, u"Smtpﾛｸﾞ(&P)"_s, logs.ProtocolText(), logs.SocketText()});
}

CAySocket* CSmtpSession::CreateSocket(CComInfo* job)
{
    const AccountOptions& options = sendOptionsOf(job);
    ConnectionSettings settings{options.smtpSecurity, options.smtpTlsVariant, options.verifyCertificate,
                                options.useClientCertificate, QString()};
    if (options.smtpSecurity != SecurityPlain)
        settings.clientCertificate = TheAccountManager().GetClientCertificateName(GetSendingAccountIndex(job));
    QString errorText;
    std::unique_ptr<CAySocket> socket = CreateConnectionSocket(settings, &errorText);
    if (!socket && !errorText.isEmpty())
        ReportTransferError(errorText);
    return socket.release();
}

qsizetype CSmtpSession::FindReplyEnd(QByteArrayView bytes)
{
    // Line by line: a continuation line may itself hold the code and a blank in its text, so the
    // end is the line end of the first line that is final, not the first "250 " anywhere.
    qsizetype lineStart = 0;
    while (lineStart < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', lineStart);
        if (lf < 0)
            return 0;
        const QByteArrayView line = bytes.sliced(lineStart, lf + 1 - lineStart);
        // A bare LF ends a line too: a server that sends one must not leave the client waiting.
        if (isFinalLine(line.first(std::min<qsizetype>(4, line.size()))))
            return lf + 1;
        lineStart = lf + 1;
    }
    return 0;
}
