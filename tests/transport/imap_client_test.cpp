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
#include <QRegularExpression>
#include <QTcpServer>
#include "support/shown_transfer_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using imaptest::FakeImapServer;
using imaptest::Outcome;
using imaptest::Script;

constexpr int kAccount = 7;
const QString kImapHost = u"127.0.0.1"_s;

// Takes the place of the frame window and counts what the client asks of it. DisconnectRequested()
// answers with hangUp, which is false unless a test sets it.
class FakeImapFrame : public ImapFrameServices {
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

// Brings the global settings, the account's flags, the shared logs and the modal hook to a known
// state and puts settings, flags and hook back afterwards. The job is wired to account 7 and to
// connected_, and tests go through LogOn() to use it. Clients are locals of the test bodies, so
// they are gone before the destructor looks at the busy counter.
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
        // Clears all 32 flag bits, so a log-on takes the plain LOGIN way unless a test sets a
        // flag. The old flags were read in the initializer list, before this line.
        TheAccountManager().SetAccountFlag(kAccount, false, 0xFFFFFFFFu);
        SetImapFrameServices(&frame_);
        // Without the hook a box would wait for someone to answer it. Dialogs are run if they
        // bring a run function and cancelled otherwise; for message boxes the text is kept in
        // boxes_ and the default answer is given at once.
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog)
                return request.run ? request.run() : platform::IDCANCEL;
            boxes_.append(request.text);
            return platform::DefaultAnswer(request.flags);
        });
        shown_.Clear();
        {
            // The two logs have a lock each, and the blocks let go of the first before the second
            // is taken.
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
        // The counter is global and need not be 0 here, so tests look at the difference from this
        // value through BusyDelta().
        busyBefore_ = BusyCounter.load();
    }
    ~ImapClientTest() override
    {
        // Every session of the test has gone: none may have left the busy state entered.
        EXPECT_EQ(BusyDelta(), 0);
        // The hook captures this fixture, so it has to be taken out before the object goes.
        platform::SetModalHook(previousHook_);
        SetImapFrameServices(nullptr);
        // Setting the saved bits alone would leave behind a flag that the test added, such as the
        // CRAM-MD5 one, so all bits are cleared first.
        TheAccountManager().SetAccountFlag(kAccount, false, 0xFFFFFFFFu);
        TheAccountManager().SetAccountFlag(kAccount, true, savedFlags_);
    }

    // Hands the result back without checking it, so tests of refused log-ons can use it as well.
    // Every call uses the same job, whose options a test changes beforehand.
    bool LogOn(CImapManeger& client, quint16 port, const QString& user = u"taro"_s,
               const QString& password = u"secret"_s)
    {
        return client.ImapConnectAndLogin(&job_, kImapHost, port, user, password, nullptr);
    }

    // The server's side of TLS, with the test authority's certificate for 127.0.0.1.
    static void WithTls(Script& script)
    {
        ASSERT_NE(tlstest::certificates.get(), nullptr);
        script.certificate = tlstest::serverPem();
        script.key = tlstest::serverKey();
    }

    QList<ComErrorReport> Reports() const { return shown_.Reports(); }
    QStringList Statuses() const { return shown_.Statuses(); }
    // 1 while a session is in use, 0 before it and after ImapDisconnect(), even when the
    // connection itself is kept for later.
    int BusyDelta() const { return BusyCounter.load() - busyBefore_; }

    // Members are destroyed in reverse order after the destructor body, so these settings return
    // to their old values last, after the job, the frame and the recorded texts have gone.
    const sockettest::SocketSettingsScope sockets_;
    const ScopedSetting<int> collect_, large_, boxForTour_;
    const ScopedSetting<std::atomic<int>> tour_, timeout_;
    const ScopedSetting<int> maxMail_, grow_;
    const quint32 savedFlags_;
    ShownTransferTexts shown_;
    platform::ModalHook previousHook_;
    QStringList boxes_;
    FakeImapFrame frame_;
    CComInfo job_;
    // The job holds a pointer to this word. The client writes 1 for a log-on and 2 for a failed
    // connection; tests set it back to 0 to see that it is written again.
    std::atomic<int> connected_{0};
    int busyBefore_ = 0;
};

// ---- Tags, log-on, reuse and log-out ----

TEST_F(ImapClientTest, TagsRunFromZeroAndALoggedOnSessionIsReusedWithoutTraffic)
{
    // In a script C() holds bytes expected from the client and S() bytes the server sends. LogOn()
    // uses up the tags A0000 and A0001, so a test's own commands begin at A0002.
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
        // With false as first argument the connection stays logged on and nothing is sent; only
        // the busy state is left. The script would fail on a LOGOUT here.
        client.ImapDisconnect(false, false);
        EXPECT_TRUE(client.LoggedOn());
        EXPECT_EQ(BusyDelta(), 0);

        // Back to 0, so that the 1 expected below can only come from the second log-on.
        connected_ = 0;
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_EQ(connected_.load(), 1);
        EXPECT_EQ(BusyDelta(), 1);
        // The session's log starts anew with each log-on, and a reused connection has sent nothing
        // yet, so it is empty.
        EXPECT_TRUE(client.SessionCommandLog().isEmpty());
        EXPECT_TRUE(client.ImapNoop());
        // With true the client sends LOGOUT, which takes A0004, and gives up its socket.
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
    // Written out in full because the log-on commands carry the tag letter B here. The capability
    // in capitals shows that IMAP4rev1 is recognised whatever its case.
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
    // The blank, NUL, '+' and '*' all fall back to 'A'. A tag that began with '+' or '*' could be
    // confused with the server's continuation and untagged lines.
    const struct {
        char prefix;
        const char* first;
    } cases[] = {{'A', "A0000"}, {'B', "B0000"}, {' ', "A0000"}, {'\0', "A0000"}, {'+', "A0000"}, {'*', "A0000"}};
    for (const auto& c : cases) {
        CImapManeger client(c.prefix);
        // The prefix is printed as a number because NUL and the blank would not show.
        EXPECT_EQ(client.ImapMakeTag(), c.first) << int(c.prefix);
    }
    CImapManeger client;
    QByteArray tag;
    // The counter is padded to four digits but not limited to them. Calls 1 to 10,000 give A0000
    // to A9999, and the next is A10000 rather than a return to A0000, so a tag is not used twice.
    for (int i = 0; i < 10000; ++i)
        tag = client.ImapMakeTag();
    EXPECT_EQ(tag, "A9999");
    EXPECT_EQ(client.ImapMakeTag(), "A10000");
    QByteArray built;
    // Building a command takes the next tag and hands it back through the second argument, so the
    // caller can match the reply. Empty arguments leave no blank between the command and its line
    // end, as the NOOP case shows.
    EXPECT_EQ(client.ImapBuildCommand("SELECT", built, "INBOX"), "A10001 SELECT INBOX\r\n");
    EXPECT_EQ(built, "A10001");
    EXPECT_EQ(client.ImapBuildCommand("NOOP", built, {}), "A10002 NOOP\r\n");
}

// ---- LOGIN and AUTHENTICATE ----

struct LoginCase {
    const char* name;
    QString user;
    QString password;
    // In order; each client entry has to arrive in full before its answer is sent, so a client
    // that does not wait for the "+" is found out.
    std::vector<std::pair<QByteArray, QByteArray>> exchange;  // client bytes, server answer
    QString loggedLine;                                       // what the IMAP4 log shows of it
};

// The cases cover the two ways a name or password can travel. Plain ASCII goes in quotes with a
// backslash before each quote and backslash. Text beyond ASCII or with a line end goes as a
// literal: its byte count in braces, then, after the server's "+", the bytes as they are. What
// follows a literal stays on the same command line, so the password or its count comes right after
// the name's bytes.
std::vector<LoginCase> LoginCases()
{
    // Ten characters but 24 bytes in UTF-8: seven of three bytes each, and the blank, the quote
    // and the backslash. The count in braces has to be the 24, and inside a literal the quote and
    // backslash are not escaped.
    const QString japanese = u"パス ワード\"\\秘密"_s;
    const QByteArray japaneseBytes = japanese.toUtf8();
    const QByteArray count = QByteArray::number(japaneseBytes.size());
    return {
        {"QuotedWithEscapes",
         u"taro"_s,
         u"pa ss\"w\\d"_s,
         {{"A0001 LOGIN \"taro\" \"pa ss\\\"w\\\\d\"\r\n", "A0001 OK\r\n"}},
         u"A0001 LOGIN \"taro\" *****"_s},
        {"PasswordAsLiteral",
         u"taro"_s,
         japanese,
         {{"A0001 LOGIN \"taro\" {" + count + "}\r\n", "+ ready\r\n"}, {japaneseBytes + "\r\n", "A0001 OK\r\n"}},
         u"A0001 LOGIN \"taro\" {"_s + QString::fromLatin1(count) + u"}"_s},
        {"UserAsLiteral",
         u"山田"_s,
         u"secret"_s,
         {{"A0001 LOGIN {6}\r\n", "+ ready\r\n"}, {"山田 \"secret\"\r\n", "A0001 OK\r\n"}},
         u"山田 *****"_s},
        {"BothAsLiterals",
         u"山田"_s,
         japanese,
         {{"A0001 LOGIN {6}\r\n", "+ \r\n"},
          {"山田 {" + count + "}\r\n", "+ \r\n"},
          {japaneseBytes + "\r\n", "A0001 OK\r\n"}},
         u"山田 {"_s + QString::fromLatin1(count) + u"}"_s},
        // A line end in the password cannot start a command of its own: it goes inside a literal.
        {"LineEndInPassword",
         u"taro"_s,
         u"ab\r\nA0002 LOGOUT"_s,
         {{"A0001 LOGIN \"taro\" {16}\r\n", "+ \r\n"}, {"ab\r\nA0002 LOGOUT\r\n", "A0001 OK\r\n"}},
         u"A0001 LOGIN \"taro\" {16}"_s},
    };
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ImapLogin : public ImapClientTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(ImapLogin, SendsTheExactBytesAndLogsNoPassword)
{
    const LoginCase& c = GetParam();
    Script script;
    script.S("* OK ready\r\n").C("A0000 CAPABILITY\r\n").S("* CAPABILITY IMAP4rev1\r\nA0000 OK\r\n");
    // The log-on commands of the case stand between the common start and LOGOUT. However many
    // literals a LOGIN needs, it uses one tag, so LOGOUT is A0002 in every case.
    for (const auto& [sent, answer] : c.exchange)
        script.C(sent).S(answer);
    script.C("A0002 LOGOUT\r\n").S("A0002 OK\r\n");
    FakeImapServer server(script);
    QString commandLog;
    QString socketLog;
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port(), c.user, c.password));
        // The session logs belong to the client and are copied before it goes out of scope. They
        // hold the log-on but not the LOGOUT that the destructor sends.
        commandLog = client.SessionCommandLog();
        socketLog = client.SessionErrorLog();
    }
    const Outcome& outcome = server.Result();
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(commandLog.contains(c.loggedLine)) << commandLog.toStdString();
    // Both the session's own copies and the shared logs are looked at; the shared ones are filled
    // because the fixture sets CollectLog to 1. The mask has to be present too, since an empty log
    // would also be free of the password.
    for (const QString& log :
         {commandLog, socketLog, SharedLogText(ProtocolLog::Imap4), SharedLogText(ProtocolLog::Socket)}) {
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
    // The client decodes the challenge, makes an HMAC-MD5 of it with the password as key, and
    // sends the user name, a blank and the hex digest back in base64. The answer is a line without
    // a tag, so LOGOUT is A0002 although the client has sent two lines for the log-on.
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
    // The answer is derived from the password, so the log shows the mask in its place; the start
    // of the answer is enough to find it.
    EXPECT_FALSE(commandLog.contains(u"dGltIGI5"_s));
    EXPECT_TRUE(commandLog.contains(u"*****"_s));
}

// Log-on refusals: each ends with the receive error and a closed connection, nothing more sent.
struct RefusalCase {
    const char* name;
    // Whether the account asks for CRAM-MD5. What the server offers does not switch it on: the
    // LoginDisabled case offers AUTH=CRAM-MD5, and the client still gives up without trying it.
    bool cramMd5;
    QByteArray capability;
    QByteArray authenticateAnswer;  // the answer to AUTHENTICATE (CRAM-MD5 cases)
};

// The first two fail on the capabilities alone, before a log-on command is sent. The next three
// get a continuation that cannot be answered: no blank after the "+", nothing after the blank, or
// text that is not base64. In the last one CRAM-MD5 is not offered; the client asks for it all the
// same and takes the NO as final.
const RefusalCase kRefusals[] = {
    {"LoginDisabled", false, "IMAP4rev1 LOGINDISABLED AUTH=CRAM-MD5", {}},
    {"NoImap4Rev1", false, "IMAP4 AUTH=CRAM-MD5", {}},
    {"CramContinuationWithoutBlank", true, "IMAP4rev1 AUTH=CRAM-MD5", "+\r\n"},
    {"CramEmptyChallenge", true, "IMAP4rev1 AUTH=CRAM-MD5", "+ \r\n"},
    {"CramChallengeNotBase64", true, "IMAP4rev1 AUTH=CRAM-MD5", "+ ***\r\n"},
    {"CramRefused", true, "IMAP4rev1", "A0001 NO not here\r\n"},
};

// Built like ImapLogin, with the refusal cases as its parameter.
class ImapLogOnRefusal : public ImapClientTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ImapLogOnRefusal, FailsWithTheReceiveError)
{
    const RefusalCase& c = GetParam();
    TheAccountManager().SetAccountFlag(kAccount, c.cramMd5, kFlagReceiveCramMd5);
    Script script;
    script.S("* OK ready\r\n").C("A0000 CAPABILITY\r\n").S("* CAPABILITY " + c.capability + "\r\nA0000 OK\r\n");
    // Without CRAM-MD5 the script goes straight to the close, so a LOGIN sent in spite of the
    // capabilities makes the server's side fail.
    if (c.cramMd5)
        script.C("A0001 AUTHENTICATE CRAM-MD5\r\n").S(c.authenticateAnswer);
    // No LOGOUT is expected after a refusal; the client just closes the connection.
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
    // A fatal check, since the lines below index the list. It also rules out a second report for
    // the same failure.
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
    // The server starts with the handshake and sends its greeting inside TLS. Client and script
    // have to agree on this, because neither side announces it.
    script.tlsFromStart = true;
    script.LogOn().C("A0002 LOGOUT\r\n").S("A0002 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        // Looked at while the client still lives, since Socket() is null after a log-out.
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
    // The tags run on across the handshake, from A0001 for STARTTLS to A0002 for the second
    // CAPABILITY: it is still the same session.
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_TRUE(client.Socket()->TlsEstablished());
        // The second answer replaces the first one. If they were joined, the old LOGINDISABLED
        // would still forbid the LOGIN.
        EXPECT_FALSE(client.CapabilityText().contains("LOGINDISABLED"));
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

TEST_F(ImapClientTest, ASessionRunsOnAWorkerThread)
{
    const ScopedSetting<std::atomic<int>> threads(WorkerThreadSwitch, 1);
    job_.options.receiveSecurity = SecurityStartTls;
    Script script;
    WithTls(script);
    script.S("* OK ready\r\n")
        .C("A0000 CAPABILITY\r\n")
        .S("* CAPABILITY IMAP4rev1 STARTTLS\r\nA0000 OK\r\n")
        .C("A0001 STARTTLS\r\n")
        .S("A0001 OK Begin TLS negotiation now\r\n")
        .Tls()
        .C("A0002 CAPABILITY\r\n")
        .S("* CAPABILITY IMAP4rev1\r\nA0002 OK\r\n")
        .C("A0003 LOGIN \"taro\" \"secret\"\r\n")
        .S("A0003 OK\r\n")
        .C("A0004 NOOP\r\n")
        .S("A0004 OK\r\n")
        .C("A0005 LOGOUT\r\n")
        .S("A0005 OK\r\n");
    FakeImapServer server(script);
    // The client's steps run inside RunClient() and just note their results here; the checks
    // follow once it has returned.
    bool loggedOn = false;
    bool noop = false;
    // The client is made, used and destroyed inside the function, so its socket lives on one
    // thread from start to end.
    sockettest::RunClient(true, [&] {
        CImapManeger client;
        loggedOn = LogOn(client, server.Port());
        noop = client.ImapNoop();
        client.ImapDisconnect(true, false);
    });
    EXPECT_TRUE(loggedOn);
    EXPECT_TRUE(noop);
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

TEST_F(ImapClientTest, StartTlsFailuresNeverFallBackToPlain)
{
    // XSTARTTLS shows that a capability counts as a whole word and not as part of a longer one. In
    // the last case clear text comes right behind the OK; kept in a buffer it would later pass for
    // an encrypted reply, so the log-on is given up instead.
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
        // Neither LOGIN nor LOGOUT may come in the clear after the failure, so the password stays
        // off the wire.
        script.ExpectClose();
        // The cases share one fixture, so the reports and the connection word are reset to let the
        // checks below speak for this case alone.
        shown_.Clear();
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
        // A failed STARTTLS counts as a failed connection: its message names the host, unlike the
        // receive error that a refused log-on gives.
        EXPECT_EQ(reports[0].message, u"127.0.0.1 への接続エラーが発生しました。"_s);
    }
    EXPECT_TRUE(Statuses().contains(StringTableText(ImapConnectErrorShortStringId)));
}

// ---- Replies over the connection ----

// Literal data that holds the tag, untagged lines, braces, 8-bit text and bare CRs.
QByteArray HostileMessage()
{
    QByteArray text = "Subject: \x82\xa0\x82\xa2 \x1b$B$\"$$\x1b(B\r\nX-Bare: a\rb\r\n\r\n";
    // A client that looked for the end line by line would stop at "A0002 OK", the tag of the
    // running FETCH, and "{5}" at a line end would look like a new literal. Counting bytes is the
    // one way through this text.
    text += "A0002 OK this is still data\r\n* 9 EXISTS\r\n+ continue\r\n{5}\r\n";
    // The long run of one letter lets the test see whether the middle of the reply got into the
    // log.
    text += QByteArray(1500, 'z') + "\r\nlast line \xe6\x97\xa5\xe6\x9c\xac\r\n";
    return text;
}

TEST_F(ImapClientTest, LiteralDataComesBackByteForByte)
{
    const QByteArray message = HostileMessage();
    // The count covers the message alone. The closing bracket follows its last byte directly, so a
    // count that is off by one shows at once.
    const QByteArray reply = "* 1 FETCH (UID 7 BODY[] {" + QByteArray::number(message.size()) + "}\r\n" + message
                             + ")\r\nA0002 OK FETCH done\r\n";
    // replace() changes the array it is called on, hence the copy. The pattern includes FETCH so
    // that the "A0002 OK this is still data" inside the message stays as it is.
    const QByteArray again = QByteArray(reply).replace("A0002 OK FETCH", "A0003 OK FETCH");
    Script script;
    script.LogOn()
        .C("A0002 FETCH 1 (UID BODY[])\r\n")
        .S(reply)
        .C("A0003 UID FETCH 7 (UID BODY[])\r\n")
        .S(again)
        .C("A0004 LOGOUT\r\n")
        .S("A0004 OK\r\n");
    FakeImapServer server(script);
    QString commandLog;
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        QByteArray got;
        // The two fetches differ in their last argument, so both ways of reading have to give the
        // same bytes. The reply comes back whole, with the untagged line and the tagged end line.
        ASSERT_TRUE(client.ImapFetch("1 (UID BODY[])", got, false));
        EXPECT_EQ(got, reply);
        ASSERT_TRUE(client.ImapUid("FETCH 7 (UID BODY[])", got, true));
        EXPECT_EQ(got, again);
        commandLog = client.SessionCommandLog();
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
    // A long reply is logged as its head, the omission mark and its tail.
    EXPECT_TRUE(commandLog.contains(StringTableText(LogOmittedStringId)));
    EXPECT_TRUE(commandLog.contains(u"A0003 OK FETCH done"_s));
    // Both fetches carried the run of 1,500 letters, so neither reply may have been logged in
    // full.
    EXPECT_FALSE(commandLog.contains(QString(1500, u'z')));
}

TEST_F(ImapClientTest, MessageDataReportsItsProgressFromTheBase)
{
    // The test reads the progress from the status texts, so the receiving box is switched off.
    const ScopedSetting box(DisplayReceivingBox, 0);
    const QByteArray message(50000, 'm');
    Script script;
    script.LogOn()
        .C("A0002 FETCH 1 BODY[]\r\n")
        .S("* 1 FETCH (BODY[] {50000}\r\n" + message + ")\r\nA0002 OK\r\n")
        .C("A0003 LOGOUT\r\n")
        .S("A0003 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        CRecvProgress progress(kAccount);
        // Bytes counted before this reply, as when earlier messages of the session have been read:
        // 1024 * 1024 bytes show as 1024.0KB.
        client.readProgressBase = 1024 * 1024;
        QByteArray reply;
        ASSERT_TRUE(client.ImapFetch("1 BODY[]", reply, true, &progress));
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
    // The first read's text: the session position counts from the base; the message's size is
    // the literal's.
    const QRegularExpression shown(u"\\.\\.\\. (\\d+\\.\\d)KB ,  [\\d.]+/48\\.8KB"_s);
    const QStringList statuses = Statuses();
    const auto first = std::find_if(statuses.begin(), statuses.end(),
                                    [&](const QString& text) { return shown.match(text).hasMatch(); });
    ASSERT_NE(first, statuses.end()) << statuses.join(u'|').toStdString();
    const double position = shown.match(*first).captured(1).toDouble();
    // The lower bound shows that the base was added. The upper one allows for a first read that
    // brings the whole reply, about 49KB with the text around the literal.
    EXPECT_GE(position, 1024.0);
    EXPECT_LE(position, 1024.0 + 50.0);
}

TEST_F(ImapClientTest, ACutReplyIsAFailureNeverAShorterReply)
{
    // The connection ends at a different point in each case: inside a line, between lines but
    // before the tagged one, inside a literal, and in a line that never ends. The literal promises
    // 100 bytes and brings 23, among them "A0002 OK", which must count as data and not as the end
    // of the reply. The logged text tells whether a line or literal data was being read.
    const struct {
        const char* name;
        QByteArray sent;
        bool bigData;
        const char16_t* logged;
    } cases[] = {
        {"closed in a line", "* 1 FETCH (FLAGS (\\Seen)", false, u"Read Server Reply Error=Connection reset by peer"},
        {"closed after untagged lines", "* 1 FETCH (FLAGS (\\Seen))\r\n", false,
         u"Read Server Reply Error=Connection reset by peer"},
        {"closed in a literal", "* 1 FETCH (BODY[] {100}\r\nonly a part\r\nA0002 OK\r\n", true,
         u"Read Server Data Error=Connection reset by peer"},
        {"a megabyte line without end", "* " + QByteArray(1024 * 1024, 'x'), false,
         u"Read Server Reply Error=Connection reset by peer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        script.LogOn().C("A0002 FETCH 1 BODY[]\r\n").S(c.sent).Drop();
        FakeImapServer server(script);
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        // Filled beforehand, so that finding it empty shows that the client cleared it and handed
        // out no part of the reply.
        QByteArray got = "stale";
        EXPECT_FALSE(client.ImapFetch("1 BODY[]", got, c.bigData));
        EXPECT_TRUE(got.isEmpty());
        EXPECT_TRUE(client.Broken());
        EXPECT_TRUE(client.SessionErrorLog().contains(QString::fromUtf16(c.logged)))
            << client.SessionErrorLog().toStdString();
        // Nothing more goes over a connection that is out of step: not even LOGOUT.
        EXPECT_FALSE(client.ImapNoop());
        // LOGOUT is asked for here, but Broken() holds it back, and the socket and the busy state
        // are released all the same.
        client.ImapDisconnect(true, false);
        EXPECT_EQ(client.Socket(), nullptr);
        EXPECT_EQ(BusyDelta(), 0);
        EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
    }
}

TEST_F(ImapClientTest, ALiteralOverTheLargestMessageIsRefusedBeforeItsData)
{
    // The literal announced below is 1,048,577 bytes, one more than this limit.
    const ScopedSetting limit(MaxReceiveMailLen, 1048576);
    // Both ways of reading have to check the size, so the same script runs once for each.
    for (const bool bigData : {true, false}) {
        SCOPED_TRACE(bigData);
        boxes_.clear();
        // The server sends only the header: a client that waited for the data would wait for ever.
        Script script;
        script.LogOn().C("A0002 FETCH 1 BODY[]\r\n").S("* 1 FETCH (BODY[] {1048577}\r\n").ExpectClose();
        FakeImapServer server(script);
        QElapsedTimer timer;
        {
            CImapManeger client;
            ASSERT_TRUE(LogOn(client, server.Port()));
            timer.start();
            QByteArray got;
            EXPECT_FALSE(client.ImapFetch("1 BODY[]", got, bigData));
            // Well under the fixture's reply timeout of 5,000 ms, so the refusal came from the
            // announced size and not from waiting in vain.
            EXPECT_LT(timer.elapsed(), 2000);
            // The server may still send the data it announced, so the connection can no longer be
            // used for commands; the script expects a close without LOGOUT.
            EXPECT_TRUE(client.Broken());
            client.ImapDisconnect(true, false);
        }
        EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
        // Exactly one box: the user is told once, and closing the session adds no second message.
        EXPECT_EQ(boxes_, QStringList{StringTableText(MessageTooLargeStringId)});
    }
}

TEST_F(ImapClientTest, LiteralCommandWaitsForTheContinuationAndCountsBytes)
{
    // 39 bytes, with two 8-bit characters of two bytes each, so a count of characters would come
    // out too small. Its last line looks like the reply to the very command that carries it.
    const QByteArray message = "Subject: \x93\xfa\x96\x7b\r\n\r\nA0002 OK not a reply\r\n";
    Script script;
    script.LogOn()
        .C("A0002 APPEND \"INBOX\" (\\Seen) {" + QByteArray::number(message.size()) + "}\r\n")
        .S("+ Ready for literal data\r\n")
        .C(message + "\r\n")
        .S("A0002 OK [APPENDUID 1 9] APPEND completed\r\n")
        // Refused before the data: the data is never sent.
        .C("A0003 APPEND \"Nowhere\" {" + QByteArray::number(message.size()) + "}\r\n")
        .S("A0003 NO [TRYCREATE] no such mailbox\r\n")
        .C("A0004 LOGOUT\r\n")
        .S("A0004 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        QByteArray reply;
        QByteArray status;
        // The command is sent up to the count in braces, and the rest follows after the "+". The
        // line end after the message closes the command and is not part of the count. The status
        // comes back without its tag.
        EXPECT_TRUE(client.ImapSendLiteralCommand(ImapCmdAppend, reply,
                                                  "\"INBOX\" (\\Seen) " + ImapMakeLiteral(message), &status));
        EXPECT_EQ(status, "OK [APPENDUID 1 9] APPEND completed");
        // A NO in place of the "+" ends the command at once. Both sides are still in step, as
        // nothing was promised that the server waits for, so the session goes on to a normal
        // LOGOUT.
        EXPECT_FALSE(client.ImapSendLiteralCommand(ImapCmdAppend, reply, "\"Nowhere\" " + ImapMakeLiteral(message)));
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

TEST_F(ImapClientTest, SelectKeepsTheMailboxStateAndTheSessionEndClosesIt)
{
    Script script;
    // The SELECT reply names five flags in FLAGS but two in PERMANENTFLAGS. READ-ONLY stands in
    // the tagged line, after all the untagged ones.
    script.LogOn()
        .C("A0002 SELECT \"INBOX\"\r\n")
        .S("* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n"
           "* OK [PERMANENTFLAGS (\\Seen \\Deleted \\*)] Limited\r\n* 3 EXISTS\r\n"
           "A0002 OK [READ-ONLY] Select completed\r\n")
        .C("A0003 CLOSE\r\n")
        .S("A0003 OK\r\n")
        .C("A0004 SELECT \"Gone\"\r\n")
        .S("A0004 NO no such mailbox\r\n")
        .C("A0005 LOGOUT\r\n")
        .S("A0005 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        QByteArray reply;
        bool readOnly = false;
        ASSERT_TRUE(client.ImapSelect("\"INBOX\"", reply, &readOnly));
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(client.Selected());
        // The permanent flags come from PERMANENTFLAGS and not from the longer FLAGS list; the
        // "\*" adds no bit.
        EXPECT_EQ(client.PermanentFlags(), ImapFlagSeen | ImapFlagDeleted);
        // A selected mailbox is closed with CLOSE when the use of the session ends, although the
        // log-on itself is kept. Only then does the next user of the connection find no mailbox
        // open.
        client.ImapDisconnect(false, false);
        EXPECT_FALSE(client.Selected());
        EXPECT_TRUE(client.LoggedOn());
        // Reuses the connection without traffic, so the next SELECT gets A0004.
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_FALSE(client.ImapSelect("\"Gone\"", reply, &readOnly));
        // A refused SELECT must not leave the flags of INBOX in place, or they would be taken for
        // those of the other mailbox.
        EXPECT_EQ(client.PermanentFlags(), 0);
        EXPECT_FALSE(client.Selected());
        client.ImapDisconnect(true, false);
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

TEST_F(ImapClientTest, ALineEndOrNulInsideACommandIsNeverSent)
{
    Script script;
    // Nothing may arrive between the log-on and LOGOUT. LOGOUT is A0003 because the refused LIST
    // below has used up A0002; the raw lines bring their own tags and take none.
    script.LogOn().C("A0003 LOGOUT\r\n").S("A0003 OK\r\n");
    FakeImapServer server(script);
    QString socketLog;
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        // The four lines hold a second command, a lone CR, a NUL and a lone LF as line end. The
        // length 18 is given because the constructor would otherwise stop at the NUL.
        for (const QByteArray& line :
             {QByteArray("A0002 NOOP\r\nA0002 LOGOUT\r\n"), QByteArray("A0002 SELECT a\rb\r\n"),
              QByteArray("A0002 SELECT a\0b\r\n", 18), QByteArray("A0002 NOOP\n")}) {
            QByteArray reply;
            EXPECT_FALSE(client.ImapSendRaw(client.Socket(), line, &reply, QString(), false, nullptr));
        }
        // A name from a server or a message holding a line end: its command is refused (its tag used).
        QByteArray reply;
        EXPECT_FALSE(client.ImapList("", "x\r\nA0009 DELETE INBOX", reply));
        // Nothing was sent, so the client and the server are still in step and the session stays
        // usable.
        EXPECT_FALSE(client.Broken());
        socketLog = client.SessionErrorLog();
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
    // One entry for each refusal: four raw lines and the LIST.
    EXPECT_EQ(socketLog.count(u" Error=Invalid argument"_s), 5) << socketLog.toStdString();
}

TEST_F(ImapClientTest, ASilentServerFailsTheReplyAtItsDeadline)
{
    // Takes the place of the fixture's 5,000 ms for this test, so that the deadline comes quickly.
    const ScopedSetting<std::atomic<int>> timeout(CImapManeger::ReplyTimeoutMs, 300);
    Script script;
    // An untagged line does arrive but does not complete the command; without the tagged one the
    // reply has to fail at the deadline.
    script.LogOn().C("A0002 NOOP\r\n").S("* 3 EXISTS\r\n").ExpectClose();
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(client.ImapNoop());
        // A generous bound for slow machines, yet below the fixture's 5,000 ms, so it shows that
        // the shorter timeout was used.
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_TRUE(client.SessionErrorLog().contains(u"Read Server Reply Error=Connection timed out"_s))
            << client.SessionErrorLog().toStdString();
        client.ImapDisconnect(true, false);
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

// ---- Connection failures, keep-alive ----

TEST_F(ImapClientTest, AFailedConnectIsReportedAndLeavesTheBusyState)
{
    // Listening on port 0 has the system choose a free port. The probe closes at the end of the
    // block, so nobody listens there any more and the connection is refused at once.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    CImapManeger client;
    EXPECT_FALSE(LogOn(client, port));
    EXPECT_EQ(connected_.load(), 2);
    EXPECT_EQ(BusyDelta(), 0);
    EXPECT_EQ(frame_.stopButtons, 1);
    const QList<ComErrorReport> reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].message, u"127.0.0.1 への接続エラーが発生しました。"_s);
    EXPECT_TRUE(reports[0].socketLog.contains(u"Connect 127.0.0.1 "_s));
    EXPECT_TRUE(reports[0].socketLog.contains(u"Connect Error="_s));

    // The same failure with another account index. The beeps are counted over both attempts, so 1
    // means that just one of them beeped.
    job_.accountIndex = 50;
    EXPECT_FALSE(LogOn(client, port));
    EXPECT_EQ(frame_.beeps, 1);
}

TEST_F(ImapClientTest, KeepAliveSendsNoopOnlyOnALoggedOnSession)
{
    CImapManeger idle;
    // Without a log-on there is nothing to keep alive: that counts as success, and no connection
    // is opened for it.
    EXPECT_TRUE(idle.ImapKeepAlive());
    EXPECT_EQ(idle.Socket(), nullptr);

    Script script;
    script.LogOn()
        .C("A0002 NOOP\r\n")
        .S("* 4 EXISTS\r\nA0002 OK\r\n")
        .C("A0003 NOOP\r\n")
        .S("A0003 BAD try again\r\n")
        // A failed NOOP ends the session.
        .C("A0004 LOGOUT\r\n")
        .S("A0004 OK\r\n");
    FakeImapServer server(script);
    CImapManeger client;
    ASSERT_TRUE(LogOn(client, server.Port()));
    // Keep-alive works on a session that is kept but not in use, so the busy state is left first
    // and has to be left again after each call.
    client.ImapDisconnect(false, false);
    EXPECT_TRUE(client.ImapKeepAlive());
    EXPECT_TRUE(client.LoggedOn());
    EXPECT_EQ(BusyDelta(), 0);
    // The BAD answer makes the call fail. The client then logs out by itself, so that the next use
    // starts with a new connection and not with a doubtful one.
    EXPECT_FALSE(client.ImapKeepAlive());
    EXPECT_FALSE(client.LoggedOn());
    EXPECT_EQ(BusyDelta(), 0);
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
}

// ---- Logs and error texts ----

TEST_F(ImapClientTest, WithoutCollectLogOnlyTheSessionCopiesAreKept)
{
    // Overrides the fixture's 1 until the end of this test.
    const ScopedSetting off(CollectLog, 0);
    Script script;
    script.LogOn().C("A0002 LOGOUT\r\n").S("A0002 OK\r\n");
    FakeImapServer server(script);
    QString commandLog;
    QString socketLog;
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        commandLog = client.SessionCommandLog();
        socketLog = client.SessionErrorLog();
    }
    EXPECT_TRUE(server.Result().finished);
    // The password is masked in the session's copy too, whether or not the shared logs are kept.
    EXPECT_TRUE(commandLog.contains(u"A0001 LOGIN \"taro\" *****"_s));
    EXPECT_TRUE(socketLog.contains(u"A0000 CAPABILITY  0"_s)) << socketLog.toStdString();
    EXPECT_TRUE(SharedLogText(ProtocolLog::Imap4).isEmpty());
    EXPECT_TRUE(SharedLogText(ProtocolLog::Socket).isEmpty());
}

TEST_F(ImapClientTest, TheImapLogLinesUpContinuationLinesAndKeepsItsBounds)
{
    CImapManeger client;
    // The text has its own line ends, so false is passed; with true, as below, the client adds
    // one.
    client.ImapLog(u"* 1 EXISTS\r\nA0001 OK\r\n"_s, false);
    const QString log = SharedLogText(ProtocolLog::Imap4);
    // The second line is set in by 13 blanks, the width of what stands before the first: 2 for
    // "[]", 10 for the time in brackets and 1 for the blank.
    const QRegularExpression layout(u"^\\[\\]\\[\\d\\d:\\d\\d:\\d\\d\\] \\* 1 EXISTS\\r\\n {13}A0001 OK\\r\\n$"_s);
    EXPECT_TRUE(layout.match(log).hasMatch()) << log.toStdString();

    // A line over 1024 characters is cut, unless the large log is on.
    const QString longLine(3000, u'q');
    client.ImapLog(longLine, true);
    // The cut is exact: the run of kImapLoggedLineChars letters is there, and one letter more is
    // not.
    EXPECT_TRUE(client.SessionCommandLog().endsWith(QString(kImapLoggedLineChars, u'q') + u"\r\n"_s));
    EXPECT_FALSE(client.SessionCommandLog().contains(QString(kImapLoggedLineChars + 1, u'q')));

    const struct {
        int large;
        qsizetype limit;
        qsizetype cutFrom;
    } bounds[] = {{0, kImapLogLimit, kImapLogCutFrom}, {1, kImapLargeLogLimit, kImapLargeLogCutFrom}};
    // Each pair of limits is tried at the border: a log of just the limit keeps its start, one
    // character more and the start is cut away.
    for (const auto& b : bounds) {
        const ScopedSetting large(EnLargeImap4Log, b.large);
        for (const qsizetype size : {b.limit, b.limit + 1}) {
            // A line end just before the cut point and one just after it.
            QString text = QString(b.cutFrom - 2, u'a') + u"\r\nbb\r\n"_s;
            text += QString(size - text.size(), u'c');
            {
                // The lock is held for the assignment alone and is free again when the client
                // writes its line.
                CCriticSec guard(ImapLogLock);
                ImapLogText = text;
            }
            client.ImapLog(u"new"_s, true);
            const QString after = SharedLogText(ProtocolLog::Imap4);
            if (size == b.limit)
                EXPECT_TRUE(after.startsWith(u"aaa"_s)) << size;
            else
                EXPECT_TRUE(after.startsWith(u"ccc"_s)) << size;
            EXPECT_TRUE(after.endsWith(u"new\r\n"_s));
        }
    }
    // Takes the long filler text out of the shared log, which outlives this test.
    CCriticSec guard(ImapLogLock);
    ImapLogText.clear();
}

TEST_F(ImapClientTest, ErrorsGoToTheDialogTheStatusBarOrNowhere)
{
    // A stop or a hang-up by the user gives a short status text and no dialog, and the hang-up
    // decides which text when both are set. The first case has noBox set without a tour and still
    // shows the dialog: that setting counts only during a tour.
    const struct {
        const char* name;
        bool aborted;
        bool hungUp;
        int tour;
        int noBox;
        bool dialog;
        QString status;
    } cases[] = {
        {"dialog", false, false, 0, 1, true, {}},
        {"stopped", true, false, 0, 0, false, u"中止"_s},
        {"hung up", true, true, 0, 0, false, u"切断"_s},
        {"tour without boxes", false, false, 1, 1, false, u"受信エラーが発生しました。"_s},
        {"tour with boxes", false, false, 1, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<std::atomic<int>> tour(TourReceiveFlag, c.tour);
        const ScopedSetting noBox(DoNotOpenErrorBoxForTR, c.noBox);
        // Removes the texts of the case before, since the checks below compare the complete lists.
        shown_.Clear();
        CImapManeger client;
        client.ImapLog(u"A0001 NOOP"_s, true);
        client.ImapShowError(ReceiveErrorStringId, QString(), c.aborted, c.hungUp);
        const QList<ComErrorReport> reports = Reports();
        ASSERT_EQ(reports.size(), c.dialog ? 1 : 0);
        if (c.dialog) {
            EXPECT_EQ(reports[0].message, u"受信エラーが発生しました。"_s);
            EXPECT_EQ(reports[0].logLabel, u"IMAP4ﾛｸﾞ(&P)"_s);
            EXPECT_EQ(reports[0].protocolLog, u"A0001 NOOP\r\n"_s);
        }
        // Dialog and status text exclude each other: where a dialog is expected the list of status
        // texts has to be empty.
        EXPECT_EQ(Statuses(), c.status.isEmpty() ? QStringList() : QStringList{c.status});
    }
}

TEST_F(ImapClientTest, ShortStatusTexts)
{
    CImapManeger client;
    // These calls need no connection. The flag of ImapShowWorking() chooses between the general
    // text and the one for message bodies, which is why it is called twice.
    client.ImapShowNoNewMail(nullptr);
    client.ImapShowWorking(kAccount, false);
    client.ImapShowWorking(kAccount, true);
    client.ImapShowDone(kAccount);
    EXPECT_EQ(Statuses(), (QStringList{u"新着メールはありません"_s, u"処理中 ..."_s, u"本文受信中 ..."_s, u"完了"_s}));
    // The store error shows only while communicating.
    client.ImapShowStoreError();
    EXPECT_EQ(boxes_.size(), 1);
    // With the flag at 0 the second call adds no box, so the count stays at 1.
    const ScopedSetting<std::atomic<int>> idle(CommunicatingFlag, 0);
    client.ImapShowStoreError();
    EXPECT_EQ(boxes_.size(), 1);
}

TEST_F(ImapClientTest, RefusedMailboxNamesGetOneLogLineEach)
{
    CImapManeger client;
    // The second name shows its NUL as a backslash and a zero, so what reaches the log is
    // printable text.
    client.ImapLogRefusedNames({u"\"..\" (a level is \"..\")"_s, u"\"a\\0b\" (control character)"_s});
    const QString log = client.SessionCommandLog();
    // Two names give two line ends, so neither entry is split or joined with the other.
    EXPECT_EQ(log.count(u"\r\n"_s), 2);
    EXPECT_TRUE(log.contains(u"(a level is \"..\")"_s));
}

}  // namespace
