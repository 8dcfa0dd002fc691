// Receiving the INBOX against scripted servers: the commands of a header-mode and of a
// bodies-mode receive, the server filter's leave and delete, a store that fails part-way, a
// connection cut at many points of the message data, and a new UIDVALIDITY; after each, what
// the folder holds and what the read store recorded.
#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "imap_fake_server.h"
#include "pop3_fake_server.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "support/fake_store_rules.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/connection_security.h"
#include "transport/imap_response.h"
#include "transport/protocol_logs.h"
#include "transport/received_id_store.h"
#include "transport/server_filter.h"
#include "transport/worker_threads.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

using imaptest::FakeImapServer;
using imaptest::Outcome;
using imaptest::Script;

constexpr int kImapAccount = 0;

struct Message {
    quint32 uid;
    QByteArray text;
};

QByteArray MessageText(int number)
{
    return "Subject: Test " + QByteArray::number(number) + "\r\nMessage-ID: <t." + QByteArray::number(number)
           + "@example.jp>\r\n\r\nbody of " + QByteArray::number(number) + "\r\n.a line with a dot\r\n";
}

QByteArray HeaderOf(const QByteArray& text)
{
    return text.first(text.indexOf("\r\n\r\n") + 4);
}

// The server's mailbox and what a receive of it must send and be answered, given the UIDs the
// read store already holds.
struct Mailbox {
    quint32 validity = 7;
    std::vector<Message> messages;

    static Mailbox Numbered(int count, quint32 firstUid = 11)
    {
        Mailbox box;
        for (int i = 0; i < count; ++i)
            box.messages.push_back({firstUid + quint32(i), MessageText(i + 1)});
        return box;
    }

    QByteArray SelectReply(const QByteArray& tag) const
    {
        return "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)\r\n* OK [PERMANENTFLAGS (\\Seen \\Deleted)] "
               "ok\r\n* "
               + QByteArray::number(messages.size()) + " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY "
               + QByteArray::number(validity) + "] UIDs valid\r\n" + tag + " OK [READ-WRITE] SELECT done\r\n";
    }
    QByteArray UidReply(const QByteArray& tag) const
    {
        QByteArray reply;
        for (size_t i = 0; i < messages.size(); ++i)
            reply += "* " + QByteArray::number(i + 1) + " FETCH (UID " + QByteArray::number(messages[i].uid) + ")\r\n";
        return reply + tag + " OK FETCH done\r\n";
    }
    QByteArray HeaderResponse(size_t i) const
    {
        const QByteArray header = HeaderOf(messages[i].text);
        return "* " + QByteArray::number(i + 1) + " FETCH (UID " + QByteArray::number(messages[i].uid) + " RFC822.SIZE "
               + QByteArray::number(messages[i].text.size()) + " FLAGS (\\Seen) BODY[HEADER] {"
               + QByteArray::number(header.size()) + "}\r\n" + header + ")\r\n";
    }
    // The UID set of the messages at indexes (ascending): runs of neighbours as "first:last".
    QByteArray UidSet(const std::vector<size_t>& indexes) const
    {
        QByteArray set;
        for (size_t k = 0; k < indexes.size(); ++k) {
            const bool joinsBefore = k > 0 && indexes[k - 1] + 1 == indexes[k];
            const bool joinsAfter = k + 1 < indexes.size() && indexes[k] + 1 == indexes[k + 1];
            if (!joinsBefore)
                set += (set.isEmpty() ? "" : ",") + QByteArray::number(messages[indexes[k]].uid);
            else if (!joinsAfter)
                set += ':' + QByteArray::number(messages[indexes[k]].uid);
        }
        return set;
    }
    QByteArray BodyResponse(size_t i) const
    {
        return "* " + QByteArray::number(i + 1) + " FETCH (UID " + QByteArray::number(messages[i].uid)
               + " FLAGS () BODY[] {" + QByteArray::number(messages[i].text.size()) + "}\r\n" + messages[i].text
               + ")\r\n";
    }
};

QByteArray Tag(int number)
{
    return "A" + QByteArray::number(number).rightJustified(4, '0');
}

// Log-on, SELECT of the INBOX and its UID list: the start of every receive (tags up to A0003).
Script SelectAndList(const Mailbox& box)
{
    Script script;
    script.LogOn()
        .C("A0002 SELECT \"INBOX\"\r\n")
        .S(box.SelectReply("A0002"))
        .C("A0003 FETCH 1:* UID\r\n")
        .S(box.UidReply("A0003"));
    return script;
}

// The whole script of one receive with nothing filtered: log-on, SELECT, the UID list, then in
// header mode one range FETCH, in bodies mode one UID FETCH of the new messages, and CLOSE.
// dataSteps, when given, gets the index of each message's data step.
Script ReceiveScript(const Mailbox& box, const std::set<quint32>& recorded, bool bodies,
                     std::vector<size_t>* dataSteps = nullptr)
{
    Script script = SelectAndList(box);
    int tag = 4;
    std::vector<size_t> fresh;
    for (size_t i = 0; i < box.messages.size(); ++i) {
        if (!recorded.contains(box.messages[i].uid))
            fresh.push_back(i);
    }
    if (!fresh.empty() && !bodies) {
        QByteArray reply;
        for (size_t i = fresh.front(); i < box.messages.size(); ++i)
            reply += box.HeaderResponse(i);
        script
            .C(Tag(tag) + " FETCH " + QByteArray::number(fresh.front() + 1)
               + ":* (UID RFC822.SIZE FLAGS BODY.PEEK[HEADER])\r\n")
            .S(reply + Tag(tag) + " OK FETCH done\r\n");
        ++tag;
    } else if (!fresh.empty()) {
        // At most eight messages, so one batch: a UID FETCH of the set, then each message's
        // response as a step of its own.
        Q_ASSERT(fresh.size() <= 8);
        script.C(Tag(tag) + " UID FETCH " + box.UidSet(fresh) + " (FLAGS BODY.PEEK[])\r\n");
        for (const size_t i : fresh) {
            if (dataSteps)
                dataSteps->push_back(script.steps.size());
            script.S(box.BodyResponse(i));
        }
        script.S(Tag(tag) + " OK FETCH done\r\n");
        ++tag;
    }
    script.C(Tag(tag) + " CLOSE\r\n").S(Tag(tag) + " OK closed\r\n");
    return script;
}

// The opening of a receive in which every message is new and its header read: log-on, SELECT,
// the UID list and the header range of all messages (tags up to A0004).
Script FirstReceiveOpening(const Mailbox& box)
{
    QByteArray headers;
    for (size_t i = 0; i < box.messages.size(); ++i)
        headers += box.HeaderResponse(i);
    Script script = SelectAndList(box);
    script.C("A0004 FETCH 1:* (UID RFC822.SIZE FLAGS BODY.PEEK[HEADER])\r\n").S(headers + "A0004 OK done\r\n");
    return script;
}

class FilterByHeader : public ServerFilterServices {
public:
    bool IsActiveNow(const CComInfo*) override { return true; }
    bool HasSizeRule(const CComInfo*) override { return false; }
    int SizeLimitKb(const CComInfo*) override { return 0; }
    bool AllowsRejectCheck(const CComInfo*) override { return false; }
    int FilterServerHeaders(CComInfo*, QByteArrayView header, qint64, QString*) override
    {
        for (const auto& [subject, verdict] : verdicts) {
            if (QByteArrayView(header).contains(subject))
                return verdict;
        }
        return 0;
    }
    void AppendDeletedToLog(CComInfo*, const QString&) override { ++deletedLogged; }
    bool RejectListHasEntries() override { return false; }
    bool RejectServerMessage(QByteArrayView, QString*) override { return false; }
    void AppendToRejectLog(const QString&) override {}
    int StoreFlagsOfRule(CComInfo*, int) override { return 0; }

    std::vector<std::pair<QByteArray, int>> verdicts;
    int deletedLogged = 0;
};

class ImapReceive : public ::testing::Test {
protected:
    ImapReceive()
        : sockets_(0),
          collect_(CollectLog, 1),
          boxForTour_(DoNotOpenErrorBoxForTR, 0),
          timeout_(CImapManeger::ReplyTimeoutMs, 5000),
          backupFile_(MakeReceiveBackupFile, 0),
          warning_(ReadCountForWarning, 1000000),
          communicating_(CommunicatingFlag, 1),
          savedFlags_(TheAccountManager().AccountFlags(kImapAccount))
    {
        TheAccountManager().SetAccountFlag(kImapAccount, false, 0xFFFFFFFFu);
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog)
                return request.run ? request.run() : platform::IDCANCEL;
            boxes_.append(request.text);
            return platform::DefaultAnswer(request.flags);
        });
        rules_.describe = [](const CComInfo* job, FolderStoreJob* view) { view->accountIndex = job->accountIndex; };
        previousRules_ = SetStoreRulesStep(&rules_);
        job_.accountIndex = kImapAccount;
        job_.options.receiveSecurity = SecurityPlain;
        job_.options.keepReceivedSource = 0;
        job_.accountFolder = TheAccountManager().GetAccountFolderPath(kImapAccount);
        QDir().mkpath(job_.accountFolder + u"受信"_s);
        job_.inboxFolder = job_.accountFolder + u"受信.ctx"_s;
    }
    ~ImapReceive() override
    {
        SetStoreRulesStep(previousRules_);
        SetServerFilterServices(nullptr);
        platform::SetModalHook(previousHook_);
        TheAccountManager().SetAccountFlag(kImapAccount, false, 0xFFFFFFFFu);
        TheAccountManager().SetAccountFlag(kImapAccount, true, savedFlags_);
    }

    void Bodies() { TheAccountManager().SetAccountFlag(kImapAccount, true, kFlagImapFetchBodies); }

    // One receive against the script; the server's outcome.
    Outcome Receive(const Script& script, bool* result = nullptr)
    {
        FakeImapServer server(script);
        bool ok = false;
        {
            CImapManeger client('A');
            client.delimiterCache = u"/"_s;
            ok = client.ImapReceiveInboxWithLogin(&job_, u"127.0.0.1"_s, server.Port(), u"taro"_s, u"secret"_s);
        }
        if (result)
            *result = ok;
        return server.Result();
    }

    // How often each test message stands in the inbox, by its subject number.
    QMap<int, int> Stored() const
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(job_.inboxFolder);
        QMap<int, int> counts;
        for (int n = 0; manager.IsMessageIndexValid(n, index); ++n) {
            const QString subject
                = manager.GetHeaderValue(manager.ReadMessageText(job_.inboxFolder, n, index), u"Subject:"_s).trimmed();
            ++counts[subject.mid(5).toInt()];
        }
        return counts;
    }
    static QMap<int, int> Each(std::initializer_list<int> numbers)
    {
        QMap<int, int> counts;
        for (int number : numbers)
            counts[number] = 1;
        return counts;
    }

    // The keys of the read store (without the identity entries).
    std::set<QString> RecordedKeys() const
    {
        std::vector<QString> ids;
        std::vector<qint64> times;
        TheReadManager().Load(&job_, &ids, &times);
        std::set<QString> keys;
        for (const QString& id : ids) {
            if (!id.contains(u'#'))
                keys.insert(id);
        }
        return keys;
    }
    std::set<quint32> RecordedUids(quint32 validity) const
    {
        std::set<quint32> uids;
        for (const QString& key : RecordedKeys()) {
            if (key.endsWith(u'_' + QString::number(validity)))
                uids.insert(key.section(u'_', 0, 0).toUInt());
        }
        return uids;
    }

    TemporaryDataFolder data_;
    const sockettest::SocketSettingsScope sockets_;
    const ScopedSetting<int> collect_, boxForTour_;
    const ScopedSetting<std::atomic<int>> timeout_;
    const ScopedSetting<int> backupFile_, warning_;
    const ScopedSetting<std::atomic<int>> communicating_;
    const quint32 savedFlags_;
    platform::ModalHook previousHook_;
    QStringList boxes_;
    FakeStoreRules rules_;
    StoreRulesStep* previousRules_ = nullptr;
    CComInfo job_;
};

// ---- The commands and the record ----

TEST_F(ImapReceive, HeaderModeFetchesTheNewHeadersInOneRangeAndRecordsThem)
{
    const Mailbox box = Mailbox::Numbered(3);
    bool ok = false;
    Outcome outcome = Receive(ReceiveScript(box, {}, false), &ok);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(ok);
    EXPECT_EQ(Stored(), Each({1, 2, 3}));
    EXPECT_EQ(RecordedKeys(), (std::set<QString>{u"11_7"_s, u"12_7"_s, u"13_7"_s}));

    // A new message arrives: only it is fetched, from its number on.
    Mailbox more = box;
    more.messages.push_back({14, MessageText(4)});
    outcome = Receive(ReceiveScript(more, RecordedUids(7), false), &ok);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_EQ(Stored(), Each({1, 2, 3, 4}));

    // Nothing new: SELECT, the UID list and CLOSE only.
    outcome = Receive(ReceiveScript(more, RecordedUids(7), false), &ok);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(ok);
    EXPECT_EQ(Stored(), Each({1, 2, 3, 4}));
}

TEST_F(ImapReceive, TheCountIsOfTheMessagesNotYetRecorded)
{
    Mailbox box = Mailbox::Numbered(2);
    ASSERT_TRUE(Receive(ReceiveScript(box, {}, false)).finished);
    box.messages.push_back({13, MessageText(3)});
    box.messages.push_back({14, MessageText(4)});
    Script script = SelectAndList(box);
    script.C("A0004 CLOSE\r\n").S("A0004 OK\r\n");
    FakeImapServer server(script);
    int count = -1;
    {
        CImapManeger client('A');
        client.delimiterCache = u"/"_s;
        EXPECT_TRUE(client.ImapCheckInbox(&job_, u"127.0.0.1"_s, server.Port(), u"taro"_s, u"secret"_s, count));
    }
    EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Stored(), Each({1, 2})) << "a count stores nothing";
}

TEST_F(ImapReceive, KeysOfMessagesGoneFromTheServerAreForgotten)
{
    const Mailbox box = Mailbox::Numbered(3);
    ASSERT_TRUE(Receive(ReceiveScript(box, {}, false)).finished);
    Mailbox fewer = box;
    fewer.messages.erase(fewer.messages.begin());
    ASSERT_TRUE(Receive(ReceiveScript(fewer, RecordedUids(7), false)).finished);
    EXPECT_EQ(RecordedKeys(), (std::set<QString>{u"12_7"_s, u"13_7"_s}));
}

// A new UIDVALIDITY renames every message: the stored ones are found by identity, re-keyed and
// not stored again; only a message not seen before is.
TEST_F(ImapReceive, ANewUidValidityStoresNothingTwice)
{
    for (const bool bodies : {false, true}) {
        SCOPED_TRACE(bodies ? "bodies" : "headers");
        TemporaryDataFolder fresh;
        job_.accountFolder = TheAccountManager().GetAccountFolderPath(kImapAccount);
        QDir().mkpath(job_.accountFolder + u"受信"_s);
        job_.inboxFolder = job_.accountFolder + u"受信.ctx"_s;
        if (bodies)
            Bodies();
        const Mailbox box = Mailbox::Numbered(3);
        ASSERT_TRUE(Receive(ReceiveScript(box, {}, bodies)).finished);

        Mailbox renumbered = Mailbox::Numbered(4, 101);
        renumbered.validity = 9;
        // The client reads every new header (all are new under the new UIDVALIDITY) to match
        // them; in bodies mode it then fetches only message 4.
        Script script = FirstReceiveOpening(renumbered);
        if (bodies)
            script.C("A0005 UID FETCH 104 (FLAGS BODY.PEEK[])\r\n")
                .S(renumbered.BodyResponse(3) + "A0005 OK done\r\n")
                .C("A0006 CLOSE\r\n")
                .S("A0006 OK\r\n");
        else
            script.C("A0005 CLOSE\r\n").S("A0005 OK\r\n");
        const Outcome outcome = Receive(script);
        EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
        EXPECT_EQ(Stored(), Each({1, 2, 3, 4}));
        EXPECT_EQ(RecordedKeys(), (std::set<QString>{u"101_9"_s, u"102_9"_s, u"103_9"_s, u"104_9"_s}));
        TheAccountManager().SetAccountFlag(kImapAccount, false, kFlagImapFetchBodies);
    }
}

// ---- The server filter ----

struct FilterCase {
    const char* name;
    std::vector<std::pair<QByteArray, int>> verdicts;
    QMap<int, int> stored;
};

TEST_F(ImapReceive, FilterLeavesAndDeletesByUid)
{
    const std::vector<FilterCase> cases = {
        {"one of each", {{"Test 1", 1}, {"Test 2", 2}}, {{3, 1}}},
        // Nothing is fetched, and the deletion still happens.
        {"nothing left to fetch", {{"Test 1", 1}, {"Test 2", 2}, {"Test 3", 2}}, {}},
    };
    for (const FilterCase& row : cases) {
        SCOPED_TRACE(row.name);
        TemporaryDataFolder fresh;
        job_.accountFolder = TheAccountManager().GetAccountFolderPath(kImapAccount);
        QDir().mkpath(job_.accountFolder + u"受信"_s);
        job_.inboxFolder = job_.accountFolder + u"受信.ctx"_s;
        FilterByHeader filter;
        filter.verdicts = row.verdicts;
        SetServerFilterServices(&filter);
        const Mailbox box = Mailbox::Numbered(3);
        Script script = FirstReceiveOpening(box);
        int tag = 5;
        for (const auto& [subject, verdict] : row.verdicts) {
            if (verdict != 2)
                continue;
            const QByteArray uid = QByteArray::number(10 + subject.right(1).toInt());
            script.C(Tag(tag) + " UID STORE " + uid + " +FLAGS (\\Deleted)\r\n").S(Tag(tag) + " OK\r\n");
            ++tag;
        }
        script.C(Tag(tag) + " EXPUNGE\r\n").S("* 2 EXPUNGE\r\n" + Tag(tag) + " OK\r\n");
        ++tag;
        script.C(Tag(tag) + " CLOSE\r\n").S(Tag(tag) + " OK\r\n");
        bool ok = false;
        const Outcome outcome = Receive(script, &ok);
        EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
        EXPECT_TRUE(ok);
        EXPECT_EQ(Stored(), row.stored);
        // Left and deleted messages are not recorded: a left one is asked about again next time.
        std::set<QString> expected;
        for (int number : row.stored.keys())
            expected.insert(QString::number(10 + number) + u"_7"_s);
        EXPECT_EQ(RecordedKeys(), expected);
        SetServerFilterServices(nullptr);
    }
}

// ---- Failures part-way ----

TEST_F(ImapReceive, AStoreFailureRecordsTheMessagesBeforeItAndNotTheFailedOne)
{
    const Mailbox box = Mailbox::Numbered(3);
    Script script = FirstReceiveOpening(box);
    script.C("A0005 LOGOUT\r\n").S("* BYE\r\nA0005 OK\r\n");
    int appends = 0;
    const platform::FileFaultHook previous
        = platform::SetFileFaultHook([&appends](platform::FileOp op, const QString& path) {
              return op == platform::FileOp::Write && path.endsWith(u"受信/受信.mbx"_s) && ++appends == 2;
          });
    bool ok = true;
    const Outcome outcome = Receive(script, &ok);
    platform::SetFileFaultHook(previous);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_FALSE(ok);
    EXPECT_EQ(Stored(), Each({1}));
    EXPECT_EQ(RecordedKeys(), std::set<QString>{u"11_7"_s});
    EXPECT_FALSE(boxes_.isEmpty()) << "the store's failure is reported";

    // The next receive takes the rest.
    const Outcome second = Receive(ReceiveScript(box, RecordedUids(7), false));
    EXPECT_TRUE(second.finished) << second.failure.toStdString();
    EXPECT_EQ(Stored(), Each({1, 2, 3}));
}

// A receive of more messages than the first batch: UID FETCH of the first eight, and once the
// first message is in, the rest in a second batch while the first is still arriving.
Script TwoBatchOpening(const Mailbox& box)
{
    Script script = SelectAndList(box);
    script.C("A0004 UID FETCH 11:18 (FLAGS BODY.PEEK[])\r\n")
        .S(box.BodyResponse(0))
        .C("A0005 UID FETCH 19:20 (FLAGS BODY.PEEK[])\r\n");
    return script;
}

// A server that runs pipelined FETCHes side by side may send a message's data inside the reply
// of the FETCH before it, and the tagged lines in either order: each message is taken wherever
// it came and stored in its turn.
TEST_F(ImapReceive, DataOfAFetchSentAheadMayComeInAnEarlierReply)
{
    Bodies();
    const Mailbox box = Mailbox::Numbered(10);
    Script script = TwoBatchOpening(box);
    QByteArray rest;
    for (size_t i = 1; i < 8; ++i)
        rest += box.BodyResponse(i);
    // Message 9 of the second batch comes before the first batch ends; the second ends first.
    rest += box.BodyResponse(8) + box.BodyResponse(9) + "A0005 OK FETCH done\r\nA0004 OK FETCH done\r\n";
    script.S(rest).C("A0006 CLOSE\r\n").S("A0006 OK\r\n");
    bool ok = false;
    const Outcome outcome = Receive(script, &ok);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(ok);
    EXPECT_EQ(Stored(), Each({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(RecordedUids(7).size(), 10u);
    // The folder keeps the transfer form and the order of the messages on the server.
    const QString index = TheMailManager().ReadFolderIndex(job_.inboxFolder);
    const QString third = TheMailManager().ReadMessageText(job_.inboxFolder, 2, index);
    EXPECT_TRUE(third.contains(u"Subject: Test 3\r\n"_s));
    EXPECT_TRUE(third.contains(u"\r\n..a line with a dot\r\n"_s));
}

// RFC 3501 lets a server send a message's items in any order, the messages of one FETCH in any
// order, and unsolicited responses (flag changes of other sessions, EXISTS, data nobody asked for)
// among them. Each asked message is stored once, in its turn, with the flags it came with.
TEST_F(ImapReceive, ResponsesInAnyOrderAndUnsolicitedOnesAmongThemStoreEachMessageOnce)
{
    Bodies();
    std::map<QString, int> flagsOfKey;
    rules_.describe = [&flagsOfKey](const CComInfo* job, FolderStoreJob* view) {
        view->accountIndex = job->accountIndex;
        flagsOfKey[job->imapSessionText1] = job->imapSessionFlag;
    };
    const Mailbox box = Mailbox::Numbered(4);
    const QByteArray second = box.messages[1].text;
    const QByteArray stranger = MessageText(9);
    Script script = SelectAndList(box);
    script.C("A0004 UID FETCH 11:14 (FLAGS BODY.PEEK[])\r\n")
        .S("* 3 FETCH (FLAGS (\\Flagged))\r\n* 5 EXISTS\r\n* 1 RECENT\r\n")
        // Message 2: its literal first, then its UID and flags.
        .S("* 2 FETCH (BODY[] {" + QByteArray::number(second.size()) + "}\r\n" + second + " UID 12 FLAGS (\\Seen))\r\n")
        .S(box.BodyResponse(3))
        // A message nobody asked for, with data.
        .S("* 5 FETCH (UID 15 BODY[] {" + QByteArray::number(stranger.size()) + "}\r\n" + stranger + ")\r\n")
        .S(box.BodyResponse(0) + "* 2 FETCH (FLAGS (\\Seen \\Answered))\r\n" + box.BodyResponse(2))
        .S("A0004 OK FETCH done\r\n")
        .C("A0005 CLOSE\r\n")
        .S("A0005 OK\r\n");
    bool ok = false;
    const Outcome outcome = Receive(script, &ok);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(ok);
    EXPECT_EQ(Stored(), Each({1, 2, 3, 4}));
    EXPECT_EQ(RecordedKeys(), (std::set<QString>{u"11_7"_s, u"12_7"_s, u"13_7"_s, u"14_7"_s}));
    const QString index = TheMailManager().ReadFolderIndex(job_.inboxFolder);
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(
            TheMailManager().ReadMessageText(job_.inboxFolder, n, index).contains(u"Subject: Test %1\r\n"_s.arg(n + 1)))
            << "stored in the server's order: " << n;
    }
    EXPECT_EQ(flagsOfKey[u"12_7"_s], int(ImapFlagSeen)) << "the flags behind the literal count";
    EXPECT_EQ(flagsOfKey[u"13_7"_s], 0) << "a flag change of another session is not the message's data";
}

// A message the server does not send in its batch (another session expunged it) stops the run
// there: the messages before it are stored and recorded, the rest come next time.
TEST_F(ImapReceive, AMessageMissingFromItsBatchStopsTheRunAtIt)
{
    Bodies();
    const Mailbox box = Mailbox::Numbered(4);
    Script script = SelectAndList(box);
    script.C("A0004 UID FETCH 11:14 (FLAGS BODY.PEEK[])\r\n")
        .S(box.BodyResponse(0) + box.BodyResponse(2) + box.BodyResponse(3)
           + "A0004 NO Some messages could not be FETCHed\r\n")
        .C("A0005 LOGOUT\r\n")
        .S("* BYE\r\nA0005 OK\r\n");
    bool ok = true;
    const Outcome outcome = Receive(script, &ok);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_FALSE(ok);
    EXPECT_EQ(Stored(), Each({1}));
    EXPECT_EQ(RecordedKeys(), std::set<QString>{u"11_7"_s});

    const Outcome second = Receive(ReceiveScript(box, RecordedUids(7), true));
    EXPECT_TRUE(second.finished) << second.failure.toStdString();
    EXPECT_EQ(Stored(), Each({1, 2, 3, 4}));
}

// The rotating copies hold each message as the server sent it: the stuffing the store's form
// adds is not in them.
TEST_F(ImapReceive, BodiesModeBackupCopiesHoldTheMessagesAsSent)
{
    Bodies();
    const ScopedSetting<int> count(MaxBackupFileCount, 3), index(BackupFileIndex, 0);
    MakeReceiveBackupFile = 1;
    const Mailbox box = Mailbox::Numbered(3);
    bool ok = false;
    const Outcome outcome = Receive(ReceiveScript(box, {}, true), &ok);
    EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
    EXPECT_TRUE(ok);
    for (int n = 1; n <= 3; ++n) {
        QFile copy(data_.base() + u"Support/Backup%1.eml"_s.arg(n, 2, 10, QChar(u'0')));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << n;
        EXPECT_EQ(copy.readAll(), MessageText(n));
    }
}

// A message received over IMAP4 is stored as the same message received in POP3's transfer form
// is: its last line, then the end line, and no line end of its own in between. Messages that end
// in a blank line or in a line starting with a dot keep exactly those.
TEST_F(ImapReceive, BodiesModeStoresEachMessageAsTheServerSentIt)
{
    Bodies();
    Mailbox box;
    box.messages = {
        {11, MessageText(1)},
        {12, "Subject: Test 2\r\nMessage-ID: <t.2@example.jp>\r\n\r\nlast line then a blank\r\n\r\n"},
        {13, "Subject: Test 3\r\nMessage-ID: <t.3@example.jp>\r\n\r\n.\r\n..\r\nend\r\n"},
    };
    bool ok = false;
    const Outcome outcome = Receive(ReceiveScript(box, {}, true), &ok);
    ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
    ASSERT_TRUE(ok);

    // The same messages as POP3 hands them over, stored into a folder of their own.
    CMailManeger& manager = TheMailManager();
    const QString reference = job_.accountFolder + u"pop3.ctx"_s;
    ASSERT_TRUE(QDir().mkpath(reference.chopped(4)));
    for (const Message& message : box.messages)
        ASSERT_TRUE(manager.StoreReceivedMessage(&job_, pop3test::DotStuffed(message.text) + ".\r\n", reference, 0,
                                                 nullptr, nullptr, true, true));
    const auto bodies = [&manager](const QString& folder) {
        const QString index = manager.ReadFolderIndex(folder);
        QStringList found;
        for (int n = 0; manager.IsMessageIndexValid(n, index); ++n) {
            const QString text = manager.ReadMessageText(folder, n, index);
            found << text.mid(text.indexOf(u"\r\n\r\n"_s));
        }
        return found;
    };
    const QStringList received = bodies(job_.inboxFolder);
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received, bodies(reference));
    // The transfer form as POP3 has it: a dot doubled at a line's start, the end line behind.
    EXPECT_EQ(received,
              (QStringList{u"\r\n\r\nbody of 1\r\n..a line with a dot\r\n.\r\n"_s,
                           u"\r\n\r\nlast line then a blank\r\n\r\n.\r\n"_s, u"\r\n\r\n..\r\n...\r\nend\r\n.\r\n"_s}));
}

// A connection cut anywhere in the message data of a bodies-mode receive: the messages before
// the cut are stored and recorded, the cut one is not stored at all, and a second receive takes
// the rest, each once.
TEST_F(ImapReceive, ACutInsideAFetchStoresNothingShortAndTheNextReceiveTakesTheRest)
{
    Bodies();
    const Mailbox box = Mailbox::Numbered(7);
    struct Cut {
        size_t message;  // the message whose reply is cut
        int keep;        // bytes of the reply the client gets; negative: counted from its end
    };
    const std::vector<Cut> cuts
        = {{0, 0}, {0, 30}, {0, -20}, {2, 0}, {2, 60}, {2, -3}, {4, -19}, {6, 10}, {6, -1}, {5, 45}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(testing::Message() << "message " << cut.message + 1 << " keep " << cut.keep);
        TemporaryDataFolder fresh;
        job_.accountFolder = TheAccountManager().GetAccountFolderPath(kImapAccount);
        QDir().mkpath(job_.accountFolder + u"受信"_s);
        job_.inboxFolder = job_.accountFolder + u"受信.ctx"_s;

        std::vector<size_t> dataSteps;
        Script script = ReceiveScript(box, {}, true, &dataSteps);
        const size_t step = dataSteps[cut.message];
        QByteArray& reply = script.steps[step].bytes;
        reply = reply.first(cut.keep >= 0 ? cut.keep : reply.size() + cut.keep);
        script.steps.resize(step + 1);
        script.Drop();
        bool ok = true;
        const Outcome first = Receive(script, &ok);
        EXPECT_FALSE(ok);
        QMap<int, int> before;
        for (size_t i = 0; i < cut.message; ++i)
            before[int(i) + 1] = 1;
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(RecordedUids(7).size(), cut.message);

        const Outcome second = Receive(ReceiveScript(box, RecordedUids(7), true));
        EXPECT_TRUE(second.finished) << second.failure.toStdString();
        EXPECT_EQ(Stored(), Each({1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(RecordedUids(7).size(), 7u);
    }
}

// A connection cut while two batches are owed: what came whole before the cut is stored once,
// and the next receive asks for exactly the rest, the messages of both batches that were not.
TEST_F(ImapReceive, ACutWithTwoBatchesOwedLeavesExactlyTheRestForTheNextReceive)
{
    Bodies();
    const Mailbox box = Mailbox::Numbered(10);
    for (const size_t cutIn : {size_t(4), size_t(8)}) {
        SCOPED_TRACE(testing::Message() << "cut in message " << cutIn + 1);
        TemporaryDataFolder fresh;
        job_.accountFolder = TheAccountManager().GetAccountFolderPath(kImapAccount);
        QDir().mkpath(job_.accountFolder + u"受信"_s);
        job_.inboxFolder = job_.accountFolder + u"受信.ctx"_s;

        Script script = TwoBatchOpening(box);
        QByteArray rest;
        for (size_t i = 1; i < cutIn; ++i)
            rest += box.BodyResponse(i);
        if (cutIn >= 8)
            rest += "A0004 OK FETCH done\r\n";
        rest += box.BodyResponse(cutIn).first(40);
        script.S(rest).Drop();
        bool ok = true;
        Receive(script, &ok);
        EXPECT_FALSE(ok);
        QMap<int, int> before;
        for (size_t i = 0; i < cutIn; ++i)
            before[int(i) + 1] = 1;
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(RecordedUids(7).size(), cutIn);

        // Six or two messages are left: one batch.
        Script next = SelectAndList(box);
        next.C("A0004 UID FETCH " + QByteArray::number(box.messages[cutIn].uid) + ":20 (FLAGS BODY.PEEK[])\r\n");
        QByteArray data;
        for (size_t i = cutIn; i < box.messages.size(); ++i)
            data += box.BodyResponse(i);
        next.S(data + "A0004 OK FETCH done\r\n").C("A0005 CLOSE\r\n").S("A0005 OK\r\n");
        const Outcome second = Receive(next);
        EXPECT_TRUE(second.finished) << second.failure.toStdString();
        EXPECT_EQ(Stored(), Each({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(RecordedUids(7).size(), 10u);
    }
}

}  // namespace
