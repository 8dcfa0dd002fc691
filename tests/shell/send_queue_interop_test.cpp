// The queued send of an outbox against a real Postfix on 127.0.0.1, which delivers into the mbox
// of a throw-away Dovecot user; the messages are queued in the outbox of a data folder of their
// own and sent by the frame's send body, threaded and inline, with the program's own outbox
// services. Each fault is followed by a second run, after which nothing was delivered twice and
// nothing lost: a message is either delivered once with one copy in the sent folder, or still in
// the outbox.
#include "frame_fakes.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/outbox_services.h"
#include "support/child_process.h"
#include "support/cutting_proxy.h"
#include "support/send_test_account.h"
#include "transport/division_manager.h"
#include "transport/send_journal.h"
#include "transport/worker_threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString User = peers::SendTestRecipient.name;
const QString Recipient = u"Taro <taro@example.test>"_s;
// Postfix takes mail only for its test mailboxes: this recipient is refused at RCPT TO.
const QString RefusedRecipient = u"nobody@example.com"_s;

using Servers = peers::DeliveringServers;

// The worker thread's bodies: the frame's queued-send bodies, by the kind the test sets.
class FrameBodies : public JobBodies {
public:
    std::atomic<int> flags{0};
    int AccountFlags(int) override { return flags; }
    int ReceiveAccount(CComInfo*, int, int*, int*) override { return 1; }
    int SendComposedPlugin(CComInfo*, int*) override { return 0; }
    int PostComposedNntp(CComInfo*) override { return 0; }
    int PostComposedBoard(CComInfo*) override { return 0; }
    int SendComposedSmtp(CComInfo*) override { return 0; }
    int SendQueuePlugin(CComInfo* job, int* handled) override { return TheMainFrame()->SendQueuePlugin(job, handled); }
    int PostQueueNntp(CComInfo* job) override { return TheMainFrame()->PostQueueNntp(job); }
    int PostQueueBoard(CComInfo* job) override { return TheMainFrame()->PostQueueBoard(job); }
    int SendQueueSmtp(CComInfo* job) override { return TheMainFrame()->SendQueueSmtp(job); }
    int AutoForwardBody(CComInfo*) override { return 0; }
    int ReservedSendBody(CComInfo*) override { return 0; }
};

// The outbox services of the program, with the attachment-delivery step's answers scripted.
class ScriptedDeliveryOutbox : public CMailOutboxServices {
public:
    QList<int> deliveryAnswers;  // taken one per message; 1 once they run out
    int DeliverAttachments(CComInfo* job) override
    {
        if (deliveryAnswers.isEmpty())
            return CMailOutboxServices::DeliverAttachments(job);
        return deliveryAnswers.takeFirst();
    }
};

// A plug-in that sends the messages it takes by handing them to nobody: it keeps their texts.
class ScriptedPlugin : public QueuePostServices {
public:
    QList<int> answers;
    QList<QByteArray> taken;
    bool OpenPostingSession(CComInfo*, CSendProgress*) override { return false; }
    bool PostArticle(CComInfo*, const QByteArray&, CSendProgress*) override { return false; }
    void CloseSession(CComInfo*) override {}
    int LoadBoardList(CComInfo*) override { return 0; }
    bool AnyBoardMarkedForReading() override { return false; }
    bool PostToBoard(CComInfo*, const QByteArray&, CWebProgress*) override { return false; }
    void FreeBoardList() override {}
    int DispatchPluginEvent(int, int, const QByteArray& text, CComInfo*) override
    {
        const int answer = answers.isEmpty() ? 0 : answers.takeFirst();
        if (answer == 1)
            taken << text;
        return answer;
    }
};

// Prints the decoded subject and the body's lines of the message in the file.
const QString PythonReader
    = uR"(import sys, email
from email.header import decode_header, make_header
m = email.message_from_binary_file(open(sys.argv[1], 'rb'))
print(str(make_header(decode_header(m['Subject']))))
sys.stdout.write(m.get_payload(decode=True).decode(m.get_content_charset()).replace('\r\n', '\n'))
)"_s;

// Division on, for the test recipient, in pieces of 45 characters.
class ScopedDivision {
public:
    ScopedDivision()
        : enabled_(EnDivPat), address_(TheDivManager().addressTexts[0]), size_(TheDivManager().pieceSizes[0])
    {
        EnDivPat = 1;
        TheDivManager().addressTexts[0] = u"taro@example.test"_s;
        TheDivManager().pieceSizes[0] = 45;
    }
    ~ScopedDivision()
    {
        EnDivPat = enabled_;
        TheDivManager().addressTexts[0] = address_;
        TheDivManager().pieceSizes[0] = size_;
    }

private:
    int enabled_;
    QString address_;
    qint32 size_;
};

class SendQueueInterop : public ::testing::Test {
protected:
    static constexpr const char* NeedsRoot = "Postfix and Dovecot run their services as other users and need root";
    static inline Servers* servers = nullptr;

    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        QString error;
        servers = peers::StartSendTestServers(&error);
        ASSERT_NE(servers, nullptr) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << NeedsRoot;
        ASSERT_NE(servers, nullptr);
        ASSERT_NE(servers->postfix, nullptr);
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(servers->postfix->WaitForIdle());
        deliveriesBefore_ = servers->postfix->DeliveryCount();
        mailboxBefore_ = servers->dovecot.MailboxMessageCount(User);
        ASSERT_TRUE(peers::PrepareSendAccount(data_.path(), servers->postfix->SmtpPort()));
        previousModal_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            boxes_ << request.text;
            return platform::DefaultAnswer(request.flags);
        });
        previousOutbox_ = SetOutboxServices(&outbox_);
        previousBodies_ = SetJobBodies(&bodies_);
        previousPost_ = SetQueuePostServices(&plugin_);
        TimerActionFlag = 0;
        frame_ = std::make_unique<CMainFrame>();
        WorkerThreadSwitch = 1;
        job_ = peers::MakeSendJob();
        ASSERT_NE(job_, nullptr);
    }
    void TearDown() override
    {
        if (::geteuid() != 0)
            return;
        WaitForJobThreads();
        QCoreApplication::processEvents();
        frame_.reset();
        platform::SetFileFaultHook({});
        SetOutboxServices(previousOutbox_);
        SetJobBodies(previousBodies_);
        SetQueuePostServices(previousPost_);
        platform::SetModalHook(previousModal_);
        WorkerThreadSwitch = 1;
        SendJobFlag = 0;
        EndBusy(true);
    }

    void Queue(int n, const QString& to = Recipient) { ASSERT_TRUE(peers::QueueTestMessage(*job_, n, to)); }

    // One queued send of the account's outbox, on a worker thread or inline; its result (the
    // threaded start's, which is 1 once the thread ran).
    int Send(bool threaded)
    {
        WorkerThreadSwitch = threaded ? 1 : 0;
        std::unique_ptr<CComInfo> job = peers::MakeSendJob();
        if (!job)
            return -1;
        const int result = frame_->StartSend(std::move(job));
        if (threaded)
            PumpUntil([] { return SendJobFlag == 0; }, 60000);
        WorkerThreadSwitch = 1;
        return result;
    }

    // The test messages delivered since the test began, by token, once Postfix has delivered
    // expected of them.
    QMap<int, int> Delivered(int expected)
    {
        servers->postfix->WaitForDeliveries(deliveriesBefore_ + expected, 20000);
        servers->postfix->WaitForIdle();
        QMap<int, int> counts;
        const QList<QByteArray> messages = servers->dovecot.ReadMailbox(User);
        for (qsizetype i = mailboxBefore_; i < messages.size(); ++i) {
            for (const int token : peers::TestTokensIn(messages[i]))
                ++counts[token];
        }
        return counts;
    }
    QList<QByteArray> DeliveredMessages() { return servers->dovecot.ReadMailbox(User).mid(mailboxBefore_); }
    QMap<int, int> Copies() const { return peers::CountFolderTestMessages(job_->sentFolder); }
    QMap<int, int> Outbox() const { return peers::CountFolderTestMessages(job_->outboxFolder); }
    int Waiting() const
    {
        int waiting = 0;
        TheMailManager().CountFolderMessages(job_->outboxFolder, &waiting);
        return waiting;
    }
    bool JournalLeft() const
    {
        return QFile::exists(job_->accountFolder + u'/' + QString::fromLatin1(kSendJournalName));
    }
    static QMap<int, int> Once(std::initializer_list<int> tokens)
    {
        QMap<int, int> counts;
        for (const int token : tokens)
            counts[token] = 1;
        return counts;
    }

    QTemporaryDir data_;
    std::unique_ptr<CComInfo> job_;
    std::unique_ptr<CMainFrame> frame_;
    ScriptedDeliveryOutbox outbox_;
    FrameBodies bodies_;
    ScriptedPlugin plugin_;
    QStringList boxes_;
    int deliveriesBefore_ = 0;
    qsizetype mailboxBefore_ = 0;
    OutboxServices* previousOutbox_ = nullptr;
    JobBodies* previousBodies_ = nullptr;
    QueuePostServices* previousPost_ = nullptr;
    platform::ModalHook previousModal_;
};

// ---- A run of the waiting messages ----

// Threaded and inline: each waiting message is delivered once, whole, with one copy in the sent
// folder; the read message is skipped and is all the outbox keeps.
TEST_F(SendQueueInterop, SendsEachWaitingMessageOnceThreadedAndInline)
{
    for (const bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        const int base = threaded ? 0 : 10;
        for (int n = 1; n <= 4; ++n)
            Queue(base + n);
        ASSERT_TRUE(TheMailManager().MarkMessagesRead(job_->outboxFolder, {2}));
        const int deliveredBefore = int(Delivered(0).size());
        EXPECT_EQ(Send(threaded), 1);
        const QMap<int, int> delivered = Delivered(deliveredBefore + 3);
        for (const int n : {1, 2, 4})
            EXPECT_EQ(delivered.value(base + n), 1) << base + n;
        EXPECT_EQ(delivered.value(base + 3), 0);
        EXPECT_EQ(Outbox(), Once({base + 3}));
        EXPECT_EQ(Waiting(), 0);
        for (const int n : {1, 2, 4})
            EXPECT_EQ(Copies().value(base + n), 1) << base + n;
        EXPECT_FALSE(JournalLeft());
        // Leave the outbox empty for the next round.
        ASSERT_TRUE(TheMailManager().WriteFolderStatus(job_->outboxFolder, QString()));
        ASSERT_TRUE(TheMailManager().WriteIndexFileLocked(GetIndexPath(job_->outboxFolder), QString(), false));
    }
    // What arrived is the message as queued: Python's email package reads its subject and body.
    const QList<QByteArray> messages = DeliveredMessages();
    ASSERT_FALSE(messages.isEmpty());
    const QString path = data_.filePath(u"first.eml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(messages.first());
    file.close();
    QByteArray output;
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, PythonReader, path}, QString(), &output, nullptr));
    EXPECT_EQ(QString::fromUtf8(output), u"送信テスト 1\n本文です。\nsend-test-1\n"_s);
}

// ---- Faults, each followed by a second run ----

// Postfix refuses the third of five (its recipient): the first two went and left the outbox, the
// rest stay waiting. The user sets the refused one aside; the second run sends the last two.
TEST_F(SendQueueInterop, RefusedThirdMessageKeepsTheRestForTheNextRun)
{
    for (int n = 1; n <= 5; ++n)
        Queue(n, n == 3 ? RefusedRecipient : Recipient);
    EXPECT_EQ(Send(true), 1);
    EXPECT_EQ(Delivered(2), Once({1, 2}));
    EXPECT_EQ(Outbox(), Once({3, 4, 5}));
    EXPECT_EQ(Waiting(), 3);
    EXPECT_EQ(Copies(), Once({1, 2}));

    ASSERT_TRUE(TheMailManager().MarkMessagesRead(job_->outboxFolder, {0}));
    EXPECT_EQ(Send(true), 1);
    EXPECT_EQ(Delivered(4), Once({1, 2, 4, 5}));
    EXPECT_EQ(Outbox(), Once({3}));
    EXPECT_EQ(Copies(), Once({1, 2, 4, 5}));
    EXPECT_FALSE(JournalLeft());
}

// The sent folder's disk is full: every message went, none got its copy, so all stay in the
// outbox; the second run sends nothing again and stores the copies.
TEST_F(SendQueueInterop, FullDiskForTheCopiesSendsNothingTwice)
{
    for (int n = 1; n <= 3; ++n)
        Queue(n);
    const QString sentBase = job_->sentFolder.chopped(4);
    platform::SetFileFaultHook([sentBase](platform::FileOp op, const QString& path) {
        return op == platform::FileOp::Write && path.startsWith(sentBase);
    });
    EXPECT_EQ(Send(false), 1);
    platform::SetFileFaultHook({});
    EXPECT_EQ(Delivered(3), Once({1, 2, 3}));
    EXPECT_TRUE(Copies().isEmpty());
    EXPECT_EQ(Outbox(), Once({1, 2, 3}));
    EXPECT_TRUE(JournalLeft());

    EXPECT_EQ(Send(true), 1);
    EXPECT_EQ(Delivered(3), Once({1, 2, 3}));
    EXPECT_EQ(Copies(), Once({1, 2, 3}));
    EXPECT_TRUE(Outbox().isEmpty());
    EXPECT_FALSE(JournalLeft());
}

// The attachment-delivery step stops the run at the second message (cancelled, or its error was
// shown); the second run sends the rest.
TEST_F(SendQueueInterop, StoppedAttachmentDeliveryLeavesTheRestWaiting)
{
    for (int n = 1; n <= 3; ++n)
        Queue(n);
    outbox_.deliveryAnswers = {1, 0};
    EXPECT_EQ(Send(false), 0);
    EXPECT_EQ(Delivered(1), Once({1}));
    EXPECT_EQ(Outbox(), Once({2, 3}));
    EXPECT_EQ(Send(true), 1);
    EXPECT_EQ(Delivered(3), Once({1, 2, 3}));
    EXPECT_EQ(Copies(), Once({1, 2, 3}));
    EXPECT_TRUE(Outbox().isEmpty());
}

// A plug-in account whose plug-in takes the first two messages, then declines (0) or refuses (2):
// what it took never goes again; after a decline the thread sends the rest through Postfix,
// after a refusal the second run does.
TEST_F(SendQueueInterop, PluginTakingSomeMessagesNeverHandsThemBack)
{
    for (const int last : {0, 2}) {
        SCOPED_TRACE(last);
        const int base = last * 10;
        for (int n = 1; n <= 4; ++n)
            Queue(base + n);
        plugin_.answers = {1, 1, last};
        plugin_.taken.clear();
        bodies_.flags = kFlagPlugin;
        const int deliveredBefore = int(Delivered(0).size());
        EXPECT_EQ(Send(true), 1);
        bodies_.flags = 0;
        if (last != 0) {
            EXPECT_EQ(Send(true), 1);
        }
        QMap<int, int> all = Delivered(deliveredBefore + 2);
        for (const QByteArray& text : std::as_const(plugin_.taken)) {
            for (const int token : peers::TestTokensIn(text))
                ++all[token];
        }
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(all.value(base + n), 1) << base + n;
            EXPECT_EQ(Copies().value(base + n), 1) << base + n;
        }
        EXPECT_EQ(plugin_.taken.size(), 2);
        EXPECT_TRUE(Outbox().isEmpty());
    }
}

// Prints, for each message of the mbox, its decoded subject and its body's text.
const QString PythonMboxReader
    = uR"(import sys, mailbox
from email.header import decode_header, make_header
for m in mailbox.mbox(sys.argv[1]):
    print(str(make_header(decode_header(m['Subject']))))
    print(m.get_payload(decode=True).decode(m.get_content_charset()).replace('\r\n', '\n'), end='|\n')
)"_s;

// A message divided for a mobile recipient into three parts; the connection is cut inside the
// second part's text. The next run sends only the parts that did not arrive, then stores the
// whole copy with the summary subject.
TEST_F(SendQueueInterop, DividedMessageCutInItsSecondPartResumesThere)
{
    peers::CuttingProxy proxy(servers->postfix->SmtpPort());
    ASSERT_TRUE(proxy.Start());
    TheAccountManager().Slot(0)->smtpPort = proxy.Port();
    const ScopedDivision division;
    const QString body = u"一二三四五六七八九十一二三四五六七八九十\r\n"_s.repeated(5);
    ASSERT_TRUE(peers::QueueTestMessage(*job_, 1, Recipient, u"分割テスト #[1/3...3/3]"_s, body));
    proxy.CutInsideClientCommand("DATA", 2, 20);
    Send(true);
    EXPECT_EQ(proxy.CutCount(), 1);
    servers->postfix->WaitForDeliveries(deliveriesBefore_ + 1);
    EXPECT_EQ(DeliveredMessages().size(), 1);
    EXPECT_EQ(Outbox(), Once({1}));
    EXPECT_TRUE(JournalLeft());

    EXPECT_EQ(Send(true), 1);
    servers->postfix->WaitForDeliveries(deliveriesBefore_ + 3);
    ASSERT_TRUE(servers->postfix->WaitForIdle());
    const QList<QByteArray> messages = DeliveredMessages();
    ASSERT_EQ(messages.size(), 3);
    const QString path = data_.filePath(u"parts.mbox"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray& message : messages)
        file.write("From hanako@example.org Thu Jan  1 00:00:00 2026\n" + message
                   + (message.endsWith('\n') ? "\n" : "\n\n"));
    file.close();
    QByteArray output;
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, {u"-c"_s, PythonMboxReader, path}, QString(), &output, nullptr));
    const QStringList read = QString::fromUtf8(output).split(u"|\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(read.size(), 3) << output.constData();
    QString joined;
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(read[k].startsWith(u"分割テスト [%1/3]\n"_s.arg(k + 1))) << read[k].toStdString();
        joined += read[k].section(u'\n', 1);
    }
    QString expectedBody = body + u"send-test-1\r\n"_s;
    expectedBody.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(joined.remove(u'\n'), expectedBody.remove(u'\n'));
    EXPECT_EQ(Copies(), Once({1}));
    CMailManeger manager;
    FolderIndexRecord record;
    const QString copy
        = manager.ReadMessageText(job_->sentFolder, 0, manager.ReadFolderIndex(job_->sentFolder), &record);
    EXPECT_EQ(record.lines[FolderIndexRecord::Subject], u"分割テスト #[1/3...3/3]"_s);
    EXPECT_TRUE(copy.contains(u"一二三四五六七八九十\r\n一二三四五六七八九十"_s));
    EXPECT_TRUE(Outbox().isEmpty());
    EXPECT_FALSE(JournalLeft());
}

// ---- A killed process ----

// The probe is killed after messages were accepted: before a copy was stored, and between the
// outbox's index and status rewrites. The run that follows, each time to its end, sends nothing
// twice, stores one copy of each and leaves the outbox empty.
TEST_F(SendQueueInterop, KilledSendLosesNothingAndSendsNothingTwice)
{
    struct KillPoint {
        const char* point;
        int n;
    };
    const KillPoint points[] = {{"copy", 1}, {"copy", 3}, {"hdx", 1}, {"ctx", 1}};
    int base = 0;
    int expected = 0;
    for (const KillPoint& kill : points) {
        SCOPED_TRACE(kill.point + std::to_string(kill.n));
        base += 10;
        QTemporaryDir data;
        ASSERT_TRUE(peers::PrepareSendAccount(data.path(), servers->postfix->SmtpPort()));
        std::unique_ptr<CComInfo> job = peers::MakeSendJob();
        ASSERT_NE(job, nullptr);
        for (int n = 1; n <= 4; ++n)
            ASSERT_TRUE(peers::QueueTestMessage(*job, base + n, Recipient));
        ASSERT_TRUE(TheMailManager().FlushFolderFiles(job->outboxFolder));
        const QStringList arguments{data.path(), QString::number(servers->postfix->SmtpPort())};
        const QString output = data.filePath(u"probe.txt"_s);
        {
            peers::ChildProcess probe;
            QString error;
            ASSERT_TRUE(probe.Start(QString::fromUtf8(KORVI_SEND_QUEUE_PROBE),
                                    arguments + QStringList{QString::fromLatin1(kill.point), QString::number(kill.n)},
                                    {.outputFile = output, .errorFile = output}, &error))
                << error.toStdString();
            ASSERT_TRUE(probe.WaitForExit(60000));
            EXPECT_TRUE(probe.EndedBySignal());
        }
        {
            peers::ChildProcess probe;
            ASSERT_TRUE(probe.Start(QString::fromUtf8(KORVI_SEND_QUEUE_PROBE), arguments,
                                    {.outputFile = output, .errorFile = output}));
            ASSERT_TRUE(probe.WaitForExit(60000));
            QFile text(output);
            text.open(QIODevice::ReadOnly);
            EXPECT_EQ(probe.ExitCode(), 0) << text.readAll().constData();
        }
        expected += 4;
        const QMap<int, int> delivered = Delivered(expected);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(delivered.value(base + n), 1) << base + n;
            EXPECT_EQ(peers::CountFolderTestMessages(job->sentFolder).value(base + n), 1) << base + n;
        }
        EXPECT_TRUE(peers::CountFolderTestMessages(job->outboxFolder).isEmpty());
        EXPECT_FALSE(QFile::exists(job->accountFolder + u'/' + QString::fromLatin1(kSendJournalName)));
    }
    ASSERT_TRUE(peers::PrepareSendAccount(data_.path(), servers->postfix->SmtpPort()));
}

}  // namespace
