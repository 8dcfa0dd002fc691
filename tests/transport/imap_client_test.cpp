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

}  // namespace
