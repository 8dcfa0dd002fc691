// The frame's IMAP4 paths against a Dovecot on loopback, with the real client, monitor and
// queue: both receive bodies in header and bodies mode, a receive cut inside a FETCH, a flag
// change queued while a receive runs and carried out afterwards (also after a first try that
// could not reach the server), the online folder and message operations, checked with Dovecot's
// administration tool, and a reread that empties a folder and fetches its mailbox again.

#include "frame_fakes.h"

#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "foundation/temporary_data_folder.h"
#include "mail/account_flags.h"
#include "shell/frame_messages.h"
#include "shell/imap_frame_steps.h"
#include "shell/imap_queueing.h"
#include "support/cutting_proxy.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/imap_client.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_monitor.h"
#include "transport/imap_response.h"
#include "transport/worker_threads.h"
#include "support/scoped_install.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Frame-Imap-5"_s;

QMap<int, int> EachOnce(int first, int count)
{
    QMap<int, int> counts;
    for (int i = first; i < first + count; ++i)
        counts[i] = 1;
    return counts;
}

// The message list showing one folder. Moving its messages to the trash and purging them are
// the list's work: here every entry goes, and the purge leaves the folder empty with its IMAP4
// state kept.
class ShownFolder : public ImapFrameViews {
public:
    QString folder;
    int movedToTrash = 0;
    QString ListFolderPath() override { return folder; }
    bool ListExists() override { return true; }
    bool ListHasMessages() override { return TheMailManager().CountFolderMessages(folder, nullptr) > 0; }
    bool MoveAllToTrash(const QString&) override
    {
        ++movedToTrash;
        return true;
    }
    bool PurgeDeletedMessages(const QString& shown) override
    {
        QFile::remove(GetIndexPath(shown));
        QFile::remove(GetMailboxPath(shown));
        return QFile(shown).open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
};

class FrameImapDovecot : public FrameFixture {
protected:
    static void SetUpTestSuite()
    {
        if (!peers::DovecotServer::CanRunImap(&dovecotError_))
            return;
        dovecot_ = new peers::DovecotServer(peers::DovecotLayout::MaildirSlash);
        if (!dovecot_->Start(&dovecotError_)) {
            delete dovecot_;
            dovecot_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete dovecot_;
        dovecot_ = nullptr;
    }
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (!peers::DovecotServer::CanRunImap(nullptr))
            GTEST_SKIP() << dovecotError_.toStdString();
        ASSERT_NE(dovecot_, nullptr) << dovecotError_.toStdString();
        static std::atomic<int> users{0};
        user = u"frameimap%1"_s.arg(++users);
        ASSERT_TRUE(dovecot_->AddUser(user, kPassword));
        jobs.deleteAfterReceive = 0;
        jobs.currentAccount = 0;
        jobs.flags = kFlagImap4;
        SetFrameServices(&jobs);
        SetPop3Sessions(nullptr);
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->inUse = 1;
        slot->accountName = u"IMAP4"_s;
        slot->receiveServer = u"127.0.0.1"_s;
        slot->receivePort = dovecot_->ImapPort();
        slot->userId = user;
        slot->password = kPassword;
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
        QDir().mkpath(Account());
        withoutViews_.frame = frame.get();
        platform::SetMainFrameReceiver(&withoutViews_);
    }
    void TearDown() override
    {
        platform::SetMainFrameReceiver(frame.get());
        TheImapMonitor().ClearQueue(false);
        TheImapMonitor().StopAll();
        TheAccountManager().SetAccountFlag(0, false, kFlagImap4 | kFlagImapFetchBodies);
        ReceiveJobFlag = 0;
        CommunicatingFlag = 0;
        ImapOnlineOperationFlag = 0;
        FrameFixture::TearDown();
    }

    QString Account() const { return TheAccountManager().GetAccountFolderPath(0); }
    QString Folder(const QString& name) const { return Account() + name + u".ctx"_s; }
    QString Inbox() const { return Account() + u"受信.ctx"_s; }
    // The local folder that mirrors a server mailbox, as the folder list makes it.
    QString RemoteFolder(const QString& name) const
    {
        const QString folder = Folder(name);
        QDir().mkpath(folder.chopped(4));
        QFile(folder).open(QIODevice::WriteOnly);
        WriteImapFolderRemoteFlag(folder, true);
        return folder;
    }
    void FillMailbox(const QString& name, int first, int count, int bytes = 300)
    {
        if (name != u"INBOX"_s) {
            QString error;
            ASSERT_TRUE(dovecot_->CreateMailbox(user, name, &error)) << error.toStdString();
        }
        for (int i = first; i < first + count; ++i)
            ASSERT_GT(dovecot_->AppendMessage(user, name, peers::MakeTestMessage(i, bytes)), 0u);
    }
    int Receive(bool inlineRun)
    {
        std::unique_ptr<CComInfo> job(jobs.NewAccountInfo(0));
        if (!job)
            return -1;
        job->options.keepReceivedSource = 0;
        if (inlineRun)
            return frame->ReceiveImapAccountInline(job.get(), 1, nullptr, nullptr);
        // The thread body on a thread of its own, as the receive thread runs it.
        std::atomic<int> result{-1};
        std::thread receive([&] { result = frame->ReceiveImapAccount(job.get(), 1, nullptr, 0); });
        PumpUntil([&] { return result != -1; });
        receive.join();
        return result;
    }
    // The commands the monitor's session of the account sent so far.
    QString SessionLog()
    {
        CImapManeger* session = TheImapMonitor().GetSession(0);
        const QString log = session ? session->SessionCommandLog() : QString();
        TheImapMonitor().ReleaseSession(0);
        return log;
    }
    bool Queued()
    {
        int kind = 0;
        return TheImapMonitor().PeekFirst(kind) != nullptr;
    }
    static void ReceiveRuns(bool runs)
    {
        CommunicatingFlag = runs ? 1 : 0;
        ReceiveJobFlag = runs ? 1 : 0;
    }

    static inline peers::DovecotServer* dovecot_ = nullptr;
    static inline QString dovecotError_;
    QString user;
    WithoutViews withoutViews_;
    TemporaryDataFolder data;
    TableJobServices jobs;
    const ScopedSetting<AccountTableSlot> slot_{*TheAccountManager().Slot(0)};
    const ScopedSetting<int> online_{EnImap4Online, 1}, setFlags_{EnSetMflag, 1}, backup_{MakeReceiveBackupFile, 0},
        warning_{ReadCountForWarning, 1000000}, collectLog_{CollectLog, 1};
};

// ---- Receive bodies

TEST_F(FrameImapDovecot, BothReceiveBodiesStoreEachMessageOnceInHeaderAndBodiesMode)
{
    const struct {
        const char* name;
        bool inlineRun;
        bool bodies;
    } cases[] = {
        {"thread, headers", false, false},
        {"thread, bodies", false, true},
        {"inline, headers", true, false},
        {"inline, bodies", true, true},
    };
    int first = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TheAccountManager().SetAccountFlag(0, c.bodies, kFlagImapFetchBodies);
        FillMailbox(u"INBOX"_s, first, 6, 2500);
        EXPECT_EQ(Receive(c.inlineRun), 1) << SessionLog().toStdString();
        EXPECT_EQ(peers::CountStoredTestMessages(Inbox()), EachOnce(1, first + 5));
        EXPECT_EQ(Receive(c.inlineRun), 1);
        EXPECT_EQ(peers::CountStoredTestMessages(Inbox()), EachOnce(1, first + 5));
        EXPECT_EQ(CommunicatingFlag.load(), 0);
        // The thread body's client is its own; the inline body runs on the monitor's session.
        EXPECT_EQ(SessionLog().contains(u"SELECT \"INBOX\""_s), c.inlineRun);
        first += 6;
    }
}

TEST_F(FrameImapDovecot, AReceiveCutInsideAFetchTakesTheRestOnTheNextRun)
{
    TheAccountManager().SetAccountFlag(0, true, kFlagImapFetchBodies);
    peers::CuttingProxy proxy(dovecot_->ImapPort());
    ASSERT_TRUE(proxy.Start());
    TheAccountManager().Slot(0)->receivePort = proxy.Port();
    const struct {
        const char* name;
        bool inlineRun;
        int first;
    } cases[] = {{"thread", false, 1}, {"inline", true, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillMailbox(u"INBOX"_s, c.first, 20, 4096);
        proxy.CutAfterServerBytes(30000);
        EXPECT_EQ(Receive(c.inlineRun), 0);
        const QMap<int, int> stored = peers::CountStoredTestMessages(Inbox());
        EXPECT_LT(stored.size(), c.first + 19);
        for (const int count : stored)
            EXPECT_EQ(count, 1);
        proxy.Disarm();
        // The failed receive forgot nothing the slot stores: the next one logs on again.
        EXPECT_EQ(Receive(c.inlineRun), 1) << SessionLog().toStdString();
        EXPECT_EQ(peers::CountStoredTestMessages(Inbox()), EachOnce(1, c.first + 19));
    }
}

// ---- The queue

TEST_F(FrameImapDovecot, AFlagChangeAskedForDuringAReceiveReachesTheServerAfterIt)
{
    FillMailbox(u"Work"_s, 1, 3);
    const QString work = Folder(u"Work"_s);

    // Asked twice while a receive runs: waits once.
    ReceiveRuns(true);
    EXPECT_EQ(frame->UpdateImapFlagsOnline(false, work, {u"2"_s}, ImapFlagFlagged, true), 1);
    // The second as the message list asks: a message posted to the frame, then the monitor's
    // announcement, which finds the receive still running.
    ASSERT_TRUE(platform::PostFrameMessage(WM_IMAP_ONLINE_OPERATION, kImapAddFlagsBit | ImapFlagFlagged,
                                           reinterpret_cast<qintptr>(new QStringList{work, u"2"_s})));
    ASSERT_TRUE(platform::PostFrameMessage(WM_SEND_IMAP_FLAGS, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Queued()) << "nothing is carried out while the receive runs";
    EXPECT_EQ(dovecot_->MessageFlags(user, u"Work"_s, 2), QString());
    ReceiveRuns(false);

    // The server cannot be reached at the first try: the record waits for the next.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 nowhere = closed.serverPort();
    closed.close();
    TheAccountManager().Slot(0)->receivePort = nowhere;
    frame->OnImapFlagsChanged();
    EXPECT_TRUE(Queued());
    EXPECT_EQ(dovecot_->MessageFlags(user, u"Work"_s, 2), QString());

    TheAccountManager().Slot(0)->receivePort = dovecot_->ImapPort();
    frame->OnImapFlagsChanged();
    EXPECT_FALSE(Queued());
    EXPECT_EQ(dovecot_->MessageFlags(user, u"Work"_s, 2), u"\\Flagged"_s);
    EXPECT_EQ(dovecot_->MessageFlags(user, u"Work"_s, 1), QString());
    EXPECT_EQ(SessionLog().count(u"UID STORE"_s), 1) << SessionLog().toStdString();

    // Not busy: the change goes out at once, and a removal too.
    frame->OnImapOnlineCommand3(ImapFlagFlagged, {work, u"2"_s});
    EXPECT_EQ(dovecot_->MessageFlags(user, u"Work"_s, 2), QString());
}

// ---- Online folder and message operations

TEST_F(FrameImapDovecot, FoldersAreCreatedRenamedAndDeletedWithTheirChildren)
{
    // The mailbox's attributes as the server lists them: made as a parent it holds no messages.
    int attributes = -1;
    ASSERT_EQ(frame->CreateImapFolderOnline(Folder(u"Top"_s), true, &attributes), 1) << SessionLog().toStdString();
    EXPECT_EQ(attributes & ImapListNoSelect, ImapListNoSelect);
    attributes = -1;
    ASSERT_EQ(frame->CreateImapFolderOnline(Account() + u"Top/Child.ctx"_s, false, &attributes), 1);
    EXPECT_EQ(attributes & ImapListNoSelect, 0);
    QString error;
    ASSERT_TRUE(dovecot_->CreateMailbox(user, u"Top/Child/Grand"_s, &error));
    EXPECT_TRUE(dovecot_->MailboxNames(user).contains(u"Top/Child"_s));

    frame->RenameImapFolderOnline(Folder(u"名前"_s), Folder(u"Top"_s));
    QStringList names = dovecot_->MailboxNames(user);
    EXPECT_TRUE(names.contains(u"名前/Child/Grand"_s)) << names.join(u'|').toStdString();
    EXPECT_FALSE(names.contains(u"Top"_s));

    frame->DeleteImapFolderOnline(0, Folder(u"名前"_s));
    names = dovecot_->MailboxNames(user);
    EXPECT_EQ(names, QStringList{u"INBOX"_s}) << names.join(u'|').toStdString();
}

TEST_F(FrameImapDovecot, MessagesMoveBetweenFoldersAndServerCopiesGoByTheirIdentity)
{
    FillMailbox(u"Work"_s, 1, 5);
    QString error;
    ASSERT_TRUE(dovecot_->CreateMailbox(user, u"Dest"_s, &error));
    EXPECT_EQ(frame->MoveOrCopyImapMessagesOnline(RemoteFolder(u"Work"_s), {u"4"_s, u"2"_s, u"3"_s},
                                                  RemoteFolder(u"Dest"_s), true),
              1)
        << SessionLog().toStdString();
    EXPECT_EQ(dovecot_->MessageUids(user, u"Work"_s), (QList<quint32>{1, 5}));
    EXPECT_EQ(dovecot_->MessageUids(user, u"Dest"_s).size(), 3);

    // A stored copy saved again: its server copy is found by the program's identity field.
    jobs.remoteImap = true;
    const QByteArray saved = "X-Korvi-MessageId: <saved.1@korvi>\r\n" + peers::MakeTestMessage(9, 300);
    const quint32 uid = dovecot_->AppendMessage(user, u"Dest"_s, saved);
    ASSERT_GT(uid, 0u);
    frame->DeleteServerCopies(RemoteFolder(u"Dest"_s), u"<saved.1@korvi>"_s);
    const QList<quint32> left = dovecot_->MessageUids(user, u"Dest"_s);
    EXPECT_FALSE(left.contains(uid)) << SessionLog().toStdString();
    EXPECT_EQ(left.size(), 3);
}

TEST_F(FrameImapDovecot, ARereadEmptiesTheFolderAndFetchesTheMailboxAgain)
{
    FillMailbox(u"Work"_s, 1, 3);
    ShownFolder list;
    list.folder = RemoteFolder(u"Work"_s);
    const ScopedInstall installedViews(SetImapFrameViews, &list);
    frame->DoImapFolderOperation(list.folder);
    ASSERT_EQ(peers::CountStoredTestMessages(list.folder), EachOnce(1, 3)) << SessionLog().toStdString();
    ASSERT_NE(ReadImapFolderUidValidity(list.folder), 0u);

    boxes.queueAnswer(platform::IDYES);
    frame->RereadImapFolder();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(list.movedToTrash, 1);
    EXPECT_EQ(ReadImapFolderUidCurrent(list.folder), 0u);
    EXPECT_EQ(ReadImapFolderUidValidity(list.folder), 0u);
    EXPECT_TRUE(peers::CountStoredTestMessages(list.folder).isEmpty());

    // The reread request posted to the frame opens the folder again.
    QCoreApplication::processEvents();
    EXPECT_EQ(peers::CountStoredTestMessages(list.folder), EachOnce(1, 3)) << SessionLog().toStdString();
    EXPECT_NE(ReadImapFolderUidValidity(list.folder), 0u);
}

}  // namespace
