// Receiving IMAP4 mail from a real Dovecot on loopback: the INBOX in header and in bodies mode
// stored exactly once and a second receive storing nothing, a new UIDVALIDITY in the INBOX and in
// a synchronised folder, a mailbox of more messages than the selection holds, the chosen
// messages received and deleted, and a connection cut inside a FETCH.
#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "socket_test_server.h"
#include "support/cutting_proxy.h"
#include "support/dovecot_environment.h"
#include "support/dovecot_server.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/pop3_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"imap-Receive-7"_s;

using peers::dovecot;
using peers::dovecotError;

QList<QByteArray> TestMessages(int first, int count, int bytes)
{
    QList<QByteArray> messages;
    for (int i = first; i < first + count; ++i)
        messages.append(peers::MakeTestMessage(i, bytes));
    return messages;
}

// A UTF-8 body as the store keeps it: in transfer form, a dot doubled at the start of a line, the
// end line right behind the last line.
QString StoredBodyForm(const QByteArray& body)
{
    QByteArray form = body;
    form.replace("\r\n.", "\r\n..");
    if (form.startsWith('.'))
        form.prepend('.');
    form += form.endsWith("\r\n") ? ".\r\n" : "\r\n.\r\n";
    return QString::fromUtf8(form);
}

QMap<int, int> EachOnce(int first, int count)
{
    QMap<int, int> counts;
    for (int i = first; i < first + count; ++i)
        counts[i] = 1;
    return counts;
}

class ImapReceiveDovecotBase : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRunImap(nullptr))
            GTEST_SKIP() << dovecotError.toStdString();
        ASSERT_NE(dovecot, nullptr) << dovecotError.toStdString();
        static std::atomic<int> users{0};
        account.user = u"imapuser%1"_s.arg(++users);
        account.password = kPassword;
        account.port = dovecot->ImapPort();
        ASSERT_TRUE(dovecot->AddUser(account.user, account.password));
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
        job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        job->options.keepReceivedSource = 0;
    }
    void TearDown() override { TheAccountManager().SetAccountFlag(0, false, kFlagImap4 | kFlagImapFetchBodies); }

    void Bodies() { TheAccountManager().SetAccountFlag(0, true, kFlagImapFetchBodies); }

    // One receive of the INBOX with its own log-on, on this thread.
    bool Receive(int port = 0)
    {
        CImapManeger client('B');
        // The delimiter is known, as after any earlier session of the account.
        client.delimiterCache = u"/"_s;
        return client.ImapReceiveInboxWithLogin(job.get(), account.host, port ? port : account.port, account.user,
                                                account.password);
    }
    QMap<int, int> Stored(const QString& folder = QString()) const
    {
        return peers::CountStoredTestMessages(folder.isEmpty() ? job->inboxFolder : folder);
    }

    sockettest::SocketSettingsScope socketSettings{0, 100};
    ModalRecorder modals;
    const ScopedSetting<std::atomic<int>> communicating{CommunicatingFlag, 1};
    const ScopedSetting<int> warning{ReadCountForWarning, 1000000};
    const ScopedSetting<int> backupFile{MakeReceiveBackupFile, 0};
    peers::Pop3AccountSettings account;
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;
};
using ImapReceiveDovecot = ImapReceiveDovecotBase;

// 25 messages stored once each; a second receive stores nothing.
void StoresEachOnce(ImapReceiveDovecotBase& test)
{
    ASSERT_TRUE(dovecot->WriteMailbox(test.account.user, TestMessages(1, 25, 4096)));
    EXPECT_TRUE(test.Receive());
    EXPECT_EQ(test.Stored(), EachOnce(1, 25));
    EXPECT_TRUE(test.Receive());
    EXPECT_EQ(test.Stored(), EachOnce(1, 25));
}

// The mailbox gets a new UIDVALIDITY, loses a message and gains one: every message stays stored
// once.
void SurvivesANewUidValidity(ImapReceiveDovecotBase& test)
{
    const QString& user = test.account.user;
    ASSERT_TRUE(dovecot->WriteMailbox(user, TestMessages(1, 10, 2048)));
    ASSERT_TRUE(test.Receive());
    QString error;
    ASSERT_TRUE(dovecot->SetUidValidity(user, u"INBOX"_s, 424242, &error)) << error.toStdString();
    ASSERT_TRUE(dovecot->Expunge(user, u"INBOX"_s, {u"header"_s, u"Message-ID"_s, u"interop.3@"_s}, &error))
        << error.toStdString();
    ASSERT_EQ(dovecot->MailboxMessageCount(user), 9);
    EXPECT_TRUE(test.Receive());
    EXPECT_EQ(test.Stored(), EachOnce(1, 10));
    ASSERT_GT(dovecot->AppendMessage(user, u"INBOX"_s, peers::MakeTestMessage(11, 2048)), 0u);
    EXPECT_TRUE(test.Receive());
    EXPECT_EQ(test.Stored(), EachOnce(1, 11));
}

TEST_F(ImapReceiveDovecot, HeaderModeStoresEachMessageOnce)
{
    StoresEachOnce(*this);
}

TEST_F(ImapReceiveDovecot, BodiesModeStoresEachMessageOnce)
{
    Bodies();
    StoresEachOnce(*this);
}

TEST_F(ImapReceiveDovecot, HeaderModeSurvivesANewUidValidity)
{
    SurvivesANewUidValidity(*this);
}

TEST_F(ImapReceiveDovecot, BodiesModeSurvivesANewUidValidity)
{
    Bodies();
    SurvivesANewUidValidity(*this);
}

TEST_F(ImapReceiveDovecot, MoreMessagesThanTheSelectionHoldsAreEachReceivedOnce)
{
    constexpr int kCount = 12000;
    ASSERT_TRUE(dovecot->WriteMailbox(account.user, TestMessages(1, kCount, 600)));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(Receive());
    EXPECT_EQ(Stored(), EachOnce(1, kCount));
    EXPECT_TRUE(Receive());
    EXPECT_EQ(Stored(), EachOnce(1, kCount));
    RecordProperty("seconds", QString::number(timer.elapsed() / 1000.0).toStdString());
}

TEST_F(ImapReceiveDovecot, TheChosenMessagesAreReceivedOrDeleted)
{
    ASSERT_TRUE(dovecot->WriteMailbox(account.user, TestMessages(1, 4, 1024)));
    const QString listing = job->accountFolder + u"list.ctx"_s;
    ASSERT_TRUE(QDir().mkpath(job->accountFolder + u"list"_s));
    {
        CImapManeger client('B');
        client.delimiterCache = u"/"_s;
        ASSERT_TRUE(client.ImapListInboxForSelection(job.get(), account.host, account.port, account.user,
                                                     account.password, listing));
    }
    CPop3Maneger& selection = ThePop3Manager();
    ASSERT_EQ(selection.SelectionCount(), 4);
    EXPECT_EQ(Stored(listing), EachOnce(1, 4));
    // The UID texts of the listed headers, in listing order.
    CMailManeger& manager = TheMailManager();
    const QString index = manager.ReadFolderIndex(listing);
    QStringList chosen;
    for (int n = 0; n < 4; ++n)
        chosen << manager.GetHeaderValue(manager.ReadMessageText(listing, n, index), u"X-Korvi-Uidl:"_s).trimmed();
    ASSERT_FALSE(chosen.first().isEmpty());
    selection.SetSelectionAction(0, CPop3Maneger::kActionReceive);
    selection.SetSelectionAction(1, CPop3Maneger::kActionDelete);
    selection.SetSelectionAction(2, CPop3Maneger::kActionReceive);
    {
        CImapManeger client('B');
        client.delimiterCache = u"/"_s;
        EXPECT_TRUE(
            client.ImapReceiveSelected(job.get(), chosen, account.host, account.port, account.user, account.password));
    }
    EXPECT_EQ(selection.SelectionCount(), 0);
    QMap<int, int> expected{{1, 1}, {3, 1}};
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(dovecot->MailboxMessageCount(account.user), 3);
    // The chosen ones are in the read store: an INBOX receive takes only message 4.
    EXPECT_TRUE(Receive());
    expected[4] = 1;
    EXPECT_EQ(Stored(), expected);
}

// The INBOX received over IMAP4 holds each message exactly as the same messages received from the
// same server over POP3: every stored text alike, character for character, and each body exactly
// the server's (no line end added before the end line).
TEST_F(ImapReceiveDovecot, BodiesModeStoresTheServersMessagesExactlyAsPop3Does)
{
    Bodies();
    QList<QByteArray> messages = TestMessages(1, 6, 3000);
    messages.append(peers::MakeTestMessage(7, 600).chopped(2));  // ends in a text line, not a blank one
    ASSERT_TRUE(dovecot->WriteMailbox(account.user, messages));
    ASSERT_TRUE(Receive());

    const QString pop3Folder = job->accountFolder + u"pop3.ctx"_s;
    ASSERT_TRUE(QDir().mkpath(pop3Folder.chopped(4)));
    {
        std::unique_ptr<CComInfo> pop3Job = peers::MakePop3Job(account);
        ASSERT_NE(pop3Job, nullptr);
        pop3Job->options.keepReceivedSource = 0;
        pop3Job->inboxFolder = pop3Folder;
        TheAccountManager().SetAccountFlag(0, false, kFlagImap4);
        CPop3Maneger client;
        EXPECT_EQ(
            client.ReceiveAllMail(pop3Job.get(), account.host, dovecot->Pop3Port(), account.user, account.password), 1)
            << client.SessionProtocolLog().toStdString();
    }
    CMailManeger& manager = TheMailManager();
    const auto texts = [&manager](const QString& folder) {
        const QString index = manager.ReadFolderIndex(folder);
        QStringList found;
        for (int n = 0; manager.IsMessageIndexValid(n, index); ++n)
            found << manager.ReadMessageText(folder, n, index);
        return found;
    };
    const QStringList received = texts(job->inboxFolder);
    const QStringList reference = texts(pop3Folder);
    ASSERT_EQ(received.size(), messages.size());
    ASSERT_EQ(reference.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(received[i], reference[i]) << "message " << i + 1;
        const QByteArray& sent = messages[i];
        const QString stored = received[i].mid(received[i].indexOf(u"\r\n\r\n"_s) + 4);
        EXPECT_EQ(stored, StoredBodyForm(sent.mid(sent.indexOf("\r\n\r\n") + 4))) << "message " << i + 1;
    }
}

TEST_F(ImapReceiveDovecot, ACutInsideAFetchLosesAndDuplicatesNothing)
{
    Bodies();
    ASSERT_TRUE(dovecot->WriteMailbox(account.user, TestMessages(1, 20, 4096)));
    peers::CuttingProxy proxy(account.port);
    ASSERT_TRUE(proxy.Start());
    // Each cut falls inside a receive's message data: the second receive takes the messages the
    // first did not store, about 60 KB, and is cut within them.
    for (const qint64 cut : {30000, 45000}) {
        proxy.CutAfterServerBytes(cut);
        EXPECT_FALSE(Receive(proxy.Port()));
        EXPECT_EQ(proxy.CutCount(), cut == 30000 ? 1 : 2);
        const QMap<int, int> stored = Stored();
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_LT(stored.size(), 20);
        for (const int count : stored)
            EXPECT_EQ(count, 1);
    }
    proxy.Disarm();
    EXPECT_TRUE(Receive(proxy.Port()));
    EXPECT_EQ(Stored(), EachOnce(1, 20));
}

// A synchronised folder under a new UIDVALIDITY: its messages are appended once, not again.
TEST_F(ImapReceiveDovecot, ANewUidValidityInASynchronisedFolderAppendsNothingTwice)
{
    QString error;
    ASSERT_TRUE(dovecot->CreateMailbox(account.user, u"Work"_s, &error)) << error.toStdString();
    for (int i = 1; i <= 5; ++i)
        ASSERT_GT(dovecot->AppendMessage(account.user, u"Work"_s, peers::MakeTestMessage(i, 1024)), 0u);
    const QString folder = job->accountFolder + u"Work.ctx"_s;
    QDir().mkpath(job->accountFolder + u"Work"_s);
    auto sync = [&] {
        CImapManeger client('B');
        client.delimiterCache = u"/"_s;
        if (!client.ImapConnectAndLogin(job.get(), account.host, account.port, account.user, account.password, nullptr))
            return false;
        const bool ok = client.ImapSyncFolder(job.get(), folder, nullptr);
        client.ImapDisconnect(!ok, false);
        return ok;
    };
    ASSERT_TRUE(sync());
    EXPECT_EQ(Stored(folder), EachOnce(1, 5));
    ASSERT_TRUE(dovecot->SetUidValidity(account.user, u"Work"_s, 777, &error)) << error.toStdString();
    ASSERT_GT(dovecot->AppendMessage(account.user, u"Work"_s, peers::MakeTestMessage(6, 1024)), 0u);
    ASSERT_TRUE(sync());
    EXPECT_EQ(Stored(folder), EachOnce(1, 6));
    EXPECT_EQ(ReadImapFolderUidValidity(folder), 777u);
    ASSERT_TRUE(sync());
    EXPECT_EQ(Stored(folder), EachOnce(1, 6));
}

}  // namespace
