// The queued-send bodies over fake outboxes and transports: the frame of a run, the kinds, and
// what a second run does after the first was cut short.
#include "frame_fakes.h"

#include "transport/send_journal.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// An outbox whose messages have ids; what went out is kept across runs, the messages removed
// leave it. Texts: "<id>" for a whole message, "<id>.<k>" for part k.
class QueueOutbox : public OutboxServices {
public:
    struct Message {
        QByteArray id;
        bool waiting = true;
        int parts = 0;
    };
    QList<Message> messages;
    QString journalPath;
    bool indexValid = true;
    // Texts whose send fails (once each); a copy store fails while saveFailures > 0.
    QSet<QByteArray> failingSends;
    int saveFailures = 0;
    int deliveryAnswer = 1;
    bool removeOk = true;
    bool openOk = true;
    CallLog* log = nullptr;
    QList<QByteArray> sent;    // every text that went out, over all runs
    QList<QByteArray> copies;  // every stored copy
    int loaded = -1;

    void Note(const QString& call)
    {
        if (log)
            log->Note(call);
    }
    int CountFolderMessages(const QString&, int* waiting) override
    {
        *waiting = int(std::count_if(messages.cbegin(), messages.cend(), [](const Message& m) { return m.waiting; }));
        return int(messages.size());
    }
    bool ReadOutbox(const QString&) override { return true; }
    bool IsMessageIndexValid(int) override { return indexValid; }
    bool IsMessageWaiting(int index) override { return messages[index].waiting; }
    bool LoadMessageRecord(int index, QString* item) override
    {
        loaded = index;
        *item = u"taro@example.jp"_s;
        return true;
    }
    QByteArray MessageIdentity(int index) override { return messages[index].id; }
    QString SendJournalPath(CComInfo*) override { return journalPath; }
    int DeliverAttachments(CComInfo*) override { return deliveryAnswer; }
    int DivideMessage(int index) override { return messages[index].parts; }
    QByteArray BuildOutgoingMessage(CComInfo*, int index, int part) override
    {
        return part < 0 ? messages[index].id : messages[index].id + '.' + QByteArray::number(part);
    }
    QByteArray BuildSentCopyOfDivided(CComInfo*, int index) override { return messages[index].id + ".whole"; }
    bool OpenSession(CComInfo*) override
    {
        Note("open");
        return openOk;
    }
    bool SendMessageSplitting(CComInfo*, const QByteArray& text, CSendProgress*) override
    {
        if (failingSends.remove(text))
            return false;
        sent << text;
        return true;
    }
    void CloseSession(CComInfo*) override { Note("close"); }
    bool SaveMessageToFolder(const QString&, const QByteArray& text) override
    {
        if (saveFailures > 0) {
            --saveFailures;
            return false;
        }
        copies << text;
        return true;
    }
    bool StoreLocalCopy(const QString& folder, const QByteArray& text) override
    {
        Note("local copy");
        return SaveMessageToFolder(folder, text);
    }
    void MarkMessageSent(const QString&, int index) override { messages[index].waiting = false; }
    bool DeleteFolderMessages(const QString&, const QByteArray& marks) override
    {
        QStringList removed;
        for (qsizetype i = 0; i < marks.size(); ++i) {
            if (marks[i])
                removed << QString::fromLatin1(messages[i].id);
        }
        Note("remove " + removed.join(','));
        if (!removeOk)
            return false;
        for (qsizetype i = marks.size() - 1; i >= 0; --i) {
            if (marks[i])
                messages.removeAt(i);
        }
        return true;
    }
    void PurgeFolder(const QString&) override { Note("purge"); }

    QStringList Ids() const
    {
        QStringList ids;
        for (const Message& m : messages)
            ids << QString::fromLatin1(m.id);
        return ids;
    }
};

// The news client, the board list and the plug-ins.
class FakePost : public QueuePostServices {
public:
    QList<int> pluginAnswers;  // one per message, in order
    int boards = 0;
    bool anyMarked = false;
    QList<QByteArray> posted;
    CallLog* log = nullptr;

    bool OpenPostingSession(CComInfo*, CSendProgress*) override
    {
        log->Note("news open");
        return true;
    }
    bool PostArticle(CComInfo*, const QByteArray& text, CSendProgress* progress) override
    {
        EXPECT_NE(progress, nullptr);
        posted << text;
        return true;
    }
    void CloseSession(CComInfo*) override { log->Note("news close"); }
    int LoadBoardList(CComInfo*) override { return boards; }
    bool AnyBoardMarkedForReading() override { return anyMarked; }
    bool PostToBoard(CComInfo*, const QByteArray& text, CWebProgress* progress) override
    {
        EXPECT_NE(progress, nullptr);
        posted << text;
        return true;
    }
    void FreeBoardList() override { log->Note("free boards"); }
    int DispatchPluginEvent(int accountIndex, int event, const QByteArray& text, CComInfo*) override
    {
        EXPECT_EQ(accountIndex, 2);
        EXPECT_EQ(event, 106);
        const int answer = pluginAnswers.isEmpty() ? 0 : pluginAnswers.takeFirst();
        if (answer == 1)
            posted << text;
        return answer;
    }
};

class SendQueueTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        outbox.log = &services;
        outbox.journalPath = dir_.filePath(u"sendq.pnd"_s);
        post.log = &services;
        previousOutbox_ = SetOutboxServices(&outbox);
        previousPost_ = SetQueuePostServices(&post);
    }
    void TearDown() override
    {
        SetOutboxServices(previousOutbox_);
        SetQueuePostServices(previousPost_);
        FrameFixture::TearDown();
    }
    std::unique_ptr<CComInfo> Job() { return services.NewAccountInfo(2); }
    void Fill(std::initializer_list<QueueOutbox::Message> messages) { outbox.messages = messages; }
    int SendSmtp()
    {
        std::unique_ptr<CComInfo> job = Job();
        return frame->SendQueueSmtp(job.get());
    }
    // The calls of the run, without the job making.
    QStringList RunCalls()
    {
        QStringList calls = services.Calls();
        calls.removeIf([](const QString& call) { return call.startsWith(u"new job"); });
        return calls;
    }
    bool JournalExists() const { return QFile::exists(outbox.journalPath); }

    QueueOutbox outbox;
    FakePost post;
    OutboxServices* previousOutbox_ = nullptr;
    QueuePostServices* previousPost_ = nullptr;
    QTemporaryDir dir_;
};

// ---- The frame of a run ----

// Runs that end before anything goes out: no sound, no connection, nothing removed.
TEST_F(SendQueueTest, RunsRefusedOrWithNothingToSendTouchNothing)
{
    struct Case {
        const char* name;
        bool waiting, indexValid, remoteImap, imapAccess;
        int result, beeps;
    };
    const Case cases[] = {
        {"every message read", false, true, false, true, 1, 0},
        {"index does not cover the outbox", true, false, false, true, 0, 0},
        {"remote sent folder refused", true, true, true, false, 0, 1},
        {"remote sent folder allowed", false, true, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        services.calls.clear();
        services.beeps = 0;
        Fill({{"a", c.waiting}, {"b", false}});
        outbox.indexValid = c.indexValid;
        services.remoteImap = c.remoteImap;
        services.imapAccess = c.imapAccess;
        std::unique_ptr<CComInfo> job = Job();
        job->receiveAfterSend = 1;
        EXPECT_EQ(frame->SendQueueSmtp(job.get()), c.result) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(services.beeps, c.beeps) << c.name;
        EXPECT_EQ(RunCalls(), QStringList()) << c.name;
        EXPECT_TRUE(outbox.sent.isEmpty()) << c.name;
        EXPECT_EQ(effects.sounds.load(), 0) << c.name;
        EXPECT_EQ(outbox.messages.size(), 2) << c.name;
        EXPECT_TRUE(bodies.Ran().isEmpty()) << c.name;
    }
}

// The third of five fails: the first two leave the outbox, the rest stay waiting, the session is
// closed; with receive-after-send the frame receives the account once, after the outbox update.
TEST_F(SendQueueTest, FailureStopsTheRunAndTheReceiveFollowsTheOutboxUpdateOnce)
{
    Fill({{"m1"}, {"m2"}, {"m3"}, {"m4"}, {"m5"}});
    outbox.failingSends = {"m3"};
    std::unique_ptr<CComInfo> job = Job();
    job->receiveAfterSend = 1;
    EXPECT_EQ(frame->SendQueueSmtp(job.get()), 0);
    EXPECT_EQ(outbox.sent, (QList<QByteArray>{"m1", "m2"}));
    EXPECT_EQ(outbox.copies, (QList<QByteArray>{"m1", "m2"}));
    EXPECT_EQ(outbox.Ids(), (QStringList{"m3", "m4", "m5"}));
    EXPECT_EQ(ReceiveAfterSendFlag.load(), 0);
    ASSERT_TRUE(PumpUntil([&] { return bodies.Ran().contains("receive 0"); }));
    PumpUntil([] { return ReceiveJobFlag == 0; });
    EXPECT_EQ(RunCalls(), (QStringList{"open", "close", "remove m1,m2", "purge"}));
    const QStringList calls = services.Calls();
    EXPECT_EQ(calls.count(u"new job 2"_s), 2);  // the send's job, then the receive's
    EXPECT_GT(calls.lastIndexOf(u"new job 2"_s), calls.indexOf(u"purge"_s));
    EXPECT_EQ(bodies.Ran(), QStringList{"receive 0"});
    EXPECT_FALSE(JournalExists());
}

// ---- Other kinds ----

TEST_F(SendQueueTest, BoardAccountWithoutAMarkedBoardPostsNothing)
{
    struct Case {
        int boards;
        bool marked;
        int beeps;
    };
    for (const Case c : {Case{0, false, 0}, Case{3, false, 1}}) {
        services.calls.clear();
        services.beeps = 0;
        Fill({{"b1"}});
        post.boards = c.boards;
        post.anyMarked = c.marked;
        std::unique_ptr<CComInfo> job = Job();
        EXPECT_EQ(frame->PostQueueBoard(job.get()), 1) << c.boards;
        EXPECT_EQ(services.beeps, c.beeps) << c.boards;
        EXPECT_EQ(RunCalls(), QStringList{"free boards"}) << c.boards;
        EXPECT_EQ(outbox.messages.size(), 1);
    }
    post.boards = 2;
    post.anyMarked = true;
    std::unique_ptr<CComInfo> job = Job();
    EXPECT_EQ(frame->PostQueueBoard(job.get()), 1);
    EXPECT_EQ(post.posted, QList<QByteArray>{"b1"});
    EXPECT_EQ(outbox.copies, QList<QByteArray>{"b1"});
    EXPECT_TRUE(outbox.messages.isEmpty());
}

TEST_F(SendQueueTest, NewsArticlesGoInOnePostingSession)
{
    Fill({{"n1"}, {"n2", false}, {"n3"}});
    std::unique_ptr<CComInfo> job = Job();
    EXPECT_EQ(frame->PostQueueNntp(job.get()), 1);
    EXPECT_EQ(post.posted, (QList<QByteArray>{"n1", "n3"}));
    EXPECT_EQ(RunCalls(),
              (QStringList{"news open", "local copy", "local copy", "news close", "remove n1,n3", "purge"}));
    EXPECT_EQ(outbox.Ids(), QStringList{"n2"});
}

// The plug-ins' answers per message, and what the thread's ordinary send does after them: the
// messages the plug-in sent never go again.
TEST_F(SendQueueTest, PluginAnswersDecideWhoSendsTheRest)
{
    struct Case {
        const char* name;
        QList<int> answers;
        int result, handled;
        QStringList leftForOrdinary;
    };
    const Case cases[] = {
        {"declines at once", {0}, 0, 0, {"p1", "p2", "p3", "p4"}},
        {"sends all", {1, 1, 1, 1}, 1, 1, {}},
        {"declines after two", {1, 1, 0}, 0, 0, {"p3", "p4"}},
        {"refuses after two", {1, 1, 2}, 0, 2, {"p3", "p4"}},
    };
    for (const Case& c : cases) {
        services.calls.clear();
        Fill({{"p1"}, {"p2"}, {"p3"}, {"p4"}});
        outbox.sent.clear();
        post.posted.clear();
        post.pluginAnswers = c.answers;
        std::unique_ptr<CComInfo> job = Job();
        int handled = 0;
        EXPECT_EQ(frame->SendQueuePlugin(job.get(), &handled), c.result) << c.name;
        EXPECT_EQ(handled, c.handled) << c.name;
        EXPECT_EQ(outbox.Ids(), c.leftForOrdinary) << c.name;
        if (c.answers == QList<int>{0}) {
            EXPECT_EQ(RunCalls(), QStringList()) << c.name;  // the outbox untouched
        }
        if (handled == 0) {
            EXPECT_EQ(SendSmtp(), 1) << c.name;
            EXPECT_EQ(post.posted.size() + outbox.sent.size(), 4) << c.name;
            for (const QByteArray& text : std::as_const(outbox.sent))
                EXPECT_FALSE(post.posted.contains(text)) << c.name << " " << text.constData();
        }
        EXPECT_FALSE(JournalExists()) << c.name;
    }
}

// ---- A second run after a first cut short ----

// Divided into three, the second part fails: the next run sends only parts two and three, then
// stores the whole copy once.
TEST_F(SendQueueTest, DividedMessageResumesAtThePartThatFailed)
{
    Fill({{"d", true, 3}, {"e"}});
    outbox.failingSends = {"d.1"};
    EXPECT_EQ(SendSmtp(), 0);
    EXPECT_EQ(outbox.sent, QList<QByteArray>{"d.0"});
    EXPECT_TRUE(outbox.copies.isEmpty());
    EXPECT_EQ(outbox.Ids(), (QStringList{"d", "e"}));
    EXPECT_TRUE(JournalExists());

    EXPECT_EQ(SendSmtp(), 1);
    EXPECT_EQ(outbox.sent, (QList<QByteArray>{"d.0", "d.1", "d.2", "e"}));
    EXPECT_EQ(outbox.copies, (QList<QByteArray>{"d.whole", "e"}));
    EXPECT_TRUE(outbox.messages.isEmpty());
    EXPECT_FALSE(JournalExists());
}

// Sent, but its copy could not be stored: it stays waiting, and the next run stores the copy and
// removes it without sending it again. Without a journal it stays no longer waiting instead.
TEST_F(SendQueueTest, MessageWhoseCopyFailedIsStoredNotSentNextRun)
{
    Fill({{"a"}, {"b"}});
    outbox.saveFailures = 1;
    EXPECT_EQ(SendSmtp(), 1);
    EXPECT_EQ(outbox.sent, (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(outbox.Ids(), QStringList{"a"});
    EXPECT_TRUE(outbox.messages[0].waiting);

    EXPECT_EQ(SendSmtp(), 1);
    EXPECT_EQ(outbox.sent, (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(outbox.copies, (QList<QByteArray>{"b", "a"}));
    EXPECT_TRUE(outbox.messages.isEmpty());

    outbox.journalPath.clear();
    Fill({{"c"}});
    outbox.saveFailures = 1;
    EXPECT_EQ(SendSmtp(), 1);
    EXPECT_EQ(SendSmtp(), 1);
    EXPECT_EQ(outbox.sent.count("c"), 1);
    EXPECT_FALSE(outbox.messages[0].waiting);
}

// The outbox could not be updated (or the process died before): the next run sends nothing
// twice, and two equal messages are still told apart.
TEST_F(SendQueueTest, AcceptedMessagesAreNotSentAgainWhenTheOutboxKeptThem)
{
    Fill({{"x"}, {"same"}, {"same"}});
    outbox.failingSends = {"x"};
    EXPECT_EQ(SendSmtp(), 0);
    outbox.messages.removeFirst();  // the user deleted the failing one
    outbox.removeOk = false;
    EXPECT_EQ(SendSmtp(), 1);
    EXPECT_EQ(outbox.sent, (QList<QByteArray>{"same", "same"}));
    Fill({{"same"}, {"same"}, {"new"}});
    outbox.removeOk = true;
    EXPECT_EQ(SendSmtp(), 1);
    EXPECT_EQ(outbox.sent, (QList<QByteArray>{"same", "same", "new"}));
    EXPECT_EQ(outbox.copies, (QList<QByteArray>{"same", "same", "new"}));
    EXPECT_TRUE(outbox.messages.isEmpty());
    EXPECT_FALSE(JournalExists());
}

// The attachment-delivery step stops the run before the message goes.
TEST_F(SendQueueTest, DeliveryRefusalStopsBeforeTheMessage)
{
    Fill({{"a"}, {"b"}});
    outbox.deliveryAnswer = 0;
    EXPECT_EQ(SendSmtp(), 0);
    EXPECT_TRUE(outbox.sent.isEmpty());
    EXPECT_EQ(outbox.Ids(), (QStringList{"a", "b"}));
    EXPECT_EQ(RunCalls(), (QStringList{"close", "remove ", "purge"}));
}

// ---- The journal file ----

// A cut last line (a killed write) is skipped; the lines of removed messages go, the others stay.
TEST(SendJournalTest, ReadsWhatAKilledWriteLeftAndKeepsOnlyUnremovedMessages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sendq.pnd"_s);
    {
        CSendJournal journal;
        journal.Load(path);
        ASSERT_TRUE(journal.NoteAccepted("aa#1", -1));
        ASSERT_TRUE(journal.NoteCopyStored("aa#1"));
        ASSERT_TRUE(journal.NoteAccepted("bb#1", 0));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("bb#1\t");
    file.close();
    CSendJournal journal;
    journal.Load(path);
    EXPECT_TRUE(journal.WasAccepted("aa#1", -1));
    EXPECT_TRUE(journal.CopyStored("aa#1"));
    EXPECT_TRUE(journal.WasAccepted("bb#1", 0));
    EXPECT_FALSE(journal.WasAccepted("bb#1", 1));
    EXPECT_FALSE(journal.CopyStored("bb#1"));
    journal.Finish({"aa#1"});
    CSendJournal again;
    again.Load(path);
    EXPECT_FALSE(again.AnyAccepted("aa#1"));
    EXPECT_TRUE(again.WasAccepted("bb#1", 0));
    again.Finish({"bb#1"});
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
