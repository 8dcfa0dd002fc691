// The SMTP client against a real Postfix on 127.0.0.1, started from a throw-away configuration by
// the Postfix fixture. Postfix authenticates through the auth service of a throw-away Dovecot and
// delivers into that Dovecot user's mbox, which the tests read back; Dovecot's POP3 side serves
// POP before SMTP.
#include "transport/smtp_client.h"

#include "foundation/mailer_settings.h"
#include "mail/outgoing_header_lines.h"
#include "mail/parsed_message_record.h"
#include "mail/smtp_manager.h"
#include "support/dovecot_server.h"
#include "platform/modal.h"
#include "support/postfix_server.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/protocol_logs.h"
#include "transport/transfer_progress.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using peers::PostfixOptions;
using peers::PostfixServer;

constexpr const char* NeedsRoot = "Postfix and Dovecot run their services as other users and need root";
const QString ServerHost = u"127.0.0.1"_s;
const QString MailboxUser = u"taro"_s;
const QString MailboxPassword = u"Kagi-7f3q"_s;
const QString Recipient = u"taro@example.test"_s;
constexpr int SendErrorId = 59587;

// ---- The fixture itself ----

// A message sent with a bare socket lands in the Dovecot user's mbox whole, with the delivery
// agent's own header lines in front of it; an address outside the test mailboxes is refused.
TEST(PostfixFixture, BareSocketMessageIsDeliveredIntoTheMbox)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << NeedsRoot;
    peers::DovecotServer dovecot;
    QString error;
    ASSERT_TRUE(dovecot.Start(&error)) << error.toStdString();
    ASSERT_TRUE(dovecot.AddUser(MailboxUser, MailboxPassword));
    PostfixServer postfix({.mailboxes = {{Recipient, dovecot.MailboxPath(MailboxUser)}}});
    ASSERT_TRUE(postfix.Start(&error)) << error.toStdString();
    EXPECT_GT(postfix.SmtpPort(), 20000);
    EXPECT_GT(postfix.SmtpsPort(), 20000);

    const QByteArray message
        = "From: hanako@example.org\r\nTo: taro@example.test\r\nSubject: fixture\r\n"
          "Message-ID: <fixture-1@example.org>\r\n\r\nfirst line\r\n.leading dot\r\n";
    QByteArray transcript;
    ASSERT_TRUE(
        peers::SendWithPlainSocket(postfix.SmtpPort(), "hanako@example.org", "taro@example.test", message, &transcript))
        << transcript.toStdString();
    ASSERT_TRUE(postfix.WaitForDeliveries(1)) << postfix.LogText().toStdString();

    const QList<QByteArray> messages = dovecot.ReadMailbox(MailboxUser);
    ASSERT_EQ(messages.size(), 1);
    // mbox lines end in LF; the leading dot came back unstuffed. Postfix adds the missing Date.
    EXPECT_TRUE(messages[0].contains("Subject: fixture\nMessage-ID: <fixture-1@example.org>\n"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("\n\nfirst line\n.leading dot\n")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Delivered-To: taro@example.test\n"));

    EXPECT_FALSE(peers::SendWithPlainSocket(postfix.SmtpPort(), "hanako@example.org", "someone@example.com", message));
    EXPECT_EQ(postfix.DeliveryCount(), 1);
}

// ---- The client against the real server ----

// One Dovecot (auth service and POP3) and one Postfix for every test of the suite: starting them
// costs seconds, and each test tells its own messages and sessions apart.
struct Servers {
    peers::DovecotServer dovecot;
    std::unique_ptr<PostfixServer> postfix;
};
Servers* servers = nullptr;

std::vector<ComErrorReport> reportedComErrors;
void CollectComError(const ComErrorReport& report)
{
    reportedComErrors.push_back(report);
}

// Runs every dialog's own function (the communication error dialog then reaches CollectComError)
// and answers message boxes with their default button, keeping their texts.
class DialogRunner {
public:
    DialogRunner()
    {
        previous_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog && request.run)
                return request.run();
            boxes.append(request.text);
            return platform::DefaultAnswer(request.flags);
        });
    }
    ~DialogRunner() { platform::SetModalHook(previous_); }
    DialogRunner(const DialogRunner&) = delete;
    DialogRunner& operator=(const DialogRunner&) = delete;

    QStringList boxes;

private:
    platform::ModalHook previous_;
};

// The body of an mbox message (after its header's empty line).
QByteArray BodyOf(const QByteArray& message)
{
    return message.mid(message.indexOf("\n\n") + 2);
}

class SmtpPostfixInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        servers = new Servers;
        QString error;
        const QString authSocket = servers->dovecot.Folder() + u"/auth-smtp"_s;
        const QByteArray authListener
            = "service auth {\n  unix_listener " + authSocket.toUtf8() + " {\n    mode = 0666\n  }\n}\n";
        ASSERT_TRUE(servers->dovecot.Start(&error, authListener)) << error.toStdString();
        ASSERT_TRUE(servers->dovecot.AddUser(MailboxUser, MailboxPassword));
        servers->postfix = std::make_unique<PostfixServer>(
            PostfixOptions{.mailboxes = {{Recipient, servers->dovecot.MailboxPath(MailboxUser)}},
                           .saslSocketPath = authSocket,
                           .authOverPlain = true});  // the client, not the server, must keep AUTH off plain connections
        ASSERT_TRUE(servers->postfix->Start(&error)) << error.toStdString();
        ASSERT_EQ(CAySocket::SetAdditionalCaCertificatesFile(servers->postfix->CaFile()), 1);
    }
    static void TearDownTestSuite()
    {
        CAySocket::SetAdditionalCaCertificatesFile(QString());
        delete servers;
        servers = nullptr;
    }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << NeedsRoot;
        ASSERT_NE(servers, nullptr);
        ASSERT_NE(servers->postfix, nullptr);
        reportedComErrors.clear();
        SetComErrorDialog(CollectComError);
        ASSERT_TRUE(servers->postfix->WaitForIdle());
        CollectLog = 1;
        AllowPlainSmtpAuth = 0;
        ShorterDividing = 0;
        sessionsBefore_ = int(servers->postfix->SessionSummaries().size());
        connectsBefore_ = connectCount();
        deliveriesBefore_ = servers->postfix->DeliveryCount();

        CAccountManeger& accounts = TheAccountManager();
        AccountTableSlot* slot = accounts.Slot(0);
        slot->inUse = 1;
        slot->smtpServer = ServerHost;
        slot->smtpPort = servers->postfix->SmtpPort();
        slot->receiveServer = ServerHost;
        slot->receivePort = servers->dovecot.Pop3Port();
        slot->userId = MailboxUser;
        slot->password = MailboxPassword;
        slot->mailAddress = u"hanako@example.org"_s;
        for (quint32 flag : {quint32(kFlagPopBeforeSmtp), quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthCramMd5)})
            accounts.SetAccountFlag(0, false, flag);
        job_.accountIndex = 0;
        job_.options.smtpAuthUserId = MailboxUser;
        job_.options.smtpAuthPassword = MailboxPassword;
    }
    void TearDown() override { SetComErrorDialog(nullptr); }

    static int connectCount() { return servers->postfix->ConnectionCount(); }
    // The "disconnect from" summaries of the sessions since the test began.
    static QStringList newSessions(int expected)
    {
        servers->postfix->WaitForSessionSummaries(sessionsBefore_ + expected, 10000);
        return servers->postfix->SessionSummaries().mid(sessionsBefore_);
    }

    // A small message as the mail manager builds it; its subject ends in a word of its own.
    QString buildMessage(ParsedMessageRecord& record, const QString& subject, const QString& body, int charsetCode = 0,
                         int transferEncoding = 0)
    {
        record.sender = u"Hanako <hanako@example.org>"_s;
        record.toCount = 1;
        record.to[0] = u"Taro <"_s + Recipient + u'>';
        record.subject = subject + u' ' + QUuid::createUuid().toString(QUuid::WithoutBraces);
        record.body = body;
        OutgoingAccountSettings settings;
        settings.smtpServer = ServerHost;
        settings.charsetCode = charsetCode;
        settings.transferEncoding = transferEncoding;
        return TheSmtpManager().BuildOutgoingMessage(&settings, record, QString(), QString());
    }

    // Opens a session, sends the record's built text and closes, as a sender does; the results of
    // the open and of the send.
    std::pair<int, int> sendText(int port, const ParsedMessageRecord& record, const QString& text)
    {
        CSendProgress progress(0, 0);
        CSmtpSession& smtp = TheSmtpSession();
        const int opened = smtp.OpenSession(&job_, ServerHost, port, &progress);
        int sent = 0;
        if (opened) {
            sent
                = smtp.SendMessageSplitting(&job_, record, QString(), ServerHost, port, &progress, record.sender, text);
            smtp.CloseSession();
        }
        return {opened, sent};
    }

    // The same for a small message built here; uniqueSubject gets its subject.
    std::pair<int, int> sendOne(int port, const QString& subject, QString* uniqueSubject = nullptr)
    {
        ParsedMessageRecord record;
        const QString text = buildMessage(record, subject, u"Hello from the client.\r\n"_s);
        if (uniqueSubject)
            *uniqueSubject = record.subject;
        return sendText(port, record, text);
    }

    // The delivered messages whose header holds the line (with its line end).
    static QList<QByteArray> deliveredWith(const QByteArray& headerLine)
    {
        QList<QByteArray> found;
        for (const QByteArray& message : servers->dovecot.ReadMailbox(MailboxUser)) {
            const qsizetype headerEnd = message.indexOf("\n\n");
            if (message.left(headerEnd + 1).contains(headerLine + '\n'))
                found.append(message);
        }
        return found;
    }

    CComInfo job_;
    DialogRunner dialogs_;
    const ScopedSetting<int> collectLog_{CollectLog}, allowPlainAuth_{AllowPlainSmtpAuth},
        shorterDividing_{ShorterDividing};
    static inline int sessionsBefore_ = 0;
    int connectsBefore_ = 0;
    int deliveriesBefore_ = 0;
};

// The three connection kinds, with and without authentication: each message arrives once, and
// Postfix's own count of the session's commands shows what went over the wire.
struct ConnectionCase {
    const char* name;
    int security;          // 0 plain, 1 TLS from the start, 2 STARTTLS
    quint32 authFlag;      // 0, LOGIN or CRAM-MD5
    const char* commands;  // Postfix's summary of the session must hold these words
    const char* saslLog;   // the mechanism Postfix logged, or nothing
};

const ConnectionCase kConnectionCases[] = {
    {"plain", 0, 0, "ehlo=1 mail=1 rcpt=1 data=1 quit=1", nullptr},
    {"smtps", 1, 0, "ehlo=1 mail=1 rcpt=1 data=1 quit=1", nullptr},
    {"starttls", 2, 0, "ehlo=2 starttls=1 mail=1 rcpt=1 data=1 quit=1", nullptr},
    {"starttls auth login", 2, kFlagSmtpAuthLogin, "ehlo=2 starttls=1 auth=1 mail=1",
     "sasl_method=LOGIN, sasl_username=taro"},
    {"starttls auth cram-md5", 2, kFlagSmtpAuthCramMd5, "ehlo=2 starttls=1 auth=1 mail=1",
     "sasl_method=CRAM-MD5, sasl_username=taro"},
    {"smtps auth login", 1, kFlagSmtpAuthLogin, "ehlo=1 auth=1 mail=1", "sasl_method=LOGIN, sasl_username=taro"},
    {"smtps auth cram-md5", 1, kFlagSmtpAuthCramMd5, "ehlo=1 auth=1 mail=1",
     "sasl_method=CRAM-MD5, sasl_username=taro"},
    // CRAM-MD5 never sends the password: no TLS is needed, AllowPlainSmtpAuth stays off.
    {"plain auth cram-md5", 0, kFlagSmtpAuthCramMd5, "ehlo=1 auth=1 mail=1",
     "sasl_method=CRAM-MD5, sasl_username=taro"},
};

TEST_F(SmtpPostfixInterop, EveryConnectionKindDeliversTheMessage)
{
    int sessions = 0;
    int deliveries = deliveriesBefore_;
    for (const ConnectionCase& c : kConnectionCases) {
        SCOPED_TRACE(c.name);
        job_.options.smtpSecurity = c.security;
        if (c.authFlag)
            TheAccountManager().SetAccountFlag(0, true, c.authFlag);
        const int port = c.security == 1 ? servers->postfix->SmtpsPort() : servers->postfix->SmtpPort();
        const qsizetype logBefore = servers->postfix->LogText().size();
        QString subject;
        const auto [opened, sent] = sendOne(port, QString::fromLatin1(c.name), &subject);
        if (c.authFlag)
            TheAccountManager().SetAccountFlag(0, false, c.authFlag);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(sent, 1);
        EXPECT_TRUE(reportedComErrors.empty())
            << (reportedComErrors.empty() ? "" : reportedComErrors.front().protocolLog.toStdString());
        reportedComErrors.clear();

        ++sessions;
        ++deliveries;
        ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveries)) << servers->postfix->LogText().toStdString();
        const QStringList summaries = newSessions(sessions);
        ASSERT_EQ(summaries.size(), sessions);
        EXPECT_TRUE(summaries.back().contains(QString::fromLatin1(c.commands))) << summaries.back().toStdString();
        const QString log = servers->postfix->LogText().mid(logBefore);
        EXPECT_EQ(log.contains(u"TLS connection established from"_s), c.security != 0) << log.toStdString();
        if (c.saslLog) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.saslLog))) << log.toStdString();
        } else {
            EXPECT_FALSE(summaries.back().contains(u"auth="_s)) << summaries.back().toStdString();
        }
        EXPECT_EQ(deliveredWith("Subject: " + subject.toLatin1()).size(), 1);
    }
}

// Postfix offers PIPELINING, so every message goes as one group. A group whose only recipient is
// refused resets the transaction and the session goes on; a group with one recipient taken and one
// refused gets its DATA taken, and the client drops the connection rather than send the text, so
// that nobody gets it. Postfix never sees a command sent ahead where it was not allowed.
TEST_F(SmtpPostfixInterop, PipelinedGroupsDeliverOnceAndARefusalDeliversNothing)
{
    CSendProgress progress(0, 0);
    CSmtpSession& smtp = TheSmtpSession();
    const int port = servers->postfix->SmtpPort();
    const qsizetype logBefore = servers->postfix->LogText().size();
    ASSERT_EQ(smtp.OpenSession(&job_, ServerHost, port, &progress), 1);
    EXPECT_TRUE(SmtpSessionCapabilities().pipelining);

    ParsedMessageRecord refused;
    const QString refusedText = buildMessage(refused, u"refused"_s, u"Nobody gets this.\r\n"_s);
    refused.to[0] = u"someone@example.com"_s;
    EXPECT_EQ(
        smtp.SendMessageSplitting(&job_, refused, QString(), ServerHost, port, &progress, refused.sender, refusedText),
        0);
    ParsedMessageRecord good;
    const QString goodText = buildMessage(good, u"after reset"_s, u"Hello.\r\n"_s);
    EXPECT_EQ(smtp.SendMessageSplitting(&job_, good, QString(), ServerHost, port, &progress, good.sender, goodText), 1);
    ParsedMessageRecord mixed;
    const QString mixedText = buildMessage(mixed, u"mixed"_s, u"Half of the recipients only.\r\n"_s);
    mixed.to[mixed.toCount++] = u"someone@example.com"_s;
    EXPECT_EQ(smtp.SendMessageSplitting(&job_, mixed, QString(), ServerHost, port, &progress, mixed.sender, mixedText),
              0);
    smtp.CloseSession();
    EXPECT_EQ(reportedComErrors.size(), 2u);

    // Three DATAs, one completed: the refused one and the one whose text never came failed.
    const QStringList summaries = newSessions(1);
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_TRUE(summaries.back().contains(u"ehlo=1 mail=3 rcpt=2/4 data=1/3 rset=1"_s))
        << summaries.back().toStdString();
    ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveriesBefore_ + 1));
    ASSERT_TRUE(servers->postfix->WaitForIdle());
    EXPECT_EQ(servers->postfix->DeliveryCount(), deliveriesBefore_ + 1);
    EXPECT_EQ(deliveredWith("Subject: " + good.subject.toLatin1()).size(), 1);
    EXPECT_TRUE(deliveredWith("Subject: " + mixed.subject.toLatin1()).isEmpty());
    EXPECT_TRUE(deliveredWith("Subject: " + refused.subject.toLatin1()).isEmpty());
    const QString log = servers->postfix->LogText().mid(logBefore);
    EXPECT_FALSE(log.contains(u"improper command pipelining"_s)) << log.toStdString();
}

// A body in an 8-bit charset sent as it is (Shift_JIS, 8bit): every byte arrives unchanged, and
// the send counts as done (the bytes sent are compared with the bytes, not with a character count).
TEST_F(SmtpPostfixInterop, EightBitBodyArrivesUnchangedAndCountsAsSent)
{
    constexpr int ShiftJisCode = 37;
    ParsedMessageRecord record;
    const QString text = buildMessage(
        record, u"8bit"_s, QString::fromUtf16(u"日本語の本文です。\r\n半角ｶﾀｶﾅと記号「」も。\r\n"), ShiftJisCode, 0);
    ASSERT_TRUE(text.contains(u"Content-Transfer-Encoding: 8bit"_s)) << text.toStdString();
    EXPECT_EQ(sendText(servers->postfix->SmtpPort(), record, text), std::make_pair(1, 1));
    EXPECT_TRUE(reportedComErrors.empty());
    ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveriesBefore_ + 1));
    const QList<QByteArray> delivered = deliveredWith("Subject: " + record.subject.toLatin1());
    ASSERT_EQ(delivered.size(), 1);

    QByteArray body = text.toLatin1();
    body = body.mid(body.indexOf("\r\n\r\n") + 4);
    body.chop(3);  // the end-of-data line
    body.replace("\r\n", "\n");
    EXPECT_EQ(BodyOf(delivered.front()), body);
    EXPECT_TRUE(body.contains(char(0x93)));  // some bytes above 0x7F went through
}

// An account that authenticates with AUTH LOGIN on a connection without TLS: the client refuses to
// send the password in the clear (Postfix would take it), unless the Mailer setting allows it.
TEST_F(SmtpPostfixInterop, AuthOverAPlainConnectionOnlyWhenAllowed)
{
    job_.options.smtpSecurity = 0;
    TheAccountManager().SetAccountFlag(0, true, kFlagSmtpAuthLogin);
    const auto [opened, sent] = sendOne(servers->postfix->SmtpPort(), u"plain auth refused"_s);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(sent, 0);
    ASSERT_EQ(reportedComErrors.size(), 1u);
    EXPECT_EQ(reportedComErrors.front().message, u"送信エラーが発生しました。"_s);
    // Refused before connecting: Postfix never saw the client.
    EXPECT_EQ(connectCount(), connectsBefore_);
    EXPECT_EQ(servers->postfix->DeliveryCount(), deliveriesBefore_);

    reportedComErrors.clear();
    AllowPlainSmtpAuth = 1;
    QString subject;
    const auto [openedAllowed, sentAllowed] = sendOne(servers->postfix->SmtpPort(), u"plain auth allowed"_s, &subject);
    TheAccountManager().SetAccountFlag(0, false, kFlagSmtpAuthLogin);
    EXPECT_EQ(openedAllowed, 1);
    EXPECT_EQ(sentAllowed, 1);
    EXPECT_TRUE(reportedComErrors.empty());
    const QStringList allowed = newSessions(1);
    ASSERT_EQ(allowed.size(), 1);
    EXPECT_TRUE(allowed.back().contains(u"auth=1"_s)) << allowed.back().toStdString();
    ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveriesBefore_ + 1));
    EXPECT_EQ(deliveredWith("Subject: " + subject.toLatin1()).size(), 1);
}

// A wrong password: the open fails with the communication error dialog and its logs, the server's
// refusal is in them, and neither the password nor its base64 form is in any log.
TEST_F(SmtpPostfixInterop, WrongPasswordIsReportedWithLogsThatHideIt)
{
    const QString wrong = u"Wrong-Pass-42"_s;
    const QStringList secrets
        = {wrong, QString::fromLatin1(wrong.toLatin1().toBase64()),
           QString::fromLatin1((MailboxUser + u'\0' + MailboxUser + u'\0' + wrong).toLatin1().toBase64())};
    struct AuthCase {
        const char* name;
        int security;
        quint32 flag;
    };
    for (const AuthCase& c : {AuthCase{"login over starttls", 2, kFlagSmtpAuthLogin},
                              AuthCase{"cram-md5 over smtps", 1, kFlagSmtpAuthCramMd5}}) {
        SCOPED_TRACE(c.name);
        reportedComErrors.clear();
        job_.options.smtpSecurity = c.security;
        job_.options.smtpAuthPassword = wrong;
        TheAccountManager().SetAccountFlag(0, true, c.flag);
        const int port = c.security == 1 ? servers->postfix->SmtpsPort() : servers->postfix->SmtpPort();
        const auto [opened, sent] = sendOne(port, u"wrong password"_s);
        TheAccountManager().SetAccountFlag(0, false, c.flag);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(sent, 0);
        ASSERT_EQ(reportedComErrors.size(), 1u);
        const ComErrorReport& report = reportedComErrors.front();
        EXPECT_EQ(report.message, u"送信エラーが発生しました。"_s);
        EXPECT_TRUE(report.protocolLog.contains(u"535"_s)) << report.protocolLog.toStdString();
        EXPECT_FALSE(report.socketLog.isEmpty());
        for (const QString& secret : secrets) {
            for (const QString& log : {report.protocolLog, report.socketLog, SharedLogText(ProtocolLog::Smtp),
                                       SharedLogText(ProtocolLog::Socket)})
                EXPECT_FALSE(log.contains(secret)) << secret.toStdString() << " in " << log.toStdString();
        }
    }
    EXPECT_EQ(servers->postfix->DeliveryCount(), deliveriesBefore_);
    EXPECT_TRUE(servers->postfix->LogText().contains(u"authentication failed"_s));
}

// POP before SMTP: the client logs on to the account's POP3 server first (Dovecot sees the log-on
// before Postfix sees the connection), then sends; a refused POP3 log-on sends nothing.
TEST_F(SmtpPostfixInterop, PopBeforeSmtpLogsOnFirst)
{
    TheAccountManager().SetAccountFlag(0, true, kFlagPopBeforeSmtp);
    const QByteArray loginLine = "pop3-login: Info: Login: user=<taro>";
    const int loginsBefore = int(servers->dovecot.LogText().count(loginLine));

    QString subject;
    const auto [opened, sent] = sendOne(servers->postfix->SmtpPort(), u"pop before smtp"_s, &subject);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(reportedComErrors.empty());
    EXPECT_EQ(int(servers->dovecot.LogText().count(loginLine)), loginsBefore + 1)
        << servers->dovecot.LogText().toStdString();
    ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveriesBefore_ + 1));
    EXPECT_EQ(deliveredWith("Subject: " + subject.toLatin1()).size(), 1);

    // A refused POP3 log-on: no SMTP connection at all.
    const int connects = connectCount();
    TheAccountManager().Slot(0)->password = u"not-the-password"_s;
    const auto [openedRefused, sentRefused] = sendOne(servers->postfix->SmtpPort(), u"refused"_s);
    TheAccountManager().Slot(0)->password = MailboxPassword;
    TheAccountManager().SetAccountFlag(0, false, kFlagPopBeforeSmtp);
    EXPECT_EQ(openedRefused, 0);
    EXPECT_EQ(sentRefused, 0);
    QThread::msleep(200);
    EXPECT_EQ(connectCount(), connects);
    EXPECT_EQ(servers->postfix->DeliveryCount(), deliveriesBefore_ + 1);
}

QString ParameterOf(const QByteArray& header, const char* name)
{
    const QRegularExpression pattern(u"[;\\s]%1=\"?([^\";\\s]+)"_s.arg(QString::fromLatin1(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(QString::fromLatin1(header)).captured(1);
}

// A message longer than the account's division size goes as message/partial parts, each its own
// message on the same session; they arrive separately and their bodies, put together in number
// order, are the original message (RFC 2046).
TEST_F(SmtpPostfixInterop, LongMessageArrivesAsPartialsThatReassemble)
{
    job_.options.smtpSecurity = 2;
    job_.options.splitLargeMessages = 1;
    job_.options.splitSizeKb = 2;
    QString body;
    for (int line = 1; line <= 150; ++line)
        body += u"Line %1 of a message long enough to be divided into several parts.\r\n"_s.arg(line, 3);
    body += u".a line that starts with a dot\r\nlast line\r\n"_s;

    ParsedMessageRecord record;
    const QString text = buildMessage(record, u"divided"_s, body);
    ASSERT_GT(text.size(), 4 * 2048);
    EXPECT_EQ(sendText(servers->postfix->SmtpPort(), record, text), std::make_pair(1, 1));
    job_.options.splitLargeMessages = 0;
    EXPECT_TRUE(reportedComErrors.empty());

    // The original as the receiver must rebuild it: dot-stuffing and end-of-data line undone, LF
    // line ends as the mbox keeps them.
    QByteArray original = text.toLatin1();
    ASSERT_TRUE(original.endsWith("\r\n.\r\n"));
    original.chop(3);
    original.replace("\r\n..", "\r\n.");
    original.replace("\r\n", "\n");

    const QStringList sessions = newSessions(1);
    ASSERT_EQ(sessions.size(), 1);
    const int total = QRegularExpression(u"mail=(\\d+)"_s).match(sessions.back()).captured(1).toInt();
    ASSERT_GE(total, 4) << sessions.back().toStdString();
    ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveriesBefore_ + total));
    const QByteArray subjectLine = "Subject: " + record.subject.toLatin1() + " [";
    QList<QByteArray> parts;
    QString partialId;
    for (const QByteArray& message : servers->dovecot.ReadMailbox(MailboxUser)) {
        const QByteArray header = message.left(message.indexOf("\n\n"));
        if (!header.contains(subjectLine))
            continue;
        EXPECT_TRUE(header.contains("Content-Type: message/partial;")) << header.toStdString();
        const QString id = ParameterOf(header, "id");
        EXPECT_FALSE(id.isEmpty());
        EXPECT_TRUE(partialId.isEmpty() || id == partialId) << "parts of one message share their id";
        partialId = id;
        parts.append(message);
    }
    ASSERT_EQ(parts.size(), total);
    std::vector<QByteArray> bodies(static_cast<size_t>(total));
    for (const QByteArray& part : parts) {
        const QByteArray header = part.left(part.indexOf("\n\n"));
        const int number = ParameterOf(header, "number").toInt();
        EXPECT_EQ(ParameterOf(header, "total").toInt(), total);
        ASSERT_GE(number, 1);
        ASSERT_LE(number, total);
        EXPECT_TRUE(header.contains(subjectLine + QByteArray::number(number) + '/' + QByteArray::number(total) + "]\n"))
            << header.toStdString();
        bodies[size_t(number - 1)] = BodyOf(part);
    }
    QByteArray reassembled;
    for (const QByteArray& piece : bodies)
        reassembled += piece;
    EXPECT_EQ(reassembled, original);
}

}  // namespace
