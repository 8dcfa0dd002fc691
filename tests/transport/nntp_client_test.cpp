// The news client's commands and replies against a scripted fake news server on 127.0.0.1:
// replies in pieces and cut short, long lines, the log-on after a 480, the logs, group lists,
// posting, STARTTLS and TLS from the connect, and how failures are shown.
#include "transport/nntp_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "nntp_fake_server.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/scoped_setting.h"
#include "support/shown_transfer_texts.h"
#include "tls_test_authority.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/connection_security.h"
#include "transport/protocol_logs.h"
#include "transport/worker_threads.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using nntptest::FakeGroup;
using nntptest::FakeNewsServer;
using nntptest::MakeArticle;
using nntptest::MakeGroup;
using nntptest::ServeNntp;
using sockettest::ScriptedServer;

// The fixture writes test data into this slot of the shared account table, so it saves the slot
// before each test and puts it back afterwards.
constexpr int kNewsAccount = 9;
const QString kNewsHost = u"127.0.0.1"_s;

// Takes the place of the program's frame while a test runs. It counts the calls that need no
// answer, and replies to DisconnectRequested with whatever the test put into hangUp.
class FakeNntpFrame : public NntpFrameServices {
public:
    void EnableStopButtons(int) override { ++stopButtons; }
    bool DisconnectRequested() override { return hangUp; }
    void Beep() override { ++beeps; }
    int stopButtons = 0;
    int beeps = 0;
    bool hangUp = false;
};

// Each test gets a fresh fixture, so the counters, the shown texts and the job start clean. Within
// one test they are shared, and a test that loops over cases has to clear shown_ itself before it
// counts reports.
class NntpClientTest : public ::testing::Test {
protected:
    // The member initialisers run in the order of declaration and before the body. The copies in
    // slot_ and news_ therefore hold the account as it was before the body marks it used and fills
    // in the log-on data.
    NntpClientTest()
        : sockets_(0),
          collect_(CollectLog, 0),
          boxForTour_(DoNotOpenErrorBoxForTR, 0),
          authFirst_(NntpAuthFirst, 0),
          grow_(ReallocLenForOver, 102400),
          regulate_(RegulateBadLineEnd, 0),
          timeout_(CNntpManeger::ReplyTimeoutMs, 5000),
          tour_(TourReceiveFlag, 0),
          slot_(*TheAccountManager().Slot(kNewsAccount)),
          news_(*TheAccountManager().NewsRecord(kNewsAccount))
    {
        TheAccountManager().Slot(kNewsAccount)->inUse = 1;
        TheAccountManager().NewsRecord(kNewsAccount)->newsUserId = u"taro"_s;
        TheAccountManager().NewsRecord(kNewsAccount)->newsPassword = u"secret"_s;
        SetNntpFrameServices(&frame_);
        job_.accountIndex = kNewsAccount;
        // Plain is the starting point. Tests of TLS overwrite this in the job before they call
        // Open.
        job_.options.receiveSecurity = SecurityPlain;
        job_.connectedWord = &connected_;
        // Taken last, once the settings are in place, as the value the destructor compares with.
        busyBefore_ = BusyCounter.load();
    }
    ~NntpClientTest() override
    {
        // A session that raises the busy count and does not lower it again fails here. This covers
        // failed opens too, which the tests do not follow with CloseSession. The clients are
        // locals of the test body, so they are already destroyed at this point.
        EXPECT_EQ(BusyCounter.load(), busyBefore_);
        // The services pointer refers to the member frame_, which dies with the fixture, so it is
        // withdrawn first.
        SetNntpFrameServices(nullptr);
        *TheAccountManager().Slot(kNewsAccount) = slot_;
        *TheAccountManager().NewsRecord(kNewsAccount) = news_;
    }

    // Opens a session on the fixture's job. Only the result 1 counts as open, and the posting
    // permission is left in posting_ for the test to look at.
    bool Open(CNntpManeger& client, quint16 port)
    {
        return client.OpenSession(&job_, kNewsHost, port, nullptr, &posting_) == 1;
    }

    // Gives the fake server the test certificate and key, which it needs for STARTTLS as well as
    // for TLS from the connect. ASSERT_NE requires a function returning void, and a failure there
    // leaves this helper only.
    static void WithTls(FakeNewsServer& news)
    {
        ASSERT_NE(tlstest::certificates.get(), nullptr);
        news.tlsCertificate = tlstest::serverPem();
        news.tlsKey = tlstest::serverKey();
    }

    // Declared before the other members, so it is set up first and destroyed last: the socket
    // settings hold for as long as anything else in the fixture exists.
    const sockettest::SocketSettingsScope sockets_;
    const ScopedSetting<int> collect_, boxForTour_, authFirst_, grow_, regulate_, timeout_;
    const ScopedSetting<std::atomic<int>> tour_;
    // Copies by value, not references: the constructor body changes the table entries through
    // their pointers, and the destructor assigns these copies back.
    const AccountTableSlot slot_;
    const AccountNewsRecord news_;
    ShownTransferTexts shown_;
    FakeNntpFrame frame_;
    CComInfo job_;
    // The job points at this word, so a test can read what a connection attempt left in it. A
    // STARTTLS failure, for example, is expected to leave 2.
    std::atomic<int> connected_{0};
    // Starts at -1, which no test expects, so a permission of 1 must have been written by the
    // open.
    int posting_ = -1;
    int busyBefore_ = 0;
};

// ---- The fake itself: a raw dialogue, so that the client's tests can trust what it answers ----

TEST(NntpFakeServer, AnswersTheReaderCommands)
{
    // Declared outside the block of the server, because the server's function holds a reference to
    // it and the server has to be gone first. The group has two articles starting at 3, hence
    // numbers 3 and 4 and the reply "211 2 3 4".
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 3, 2));
    news.next = false;
    news.authRequiredFor = {"HEAD"};
    QByteArray got;
    {
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.Port());
        ASSERT_TRUE(client.waitForConnected(5000));
        // The five commands go out in one write, so the fake must work through them one by one
        // from what it has already received. NEXT is switched off and gives 500, and HEAD needs a
        // log-on and gives 480.
        client.write("GROUP fj.test\r\nNEXT\r\nHEAD 3\r\nXOVER 3-\r\nQUIT\r\n");
        // Collects until the server closes the connection after QUIT, or until nothing has come
        // for 2 seconds.
        while (client.waitForReadyRead(2000))
            got += client.readAll();
        server.Wait();
    }
    EXPECT_TRUE(got.startsWith("200 "));
    EXPECT_TRUE(got.contains("211 2 3 4 fj.test\r\n"));
    EXPECT_TRUE(got.contains("500 "));
    EXPECT_TRUE(got.contains("480 "));
    EXPECT_TRUE(got.contains("224 ") && got.contains("\r\n4\tArticle 4\t"));
    // The end line of the overview has to be followed directly by the reply to QUIT, with nothing
    // after it.
    EXPECT_TRUE(got.endsWith(".\r\n205 closing connection\r\n"));
}

// ---- Small functions ----

TEST(NntpText, EndMarkerEndsOnlyACompleteEndLine)
{
    // The data ends only if it is exactly a dot line or its last five bytes are CR LF dot CR LF.
    // In "a\r\n..\r\n" the last five are LF dot dot CR LF, so reading goes on. A bare LF before
    // the dot is not enough either, and neither is a dot at the end of a longer line.
    const struct {
        QByteArray data;
        bool ends;
    } cases[] = {
        {".\r\n", true},  // an empty block
        {"a\r\n.\r\n", true},
        {"215 list\r\na 1 1 y\r\n.\r\n", true},
        {"a\r\n..\r\n", false},  // a stuffed dot line is data
        {"a\r\n.\r", false},
        {"a.\r\n", false},
        {"\n.\r\n", false},
        {"a\r\n.\n", false},
        {"", false},
        {".", false},
        {"x.\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndsWithEndMarker(c.data), c.ends) << c.data.toStdString();
}

TEST(NntpText, LinesSplitAtEveryKindOfLineEnd)
{
    EXPECT_EQ(SplitLinesToNewArray(u"a\r\nb\nc\rd"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    // A CR LF pair counts as one line end. Two pairs in a row therefore give one empty line
    // between "a" and "b", and the pair at the end of the text adds no empty line after "b".
    EXPECT_EQ(SplitLinesToNewArray(u"a\r\n\r\nb\r\n"_s), (QStringList{u"a"_s, QString(), u"b"_s}));
    // Empty text gives no lines at all, not one empty line.
    EXPECT_TRUE(SplitLinesToNewArray(QString()).isEmpty());
}

TEST(NntpText, GroupListLinesWithTooFewFieldsAreSkipped)
{
    const std::vector<GroupListEntry> entries = CNntpManeger::ParseGroupListLines(
        u"fj.test 120 3 y\r\nshort 1 2\r\n\r\nfj.mod  0000000009   00001   M  extra\r\njust-a-name\r\n"
        "fj.yes\t5\t1\tY\r\nbad x y n"_s);
    // Four of the seven lines remain. "short 1 2", the empty line and "just-a-name" have fewer
    // than four fields. Runs of spaces and tabs both separate fields, and a fifth field such as
    // "extra" is ignored.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, u"fj.test"_s);
    EXPECT_EQ(entries[0].last, 120);
    EXPECT_EQ(entries[0].first, 3);
    EXPECT_EQ(entries[0].postingAllowed, 1);
    EXPECT_EQ(entries[1].name, u"fj.mod"_s);
    // Zero-padded numbers are read as decimal: 0000000009 is 9, where an octal reading would fail
    // on the digit 9.
    EXPECT_EQ(entries[1].last, 9);
    // Only y in either case allows posting here. M, for a moderated group, gives 0 just as n does.
    EXPECT_EQ(entries[1].postingAllowed, 0);
    EXPECT_EQ(entries[2].name, u"fj.yes"_s);
    EXPECT_EQ(entries[2].postingAllowed, 1);
    EXPECT_EQ(entries[3].name, u"bad"_s);
    // A field that is no number gives 0 and does not drop the line, because only the count of
    // fields decides that.
    EXPECT_EQ(entries[3].last, 0);
}

// ---- Replies in pieces ----

// The reply to the k-th HEAD is written in two pieces split after k bytes: every split point of
// the status line, the data and the end line gives the same reply, and nothing of it is left to
// be read as the next one.
TEST_F(NntpClientTest, ARepliesSplitAtEveryByteComesWhole)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 1));
    // The last line begins with two dots, so some split points fall inside a stuffed line, where a
    // single dot at the end of a piece could be taken for the start of the end line.
    const QByteArray header = "From: a@example.com\r\nSubject: split\r\n..dot\r\n";
    const QByteArray reply = "221 1 <a1@example.com> head\r\n" + header + ".\r\n";
    int k = 0;
    // Returning true tells the fake that the command has been dealt with. On false it gives its
    // own answer, as it does here for GROUP and QUIT.
    news.answer = [&](QSslSocket& s, const QByteArray& line) {
        if (line != "HEAD 1")
            return false;
        sockettest::WriteAll(s, reply.left(k));
        // Without the pause the two writes could reach the client together, and the split would
        // not be tested.
        QThread::msleep(3);
        sockettest::WriteAll(s, reply.mid(k));
        ++k;
        return true;
    };
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    // The upper limit is included, so that the first round has an empty first piece and the last
    // an empty second one. The reply is 76 bytes long, which makes 77 rounds. The server's k moves
    // on once for each HEAD and so keeps step with i.
    for (int i = 0; i <= reply.size(); ++i) {
        QByteArray data;
        ArticleNumber number = 0;
        QString id;
        ASSERT_EQ(client.Head(u"1"_s, &data, &number, &id), kNntpOk) << i;
        // The status line is taken off, but the data keeps its doubled dots and the end line.
        // Undoing the stuffing is left to the caller.
        EXPECT_EQ(data, header + ".\r\n") << i;
        EXPECT_EQ(number, 1);
        EXPECT_EQ(id, u"a1@example.com"_s);
    }
    // A byte left over from the last HEAD would be read as the start of this status line and make
    // it fail.
    ArticleNumber count = 0, first = 0, last = 0;
    EXPECT_EQ(client.Group(u"fj.test"_s, &count, &first, &last), kNntpOk);
    EXPECT_EQ(last, 1);
    client.CloseSession(&job_);
    server.Wait();
    EXPECT_EQ(news.quits, 1);
}

TEST_F(NntpClientTest, AnArticleInManyPiecesAndBytesPastAReplyArriveWhole)
{
    FakeNewsServer news;
    FakeGroup group = MakeGroup("fj.big", 1, 2);
    QByteArray body;
    // Every seventh line starts with a dot, beginning with ".0 line of a large article", so the
    // transfer of about 400000 bytes contains many lines that must be stuffed.
    for (int i = 0; body.size() < 400000; ++i)
        body += (i % 7 == 0 ? "." : "") + QByteArray::number(i) + " line of a large article\r\n";
    group.articles[0].text += body;
    news.groups.push_back(group);
    news.pieceBytes = 1000;
    // The answer to STAT comes with the answer to GROUP, as a pipelining server may send it.
    news.answer = [&](QSslSocket& s, const QByteArray& line) {
        if (line == "GROUP fj.big") {
            sockettest::WriteAll(s, "211 2 1 2 fj.big\r\n223 2 <a2.fj.big@example.com>\r\n");
            return true;
        }
        // The command is swallowed without an answer. The client can succeed only with the line
        // that came along with the GROUP reply; had it thrown those bytes away, Stat would wait
        // until its deadline and fail.
        return line == "STAT 2";
    };
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    ArticleNumber count = 0, first = 0, last = 0;
    ASSERT_EQ(client.Group(u"fj.big"_s, &count, &first, &last), kNntpOk);
    ArticleNumber number = 0;
    QString id;
    ASSERT_EQ(client.Stat(2, &number, &id), kNntpOk)
        << client.Logs().ProtocolText().right(600).toStdString() << client.Logs().SocketText().toStdString();
    EXPECT_EQ(number, 2);
    EXPECT_EQ(id, u"a2.fj.big@example.com"_s);
    QByteArray data;
    ASSERT_EQ(client.Article(u"1"_s, &data, &number, &id), kNntpOk)
        << client.Logs().ProtocolText().toStdString() << client.Logs().SocketText().toStdString();
    EXPECT_EQ(data, nntptest::DotStuffed(news.groups[0].articles[0].text) + ".\r\n");
    ASSERT_EQ(client.Article(u"<a2.fj.big@example.com>"_s, &data, &number, &id), kNntpOk);
    // An article asked for by its message-id has no number in the group's sequence, so the reply
    // carries 0.
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(data.contains("Body of article 2"));
    client.CloseSession(&job_);
    server.Wait();
}

// ---- Replies cut short ----

// A connection closed anywhere in a multi-line reply is a failure, never a shorter article or
// overview; the connection is not used again.
TEST_F(NntpClientTest, AConnectionClosedInAMultiLineReplyFails)
{
    const QByteArray article
        = "220 1 <a1.fj.test@example.com>\r\n" + nntptest::DotStuffed(MakeArticle(1, "fj.test").text) + ".\r\n";
    // The offsets are measured on the ARTICLE reply, whose status line is 32 bytes with its line
    // end. 0 sends nothing, 10 stops inside the message-id, 33 and 34 stop just after the status
    // line. The last five take away the closing CR LF dot CR LF byte by byte, down to a reply that
    // lacks only its final LF.
    const qsizetype cuts[] = {0,
                              2,
                              10,
                              33,
                              34,
                              60,
                              article.size() - 5,
                              article.size() - 4,
                              article.size() - 3,
                              article.size() - 2,
                              article.size() - 1};
    for (const qsizetype cut : cuts) {
        for (const QByteArray& verb : {QByteArray("ARTICLE"), QByteArray("XOVER")}) {
            FakeNewsServer news;
            news.groups.push_back(MakeGroup("fj.test", 1, 3));
            // The cut applies to the verb under test alone, so the GROUP before it still succeeds.
            news.cutReplyTo = verb;
            news.cutAfterBytes = cut;
            ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
            CNntpManeger client;
            ASSERT_TRUE(Open(client, server.Port()));
            ArticleNumber count = 0, first = 0, last = 0;
            ASSERT_EQ(client.Group(u"fj.test"_s, &count, &first, &last), kNntpOk);
            QByteArray data;
            int statusSeen = -1;
            const int result = verb == "ARTICLE" ? client.Article(u"1"_s, &data, nullptr, nullptr)
                                                 : client.Xover(1, -1, &data, &statusSeen);
            EXPECT_EQ(result, kNntpFailed) << verb.toStdString() << " cut at " << cut;
            // What had arrived before the cut is not handed out, so a caller cannot store a
            // truncated article by mistake.
            EXPECT_TRUE(data.isEmpty());
            EXPECT_FALSE(client.Connected());
            EXPECT_TRUE(client.Logs().SocketText().contains(u"Error="_s));
            client.CloseSession(&job_);
            server.Wait();
        }
    }
}

// A reply, a list and an article each have one deadline as a whole: a server that keeps one
// going a byte at a time does not hold the session past it, however often a byte comes.
TEST_F(NntpClientTest, AReplyTrickledByteByByteFailsAtItsDeadline)
{
    // At one byte every 25 ms about 16 bytes arrive within the 400 ms. A timer restarted by each
    // byte would not run out during the trickle; a single deadline for the reply does.
    constexpr int kTimeoutMs = 400;
    constexpr int kPeriodMs = 25;
    const ScopedSetting<int> timeout(CNntpManeger::ReplyTimeoutMs, kTimeoutMs);
    // Each trickle would take 4 s to finish its line.
    const QByteArray endless = QByteArray(160, 'x') + "\r\n";
    const struct {
        const char* name;
        QByteArray verb;
        QByteArray status;  // sent whole before the trickle
        QByteArray trickled;
    } cases[] = {
        {"status line", "GROUP", {}, "211 3 1 3 fj.test " + endless},
        {"list data", "LIST", "215 list follows\r\n", "fj.a 1 1 y " + endless + ".\r\n"},
        {"overview data", "XOVER", "224 overview follows\r\n", "1\tslow\t" + endless + ".\r\n"},
        {"article data", "ARTICLE", "220 1 <a1.fj.test@example.com>\r\n", "Subject: slow\r\n\r\n" + endless + ".\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNewsServer news;
        news.groups.push_back(MakeGroup("fj.test", 1, 3));
        news.answer = [&c](QSslSocket& s, const QByteArray& line) {
            if (!line.startsWith(c.verb))
                return false;
            // For the status line case this part is empty and the whole reply trickles. In the
            // other cases the status is complete at once, so it is the reading of the data that
            // must run into the deadline.
            sockettest::WriteAll(s, c.status);
            sockettest::Trickle(s, c.trickled, kPeriodMs);
            return true;
        };
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        CNntpManeger client;
        ASSERT_TRUE(Open(client, server.Port()));
        QElapsedTimer clock;
        clock.start();
        int result = kNntpOk;
        QByteArray data;
        ArticleNumber count = 0, first = 0, last = 0;
        int statusSeen = 0;
        if (c.verb == "GROUP") {
            result = client.Group(u"fj.test"_s, &count, &first, &last);
        } else if (c.verb == "LIST") {
            // ListNewsgroups returns text and no result code. This server's list does contain a
            // line, so an empty text can only mean that the call failed.
            result = client.ListNewsgroups(&job_, nullptr).isEmpty() ? kNntpFailed : kNntpOk;
        } else {
            ASSERT_EQ(client.Group(u"fj.test"_s, &count, &first, &last), kNntpOk);
            // The GROUP was only preparation, so its time is not counted.
            clock.restart();
            result = c.verb == "XOVER" ? client.Xover(1, -1, &data, &statusSeen)
                                       : client.Article(u"1"_s, &data, nullptr, nullptr);
        }
        EXPECT_EQ(result, kNntpFailed);
        // Allows a second for a slow machine and is still well below the 4 seconds a client would
        // need if it waited for the trickled line to end.
        EXPECT_LT(clock.elapsed(), kTimeoutMs + 1000);
        EXPECT_TRUE(data.isEmpty());
        EXPECT_FALSE(client.Connected());
        EXPECT_TRUE(client.Logs().SocketText().contains(u"Error=Connection timed out"_s))
            << client.Logs().SocketText().toStdString();
        client.CloseSession(&job_);
        server.Wait();
    }
}

TEST_F(NntpClientTest, ASilentServerEndsTheReplyAtItsDeadline)
{
    const ScopedSetting<int> timeout(CNntpManeger::ReplyTimeoutMs, 300);
    FakeNewsServer news;
    news.answer = [](QSslSocket& s, const QByteArray& line) {
        if (line != "LIST")
            return false;
        sockettest::WriteAll(s, "215 list follows\r\nfj.a 1 1 y\r\n");
        // Keeps the connection open and silent, so that the client meets a missing end line and
        // not a closed connection. The wait ends early when the client hangs up.
        s.waitForReadyRead(3000);
        return true;
    };
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(client.ListNewsgroups(&job_, nullptr).isEmpty());
    // Below the server's 3 seconds of silence, which shows that the client's own 300 ms deadline
    // ended the call and not the server going away.
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_FALSE(client.Connected());
    client.CloseSession(&job_);
    server.Wait();
}

// ---- Long lines and the logs ----

TEST_F(NntpClientTest, AReplyLineIsReadWholeHoweverLongAndLoggedCut)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 2));
    // The text before the tail has 18 bytes and the line end 2, so with 2980 bytes of tail the
    // GROUP reply is exactly 3000 bytes long.
    const QByteArray tail3000 = QByteArray(3000 - 20, 'x');
    const QByteArray tail100k = QByteArray(100000, 'y');
    // Each entry pairs a command line with the reply sent for it. STAT 2 is not listed and gets
    // the fake's normal answer.
    news.script = {{"GROUP fj.test", "211 2 1 2 fj.test " + tail3000 + "\r\n"},
                   {"STAT 1", "223 1 <a1.fj.test@example.com> " + tail100k + "\r\n"}};
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    ArticleNumber count = 0, first = 0, last = 0;
    ASSERT_EQ(client.Group(u"fj.test"_s, &count, &first, &last), kNntpOk);
    EXPECT_EQ(count, 2);
    ArticleNumber number = 0;
    QString id;
    ASSERT_EQ(client.Stat(1, &number, &id), kNntpOk);
    EXPECT_EQ(id, u"a1.fj.test@example.com"_s);
    // The rest of the long lines was not taken for the next replies.
    ASSERT_EQ(client.Stat(2, &number, &id), kNntpOk)
        << client.Logs().ProtocolText().right(600).toStdString() << client.Logs().SocketText().toStdString();
    EXPECT_EQ(number, 2);
    QString line;
    EXPECT_EQ(client.SendCommand(u"DATE"_s, true), 500);
    const QString log = client.Logs().ProtocolText();
    // The log keeps the first 256 characters of a line, here the 18 of the reply's start and 238
    // times x, and then a line end. The second check makes sure that no 257th character follows.
    const QString cut = (u"211 2 1 2 fj.test "_s + QString::fromLatin1(tail3000)).left(256) + u"\r\n"_s;
    EXPECT_TRUE(log.contains(cut));
    EXPECT_FALSE(log.contains(cut.left(256) + u"x"_s));
    client.CloseSession(&job_);
    server.Wait();
}

TEST_F(NntpClientTest, BareLineEndsOfAHeaderAreRepairedOnlyWhenAsked)
{
    for (const int regulate : {0, 1}) {
        const ScopedSetting<int> setting(RegulateBadLineEnd, regulate);
        FakeNewsServer news;
        // The header has a bare LF after "a" and a bare CR after "b". With the setting off the
        // bytes arrive untouched; with it on both become CR LF, while the line end that was
        // already right is not doubled.
        news.script = {{"HEAD <x@y>", "221 0 <x@y>\r\nFrom: a\nSubject: b\rX: c\r\n.\r\n"}};
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        CNntpManeger client;
        ASSERT_TRUE(Open(client, server.Port()));
        QByteArray data;
        EXPECT_EQ(client.Head(u"<x@y>"_s, &data, nullptr, nullptr), kNntpOk);
        EXPECT_EQ(data, regulate ? QByteArray("From: a\r\nSubject: b\r\nX: c\r\n.\r\n")
                                 : QByteArray("From: a\nSubject: b\rX: c\r\n.\r\n"));
        client.CloseSession(&job_);
        server.Wait();
    }
}

// ---- Log-on after a 480 ----

TEST_F(NntpClientTest, A480LogsOnOnceAndRepeatsTheCommandOnce)
{
    for (const bool neverEnough : {false, true}) {
        FakeNewsServer news;
        news.groups.push_back(MakeGroup("fj.test", 1, 2));
        news.authRequiredFor = {"HEAD", "GROUP"};
        // With this set the server answers 480 even after a log-on it accepted, which would go
        // round without end if the client logged on for each 480.
        news.authNeverEnough = neverEnough;
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        CNntpManeger client;
        ASSERT_TRUE(Open(client, server.Port()));
        ArticleNumber count = 0, first = 0, last = 0;
        const int group = client.Group(u"fj.test"_s, &count, &first, &last);
        QByteArray data;
        const int head = client.Head(u"2"_s, &data, nullptr, nullptr);
        client.CloseSession(&job_);
        server.Wait();
        const QList<QByteArray> login{"AUTHINFO USER taro", "AUTHINFO PASS secret"};
        if (neverEnough) {
            EXPECT_EQ(group, kNntpFailed);
            EXPECT_EQ(head, kNntpFailed);
            // Each command gets one log-on and one repeat, and the second 480 is final. The failed
            // GROUP does not keep HEAD from trying a log-on of its own, so nine commands are sent
            // in all.
            EXPECT_EQ(news.commands,
                      (QList<QByteArray>{"GROUP fj.test"} + login + QList<QByteArray>{"GROUP fj.test", "HEAD 2"} + login
                       + QList<QByteArray>{"HEAD 2", "QUIT"}));
        } else {
            EXPECT_EQ(group, kNntpOk);
            EXPECT_EQ(head, kNntpOk);
            EXPECT_TRUE(data.contains("Subject: Article 2"));
            // HEAD needs a log-on as well, but the one made for GROUP is valid for the whole
            // session and is not repeated.
            EXPECT_EQ(news.commands, (QList<QByteArray>{"GROUP fj.test"} + login
                                      + QList<QByteArray>{"GROUP fj.test", "HEAD 2", "QUIT"}));
        }
        // The logs show the log-on commands without the user name or the password.
        for (const QString& log : {client.Logs().ProtocolText(), client.Logs().SocketText()}) {
            EXPECT_TRUE(log.contains(u"AUTHINFO USER *****"_s)) << log.toStdString();
            EXPECT_TRUE(log.contains(u"AUTHINFO PASS *****"_s));
            EXPECT_FALSE(log.contains(u"taro"_s));
            EXPECT_FALSE(log.contains(u"secret"_s));
        }
    }
}

TEST_F(NntpClientTest, AWrongPasswordFails)
{
    TheAccountManager().NewsRecord(kNewsAccount)->newsPassword = u"wrong"_s;
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 2));
    // The star asks for a log-on before any command, so the first LIST already meets a 480.
    news.authRequiredFor = {"*"};
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    EXPECT_TRUE(client.ListNewsgroups(&job_, nullptr).isEmpty());
    client.CloseSession(&job_);
    server.Wait();
    // LIST is not sent a second time, since a repeat makes sense only after a log-on that
    // succeeded.
    EXPECT_EQ(news.commands, (QList<QByteArray>{"LIST", "AUTHINFO USER taro", "AUTHINFO PASS wrong", "QUIT"}));
    ASSERT_EQ(shown_.Reports().size(), 1);
    EXPECT_EQ(shown_.Reports()[0].message, StringTableText(ReceiveErrorStringId));
    EXPECT_EQ(shown_.Reports()[0].logLabel, u"NNTPﾛｸﾞ(&P)"_s);
    // The report carries the protocol log, in which the user can find the server's refusal of the
    // password.
    EXPECT_TRUE(shown_.Reports()[0].protocolLog.contains(u"481 "_s));
}

TEST_F(NntpClientTest, AGreetingOf480LogsOnAndAsksAgain)
{
    FakeNewsServer news;
    news.greeting = "480 log on first";
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    // A 480 greeting says nothing about posting. The permission comes from the reply to the MODE
    // READER sent after the log-on, a command the sessions with a normal greeting do not send.
    EXPECT_EQ(posting_, 1);
    client.CloseSession(&job_);
    server.Wait();
    EXPECT_EQ(news.commands, (QList<QByteArray>{"AUTHINFO USER taro", "AUTHINFO PASS secret", "MODE READER", "QUIT"}));
}

// ---- What the reception steps read from the simple commands ----

TEST_F(NntpClientTest, RefusedNextAndXoverSayTheCommandIsMissing)
{
    for (const bool supported : {true, false}) {
        FakeNewsServer news;
        // Articles 5 to 7. GROUP makes 5 the current article, so the first NEXT goes to 6, the
        // second to 7, and the third finds nothing more.
        news.groups.push_back(MakeGroup("fj.test", 5, 3));
        news.next = supported;
        news.xover = supported;
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        CNntpManeger client;
        ASSERT_TRUE(Open(client, server.Port()));
        ArticleNumber count = 0, first = 0, last = 0;
        ASSERT_EQ(client.Group(u"fj.test"_s, &count, &first, &last), kNntpOk);
        EXPECT_EQ((QList<ArticleNumber>{count, first, last}), (QList<ArticleNumber>{3, 5, 7}));
        ArticleNumber number = 0;
        int notSupported = 0, statusSeen = -1;
        QString id;
        QByteArray data;
        if (supported) {
            EXPECT_EQ(client.Next(&number, &id, &notSupported), kNntpOk);
            EXPECT_EQ(number, 6);
            EXPECT_EQ(id, u"a6.fj.test@example.com"_s);
            EXPECT_EQ(client.Next(&number, &id, &notSupported), kNntpOk);
            EXPECT_EQ(client.Next(&number, &id, &notSupported), kNntpNone);
            // An end of -1 leaves the range open and is sent as "6-".
            EXPECT_EQ(client.Xover(6, -1, &data, &statusSeen), kNntpOk);
            EXPECT_EQ(statusSeen, 1);
            EXPECT_TRUE(data.startsWith("6\tArticle 6\t") && data.contains("\r\n7\t") && EndsWithEndMarker(data));
            // A range, number or message-id that matches nothing gives kNntpNone, which callers
            // can tell from a failure.
            EXPECT_EQ(client.Xover(9, 12, &data, &statusSeen), kNntpNone);
            EXPECT_EQ(client.Stat(4, &number, &id), kNntpNone);
            EXPECT_EQ(client.Head(u"<none@example.com>"_s, &data, &number, &id), kNntpNone);
        } else {
            EXPECT_EQ(client.Next(&number, &id, &notSupported), kNntpFailed);
            // The result alone would look like any other failure. This flag, and the 0 in
            // statusSeen after XOVER, tell the caller that the server refused the command itself,
            // so that it can choose another way.
            EXPECT_EQ(notSupported, 1);
            EXPECT_EQ(client.Xover(5, 7, &data, &statusSeen), kNntpFailed);
            EXPECT_EQ(statusSeen, 0);
        }
        // A refused command leaves the session usable.
        EXPECT_TRUE(client.Connected());
        client.CloseSession(&job_);
        server.Wait();
        if (supported)
            EXPECT_TRUE(news.commands.contains("XOVER 6-") && news.commands.contains("XOVER 9-12"));
        else
            EXPECT_TRUE(news.commands.contains("XOVER 5-7"));
    }
}

// A session on a worker thread, over TLS from the connect, with its own client.
TEST_F(NntpClientTest, ASessionRunsOnAWorkerThread)
{
    // Overrides the fixture's 0 until the end of this test.
    const sockettest::SocketSettingsScope threaded(1);
    job_.options.receiveSecurity = SecurityTlsFromConnect;
    FakeNewsServer news;
    WithTls(news);
    news.tlsFromStart = true;
    news.groups.push_back(MakeGroup("fj.test", 1, 3));
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    QByteArray data;
    int result = -1;
    sockettest::RunClient(true, [&] {
        // Created inside the function so that its socket belongs to the worker thread, as Qt
        // requires of a socket used there. The outcome goes into result and data, which are
        // checked only after RunClient and Wait; a failure on the way leaves result at -1.
        CNntpManeger client;
        if (!Open(client, server.Port()))
            return;
        ArticleNumber count = 0, first = 0, last = 0;
        if (client.Group(u"fj.test"_s, &count, &first, &last) == kNntpOk)
            result = client.Article(u"3"_s, &data, nullptr, nullptr);
        client.CloseSession(&job_);
    });
    server.Wait();
    EXPECT_EQ(result, kNntpOk);
    EXPECT_EQ(data, nntptest::DotStuffed(news.groups[0].articles[2].text) + ".\r\n");
    EXPECT_EQ(news.quits, 1);
}

// ---- Group lists ----

TEST_F(NntpClientTest, GroupListsComeWithoutDotStuffingAndAnEmptyOneAtOnce)
{
    FakeNewsServer news;
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(client.ListNewsgroups(&job_, nullptr).isEmpty());
    // With no groups the data is the end line alone, directly after the status line. A client that
    // looked only for CR LF before the dot would miss it and wait for the 5 second deadline.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(client.Connected());
    news.groups.push_back(MakeGroup("fj.test", 3, 2));
    // On the wire this name gets a second dot at the start of its line. The lists expected below
    // have the single dot again and no end line, unlike the data of ARTICLE or XOVER.
    FakeGroup late = MakeGroup(".dot.group", 1, 0);
    late.created = "20261201";
    news.groups.push_back(late);
    EXPECT_EQ(client.ListNewsgroups(&job_, nullptr), u"fj.test 4 3 y\r\n.dot.group 0 1 y"_s);
    EXPECT_EQ(client.ListNewsgroups(&job_, nullptr, u"20261115"_s), u".dot.group 0 1 y"_s);
    // A date that is no date is not sent.
    EXPECT_TRUE(client.ListNewsgroups(&job_, nullptr, u"2026\r\nQUIT"_s).isEmpty());
    // Nor is a command with a line end inside.
    EXPECT_EQ(client.Group(u"fj.test\r\nQUIT"_s, nullptr, nullptr, nullptr), kNntpFailed);
    EXPECT_TRUE(client.Connected());
    client.CloseSession(&job_);
    server.Wait();
    // The date goes out with a two-digit year and a time of midnight. Neither the bad date nor the
    // group name with a line end has left a trace, so no text from an argument could act as a
    // command of its own.
    EXPECT_EQ(news.commands, (QList<QByteArray>{"LIST", "LIST", "NEWGROUPS 261115 000000", "QUIT"}));
}

TEST_F(NntpClientTest, AMissingGroupIsReportedByName)
{
    FakeNewsServer news;
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    ASSERT_TRUE(Open(client, server.Port()));
    EXPECT_EQ(client.Group(u"fj.none"_s, nullptr, nullptr, nullptr), kNntpNone);
    client.CloseSession(&job_);
    server.Wait();
    ASSERT_EQ(shown_.Reports().size(), 1);
    // Group shows this report itself, once and with the name filled in, so the caller has nothing
    // to add.
    EXPECT_EQ(shown_.Reports()[0].message, FormatStringById(NotFoundStringId, u"fj.none"_s));
}

// ---- Posting ----

TEST_F(NntpClientTest, PostingSendsTheArticleAndTakesOnly240)
{
    // The caller passes the article ready for the wire, with doubled dots and the end line.
    // PostArticle sends it byte for byte, and the server takes the extra dot off again, which
    // leaves ".leading dot" in the stored article.
    const QByteArray article
        = "From: taro@example.com\r\nNewsgroups: fj.test\r\nSubject: post\r\n\r\n..leading dot\r\nbody\r\n.\r\n";
    enum { Accepted, PostRefused, ArticleRefused };
    for (const int kind : {Accepted, PostRefused, ArticleRefused}) {
        // The reports of the round before would otherwise be counted in this one.
        shown_.Clear();
        FakeNewsServer news;
        news.groups.push_back(MakeGroup("fj.test", 1, 1));
        // The server can say no at two points: to the POST command, before the article is sent, or
        // to the article once it has arrived. Both have to give 0 and one report.
        news.postRefused = kind == PostRefused;
        news.rejectPostedArticle = kind == ArticleRefused;
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        CNntpManeger client;
        CSendProgress progress(0, kNewsAccount);
        ASSERT_EQ(client.OpenPostingSession(&job_, kNewsHost, server.Port(), &progress, &posting_), 1);
        EXPECT_EQ(client.PostArticle(&job_, &progress, article), kind == Accepted ? 1 : 0) << kind;
        client.CloseSession(&job_);
        server.Wait();
        if (kind == Accepted) {
            ASSERT_EQ(news.posted.size(), 1);
            EXPECT_EQ(news.posted[0], article);
            ASSERT_EQ(news.groups[0].articles.size(), 2u);
            EXPECT_TRUE(news.groups[0].articles[1].text.contains("\r\n.leading dot\r\n"));
            EXPECT_TRUE(shown_.Reports().isEmpty());
        } else {
            ASSERT_EQ(shown_.Reports().size(), 1) << kind;
            EXPECT_EQ(shown_.Reports()[0].message, StringTableText(SendErrorStringId));
        }
    }
}

// ---- TLS ----

TEST_F(NntpClientTest, StartTlsNotOfferedFailsWithoutSendingAnythingElse)
{
    job_.options.receiveSecurity = SecurityStartTls;
    FakeNewsServer news;
    WithTls(news);
    news.offerStartTls = false;
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    EXPECT_FALSE(Open(client, server.Port()));
    server.Wait();
    // The client stops after the capabilities. It does not go on in plain text, where the user
    // name and password would be readable.
    EXPECT_EQ(news.commands, (QList<QByteArray>{"CAPABILITIES"}));
    EXPECT_EQ(connected_.load(), 2);
    ASSERT_EQ(shown_.Reports().size(), 1);
    EXPECT_EQ(shown_.Reports()[0].message, FormatStringById(ConnectErrorStringId, kNewsHost));
}

TEST_F(NntpClientTest, StartTlsAndTlsFromTheConnectCarryTheLogOn)
{
    for (const int security : {SecurityStartTls, SecurityTlsFromConnect}) {
        job_.options.receiveSecurity = security;
        FakeNewsServer news;
        WithTls(news);
        // Both sides have to agree on the moment TLS begins: at the connect the client starts the
        // handshake without waiting for a greeting.
        news.tlsFromStart = security == SecurityTlsFromConnect;
        news.groups.push_back(MakeGroup("fj.test", 1, 2));
        news.authRequiredFor = {"GROUP"};
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        CNntpManeger client;
        ASSERT_TRUE(Open(client, server.Port())) << client.Logs().ProtocolText().toStdString();
        ArticleNumber count = 0, first = 0, last = 0;
        EXPECT_EQ(client.Group(u"fj.test"_s, &count, &first, &last), kNntpOk);
        EXPECT_EQ(count, 2);
        client.CloseSession(&job_);
        server.Wait();
        QList<QByteArray> expected{"GROUP fj.test", "AUTHINFO USER taro", "AUTHINFO PASS secret", "GROUP fj.test",
                                   "QUIT"};
        // The capabilities are asked for again after the handshake, because the first list came
        // unencrypted and no longer counts. With TLS from the connect neither of these commands is
        // needed.
        if (security == SecurityStartTls)
            expected = QList<QByteArray>{"CAPABILITIES", "STARTTLS", "CAPABILITIES"} + expected;
        EXPECT_EQ(news.commands, expected);
    }
}

TEST_F(NntpClientTest, BytesBeforeTheHandshakeFailTheConnection)
{
    job_.options.receiveSecurity = SecurityStartTls;
    FakeNewsServer news;
    WithTls(news);
    // The second line comes in the same write as the go-ahead and so before any encryption. If the
    // client kept it, it would later pass for a reply received under TLS, so the open has to fail.
    news.script = {{"STARTTLS", "382 go ahead\r\n200 forged\r\n"}};
    ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
    CNntpManeger client;
    EXPECT_FALSE(Open(client, server.Port()));
    server.Wait();
    EXPECT_TRUE(client.Logs().SocketText().contains(u"Data before TLS negotiation"_s));
}

// ---- How failures are shown ----

TEST_F(NntpClientTest, FailuresGoToTheDialogTheStatusBarOrNowhere)
{
    // Both settings are switched on for this test. The first ReportError runs with TourReceiveFlag
    // at 0 and opens the dialog; with the flag at 1 the same error goes to the status bar only.
    const ScopedSetting<std::atomic<int>> communicating(CommunicatingFlag, 1);
    const ScopedSetting<int> boxForTour(DoNotOpenErrorBoxForTR, 1);
    CNntpManeger client;
    client.ReportError(ReceiveErrorStringId);
    ASSERT_EQ(shown_.Reports().size(), 1);
    EXPECT_EQ(shown_.Reports()[0].logLabel, u"NNTPﾛｸﾞ(&P)"_s);

    shown_.Clear();
    TourReceiveFlag = 1;
    client.ReportError(ReceiveErrorStringId);
    // Put back at once so that the loop below depends on CommunicatingFlag and hangUp alone.
    TourReceiveFlag = 0;
    EXPECT_TRUE(shown_.Reports().isEmpty());
    EXPECT_TRUE(shown_.Statuses().contains(StringTableText(ReceiveErrorStringId)));

    for (const bool hangUp : {false, true}) {
        shown_.Clear();
        frame_.hangUp = hangUp;
        // With this flag at 0 the error's own text is not shown anywhere. The status bar gets one
        // short text instead, chosen by the frame's answer to DisconnectRequested.
        CommunicatingFlag = 0;
        client.ReportError(ReceiveErrorStringId);
        CommunicatingFlag = 1;
        EXPECT_TRUE(shown_.Reports().isEmpty());
        EXPECT_EQ(shown_.Statuses(), QStringList{hangUp ? u"切断"_s : u"中止"_s});
    }
}

TEST_F(NntpClientTest, AnUnusedAccountSlotBeepsWithoutConnecting)
{
    TheAccountManager().Slot(kNewsAccount)->inUse = 0;
    CNntpManeger client;
    // No fake server runs in this test and the port is only a filler: the slot is checked first,
    // and the call returns 0 after a single beep.
    EXPECT_EQ(client.OpenSession(&job_, kNewsHost, 1, nullptr, &posting_), 0);
    EXPECT_EQ(frame_.beeps, 1);
}

}  // namespace
