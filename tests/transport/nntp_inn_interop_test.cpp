// The news client against a real INN on loopback: an article posted and received back into its
// group folder unchanged, once; whole-article and headers-only groups and the cap on headers per
// receive; group lists; the log-on after a 480, a wrong password and what the logs keep of it;
// TLS from the connect, STARTTLS and the group only TLS shows; connections cut inside an article
// and inside an overview, at many points.
#include "transport/nntp_client.h"

#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "socket_test_server.h"
#include "support/cutting_proxy.h"
#include "support/dovecot_environment.h"
#include "support/inn_environment.h"
#include "support/news_test_account.h"
#include "support/scoped_setting.h"
#include "support/shown_transfer_texts.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/connection_security.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using peers::inn;

// Both ends are included. With last below first the map is empty, which the cut tests need when
// nothing was stored: EachOnceThrough(1, 0) equals an empty store.
QMap<int, int> EachOnceThrough(int first, int last)
{
    QMap<int, int> counts;
    for (int i = first; i <= last; ++i)
        counts[i] = 1;
    return counts;
}

// Fixture for one news account on the shared INN. SetUp makes the reader and the group, Feed puts
// articles on the server, Receive runs one client session and Stored counts what arrived. The
// members are public because CutsAtManyPoints, a free function, works on them too.
class NntpInn : public ::testing::Test {
public:
    void SetUp() override
    {
        // Without a running server the skip leaves SetUp at once, and the test body does not run.
        if (!inn)
            GTEST_SKIP() << peers::innError.toStdString();
        // The serial tells apart tests that start in the same millisecond, the clock tells apart
        // runs of the program, as in t3x1760000000000.
        static std::atomic<int> serial{0};
        const int n = ++serial;
        // Each test has its own reader, groups and Message-IDs on the shared server.
        tag = u"t%1x%2"_s.arg(n).arg(QDateTime::currentMSecsSinceEpoch());
        group = u"korvi.inn."_s + tag;
        settings.user = u"reader"_s + tag;
        settings.password = u"pass "_s + tag;
        settings.port = inn->ReaderPort();
        // The reader must exist before a test logs on. A failed ASSERT in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(inn->AddUser(settings.user, settings.password));
        QString error;
        // The second argument allows posting, which the posting test needs for this group.
        // ListAndNewGroups passes false to see the other case.
        ASSERT_TRUE(inn->CreateGroup(group, true, &error)) << error.toStdString();
        ASSERT_TRUE(data.isValid());
        MakeJob();
    }

    // The account is prepared from settings, so a test that changes settings calls this again
    // before it receives.
    void MakeJob()
    {
        job = peers::PrepareNewsAccount(data.path(), settings);
        ASSERT_NE(job, nullptr);
    }

    // Articles first..last of the test's group (its tag), fed to innd.
    void Feed(int first, int last, int bytes = 2048, const QString& to = {})
    {
        // first and last are the test's own numbers, not the server's: 101 to 109 fed into an
        // empty group become its articles 1 to 9.
        QList<QByteArray> articles;
        for (int i = first; i <= last; ++i)
            articles.append(peers::MakeTestArticle(to.isEmpty() ? group : to, i, bytes, tag));
        QString error;
        // The server must take every article, or a refused one would look like a loss by the
        // client later. The ASSERT leaves just Feed, so the test runs on, already marked as
        // failed.
        ASSERT_EQ(inn->FeedArticles(articles, &error), articles.size()) << error.toStdString();
    }

    // One whole receive with a fresh client, true when ReceiveNewsAccount returns 1. Both logs are
    // copied out before the client goes, and each call replaces those of the call before.
    bool Receive(int port = 0)
    {
        // A port other than 0 leads this one receive elsewhere, such as through the cutting proxy.
        // It goes into the account record, not into the job.
        if (port != 0)
            TheAccountManager().NewsRecord(0)->nntpPort = port;
        CNntpManeger client;
        const bool ok = client.ReceiveNewsAccount(job.get()) == 1;
        protocolLog = client.Logs().ProtocolText();
        socketLog = client.Logs().SocketText();
        // Put back whether or not the receive succeeded, so that the next call without a port
        // reaches settings.port again.
        TheAccountManager().NewsRecord(0)->nntpPort = settings.port;
        return ok;
    }
    // Maps each test article number to its copies in the folder: a lost article is missing from
    // the map, a doubled one shows 2.
    QMap<int, int> Stored(const QString& in = {}) const
    {
        return peers::CountStoredTestArticles(in.isEmpty() ? group : in, tag);
    }

    sockettest::SocketSettingsScope socketSettings{0, 100};
    ShownTransferTexts shown;
    // The client reads these globals. They are pinned for each test and go back to their old
    // values with the fixture; a test may override one with a ScopedSetting of its own.
    const ScopedSetting<std::atomic<int>> communicating{CommunicatingFlag, 1};
    const ScopedSetting<int> maxHeads{MaxHeadNewsCount, 4000};
    const ScopedSetting<int> maxArticles{MaxArticleNewsCount, 3000};
    // With 0 the client waits for the server's 480 before it logs on, which the log-on test counts
    // on.
    const ScopedSetting<int> authFirst{NntpAuthFirst, 0};
    const ScopedSetting<int> nextForPosition{UseNextForPos, 1};
    const ScopedSetting<int> statFirst{NntpStatFirst, 1};
    const ScopedSetting<int> zeroType{NewsZeroType, 0};
    const ScopedSetting<int> zeroCount{NewsZeroArtCount, 100};
    const ScopedSetting<QString> groupFolderName{NewsGroupFolderName, u"NewsGroup"_s};
    peers::NewsAccountSettings settings;
    QString tag;
    QString group;
    QTemporaryDir data;
    // Declared after data, so the job is destroyed before the folder it was prepared in.
    std::unique_ptr<CComInfo> job;
    QString protocolLog;
    QString socketLog;
};

// The header field's value (unfolded) in a stored text.
QString Field(const QString& text, const QString& name)
{
    // The newline put in front lets the first header line match the same pattern as the others.
    // Text with CRLF line ends has no bare double newline; left(-1) then returns all of it, and a
    // field present in the header is still the first match.
    const QString head = u"\n"_s + text.left(text.indexOf(u"\n\n"_s));
    const qsizetype at = head.indexOf(u"\n"_s + name + u":"_s, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // Skips the newline and the colon as well as the name: for From found at 0 the value begins at
    // 6.
    qsizetype end = at + name.size() + 2;
    QString value;
    for (;;) {
        // A line that starts with a space or tab continues the field. The line end is dropped and
        // the blank kept, so "a" followed by a line " b" gives "a b". The size check has to come
        // before head[lineEnd + 1] is read.
        const qsizetype lineEnd = head.indexOf(u'\n', end);
        value += head.mid(end, (lineEnd < 0 ? head.size() : lineEnd) - end);
        if (lineEnd < 0 || lineEnd + 1 >= head.size() || (head[lineEnd + 1] != u' ' && head[lineEnd + 1] != u'\t'))
            break;
        end = lineEnd + 1;
    }
    return value.trimmed();
}

TEST_F(NntpInn, PostedArticleComesBackUnchangedOnce)
{
    const QString subject = u"ニュースの往復 テスト"_s;
    const QByteArray messageId = peers::TestArticleId(1, tag);
    // Already in transfer form: the two dots stand for a line that begins with one, as the checks
    // below expect.
    const QByteArray body
        = "日本語の本文です。\r\n"
          "..A line that began with a dot, stuffed.\r\n"
          "最後の行\r\n";
    const QByteArray article = "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro.yamada@example.net>\r\n"
                               "Newsgroups: " + group.toUtf8() + "\r\n"
                               "Subject: =?UTF-8?B?" + subject.toUtf8().toBase64() + "?=\r\n"
                               "Message-ID: " + messageId + "\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: text/plain; charset=UTF-8\r\n"
                               "Content-Transfer-Encoding: 8bit\r\n"
                               "\r\n" + body + ".\r\n";
    {
        // The posting session is closed, and its client gone, before the receive opens a
        // connection of its own.
        CNntpManeger poster;
        int posting = 0;
        ASSERT_EQ(poster.OpenSession(job.get(), settings.host, settings.port, nullptr, &posting), 1);
        ASSERT_EQ(poster.PostArticle(job.get(), nullptr, article), 1) << poster.Logs().ProtocolText().toStdString();
        poster.CloseSession(job.get());
    }
    peers::SubscribeNewsGroups({group});
    ASSERT_TRUE(Receive()) << protocolLog.toStdString();
    const QStringList stored = peers::StoredNewsTexts(group);
    ASSERT_EQ(stored.size(), 1);
    // The store keeps an article in its transfer form: dot-stuffed, with the end line.
    const QString text = UndoDotStuffing(stored[0], true).replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(Field(text, u"Message-ID"_s), QString::fromLatin1(messageId));
    EXPECT_EQ(Field(text, u"Newsgroups"_s), group);
    // The encoded words posted in From and Subject are stored as readable text.
    EXPECT_EQ(Field(text, u"From"_s), u"山田太郎 <taro.yamada@example.net>"_s);
    EXPECT_EQ(Field(text, u"Subject"_s), subject);
    EXPECT_EQ(Field(text, u"Content-Type"_s), u"text/plain; charset=UTF-8"_s);
    // The same lines (the store may end the last one differently).
    const QStringList storedLines = text.mid(text.indexOf(u"\n\n"_s) + 2).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(storedLines,
              (QStringList{u"日本語の本文です。"_s, u".A line that began with a dot, stuffed."_s, u"最後の行"_s}))
        << text.toStdString();
    // What the server holds is what was posted, byte for byte in the body.
    const QByteArray onServer = inn->ReadArticle(group, messageId);
    // The server holds the body without dot-stuffing. The replace changes its array in place and
    // so works on a copy; it needs no case for the first line, which has no dot.
    EXPECT_TRUE(onServer.endsWith("\r\n\r\n" + QByteArray(body).replace("\r\n..", "\r\n.")));
    EXPECT_EQ(peers::NextNewsArticle(group), 2);

    // Next number 2 lies past the group's last article, so a second receive must add nothing.
    ASSERT_TRUE(Receive());
    EXPECT_EQ(peers::StoredNewsTexts(group).size(), 1);
    EXPECT_EQ(peers::NextNewsArticle(group), 2);
}

TEST_F(NntpInn, WholeArticlesAndHeadersOnlyGroups)
{
    const QString headers = group + u".heads"_s;
    ASSERT_TRUE(inn->CreateGroup(headers));
    Feed(1, 12);
    Feed(101, 109, 2048, headers);
    peers::SubscribeNewsGroups({group});
    {
        // The header-only group is listed with its flag.
        auto records = std::make_unique<NewsgroupRecords>();
        // The subscription made above fills record 0. The new one goes in at index count, and the
        // list is written back one longer.
        int count = TheNewsManager().ReadNewsgroupList(0, records->data());
        (*records)[size_t(count)].name = headers;
        (*records)[size_t(count)].flags = kGroupSubscribed | kGroupHeadersOnly;
        TheNewsManager().WriteNewsgroupList(0, records->data(), count + 1);
    }
    ASSERT_TRUE(Receive()) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceThrough(1, 12));
    EXPECT_EQ(Stored(headers), EachOnceThrough(101, 109));
    EXPECT_EQ(peers::NextNewsArticle(group), 13);
    // Nine articles, so the server's next number is 10, not 110.
    EXPECT_EQ(peers::NextNewsArticle(headers), 10);
    for (const QString& text : peers::StoredNewsTexts(group))
        EXPECT_TRUE(text.contains(u"日本語の本文です。"_s));
    for (const QString& text : peers::StoredNewsTexts(headers))
        EXPECT_FALSE(text.contains(u"The body of an article"_s));
    EXPECT_TRUE(protocolLog.contains(u"XOVER"_s, Qt::CaseInsensitive));

    // Both groups must go on from their stored numbers: server articles 13 to 15 here, 10 and 11
    // in the headers-only group.
    Feed(13, 15);
    Feed(110, 111, 2048, headers);
    ASSERT_TRUE(Receive());
    EXPECT_EQ(Stored(), EachOnceThrough(1, 15));
    EXPECT_EQ(Stored(headers), EachOnceThrough(101, 111));
    EXPECT_EQ(peers::NextNewsArticle(group), 16);
    EXPECT_EQ(peers::NextNewsArticle(headers), 12);
}

TEST_F(NntpInn, HeaderCapIsTakenUpByTheNextReceive)
{
    // Replaces the fixture's 4000 for this test: 120 articles then need three receives, of 50, 50
    // and 20.
    const ScopedSetting<int> cap(MaxHeadNewsCount, 50);
    Feed(1, 120, 600);
    peers::SubscribeNewsGroups({group}, true);
    ASSERT_TRUE(Receive()) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceThrough(1, 50));
    EXPECT_EQ(peers::NextNewsArticle(group), 51);
    ASSERT_TRUE(Receive());
    EXPECT_EQ(Stored(), EachOnceThrough(1, 100));
    ASSERT_TRUE(Receive());
    EXPECT_EQ(Stored(), EachOnceThrough(1, 120));
    EXPECT_EQ(peers::NextNewsArticle(group), 121);
}

TEST_F(NntpInn, ANewGroupStartsAtItsNewestArticlesWhenAsked)
{
    Feed(1, 25, 800);
    const QString other = group + u".all"_s;
    ASSERT_TRUE(inn->CreateGroup(other));
    // Twelve articles, more than the count of 10 set below, so that taking all of them differs
    // from taking the newest.
    Feed(101, 112, 800, other);
    {
        const ScopedSetting<int> newest(NewsZeroType, 1);
        const ScopedSetting<int> count(NewsZeroArtCount, 10);
        peers::SubscribeNewsGroups({group});
        ASSERT_TRUE(Receive()) << protocolLog.toStdString();
        // The newest 10 of 25 begin at 25 - 10 + 1 = 16.
        EXPECT_EQ(Stored(), EachOnceThrough(16, 25));
        EXPECT_EQ(peers::NextNewsArticle(group), 26);
        // The group has a next number by now, so the rule for new groups no longer applies and the
        // two added articles simply follow.
        Feed(26, 27, 800);
        ASSERT_TRUE(Receive());
        EXPECT_EQ(Stored(), EachOnceThrough(16, 27));
    }
    // Type 0 takes a new group from its first article.
    peers::SubscribeNewsGroups({other});
    ASSERT_TRUE(Receive());
    EXPECT_EQ(Stored(other), EachOnceThrough(101, 112));
}

TEST_F(NntpInn, WatchedAuthorsComeWholeInAHeadersOnlyGroup)
{
    QList<QByteArray> articles;
    for (int i = 1; i <= 5; ++i) {
        QByteArray article = peers::MakeTestArticle(group, i, 1500, tag);
        // Articles 2 and 4 get another author. The watch entry below spells that address in
        // different case, so the match must not depend on case.
        if (i % 2 == 0)
            article.replace("<taro.yamada@example.net>", "<hanako@example.jp>");
        articles.append(article);
    }
    QString error;
    ASSERT_EQ(inn->FeedArticles(articles, &error), 5) << error.toStdString();
    auto records = std::make_unique<NewsgroupRecords>();
    (*records)[0].name = group;
    (*records)[0].flags = kGroupSubscribed | kGroupHeadersOnly;
    (*records)[0].watchAuthors = u"Hanako@Example.JP"_s;
    TheNewsManager().WriteNewsgroupList(0, records->data(), 1);
    ASSERT_TRUE(Receive()) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceThrough(1, 5));
    for (const QString& text : peers::StoredNewsTexts(group)) {
        const int number = Field(text, u"Subject"_s).section(u' ', -1).toInt();
        // Compares two truth values: a body missing from 2 or 4 fails just as one that came with
        // 1, 3 or 5.
        EXPECT_EQ(text.contains(u"The body of an article"_s), number % 2 == 0) << number;
    }
    EXPECT_EQ(peers::NextNewsArticle(group), 6);
}

TEST_F(NntpInn, ArticlesCancelledOnTheServerArePassedOver)
{
    Feed(1, 6);
    QString error;
    // One gap lies inside the group, the other at its end, where the highest number has no article
    // behind it.
    ASSERT_TRUE(inn->RemoveArticle(peers::TestArticleId(3, tag), &error)) << error.toStdString();
    ASSERT_TRUE(inn->RemoveArticle(peers::TestArticleId(6, tag), &error)) << error.toStdString();
    peers::SubscribeNewsGroups({group});
    ASSERT_TRUE(Receive()) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), (QMap<int, int>{{1, 1}, {2, 1}, {4, 1}, {5, 1}}));
    Feed(7, 8);
    ASSERT_TRUE(Receive());
    EXPECT_EQ(Stored(), (QMap<int, int>{{1, 1}, {2, 1}, {4, 1}, {5, 1}, {7, 1}, {8, 1}}));
    // Number 6 is not handed out again, so the new articles are 7 and 8 and the next one is 9.
    EXPECT_EQ(peers::NextNewsArticle(group), 9);
}

TEST_F(NntpInn, ListAndNewGroups)
{
    const QString later = group + u".later"_s;
    ASSERT_TRUE(inn->CreateGroup(later, false));
    Feed(1, 3);
    CNntpManeger client;
    int posting = 0;
    ASSERT_EQ(client.OpenSession(job.get(), settings.host, settings.port, nullptr, &posting), 1);
    const QString list = client.ListNewsgroups(job.get(), nullptr);
    const std::vector<GroupListEntry> entries = CNntpManeger::ParseGroupListLines(list);
    // Without these flags a list that lacks both groups would pass, since the loop would have
    // nothing to check.
    bool sawGroup = false;
    bool sawLater = false;
    for (const GroupListEntry& entry : entries) {
        if (entry.name == group) {
            sawGroup = true;
            EXPECT_EQ(entry.first, 1);
            EXPECT_EQ(entry.last, 3);
            EXPECT_EQ(entry.postingAllowed, 1);
        } else if (entry.name == later) {
            sawLater = true;
            EXPECT_EQ(entry.postingAllowed, 0);
        }
        // The TLS-only groups are not listed in the clear.
        EXPECT_FALSE(entry.name.startsWith(QString::fromLatin1(peers::kInnSecureGroupPrefix)));
    }
    EXPECT_TRUE(sawGroup && sawLater) << list.left(2000).toStdString();

    // Given a date, the list is of groups created since then. One day back and two days ahead
    // leave room for a time zone that puts the creation on a neighbouring day.
    const QString yesterday = QDateTime::currentDateTimeUtc().addDays(-1).toString(u"yyyyMMdd"_s);
    const QString recent = client.ListNewsgroups(job.get(), nullptr, yesterday);
    EXPECT_TRUE(recent.contains(later)) << recent.toStdString();
    const QString tomorrow = QDateTime::currentDateTimeUtc().addDays(2).toString(u"yyyyMMdd"_s);
    EXPECT_FALSE(client.ListNewsgroups(job.get(), nullptr, tomorrow).contains(later));
    client.CloseSession(job.get());
}

TEST_F(NntpInn, LogsOnAfterA480OnceAndKeepsThePasswordOutOfTheLogs)
{
    Feed(1, 2);
    peers::SubscribeNewsGroups({group});
    ASSERT_TRUE(Receive()) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceThrough(1, 2));
    for (const QString& log : {protocolLog, socketLog}) {
        // Exactly one log-on, written masked.
        EXPECT_EQ(log.count(u"AUTHINFO USER"_s), 1) << log.toStdString();
        // The same count for the shorter and for the masked text means that no unmasked line
        // stands beside it.
        EXPECT_EQ(log.count(u"AUTHINFO USER *****"_s), 1);
        EXPECT_EQ(log.count(u"AUTHINFO PASS"_s), 1);
        EXPECT_EQ(log.count(u"AUTHINFO PASS *****"_s), 1);
        EXPECT_FALSE(log.contains(settings.password));
        EXPECT_FALSE(log.contains(settings.user));
    }
    EXPECT_TRUE(protocolLog.contains(u"480 "_s));
    EXPECT_TRUE(protocolLog.contains(u"281 "_s));
    // A 480 answered by a log-on belongs to a normal receive and shows the user no error.
    EXPECT_TRUE(shown.Reports().isEmpty());
}

TEST_F(NntpInn, AWrongPasswordFails)
{
    Feed(1, 2);
    peers::SubscribeNewsGroups({group});
    // Changed after the job was made: the log-on takes the password from the account record.
    TheAccountManager().NewsRecord(0)->newsPassword = u"not the password"_s;
    EXPECT_FALSE(Receive());
    EXPECT_TRUE(Stored().isEmpty());
    // 0 marks a group not yet received, and a failed log-on must leave it so.
    EXPECT_EQ(peers::NextNewsArticle(group), 0);
    const QList<ComErrorReport> reports = shown.Reports();
    ASSERT_EQ(reports.size(), 1) << protocolLog.toStdString();
    EXPECT_EQ(reports[0].message, StringTableText(ReceiveErrorStringId));
    EXPECT_FALSE(protocolLog.contains(u"not the password"_s) || socketLog.contains(u"not the password"_s));
    EXPECT_TRUE(reports[0].protocolLog.contains(u"481 "_s));
    // One log-on attempt, not a loop of them.
    EXPECT_EQ(protocolLog.count(u"AUTHINFO PASS *****"_s), 1) << protocolLog.toStdString();
}

// One way to reach TLS: name ends the test's name, security goes into the account and tlsPort
// picks the server's port.
struct TlsCase {
    const char* name;
    int security;
    bool tlsPort;
};

class NntpInnTls : public NntpInn, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(NntpInnTls, ReceivesOverTlsIncludingTheTlsOnlyGroup)
{
    // Lives to the end of the test, so that the server's certificate, checked against this CA, is
    // accepted during the receive.
    const peers::TrustedAuthority trust(inn->CaFile());
    const QString secure = QString::fromLatin1(peers::kInnSecureGroupPrefix) + u"."_s + tag;
    ASSERT_TRUE(inn->CreateGroup(secure));
    Feed(1, 4);
    Feed(11, 13, 2048, secure);
    // The job from SetUp was made with the plain settings, so it is made anew. Receive also writes
    // settings.port back into the record.
    settings.security = GetParam().security;
    settings.port = GetParam().tlsPort ? inn->ReaderTlsPort() : inn->ReaderPort();
    MakeJob();
    peers::SubscribeNewsGroups({group, secure});
    ASSERT_TRUE(Receive()) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceThrough(1, 4));
    EXPECT_EQ(Stored(secure), EachOnceThrough(11, 13));
    // The checks above do not tell how the connection was encrypted; this one shows that the
    // upgrade was asked for by command.
    if (GetParam().security == SecurityStartTls) {
        EXPECT_TRUE(protocolLog.contains(u"STARTTLS"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, NntpInnTls,
                         ::testing::Values(TlsCase{"FromTheConnect", SecurityTlsFromConnect, true},
                                           TlsCase{"StartTls", SecurityStartTls, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NntpInn, TheTlsOnlyGroupIsNotReadInTheClear)
{
    const QString secure = QString::fromLatin1(peers::kInnSecureGroupPrefix) + u"."_s + tag;
    ASSERT_TRUE(inn->CreateGroup(secure));
    Feed(1, 2, 2048, secure);
    peers::SubscribeNewsGroups({secure});
    // The result is left unchecked: what counts is that nothing is stored and the next number does
    // not move.
    Receive();
    EXPECT_TRUE(Stored(secure).isEmpty());
    EXPECT_EQ(peers::NextNewsArticle(secure), 0);
}

// A cut at each of many points of the server's data: what was stored is whole and stored once,
// the next number stands right after the last stored article, and a receive without a cut takes
// the rest.
void CutsAtManyPoints(NntpInn& test, bool headersOnly, int articles, int bytes, const QList<qint64>& cuts)
{
    // Stands between client and server and cuts by the bytes the server has sent. Receive is led
    // to it by its port.
    peers::CuttingProxy proxy(inn->ReaderPort());
    ASSERT_TRUE(proxy.Start());
    test.Feed(1, articles, bytes);
    peers::SubscribeNewsGroups({test.group}, headersOnly);
    // The highest article fed so far. With 4 articles the first round goes from 4 to 5 with the
    // extra one, then to 9 with the refill.
    int fedUpTo = articles;
    for (const qint64 cut : cuts) {
        SCOPED_TRACE(cut);
        proxy.CutAfterServerBytes(cut);
        const int cutsBefore = proxy.CutCount();
        const bool ok = test.Receive(proxy.Port());
        const QMap<int, int> stored = test.Stored();
        // A cut placed behind the end of the data would not happen and the round would show
        // nothing, so the test stops here.
        ASSERT_GT(proxy.CutCount(), cutsBefore);
        EXPECT_FALSE(ok) << "a cut receive reported success";
        // Each stored article once, from 1 without a gap, and whole.
        ASSERT_EQ(stored, EachOnceThrough(1, int(stored.size())));
        for (const QString& text : peers::StoredNewsTexts(test.group)) {
            const int number = Field(text, u"Subject"_s).section(u' ', -1).toInt();
            if (headersOnly) {
                EXPECT_EQ(Field(text, u"Message-ID"_s), QString::fromLatin1(peers::TestArticleId(number, test.tag)));
            } else {
                const QByteArray whole = peers::MakeTestArticle(test.group, number, bytes, test.tag).trimmed();
                // An article cut short lacks its last line, so the ends are compared. Trimming
                // both sides leaves the closing line ends out of it.
                const QString lastLine = QString::fromLatin1(whole.mid(whole.lastIndexOf("\r\n") + 2));
                EXPECT_TRUE(UndoDotStuffing(text, true).trimmed().endsWith(lastLine)) << text.right(200).toStdString();
            }
        }
        // In the first round a cut before anything is stored leaves 0. Later rounds begin with a
        // filled store, where the next number is the count plus one.
        EXPECT_EQ(peers::NextNewsArticle(test.group), stored.isEmpty() ? 0 : int(stored.size()) + 1)
            << test.protocolLog.right(1500).toStdString();
        // The rest comes with the next receive.
        ++fedUpTo;
        test.Feed(fedUpTo, fedUpTo, bytes);
        proxy.Disarm();
        ASSERT_TRUE(test.Receive(proxy.Port())) << test.protocolLog.right(1500).toStdString();
        EXPECT_EQ(test.Stored(), EachOnceThrough(1, fedUpTo));
        EXPECT_EQ(peers::NextNewsArticle(test.group), fedUpTo + 1);
        // Then as many again for the next cut to fall into.
        test.Feed(fedUpTo + 1, fedUpTo + articles, bytes);
        fedUpTo += articles;
    }
    // Each planned cut fell exactly once, and the receives after Disarm added none.
    EXPECT_EQ(proxy.CutCount(), cuts.size());
}

TEST_F(NntpInn, CutInsideArticles)
{
    // The greeting, log-on and GROUP come first; then each article is about 2 KiB.
    CutsAtManyPoints(*this, false, 4, 2048, {40, 150, 400, 700, 1300, 2600, 3333, 5000, 6100});
}

TEST_F(NntpInn, CutInsideAnOverview)
{
    // The largest cut, 6000, must still lie inside the data sent for 30 new headers, or the check
    // on CutCount fails. Fewer articles need smaller cuts.
    CutsAtManyPoints(*this, true, 30, 1024, {120, 400, 650, 900, 1500, 2222, 3100, 4444, 6000});
}

}  // namespace
