// The IMAP4 client against scripted servers on 127.0.0.1: the exact bytes of tags, log-on forms
// and literal commands, replies cut or refused, STARTTLS, the logs and the error reports.
#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "imap_fake_server.h"
#include "mail/account_flags.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/scoped_setting.h"
#include "tls_test_authority.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/connection_security.h"
#include "transport/imap_response.h"
#include "transport/protocol_logs.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using imaptest::FakeImapServer;
using imaptest::Outcome;
using imaptest::Script;

constexpr int kAccount = 7;
const QString kHost = u"127.0.0.1"_s;

std::mutex shownMutex;
QStringList statusLines;
QList<ComErrorReport> errorReports;

void recordStatus(const QString& text, int, int)
{
    std::lock_guard lock(shownMutex);
    statusLines.append(text);
}

void recordErrorReport(const ComErrorReport& report)
{
    std::lock_guard lock(shownMutex);
    errorReports.append(report);
}

class FakeFrame : public ImapFrameServices {
public:
    void EnableStopButtons(int) override { ++stopButtons; }
    bool DisconnectRequested() override { return hangUp; }
    void ClearDisconnectRequest() override { ++cleared; }
    void Beep() override { ++beeps; }
    int stopButtons = 0;
    int cleared = 0;
    int beeps = 0;
    bool hangUp = false;
};

class ImapClientTest : public ::testing::Test {
protected:
    ImapClientTest()
        : sockets_(0),
          collect_(CollectLog, 1),
          large_(EnLargeImap4Log, 0),
          boxForTour_(DoNotOpenErrorBoxForTR, 0),
          tour_(TourReceiveFlag, 0),
          timeout_(CImapManeger::ReplyTimeoutMs, 5000),
          maxMail_(MaxReceiveMailLen, 44040192),
          grow_(ReallocLenForOver, 102400),
          savedFlags_(TheAccountManager().AccountFlags(kAccount))
    {
        TheAccountManager().SetAccountFlag(kAccount, false, 0xFFFFFFFFu);
        previousSink_ = SetStatusMessageSink(recordStatus);
        SetComErrorDialog(recordErrorReport);
        SetImapFrameServices(&frame_);
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog)
                return request.run ? request.run() : platform::IDCANCEL;
            boxes_.append(request.text);
            return platform::DefaultAnswer(request.flags);
        });
        {
            std::lock_guard lock(shownMutex);
            statusLines.clear();
            errorReports.clear();
        }
        {
            CCriticSec guard(ImapLogLock);
            ImapLogText.clear();
        }
        {
            CCriticSec guard(TransferLogLock);
            SocketLogText.clear();
        }
        job_.accountIndex = kAccount;
        job_.options.receiveSecurity = SecurityPlain;
        job_.connectedWord = &connected_;
        busyBefore_ = BusyCounter.load();
    }
    ~ImapClientTest() override
    {
        platform::SetModalHook(previousHook_);
        SetImapFrameServices(nullptr);
        SetComErrorDialog(nullptr);
        SetStatusMessageSink(previousSink_);
        TheAccountManager().SetAccountFlag(kAccount, false, 0xFFFFFFFFu);
        TheAccountManager().SetAccountFlag(kAccount, true, savedFlags_);
    }

    bool LogOn(CImapManeger& client, quint16 port, const QString& user = u"taro"_s,
               const QString& password = u"secret"_s)
    {
        return client.ImapConnectAndLogin(&job_, kHost, port, user, password, nullptr);
    }

    // The server's side of TLS, with the test authority's certificate for 127.0.0.1.
    static void WithTls(Script& script)
    {
        ASSERT_NE(tlstest::certificates, nullptr);
        script.certificate = tlstest::serverPem();
        script.key = tlstest::serverKey();
    }

    static QList<ComErrorReport> Reports()
    {
        std::lock_guard lock(shownMutex);
        return errorReports;
    }
    static QStringList Statuses()
    {
        std::lock_guard lock(shownMutex);
        return statusLines;
    }
    int BusyDelta() const { return BusyCounter.load() - busyBefore_; }

    const sockettest::SocketSettingsScope sockets_;
    const ScopedSetting<int> collect_, large_, boxForTour_;
    const ScopedSetting<std::atomic<int>> tour_, timeout_;
    const ScopedSetting<int> maxMail_, grow_;
    const quint32 savedFlags_;
    StatusMessageSink previousSink_ = nullptr;
    platform::ModalHook previousHook_;
    QStringList boxes_;
    FakeFrame frame_;
    CComInfo job_;
    std::atomic<int> connected_{0};
    int busyBefore_ = 0;
};

// ---- Tags, log-on, reuse and log-out ----

TEST_F(ImapClientTest, TagsRunFromZeroAndALoggedOnSessionIsReusedWithoutTraffic)
{
    Script script;
    script.LogOn()
        .C("A0002 NOOP\r\n")
        .S("A0002 OK\r\n")
        // The second log-on sends nothing: the next bytes are the NOOP after it.
        .C("A0003 NOOP\r\n")
        .S("A0003 OK\r\n")
        .C("A0004 LOGOUT\r\n")
        .S("* BYE\r\nA0004 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_TRUE(client.LoggedOn());
        EXPECT_EQ(connected_.load(), 1);
        EXPECT_EQ(BusyDelta(), 1);
        EXPECT_TRUE(client.CapabilityText().contains("AUTH=CRAM-MD5"));
        EXPECT_TRUE(client.ImapNoop());
        EXPECT_EQ(client.LastTag(), "A0002");
        client.ImapDisconnect(false, false);
        EXPECT_TRUE(client.LoggedOn());
        EXPECT_EQ(BusyDelta(), 0);

        connected_ = 0;
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_EQ(connected_.load(), 1);
        EXPECT_EQ(BusyDelta(), 1);
        EXPECT_TRUE(client.SessionCommandLog().isEmpty());
        EXPECT_TRUE(client.ImapNoop());
        client.ImapDisconnect(true, false);
        EXPECT_FALSE(client.LoggedOn());
        EXPECT_EQ(client.Socket(), nullptr);
        EXPECT_EQ(BusyDelta(), 0);
    }
    const Outcome& outcome = server.Result();
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(Reports().isEmpty());
}

TEST_F(ImapClientTest, TheReceivePrefixTagsItsCommands)
{
    Script script;
    script.S("* OK ready\r\n")
        .C("B0000 CAPABILITY\r\n")
        .S("* CAPABILITY IMAP4REV1\r\nB0000 OK\r\n")
        .C("B0001 LOGIN \"taro\" \"secret\"\r\n")
        .S("B0001 OK\r\n")
        .C("B0002 LOGOUT\r\n")
        .S("B0002 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client('B');
        ASSERT_TRUE(LogOn(client, server.Port()));
    }  // the destructor logs out
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

TEST(ImapTags, PrefixAndCounter)
{
    const struct {
        char prefix;
        const char* first;
    } cases[] = {{'A', "A0000"}, {'B', "B0000"}, {' ', "A0000"}, {'\0', "A0000"}, {'+', "A0000"}, {'*', "A0000"}};
    for (const auto& c : cases) {
        CImapManeger client(c.prefix);
        EXPECT_EQ(client.ImapMakeTag(), c.first) << int(c.prefix);
    }
    CImapManeger client;
    QByteArray tag;
    for (int i = 0; i < 10000; ++i)
        tag = client.ImapMakeTag();
    EXPECT_EQ(tag, "A9999");
    EXPECT_EQ(client.ImapMakeTag(), "A10000");
    QByteArray built;
    EXPECT_EQ(client.ImapBuildCommand("SELECT", built, "INBOX"), "A10001 SELECT INBOX\r\n");
    EXPECT_EQ(built, "A10001");
    EXPECT_EQ(client.ImapBuildCommand("NOOP", built, {}), "A10002 NOOP\r\n");
}

// ---- LOGIN and AUTHENTICATE ----

struct LoginCase {
    const char* name;
    QString user;
    QString password;
    std::vector<std::pair<QByteArray, QByteArray>> exchange;  // client bytes, server answer
    QString loggedLine;                                       // what the IMAP4 log shows of it
};

std::vector<LoginCase> LoginCases()
{
    const QString japanese = u"パス ワード\"\\秘密"_s;
    const QByteArray japaneseBytes = japanese.toUtf8();
    const QByteArray count = QByteArray::number(japaneseBytes.size());
    return {
        {"QuotedWithEscapes", u"taro"_s, u"pa ss\"w\\d"_s,
         {{"A0001 LOGIN \"taro\" \"pa ss\\\"w\\\\d\"\r\n", "A0001 OK\r\n"}}, u"A0001 LOGIN \"taro\" *****"_s},
        {"PasswordAsLiteral", u"taro"_s, japanese,
         {{"A0001 LOGIN \"taro\" {" + count + "}\r\n", "+ ready\r\n"}, {japaneseBytes + "\r\n", "A0001 OK\r\n"}},
         u"A0001 LOGIN \"taro\" {"_s + QString::fromLatin1(count) + u"}"_s},
        {"UserAsLiteral", u"山田"_s, u"secret"_s,
         {{"A0001 LOGIN {6}\r\n", "+ ready\r\n"}, {"山田 \"secret\"\r\n", "A0001 OK\r\n"}}, u"山田 *****"_s},
        {"BothAsLiterals", u"山田"_s, japanese,
         {{"A0001 LOGIN {6}\r\n", "+ \r\n"}, {"山田 {" + count + "}\r\n", "+ \r\n"}, {japaneseBytes + "\r\n", "A0001 OK\r\n"}},
         u"山田 {"_s + QString::fromLatin1(count) + u"}"_s},
        // A line end in the password cannot start a command of its own: it goes inside a literal.
        {"LineEndInPassword", u"taro"_s, u"ab\r\nA0002 LOGOUT"_s,
         {{"A0001 LOGIN \"taro\" {16}\r\n", "+ \r\n"}, {"ab\r\nA0002 LOGOUT\r\n", "A0001 OK\r\n"}},
         u"A0001 LOGIN \"taro\" {16}"_s},
    };
}

class ImapLogin : public ImapClientTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(ImapLogin, SendsTheExactBytesAndLogsNoPassword)
{
    const LoginCase& c = GetParam();
    Script script;
    script.S("* OK ready\r\n").C("A0000 CAPABILITY\r\n").S("* CAPABILITY IMAP4rev1\r\nA0000 OK\r\n");
    for (const auto& [sent, answer] : c.exchange)
        script.C(sent).S(answer);
    script.C("A0002 LOGOUT\r\n").S("A0002 OK\r\n");
    FakeImapServer server(script);
    QString commandLog;
    QString socketLog;
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port(), c.user, c.password));
        commandLog = client.SessionCommandLog();
        socketLog = client.SessionErrorLog();
    }
    const Outcome& outcome = server.Result();
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(commandLog.contains(c.loggedLine)) << commandLog.toStdString();
    for (const QString& log : {commandLog, socketLog, SharedLogText(ProtocolLog::Imap4), SharedLogText(ProtocolLog::Socket)}) {
        EXPECT_FALSE(log.contains(c.password)) << log.toStdString();
        EXPECT_TRUE(log.contains(u"*****"_s)) << log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ImapLogin, ::testing::ValuesIn(LoginCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImapClientTest, CramMd5AnswersTheChallenge)
{
    // The example exchange of RFC 2195.
    TheAccountManager().SetAccountFlag(kAccount, true, kFlagReceiveCramMd5);
    Script script;
    script.S("* OK ready\r\n")
        .C("A0000 CAPABILITY\r\n")
        .S("* CAPABILITY IMAP4rev1 AUTH=CRAM-MD5\r\nA0000 OK\r\n")
        .C("A0001 AUTHENTICATE CRAM-MD5\r\n")
        .S("+ PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n")
        .C("dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw\r\n")
        .S("A0001 OK CRAM-MD5 authentication successful\r\n")
        .C("A0002 LOGOUT\r\n")
        .S("A0002 OK\r\n");
    FakeImapServer server(script);
    QString commandLog;
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port(), u"tim"_s, u"tanstaaftanstaaf"_s));
        commandLog = client.SessionCommandLog();
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
    EXPECT_FALSE(commandLog.contains(u"dGltIGI5"_s));
    EXPECT_TRUE(commandLog.contains(u"*****"_s));
}

// Log-on refusals: each ends with the receive error and a closed connection, nothing more sent.
struct RefusalCase {
    const char* name;
    bool cramMd5;
    QByteArray capability;
    QByteArray authenticateAnswer;  // the answer to AUTHENTICATE (CRAM-MD5 cases)
};

const RefusalCase kRefusals[] = {
    {"LoginDisabled", false, "IMAP4rev1 LOGINDISABLED AUTH=CRAM-MD5", {}},
    {"NoImap4Rev1", false, "IMAP4 AUTH=CRAM-MD5", {}},
    {"CramContinuationWithoutBlank", true, "IMAP4rev1 AUTH=CRAM-MD5", "+\r\n"},
    {"CramEmptyChallenge", true, "IMAP4rev1 AUTH=CRAM-MD5", "+ \r\n"},
    {"CramChallengeNotBase64", true, "IMAP4rev1 AUTH=CRAM-MD5", "+ ***\r\n"},
    {"CramRefused", true, "IMAP4rev1", "A0001 NO not here\r\n"},
};

class ImapLogOnRefusal : public ImapClientTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ImapLogOnRefusal, FailsWithTheReceiveError)
{
    const RefusalCase& c = GetParam();
    TheAccountManager().SetAccountFlag(kAccount, c.cramMd5, kFlagReceiveCramMd5);
    Script script;
    script.S("* OK ready\r\n").C("A0000 CAPABILITY\r\n").S("* CAPABILITY " + c.capability + "\r\nA0000 OK\r\n");
    if (c.cramMd5)
        script.C("A0001 AUTHENTICATE CRAM-MD5\r\n").S(c.authenticateAnswer);
    script.ExpectClose();
    FakeImapServer server(script);
    {
        CImapManeger client;
        EXPECT_FALSE(LogOn(client, server.Port()));
        EXPECT_FALSE(client.LoggedOn());
        EXPECT_EQ(client.Socket(), nullptr);
        EXPECT_EQ(BusyDelta(), 0);
    }
    const Outcome& outcome = server.Result();
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    const QList<ComErrorReport> reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].message, StringTableText(ReceiveErrorStringId));
    EXPECT_EQ(reports[0].logLabel, u"IMAP4ﾛｸﾞ(&P)"_s);
    EXPECT_TRUE(reports[0].protocolLog.contains(u"A0000 CAPABILITY"_s));
}

INSTANTIATE_TEST_SUITE_P(Cases, ImapLogOnRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- TLS ----

TEST_F(ImapClientTest, TlsFromTheStart)
{
    job_.options.receiveSecurity = SecurityTlsFromConnect;
    Script script;
    WithTls(script);
    script.tlsFromStart = true;
    script.LogOn().C("A0002 LOGOUT\r\n").S("A0002 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_TRUE(client.Socket()->TlsEstablished());
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

TEST_F(ImapClientTest, StartTlsAsksForCapabilitiesAgainAfterTheHandshake)
{
    job_.options.receiveSecurity = SecurityStartTls;
    Script script;
    WithTls(script);
    // What the server said in the clear (LOGINDISABLED) no longer counts once encrypted.
    script.S("* OK ready\r\n")
        .C("A0000 CAPABILITY\r\n")
        .S("* CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED\r\nA0000 OK\r\n")
        .C("A0001 STARTTLS\r\n")
        .S("A0001 OK Begin TLS negotiation now\r\n")
        .Tls()
        .C("A0002 CAPABILITY\r\n")
        .S("* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\nA0002 OK\r\n")
        .C("A0003 LOGIN \"taro\" \"secret\"\r\n")
        .S("A0003 OK\r\n")
        .C("A0004 LOGOUT\r\n")
        .S("A0004 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_TRUE(client.Socket()->TlsEstablished());
        EXPECT_FALSE(client.CapabilityText().contains("LOGINDISABLED"));
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

TEST_F(ImapClientTest, StartTlsFailuresNeverFallBackToPlain)
{
    const struct {
        const char* name;
        QByteArray capability;
        QByteArray startTlsAnswer;  // empty: STARTTLS must not be sent
    } cases[] = {
        {"not offered", "IMAP4rev1 XSTARTTLS", {}},
        {"refused", "IMAP4rev1 STARTTLS", "A0001 NO not now\r\n"},
        {"bytes before the handshake", "IMAP4rev1 STARTTLS", "A0001 OK go\r\n* CAPABILITY IMAP4rev1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        job_.options.receiveSecurity = SecurityStartTls;
        Script script;
        WithTls(script);
        script.S("* OK ready\r\n").C("A0000 CAPABILITY\r\n").S("* CAPABILITY " + c.capability + "\r\nA0000 OK\r\n");
        if (!c.startTlsAnswer.isEmpty())
            script.C("A0001 STARTTLS\r\n").S(c.startTlsAnswer);
        script.ExpectClose();
        {
            std::lock_guard lock(shownMutex);
            errorReports.clear();
        }
        connected_ = 0;
        FakeImapServer server(script);
        {
            CImapManeger client;
            EXPECT_FALSE(LogOn(client, server.Port()));
            EXPECT_EQ(connected_.load(), 2);
            EXPECT_EQ(BusyDelta(), 0);
        }
        const Outcome& outcome = server.Result();
        EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
        const QList<ComErrorReport> reports = Reports();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0].message, u"127.0.0.1 への接続エラーが発生しました。"_s);
    }
    EXPECT_TRUE(Statuses().contains(StringTableText(ImapConnectErrorShortStringId)));
}

}  // namespace
