// Receiving news against the scripted fake news server, into a temporary data folder: whole
// articles and headers only, where a group never received starts, the per-connection caps taken
// up by the next receive, the walk without XOVER, direct mode after NEXT 500, the watch list, a
// store that fails and a connection cut inside an article or an overview (the next article number
// stays at the first article not taken, the next receive takes the rest, each once), fetches by
// Message-ID and the header listing. What a receive stored is read back through the store.
#include "transport/nntp_client.h"

#include "foundation/busy_state.h"
#include "foundation/message_box.h"
#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "nntp_fake_server.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/fake_store_rules.h"
#include "support/scoped_setting.h"
#include "support/shown_transfer_texts.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/connection_security.h"
#include "transport/news_lists.h"
#include "transport/server_filter.h"
#include "transport/worker_threads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using nntptest::FakeArticle;
using nntptest::FakeGroup;
using nntptest::FakeNewsServer;
using nntptest::MakeArticle;
using nntptest::MakeGroup;
using nntptest::ServeNntp;
using sockettest::ScriptedServer;

// The account's slot, news record and flags in the global table are saved and given back by the
// fixture.
constexpr int kReceivingNewsAccount = 0;
const QString kGroup = u"fj.test"_s;

// Stands in for the frame, so that a refused request can be told by its beeps.
class BeepCountingFrame : public NntpFrameServices {
public:
    void Beep() override { ++beeps; }
    int beeps = 0;
};

// The records of a subscribed list, in order.
struct Subscription {
    // With next at 0 the group counts as not yet received, and NewsZeroType decides where it
    // starts. watch takes several addresses separated by commas.
    QString name;
    qint64 next = 0;
    quint32 flags = kGroupSubscribed;
    QString watch{};
};

// Fixture for one news account in a temporary data folder. Subscribe writes the group list,
// Receive or Serve runs one connection against a FakeNewsServer, and NextNumber and StoredArticles
// read back what was written. Tests may assign the global settings directly, since the
// ScopedSetting members give the old values back.
class NntpReceiveTest : public ::testing::Test {
protected:
    // The initialisers run before the body, so slot_, news_ and flags_ keep the account as it was
    // before the body fills it in.
    NntpReceiveTest()
        : sockets_(0),
          collect_(CollectLog, 0),
          boxForTour_(DoNotOpenErrorBoxForTR, 0),
          authFirst_(NntpAuthFirst, 0),
          maxHead_(MaxHeadNewsCount, 4000),
          maxArticle_(MaxArticleNewsCount, 3000),
          zeroType_(NewsZeroType, 0),
          zeroCount_(NewsZeroArtCount, 100),
          useNext_(UseNextForPos, 1),
          statFirst_(NntpStatFirst, 1),
          direct_(NntpDirectMode, 0),
          threadProperty_(EnThreadProperty, 0),
          passNews_(TRPopupPassNews, 0),
          folderName_(NewsGroupFolderName, u"NewsGroup"_s),
          timeout_(CNntpManeger::ReplyTimeoutMs, 5000),
          tour_(TourReceiveFlag, 0),
          patrol_(PatrolReceiveFlag, 0),
          slot_(*TheAccountManager().Slot(kReceivingNewsAccount)),
          news_(*TheAccountManager().NewsRecord(kReceivingNewsAccount)),
          flags_(TheAccountManager().AccountFlags(kReceivingNewsAccount))
    {
        CAccountManeger& accounts = TheAccountManager();
        accounts.Slot(kReceivingNewsAccount)->inUse = 1;
        accounts.Slot(kReceivingNewsAccount)->accountName = u"News"_s;
        accounts.NewsRecord(kReceivingNewsAccount)->newsServer = u"127.0.0.1"_s;
        accounts.NewsRecord(kReceivingNewsAccount)->newsUserId = u"taro"_s;
        accounts.NewsRecord(kReceivingNewsAccount)->newsPassword = u"secret"_s;
        // The flags are all cleared first, so that none left in the table takes part, and then the
        // two needed are set.
        accounts.SetAccountFlag(kReceivingNewsAccount, false, 0xFFFFFFFFu);
        accounts.SetAccountFlag(kReceivingNewsAccount, true, kFlagNews | kFlagSkipReceivedNews);
        SetNntpFrameServices(&frame_);
        // No test waits for a user: a dialog is run if it has a function to run and otherwise
        // counts as cancelled, a message box is noted and gets its default answer.
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog)
                return request.run ? request.run() : platform::IDCANCEL;
            boxes_.append(request.text);
            return platform::DefaultAnswer(request.flags);
        });
        // Tells the store step which account the job belongs to.
        rules_.describe = [](const CComInfo* job, FolderStoreJob* view) { view->accountIndex = job->accountIndex; };
        previousRules_ = SetStoreRulesStep(&rules_);
        job_.accountIndex = kReceivingNewsAccount;
        job_.options.receiveSecurity = SecurityPlain;
        job_.accountFolder = accounts.GetAccountFolderPath(kReceivingNewsAccount);
        // The account folder must exist before a test writes the group list or a folder into it.
        QDir().mkpath(job_.accountFolder);
        // Compared in the destructor: a receive that raised the busy count must have lowered it
        // again, also when it failed.
        busyBefore_ = BusyCounter.load();
    }
    // Undoes the constructor. The hook, the frame and the rules refer to this object, so they are
    // taken out here, before its members are destroyed.
    ~NntpReceiveTest() override
    {
        EXPECT_EQ(BusyCounter.load(), busyBefore_);
        SetStoreRulesStep(previousRules_);
        platform::SetModalHook(previousHook_);
        SetNntpFrameServices(nullptr);
        CAccountManeger& accounts = TheAccountManager();
        *accounts.Slot(kReceivingNewsAccount) = slot_;
        *accounts.NewsRecord(kReceivingNewsAccount) = news_;
        // Clearing all bits first is needed because setting the saved flags alone would leave the
        // test's own flags on.
        accounts.SetAccountFlag(kReceivingNewsAccount, false, 0xFFFFFFFFu);
        accounts.SetAccountFlag(kReceivingNewsAccount, true, flags_);
    }

    // Writes the list as a whole, so groups from an earlier call are gone and each next number is
    // set to the one given.
    static void Subscribe(const std::vector<Subscription>& groups)
    {
        NewsgroupRecords records;
        int count = 0;
        for (const Subscription& group : groups) {
            NewsgroupRecord& record = records[size_t(count++)];
            record.name = group.name;
            record.nextArticle = group.next;
            record.flags = group.flags;
            record.watchAuthors = group.watch;
        }
        TheNewsManager().WriteNewsgroupList(kReceivingNewsAccount, records.data(), count);
    }
    // The next article number subsc.lst holds for the group; -1 when it has none.
    static qint64 NextNumber(const QString& group = kGroup)
    {
        NewsgroupRecords records;
        const int count = TheNewsManager().ReadNewsgroupList(kReceivingNewsAccount, records.data());
        const int at = FindNewsgroupRecord(group, records.data(), count);
        // -1 keeps a group missing from the list apart from 0, a group not yet received.
        return at < 0 ? -1 : records[size_t(at)].nextArticle;
    }

    // One connection of a receive against the server; what the receive returned.
    int Serve(FakeNewsServer& news, const std::function<int(CNntpManeger&)>& call)
    {
        // The server works on news by reference, so its articles and the commands it notes last
        // from one connection to the next. Tests clear commands where they count anew.
        ScriptedServer server([&news](QSslSocket& s) { ServeNntp(s, news); });
        // The client takes the port from the account record, so it must be set before the call.
        TheAccountManager().NewsRecord(kReceivingNewsAccount)->nntpPort = server.Port();
        CNntpManeger client;
        const int result = call(client);
        // Waits until the server's side has ended, so that news.commands is complete when the test
        // reads it.
        EXPECT_TRUE(server.Wait());
        return result;
    }
    int Receive(FakeNewsServer& news, const QString& group = {})
    {
        // An empty group name receives the groups of the subscribed list.
        return Serve(news, [&](CNntpManeger& client) { return client.ReceiveNewsAccount(&job_, group); });
    }

    static QString GroupFolder(const QString& group = kGroup)
    {
        // The path ends in .ctx. Without those four characters it names the directory of the
        // group, so tests that start over remove both the directory and the .ctx file.
        return NewsViews().MakeNewsGroupFolderPath(kReceivingNewsAccount, group);
    }
    // The texts of the messages a folder lists (taken-out records left out), in order.
    static QStringList StoredTexts(const QString& folder)
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(folder);
        const QString status = manager.ReadFolderStatus(folder);
        QStringList texts;
        for (int n = 0; manager.IsMessageIndexValid(n, index); ++n) {
            // The status text has seven characters for each record, and a 1 in the first marks a
            // listed message: record 2 is looked up at 14.
            if (status.mid(n * 7, 1) == u"1"_s)
                texts.append(manager.ReadMessageText(folder, n, index));
        }
        return texts;
    }
    // How often each article (by the number in its subject "Article n") stands in the folder.
    static QMap<int, int> StoredArticles(const QString& folder = GroupFolder())
    {
        QMap<int, int> counts;
        // "Article " is 8 characters long, so "Article 12" counts under 12. A subject without a
        // number would count under 0.
        for (const QString& text : StoredTexts(folder))
            ++counts[TheMailManager().GetHeaderValue(text, u"Subject:"_s).trimmed().mid(8).toInt()];
        return counts;
    }
    // The expected counts, both ends included, each article once.
    static QMap<int, int> Range(int from, int to)
    {
        QMap<int, int> counts;
        for (int n = from; n <= to; ++n)
            counts[n] = 1;
        return counts;
    }
    // Matches by prefix: ARTICLE finds the bare command as well as ARTICLE 2 and ARTICLE with a
    // Message-ID.
    static QList<QByteArray> CommandsStarting(const FakeNewsServer& news, const QByteArray& verb)
    {
        QList<QByteArray> found;
        for (const QByteArray& command : news.commands) {
            if (command.startsWith(verb))
                found.append(command);
        }
        return found;
    }

    // The first member, so it is made before all the others and destroyed after them.
    TemporaryDataFolder data_;
    const sockettest::SocketSettingsScope sockets_;
    const ScopedSetting<int> collect_, boxForTour_, authFirst_, maxHead_, maxArticle_, zeroType_, zeroCount_, useNext_,
        statFirst_, direct_, threadProperty_, passNews_;
    const ScopedSetting<QString> folderName_;
    const ScopedSetting<int> timeout_;
    const ScopedSetting<std::atomic<int>> tour_, patrol_;
    // Copies, not references, because the constructor overwrites the originals.
    const AccountTableSlot slot_;
    const AccountNewsRecord news_;
    const quint32 flags_;
    ShownTransferTexts shown_;
    BeepCountingFrame frame_;
    platform::ModalHook previousHook_;
    QStringList boxes_;
    // A test sets its decide step to send chosen articles to another folder.
    FakeStoreRules rules_;
    StoreRulesStep* previousRules_ = nullptr;
    CComInfo job_;
    int busyBefore_ = 0;
};

// ---- Small functions ----

TEST(NntpOverviewLine, BecomesAHeaderOnlyArticle)
{
    // The fields are number, subject, author, date, Message-ID, references, bytes and lines, split
    // by tabs. With seven fields the number and the bytes are still read, but the headers stay
    // empty. A ninth field becomes the body and a tenth is dropped. Text that is no number gives
    // 0, though Lines repeats it as it came.
    const struct {
        const char* name;
        QString line;
        QString article;
        int number, bytes, lines;
    } cases[] = {
        {"eight fields", u"12\tHello\ta@example.jp\tThu, 17 Dec 2026\t<m12@x>\t\t1234\t20"_s,
         u"From: a@example.jp\r\nNewsgroups: fj.test\r\nSubject: Hello\r\nDate: Thu, 17 Dec 2026\r\nLines: 20\r\n"
         "Message-ID: <m12@x>\r\n\r\n\r\n.\r\n"_s,
         12, 1234, 20},
        {"references and a ninth field",
         u"7\tRe: x\tb@example.jp\tdate\t<m7@x>\t<m1@x> <m2@x>\t99\t3\tXref: host fj.test:7\textra"_s,
         u"From: b@example.jp\r\nNewsgroups: fj.test\r\nSubject: Re: x\r\nDate: date\r\nLines: 3\r\n"
         "Message-ID: <m7@x>\r\nReferences: <m1@x> <m2@x>\r\n\r\nXref: host fj.test:7\r\n.\r\n"_s,
         7, 99, 3},
        {"seven fields", u"5\ts\tf\td\t<i>\t\t10"_s,
         u"From: \r\nNewsgroups: fj.test\r\nSubject: \r\nDate: \r\n\r\n.\r\n"_s, 5, 10, 0},
        {"empty line", QString(), u"From: \r\nNewsgroups: fj.test\r\nSubject: \r\nDate: \r\n\r\n.\r\n"_s, 0, 0, 0},
        {"a number that is none", u"x\ts\tf\td\t<i>\t\tbig\tmany"_s,
         u"From: f\r\nNewsgroups: fj.test\r\nSubject: s\r\nDate: d\r\nLines: many\r\nMessage-ID: <i>\r\n\r\n\r\n.\r\n"_s,
         0, 0, 0},
        {"a bare CR cannot start a header line", u"3\tone\rBcc: x@y\tf\td\t<i>\t\t1\t1"_s,
         u"From: f\r\nNewsgroups: fj.test\r\nSubject: one Bcc: x@y\r\nDate: d\r\nLines: 1\r\nMessage-ID: <i>\r\n\r\n\r\n.\r\n"_s,
         3, 1, 1},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the function writes all three results, also where 0 is
        // expected.
        ArticleNumber number = -1;
        int bytes = -1, lines = -1;
        EXPECT_EQ(XoverLineToArticle(c.line, kGroup, &number, &bytes, &lines), c.article) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(NntpPositioning, ANeverReceivedGroupStartsAtItsNewestArticlesOnlyWhenAsked)
{
    const ScopedSetting<int> type(NewsZeroType, 0), count(NewsZeroArtCount, 100);
    // moved is the return value, 1 when the start was changed. The newest 100 of 1 to 5000 begin
    // at 5000 - 100 + 1 = 4901; 4900 to 5000 is 101 articles, so one is cut off.
    const struct {
        int type, count, start, first, last;
        int moved, startAfter;
    } cases[] = {
        {1, 100, 0, 1, 5000, 1, 4901},    {0, 100, 0, 1, 5000, 0, 0},  // type 0: from the first article
        {1, 100, 7, 1, 5000, 0, 7},                                    // received before: where it stopped
        {1, 100, 0, 4901, 5000, 0, 0},  // exactly the newest 100: the first is the start anyway
        {1, 100, 0, 4900, 5000, 1, 4901}, {1, 0, 0, 1, 5000, 0, 0},  // no count: nothing to cut
    };
    for (const auto& c : cases) {
        // Assigned directly in the loop; the two ScopedSetting objects above restore the globals
        // at the end.
        NewsZeroType = c.type;
        NewsZeroArtCount = c.count;
        ArticleNumber start = c.start;
        EXPECT_EQ(CNntpManeger::ApplyNewsZero(&start, c.first, c.last), c.moved) << c.type << ' ' << c.first;
        EXPECT_EQ(start, c.startAfter) << c.type << ' ' << c.first;
    }
}

// ---- Group folders ----

TEST_F(NntpReceiveTest, GroupFoldersLieInTheNewsFolderAndAGroupNameCannotLeadElsewhere)
{
    NewsViewServices& views = NewsViews();
    // accountFolder already ends with a separator, so the name is simply added.
    const QString news = job_.accountFolder + u"NewsGroup"_s;
    EXPECT_EQ(views.MakeNewsGroupFolderPath(kReceivingNewsAccount, kGroup), news + u"/fj.test.ctx"_s);
    EXPECT_EQ(views.MakeNewsGroupFolderPath(kReceivingNewsAccount, QString()), news);
    // Names that would climb out of the news folder, or mean the folder itself, give an empty path
    // instead of a cleaned one.
    for (const QString& hostile : {u".."_s, u"."_s, u"../Account2/受信"_s, u"fj/../../x"_s})
        EXPECT_TRUE(views.MakeNewsGroupFolderPath(kReceivingNewsAccount, hostile).isEmpty()) << hostile.toStdString();
    // kMaxAccounts is one past the last account, so it has no folder.
    EXPECT_TRUE(views.MakeNewsGroupFolderPath(kMaxAccounts, kGroup).isEmpty());

    EXPECT_FALSE(views.FolderExists(GroupFolder()));
    EXPECT_TRUE(views.CreateNewsgroupFolders(kReceivingNewsAccount, {kGroup, u"fj.日本語"_s}));
    EXPECT_TRUE(views.FolderExists(GroupFolder()));
    // The directory on disk has no .ctx ending; that belongs to the path the views work with.
    EXPECT_TRUE(QFileInfo(news + u"/fj.日本語"_s).isDir());
    // The news folder is a folder itself, or the tree would not list the group folders below it.
    EXPECT_TRUE(views.FolderExists(news + u".ctx"_s));
    // A name without a path makes the call fail, where the list of two good names above succeeded.
    EXPECT_FALSE(views.CreateNewsgroupFolders(kReceivingNewsAccount, {u".."_s}));
}

// ---- Whole articles and headers only ----

TEST_F(NntpReceiveTest, WholeArticlesReachTheGroupFolderOnceAndTheNextNumberIsWritten)
{
    FakeNewsServer news;
    // MakeGroup takes the first number and the count: 1 and 3 give articles 1 to 3.
    news.groups.push_back(MakeGroup("fj.test", 1, 3));
    Subscribe({{kGroup}});
    EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(StoredArticles(), Range(1, 3));
    EXPECT_EQ(NextNumber(), 4);
    const QStringList texts = StoredTexts(GroupFolder());
    ASSERT_EQ(texts.size(), 3);
    // The store keeps the body in its transfer form.
    EXPECT_TRUE(texts[0].endsWith(u"\r\n\r\nBody of article 1\r\n..leading dot line\r\nlast line\r\n.\r\n"_s));
    EXPECT_TRUE(shown_.Statuses().contains(u"受信完了"_s));

    // Nothing new: no article is asked for again; a new one is the only one taken.
    news.commands.clear();
    // The next number 4 is above the group's last article 3, so the connection ends without a
    // fetch.
    EXPECT_EQ(Receive(news), 1);
    EXPECT_TRUE(CommandsStarting(news, "ARTICLE").isEmpty());
    EXPECT_EQ(StoredArticles(), Range(1, 3));
    news.groups[0].articles.push_back(MakeArticle(4, "fj.test"));
    EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(StoredArticles(), Range(1, 4));
    EXPECT_EQ(NextNumber(), 5);
}

TEST_F(NntpReceiveTest, AHeadersOnlyGroupStoresTheOverviewAsHeaders)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 10, 3));
    // The group starts at 10 though its next number is 0: the range asked for comes from the
    // server's first and last number.
    Subscribe({{kGroup, 0, kGroupSubscribed | kGroupHeadersOnly}});
    EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(CommandsStarting(news, "XOVER"), (QList<QByteArray>{"XOVER 10-12"}));
    EXPECT_TRUE(CommandsStarting(news, "ARTICLE").isEmpty());
    EXPECT_EQ(StoredArticles(), Range(10, 12));
    EXPECT_EQ(NextNumber(), 13);
    // value(0) gives an empty text when nothing was stored, so the checks fail instead of reading
    // past the list.
    const QString text = StoredTexts(GroupFolder()).value(0);
    EXPECT_EQ(TheMailManager().GetHeaderValue(text, u"Message-ID:"_s).trimmed(), u"<a10.fj.test@example.com>"_s);
    EXPECT_FALSE(text.contains(u"Body of article"_s));
}

// Article numbers past 2^31 - 1, as a long-lived group reaches them: the next number moves on past
// them in 64 bits and is stored as the decimal it is, so a second receive takes nothing again, in
// every way a group is received.
TEST_F(NntpReceiveTest, ArticleNumbersPastThirtyTwoBitsMoveOnAndAreStoredWhole)
{
    // 2^31 - 2. The four articles run up to 2147483649 and cross the 32-bit limit after the
    // second, so the next number is 2147483650.
    constexpr qint64 kFirst = 2147483646;
    // direct fetches articles by number, and overview false makes the server refuse XOVER, so the
    // four rows cover the four ways to walk a group.
    const struct {
        const char* name;
        quint32 flags;
        bool direct;
        bool overview;
    } ways[] = {
        {"whole articles", kGroupSubscribed, false, true},
        {"whole articles by number", kGroupSubscribed, true, true},
        {"headers by overview", kGroupSubscribed | kGroupHeadersOnly, false, true},
        {"headers by NEXT and HEAD", kGroupSubscribed | kGroupHeadersOnly, false, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The group folder of the row before must go, or its messages would add to the count of 4.
        QDir(GroupFolder().chopped(4)).removeRecursively();
        QFile::remove(GroupFolder());
        const ScopedSetting<int> direct(NntpDirectMode, way.direct ? 1 : 0);
        FakeNewsServer news;
        news.xover = way.overview;
        news.groups.push_back(MakeGroup("fj.test", kFirst, 4));
        Subscribe({{kGroup, kFirst, way.flags}});
        EXPECT_EQ(Receive(news), 1);
        EXPECT_EQ(NextNumber(), kFirst + 4);
        // Counts texts rather than using StoredArticles, whose toInt gives 0 for numbers beyond
        // 2^31 - 1 and would lump the last two together.
        EXPECT_EQ(StoredTexts(GroupFolder()).size(), 4);
        QFile list(GetSubscribedListPath(kReceivingNewsAccount));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        const QByteArray bytes = list.readAll();
        // The list is UTF-16, two bytes a character. A line begins with the group's name, a space
        // and the next number in decimal.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        EXPECT_TRUE(text.startsWith(u"fj.test 2147483650 "_s)) << text.toStdString();

        // A fifth article shows that the stored number is also read back whole: a cut-off one
        // would fetch the first four again or miss this one.
        news.groups[0].articles.push_back(MakeArticle(kFirst + 4, "fj.test"));
        EXPECT_EQ(Receive(news), 1);
        EXPECT_EQ(NextNumber(), kFirst + 5);
        EXPECT_EQ(StoredTexts(GroupFolder()).size(), 5) << "each article once";
    }
}

// Hostile overview lines: a NUL or a bare CR in a field is cleaned before anything is stored, a
// line whose fields a stray tab moved is skipped with a log line, a 100 kB field is cut. The
// article numbers still move past them all.
TEST_F(NntpReceiveTest, HostileOverviewFieldsAreCleanedOrTheLineSkipped)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 10, 5));
    // Built from correct overview lines, so each line differs from a good one in a single place.
    // The entries 0 to 4 are articles 10 to 14, and entry 0 stays as it is.
    QList<QByteArray> lines;
    for (const FakeArticle& article : news.groups[0].articles)
        lines.append(nntptest::OverviewLine(article));
    // The length 19 is given because a plain literal would end at its NUL: 6 characters, the NUL
    // and 12 more.
    lines[1].replace("poster@example.com", QByteArray("poster\0@example.com", 19));
    // If the CR counted as a line end, X-Injected would become a header of its own; the loop below
    // checks that it does not.
    lines[2].replace("poster@example.com", "poster@example.com\rX-Injected: yes");
    // The tab splits the subject in two and moves each later field one place on, so number 13 can
    // no longer be read as a sound line.
    lines[3].replace("Article 13", "Article\t13");
    lines[4].replace("poster@example.com", "poster@example.com " + QByteArray(100 * 1024, 'x'));
    // Answers XOVER with the altered lines. Returning false leaves other commands to the fake
    // server's own replies.
    news.answer = [&lines](QSslSocket& s, const QByteArray& line) {
        if (!line.startsWith("XOVER"))
            return false;
        sockettest::WriteAll(s, "224 overview follows\r\n" + lines.join() + ".\r\n");
        return true;
    };
    Subscribe({{kGroup, 0, kGroupSubscribed | kGroupHeadersOnly}});
    QString protocolLog;
    // Calls Serve directly because the log must be copied while the client still exists.
    EXPECT_EQ(Serve(news,
                    [&](CNntpManeger& client) {
                        const int result = client.ReceiveNewsAccount(&job_, {});
                        protocolLog = client.Logs().ProtocolText();
                        return result;
                    }),
              1);
    // 13 is missing, yet the next number below is 15: a skipped line is not asked for again.
    EXPECT_EQ(StoredArticles(), (QMap<int, int>{{10, 1}, {11, 1}, {12, 1}, {14, 1}}));
    EXPECT_EQ(NextNumber(), 15);
    EXPECT_TRUE(protocolLog.contains(u"skipped: 13"_s)) << protocolLog.toStdString();
    for (const QString& text : StoredTexts(GroupFolder())) {
        EXPECT_FALSE(text.contains(QChar(0)));
        // Looks at each CR in turn; the one character after it must be LF, also at the end of the
        // text.
        for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', at + 1))
            EXPECT_EQ(text.mid(at + 1, 1), u"\n"_s) << "a bare CR at " << at;
        EXPECT_TRUE(TheMailManager().GetHeaderValue(text, u"X-Injected:"_s).isEmpty());
        // The author field with its 100 kB of filler was stored for article 14, but cut to the
        // line limit.
        EXPECT_LE(TheMailManager().GetHeaderValue(text, u"From:"_s).trimmed().size(), kNntpKeptLineBytes);
    }
}

// A group of 1..5000 never received: with NewsZeroType 1 its newest 100 articles, with 0 its
// first ones, as many as one connection takes; the next receive goes on without a gap.
TEST_F(NntpReceiveTest, ANeverReceivedGroupStartsByNewsZeroTypeAndTheCapIsTakenUpNext)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 5000));
    Subscribe({{kGroup, 0, kGroupSubscribed | kGroupHeadersOnly}});
    NewsZeroType = 1;
    EXPECT_EQ(Receive(news), 1);
    // 5000 - 100 + 1 = 4901, with the count of 100 set by the fixture.
    EXPECT_EQ(CommandsStarting(news, "XOVER"), (QList<QByteArray>{"XOVER 4901-5000"}));
    EXPECT_EQ(StoredArticles(), Range(4901, 5000));
    EXPECT_EQ(NextNumber(), 5001);

    // Empties the group folder, and Subscribe below sets the next number back to 0, so the second
    // half starts as a new group.
    QDir(GroupFolder().chopped(4)).removeRecursively();
    QFile::remove(GroupFolder());
    news.commands.clear();
    Subscribe({{kGroup, 0, kGroupSubscribed | kGroupHeadersOnly}});
    NewsZeroType = 0;
    // 5000 headers at 2000 a connection take three receives, of 2000, 2000 and 1000.
    MaxHeadNewsCount = 2000;
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(CommandsStarting(news, "XOVER"),
              (QList<QByteArray>{"XOVER 1-2000", "XOVER 2001-4000", "XOVER 4001-5000"}));
    EXPECT_EQ(StoredArticles(), Range(1, 5000));
    EXPECT_EQ(NextNumber(), 5001);
}

TEST_F(NntpReceiveTest, TheArticleCapIsTakenUpByTheNextReceiveWithoutAGap)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 120));
    Subscribe({{kGroup}});
    // 120 articles at 50 a connection: the next number goes to 51, then 101, then 121.
    MaxArticleNewsCount = 50;
    EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(StoredArticles(), Range(1, 50));
    EXPECT_EQ(NextNumber(), 51);
    EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(StoredArticles(), Range(1, 120));
    EXPECT_EQ(NextNumber(), 121);
}

TEST_F(NntpReceiveTest, AGroupWhoseNextNumberIsAboveItsLastReceivesNothing)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 5));
    // Both kinds of group are tried, as they fetch by different commands.
    for (const quint32 flags : {kGroupSubscribed, kGroupSubscribed | kGroupHeadersOnly}) {
        news.commands.clear();
        Subscribe({{kGroup, 9000, flags}});
        EXPECT_EQ(Receive(news), 1);
        EXPECT_TRUE(CommandsStarting(news, "ARTICLE").isEmpty());
        EXPECT_TRUE(CommandsStarting(news, "XOVER").isEmpty());
        EXPECT_TRUE(StoredArticles().isEmpty());
        // The number is set back from 9000 to one past the server's last article, 5 + 1, so that
        // later articles are not missed.
        EXPECT_EQ(NextNumber(), 6);
    }
}

// A group the server does not have fails the receive, and the numbers reached before it are
// written back all the same.
TEST_F(NntpReceiveTest, AMissingGroupFailsTheReceiveAndKeepsTheNumbersReached)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 2));
    // The good group comes first, so its numbers are reached before the missing one fails the
    // receive.
    Subscribe({{kGroup}, {u"fj.gone"_s, 7}});
    EXPECT_EQ(Receive(news), 0);
    EXPECT_EQ(StoredArticles(), Range(1, 2));
    EXPECT_EQ(NextNumber(), 3);
    // The missing group keeps the 7 it had.
    EXPECT_EQ(NextNumber(u"fj.gone"_s), 7);
    QStringList messages;
    for (const ComErrorReport& report : shown_.Reports())
        messages.append(report.message);
    // The user sees which group was not found, and after it the general message that the receive
    // failed.
    EXPECT_TRUE(messages.contains(FormatStringById(NotFoundStringId, u"fj.gone"_s)));
    EXPECT_EQ(messages.last(), StringTableText(ReceiveErrorStringId));
}

TEST_F(NntpReceiveTest, WithoutXoverTheHeadersAreWalkedWithNextAndHead)
{
    FakeNewsServer news;
    news.xover = false;
    FakeGroup group = MakeGroup("fj.test", 1, 5);
    group.articles.erase(group.articles.begin() + 2);  // 3 was taken off the server
    news.groups.push_back(group);
    // Starts at 2 and so takes 2, 4 and 5 with three HEAD commands; NEXT steps over the missing 3.
    Subscribe({{kGroup, 2, kGroupSubscribed | kGroupHeadersOnly}});
    EXPECT_EQ(Receive(news), 1);
    EXPECT_FALSE(CommandsStarting(news, "NEXT").isEmpty());
    EXPECT_EQ(CommandsStarting(news, "HEAD").size(), 3);
    EXPECT_TRUE(CommandsStarting(news, "ARTICLE").isEmpty());
    EXPECT_EQ(StoredArticles(), (QMap<int, int>{{2, 1}, {4, 1}, {5, 1}}));
    EXPECT_EQ(NextNumber(), 6);
}

TEST_F(NntpReceiveTest, NextAnswered500SwitchesToArticlesByNumber)
{
    FakeNewsServer news;
    // The server answers NEXT with 500.
    news.next = false;
    FakeGroup group = MakeGroup("fj.test", 1, 5);
    group.articles.erase(group.articles.begin() + 2);
    news.groups.push_back(group);
    Subscribe({{kGroup}});
    EXPECT_EQ(Receive(news), 1);
    EXPECT_EQ(CommandsStarting(news, "NEXT").size(), 1);
    // The first article is fetched by a bare ARTICLE, as the current one. After the single refused
    // NEXT the rest go by number, and the missing 3 is asked for but does not stop the walk.
    EXPECT_EQ(CommandsStarting(news, "ARTICLE"),
              (QList<QByteArray>{"ARTICLE", "ARTICLE 2", "ARTICLE 3", "ARTICLE 4", "ARTICLE 5"}));
    EXPECT_EQ(StoredArticles(), (QMap<int, int>{{1, 1}, {2, 1}, {4, 1}, {5, 1}}));
    EXPECT_EQ(NextNumber(), 6);
}

TEST_F(NntpReceiveTest, AWatchedAuthorsArticleComesWholeInAHeadersOnlyGroup)
{
    FakeNewsServer news;
    FakeGroup group = MakeGroup("fj.test", 1, 3);
    // Entry 1 is article 2. Its address differs in case from the watch list, and it matches the
    // second of the two entries there.
    group.articles[1].text.replace("From: poster@example.com", "From: Hanako <Watched@Example.jp>");
    news.groups.push_back(group);
    Subscribe({{kGroup, 0, kGroupSubscribed | kGroupHeadersOnly, u"someone@example.jp,watched@example.jp"_s}});
    EXPECT_EQ(Receive(news), 1);
    // The whole article is fetched by the Message-ID from the overview, and no other article is
    // asked for.
    EXPECT_EQ(CommandsStarting(news, "ARTICLE"), (QList<QByteArray>{"ARTICLE <a2.fj.test@example.com>"}));
    EXPECT_EQ(StoredArticles(), Range(1, 3));
    // Equality checks both ways: article 2 must have its body, and the others must have none.
    for (const QString& text : StoredTexts(GroupFolder()))
        EXPECT_EQ(text.contains(u"Body of article"_s), text.contains(u"Article 2"_s)) << text.toStdString();
    EXPECT_EQ(NextNumber(), 4);
}

// The server filter passes over what it refuses: never fetched, never asked for again.
TEST_F(NntpReceiveTest, ArticlesTheServerFilterRefusesArePassedOver)
{
    // A filter that is on and refuses one subject; the other rules are switched off so that this
    // one alone decides.
    class RefuseSubject : public ServerFilterServices {
    public:
        bool IsActiveNow(const CComInfo*) override { return true; }
        bool HasSizeRule(const CComInfo*) override { return false; }
        int SizeLimitKb(const CComInfo*) override { return 0; }
        bool AllowsRejectCheck(const CComInfo*) override { return false; }
        int FilterServerHeaders(CComInfo*, QByteArrayView header, qint64, QString*) override
        {
            // The line end in the pattern keeps Article 2 from also matching Article 20. A result
            // other than 0 refuses the article.
            return QByteArrayView(header).contains("Subject: Article 2\r\n") ? 2 : 0;
        }
        void AppendDeletedToLog(CComInfo*, const QString&) override {}
        bool RejectListHasEntries() override { return false; }
        bool RejectServerMessage(QByteArrayView, QString*) override { return false; }
        void AppendToRejectLog(const QString&) override {}
        int StoreFlagsOfRule(CComInfo*, int) override { return 0; }
    } filter;
    // filter is a local object, so it is taken out again at the end of the test, before it is
    // destroyed.
    SetServerFilterServices(&filter);
    for (const quint32 flags : {kGroupSubscribed, kGroupSubscribed | kGroupHeadersOnly}) {
        SCOPED_TRACE(flags);
        QDir(GroupFolder().chopped(4)).removeRecursively();
        QFile::remove(GroupFolder());
        FakeNewsServer news;
        news.groups.push_back(MakeGroup("fj.test", 1, 3));
        Subscribe({{kGroup, 0, flags}});
        EXPECT_EQ(Receive(news), 1);
        EXPECT_EQ(StoredArticles(), (QMap<int, int>{{1, 1}, {3, 1}}));
        // In the whole-article group only 1 and 3 are fetched. The headers-only group fetches
        // none.
        EXPECT_EQ(CommandsStarting(news, "ARTICLE").size(), (flags & kGroupHeadersOnly) ? 0 : 2);
        EXPECT_EQ(NextNumber(), 4);
    }
    SetServerFilterServices(nullptr);
}

// ---- Failures in the middle of a group ----

TEST_F(NntpReceiveTest, AStoreThatFailsKeepsTheNumberAndTheNextReceiveTakesTheRest)
{
    // A file stands where the folder for the third article would be made.
    const QString blocked = data_.base() + u"blocked"_s;
    // Opening for writing creates an empty file. No directory can be made below a file, so storing
    // into blocked/inner.ctx fails.
    QFile(blocked).open(QIODevice::WriteOnly);
    bool failThird = true;
    // Other articles leave the decision untouched and go to the group folder. Both rounds switch
    // failThird on and off by reference.
    rules_.decide = [&](QStringView header, StoreDecision* decision) {
        if (failThird && header.contains(u"Subject: Article 3"_s))
            decision->folder = blocked + u"/inner.ctx"_s;
    };
    for (const quint32 flags : {kGroupSubscribed, kGroupSubscribed | kGroupHeadersOnly}) {
        SCOPED_TRACE(flags);
        QDir(GroupFolder().chopped(4)).removeRecursively();
        QFile::remove(GroupFolder());
        FakeNewsServer news;
        news.groups.push_back(MakeGroup("fj.test", 1, 5));
        Subscribe({{kGroup, 0, flags}});
        failThird = true;
        // The result is left unchecked; the stored articles and the next number tell what was
        // kept.
        Receive(news);
        EXPECT_EQ(StoredArticles(), Range(1, 2));
        // 3 is the article that failed: had the number moved past it, the next receive would lose
        // it.
        EXPECT_EQ(NextNumber(), 3);
        failThird = false;
        EXPECT_EQ(Receive(news), 1);
        // Articles 1 and 2 still count once, so the second receive began at 3 and did not start
        // over.
        EXPECT_EQ(StoredArticles(), Range(1, 5));
        EXPECT_EQ(NextNumber(), 6);
    }
}

// The connection drops inside the second article, or inside the overview, at many points:
// nothing of it is stored, the receive fails, and the next one takes the rest, each once.
TEST_F(NntpReceiveTest, AConnectionCutInsideAnArticleOrOverviewStoresNothingPartial)
{
    const FakeArticle second = MakeArticle(2, "fj.test");
    // Scales the cuts to the article: one near its middle and two close to its end, where just the
    // closing bytes are lacking.
    const qsizetype articleReply = 30 + second.text.size();
    for (const bool headersOnly : {false, true}) {
        for (const qsizetype cut :
             {qsizetype(0), qsizetype(5), qsizetype(40), articleReply / 2, articleReply - 3, articleReply - 1}) {
            SCOPED_TRACE(std::to_string(cut) + (headersOnly ? " overview" : " article"));
            QDir(GroupFolder().chopped(4)).removeRecursively();
            QFile::remove(GroupFolder());
            // Drops the reports of the round before, so that the check below sees those of this
            // cut.
            shown_.Clear();
            FakeNewsServer news;
            news.groups.push_back(MakeGroup("fj.test", 1, 4));
            Subscribe({{kGroup, 0, kGroupSubscribed | (headersOnly ? kGroupHeadersOnly : 0u)}});
            news.cutReplyTo = headersOnly ? "XOVER" : "ARTICLE";
            // Counts replies to that command: the second ARTICLE, so that article 1 arrives whole,
            // or the first XOVER.
            news.cutReplyNumber = headersOnly ? 1 : 2;
            news.cutAfterBytes = cut;
            EXPECT_EQ(Receive(news), 0);
            // Overview lines that came in before the cut are not stored either; the headers count
            // once the overview is complete.
            EXPECT_EQ(StoredArticles(), headersOnly ? (QMap<int, int>()) : Range(1, 1));
            // After a cut overview the number stands at 1, the group's first article, so the next
            // receive asks for the same range again.
            EXPECT_EQ(NextNumber(), headersOnly ? 1 : 2);
            EXPECT_FALSE(shown_.Reports().isEmpty());
            // Without a command to cut, the same server object answers in full.
            news.cutReplyTo.clear();
            EXPECT_EQ(Receive(news), 1);
            EXPECT_EQ(StoredArticles(), Range(1, 4));
            EXPECT_EQ(NextNumber(), 5);
        }
    }
}

// ---- The list of groups ----

TEST_F(NntpReceiveTest, AListThatCannotBeReadIsNeitherReceivedNorWritten)
{
    QFile file(GetSubscribedListPath(kReceivingNewsAccount));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Just over the size limit for the list. The client must refuse the file instead of taking it
    // for an empty list.
    const QByteArray tooLarge(kMaxSubscribedListBytes + 2, 'a');
    file.write(tooLarge);
    file.close();
    CNntpManeger client;
    TheAccountManager().NewsRecord(kReceivingNewsAccount)->nntpPort = 1;  // nothing listens there
    EXPECT_EQ(client.ReceiveNewsAccount(&job_), 0);
    // The list is read before the connection is made, so a bad one costs no session.
    EXPECT_FALSE(client.Connected());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte what was there: writing the list back would have destroyed the user's
    // subscriptions.
    EXPECT_EQ(file.readAll(), tooLarge);
}

// ---- Fetching chosen articles and listing headers ----

TEST_F(NntpReceiveTest, ABodyFetchOfNoneOrTooManyIdsBeepsWithoutConnecting)
{
    TheAccountManager().NewsRecord(kReceivingNewsAccount)->nntpPort = 1;
    CNntpManeger client;
    // Holds a 7 beforehand to show that old content is cleared, even when no ids are given.
    std::vector<int> stored{7};
    EXPECT_EQ(client.ReceiveArticleBodies(&job_, kGroup, {}, &stored), 0);
    EXPECT_TRUE(stored.empty());
    QStringList ids;
    // The loop includes its bound, so it makes one id more than allowed.
    for (int i = 0; i <= kNntpMaxBodyIds; ++i)
        ids.append(u"id"_s + QString::number(i) + u"@x"_s);
    EXPECT_EQ(client.ReceiveArticleBodies(&job_, kGroup, ids, &stored), 0);
    // One entry for each id asked for, 0 for not stored, also when the whole request is refused.
    EXPECT_EQ(stored, std::vector<int>(size_t(ids.size()), 0));
    // One beep for the empty list and one for the long one.
    EXPECT_EQ(frame_.beeps, 2);
    EXPECT_TRUE(shown_.Reports().isEmpty());
}

TEST_F(NntpReceiveTest, ChosenArticlesComeByMessageIdAsNewArticlesOrInPlaceOfTheirHeaders)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 3));
    Subscribe({{kGroup, 0, kGroupSubscribed | kGroupHeadersOnly}});
    // Stores the three header records that the fetches below work on, numbered 0 to 2 in the
    // folder.
    EXPECT_EQ(Receive(news), 1);
    ASSERT_EQ(StoredArticles(), Range(1, 3));

    // Mode 1: the body of article 2 takes the place of its header record; an id the server
    // does not know and one that would change the command are not stored.
    std::vector<int> stored;
    const QStringList ids{u"a2.fj.test@example.com"_s, u"gone@example.com"_s, u"x>\r\nQUIT"_s};
    // Record numbers from 0, one for each id: article 2 stands in record 1.
    const std::vector<int> records{1, 0, 2};
    int result = Serve(news, [&](CNntpManeger& client) {
        return client.ReceiveArticleBodies(&job_, kGroup, ids, &stored, 1, &records, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stored, (std::vector<int>{1, 0, 0}));
    // The ids are given without angle brackets and the client adds them. The third, with its line
    // break, is not sent at all.
    EXPECT_EQ(CommandsStarting(news, "ARTICLE"),
              (QList<QByteArray>{"ARTICLE <a2.fj.test@example.com>", "ARTICLE <gone@example.com>"}));
    // Still one of each: the whole article replaced the header record and was not added beside it.
    EXPECT_EQ(StoredArticles(), Range(1, 3));
    for (const QString& text : StoredTexts(GroupFolder()))
        EXPECT_EQ(text.contains(u"Body of article"_s), text.contains(u"Article 2"_s)) << text.toStdString();

    // A record number that names another article is left alone.
    const std::vector<int> wrong{0};
    result = Serve(news, [&](CNntpManeger& client) {
        return client.ReceiveArticleBodies(&job_, kGroup, {u"a3.fj.test@example.com"_s}, &stored, 1, &wrong, 0);
    });
    // Record 0 holds article 1, whose Message-ID is not the one fetched, so nothing is replaced
    // and the call returns 0.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(StoredArticles(), Range(1, 3));

    // Mode 0: a new article.
    result = Serve(news, [&](CNntpManeger& client) {
        return client.ReceiveArticleBodies(&job_, kGroup, {u"a3.fj.test@example.com"_s}, &stored);
    });
    EXPECT_EQ(result, 1);
    // Article 3 stands twice, as the header record from the first receive and as the whole article
    // added now.
    EXPECT_EQ(StoredArticles(), (QMap<int, int>{{1, 1}, {2, 1}, {3, 2}}));
}

// With thread properties on, a group whose marked articles wait for their bodies gets them after
// its headers, in place of their header records, and loses its mark.
TEST_F(NntpReceiveTest, PendingBodiesOfMarkedArticlesComeAfterTheGroupsHeaders)
{
    const ScopedSetting<int> property(EnThreadProperty, 1), watched(GetBodyOfThpHeaderWatched, 1);
    // Names one article that waits for its body and notes the folder it was asked about; the other
    // view functions stay those of the base class.
    class PendingViews : public NewsViewServices {
    public:
        int CollectPendingBodies(int, const QString& folderPath, QStringList* ids,
                                 std::vector<int>* recordNumbers) override
        {
            asked = folderPath;
            *ids = {u"a2.fj.test@example.com"_s};
            *recordNumbers = {1};
            // One id together with its record number, the second record, where article 2 lies.
            return 1;
        }
        QString asked;
    } views;
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 1, 3));
    Subscribe({{kGroup, 0, kGroupSubscribed | kGroupHeadersOnly}});
    // Puts headers 1 to 3 into the folder, so that record 1 exists before its body is fetched.
    EXPECT_EQ(Receive(news), 1);
    // Sets the pending mark and repeats the next number 4, since Subscribe writes the record anew
    // and would otherwise start the group over.
    Subscribe({{kGroup, 4, kGroupSubscribed | kGroupHeadersOnly | kGroupBodiesPending}});
    news.groups[0].articles.push_back(MakeArticle(4, "fj.test"));
    // The service is put back right after the receive, because views is local to this test.
    NewsViewServices* previous = SetNewsViewServices(&views);
    EXPECT_EQ(Receive(news), 1);
    SetNewsViewServices(previous);
    EXPECT_EQ(views.asked, GroupFolder());
    // The new header 4 has arrived, and article 2 is still there once, now with its body.
    EXPECT_EQ(StoredArticles(), Range(1, 4));
    for (const QString& text : StoredTexts(GroupFolder()))
        EXPECT_EQ(text.contains(u"Body of article"_s), text.contains(u"Article 2"_s)) << text.toStdString();
    NewsgroupRecords records;
    ASSERT_EQ(TheNewsManager().ReadNewsgroupList(kReceivingNewsAccount, records.data()), 1);
    // The pending mark is gone and the other flags are kept, so the next receive does not fetch
    // the bodies again.
    EXPECT_EQ(records[0].flags, kGroupSubscribed | kGroupHeadersOnly);
    EXPECT_EQ(records[0].nextArticle, 5);
}

TEST_F(NntpReceiveTest, HeadersListedForSelectionGoToTheGivenFolderAndMoveNoNumber)
{
    FakeNewsServer news;
    news.groups.push_back(MakeGroup("fj.test", 4, 3));
    news.groups.push_back(MakeGroup("fj.other", 1, 2));
    // The second group has no subscribed flag and must be left out, which the count of 3 and the
    // single XOVER show.
    Subscribe({{kGroup, 5}, {u"fj.other"_s, 0, 0}});
    const QString folder = job_.accountFolder + u"選択受信.ctx"_s;
    // The directory beside the .ctx path is made first, so that the listed headers can be stored
    // there.
    QDir().mkpath(folder.chopped(4));
    int count = 0;
    EXPECT_EQ(
        Serve(news, [&](CNntpManeger& client) { return client.ListHeadersForSelection(&job_, folder, {}, &count); }),
        1);
    EXPECT_EQ(count, 3);
    // The listing begins at the server's first article 4, although the next number is 5.
    EXPECT_EQ(CommandsStarting(news, "XOVER"), (QList<QByteArray>{"XOVER 4-6"}));
    EXPECT_EQ(StoredArticles(folder), Range(4, 6));
    // Listing must not count as receiving, or a later receive would pass over what was just looked
    // at.
    EXPECT_EQ(NextNumber(), 5);

    // Without XOVER the headers are walked.
    news.xover = false;
    news.commands.clear();
    EXPECT_EQ(
        Serve(news,
              [&](CNntpManeger& client) { return client.ListHeadersForSelection(&job_, folder, kGroup, &count); }),
        1);
    // count is set for this call, not added to the 3 of the call before.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(CommandsStarting(news, "HEAD").size(), 3);
    // The second listing went into the same folder without clearing it, so each header now stands
    // there twice.
    EXPECT_EQ(StoredArticles(folder), (QMap<int, int>{{4, 2}, {5, 2}, {6, 2}}));
}

}  // namespace
