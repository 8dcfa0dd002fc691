// The IMAP4 folder operations against a real Dovecot on loopback, checked with Dovecot's own
// administration tool: the folder list of both delimiters below a mail directory, mailboxes
// created, renamed and deleted with their children, messages copied and moved in UID runs, flags
// changed, an 8-bit message appended and read back byte for byte, UID SEARCH on the program's own
// header field, and a body downloaded into the folder that holds its header.
#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "socket_test_server.h"
#include "support/dovecot_server.h"
#include "support/imap_dovecot_environment.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_response.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using peers::dotServer;
using peers::slashServer;
const QString& dovecotError = peers::imapDovecotError;

class RecordingFolderHost : public ImapFolderServices {
public:
    void UpdateRemoteFolders(int, const QList<ImapListEntry>& entries, bool complete) override
    {
        listed = entries;
        listComplete = complete;
    }
    QList<ImapListEntry> listed;
    bool listComplete = false;
};

// A message with 8-bit Japanese (UTF-8) in its header and body, a line that begins with a dot,
// and the program's own identity field.
QByteArray JapaneseMessage(const QByteArray& id)
{
    return "From: =?UTF-8?B?5aSq6YOO?= <taro@example.jp>\r\n"
           "Subject: \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe4\xbb\xb6\xe5\x90\x8d\r\n"
           "X-Korvi-MessageId: "
           + id
           + "\r\n"
             "MIME-Version: 1.0\r\n"
             "Content-Type: text/plain; charset=UTF-8\r\n"
             "Content-Transfer-Encoding: 8bit\r\n"
             "\r\n"
             "\xe6\x9c\xac\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82\r\n"
             ".dot line\r\n"
             "\xef\xbd\xb6\xef\xbe\x85 end\r\n";
}

class ImapFoldersDovecot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRunImap(nullptr))
            GTEST_SKIP() << dovecotError.toStdString();
        ASSERT_NE(slashServer, nullptr) << dovecotError.toStdString();
        ASSERT_TRUE(data.isValid());
        SetImapFolderServices(&host);
    }
    void TearDown() override { SetImapFolderServices(nullptr); }

    // A fresh user on server; the account (slot 0, IMAP4) points at its plain port.
    void Use(peers::DovecotServer* server, const QString& mailDirectory = {})
    {
        static std::atomic<int> users{0};
        dovecot = server;
        account.user = u"folderuser%1"_s.arg(++users);
        account.password = u"secret"_s;
        account.host = u"localhost"_s;
        account.port = dovecot->ImapPort();
        ASSERT_TRUE(dovecot->AddUser(account.user, account.password));
        ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
        CAccountManeger& accounts = TheAccountManager();
        accounts.SetDefaultAccountPaths(0);
        accounts.SetAccountFlag(0, true, kFlagImap4);
        job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        job->options.imapMailDirectory = mailDirectory;
        accountFolder = accounts.GetAccountFolderPath(0);
    }
    QString Folder(const QString& relative) const { return accountFolder + relative; }
    int Port() const { return dovecot->ImapPort(); }
    void CreateMailbox(const QString& name)
    {
        QString error;
        ASSERT_TRUE(dovecot->CreateMailbox(account.user, name, &error)) << error.toStdString();
    }
    // Messages 1..count in the mailbox (UIDs 1..count).
    void FillMailbox(const QString& name, int count)
    {
        CreateMailbox(name);
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(dovecot->AppendMessage(account.user, name, peers::MakeTestMessage(i, 300)), quint32(i));
    }

    sockettest::SocketSettingsScope socketSettings{0, 100};
    const ScopedSetting<int> collectLog{CollectLog, 1};
    const ScopedSetting<int> underInbox{EnUnderInbox, 0};
    const ScopedSetting<int> getCopied{Imap4GetCopiedMessage, 0};
    const ScopedSetting<AccountFolderSet> folderSet{CurrentFolderSet};
    const ScopedSetting<int> accountIndex{CurrentAccountIndex};
    const ScopedSetting<int> activeAccountIndex{ActiveAccountIndex};
    ModalRecorder modals;
    RecordingFolderHost host;
    peers::DovecotServer* dovecot = nullptr;
    peers::Pop3AccountSettings account;
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;
    QString accountFolder;
};

// ---- The folder list ----

// Only the mailboxes below the mail directory are listed, and the INBOX besides them; the
// account's trash mailbox is made first when it is missing.
TEST_F(ImapFoldersDovecot, TheListBelowTheMailDirectoryBecomesTheAccountsFolders)
{
    const struct {
        const char* label;
        peers::DovecotServer* server;
        QString mailDirectory;
    } layouts[] = {
        {"slash delimiter below Mail", slashServer, u"Mail"_s},
        {"dot delimiter below INBOX", dotServer, u"INBOX"_s},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.label);
        Use(layout.server, layout.mailDirectory);
        host = RecordingFolderHost();
        const QString d = dovecot->Delimiter();
        const QString top = layout.mailDirectory + d;
        for (const QString& name : {top + u"Work"_s, top + u"Work"_s + d + u"Sub"_s, top + u"日本語"_s})
            CreateMailbox(name);
        if (layout.server == slashServer)
            CreateMailbox(u"Outside"_s);
        CImapManeger client;
        ASSERT_TRUE(client.ImapRefreshRemoteFolderList(job.get(), account.host, Port(), account.user, account.password))
            << client.SessionCommandLog().toStdString();
        EXPECT_TRUE(host.listComplete);
        QStringList folders;
        for (const ImapListEntry& entry : host.listed)
            folders << entry.name.mid(accountFolder.size());
        folders.sort();
        EXPECT_EQ(folders,
                  (QStringList{u"Trash.ctx"_s, u"Work.ctx"_s, u"Work/Sub.ctx"_s, u"受信.ctx"_s, u"日本語.ctx"_s}))
            << folders.join(u'|').toStdString();
        const QStringList mailboxes = dovecot->MailboxNames(account.user);
        EXPECT_TRUE(mailboxes.contains(top + job->options.imapTrashFolder)) << mailboxes.join(u'|').toStdString();
    }
}

// ---- Mailboxes ----

TEST_F(ImapFoldersDovecot, CreateRenameAndDeleteATreeOfMailboxes)
{
    Use(slashServer);
    CImapManeger client;
    int attributes = -1;
    ASSERT_TRUE(client.ImapCreateRemoteFolder(job.get(), account.host, Port(), account.user, account.password,
                                              Folder(u"Top.ctx"_s), true, attributes))
        << client.SessionCommandLog().toStdString();
    ASSERT_TRUE(client.ImapCreateRemoteFolder(job.get(), account.host, Port(), account.user, account.password,
                                              Folder(u"Top/Child.ctx"_s), false, attributes));
    CreateMailbox(u"Top/Child/Grand"_s);
    EXPECT_TRUE(dovecot->MailboxNames(account.user).contains(u"Top/Child"_s));

    ASSERT_TRUE(client.ImapRenameRemoteFolder(job.get(), account.host, Port(), account.user, account.password,
                                              Folder(u"Top.ctx"_s), Folder(u"名前.ctx"_s)));
    QStringList names = dovecot->MailboxNames(account.user);
    EXPECT_TRUE(names.contains(u"名前/Child/Grand"_s)) << names.join(u'|').toStdString();
    EXPECT_FALSE(names.contains(u"Top"_s));

    ASSERT_TRUE(client.ImapDeleteRemoteFolder(job.get(), account.host, Port(), account.user, account.password,
                                              Folder(u"名前.ctx"_s)))
        << client.SessionCommandLog().toStdString();
    names = dovecot->MailboxNames(account.user);
    EXPECT_EQ(names, QStringList{u"INBOX"_s}) << names.join(u'|').toStdString();
}

// ---- Messages ----

TEST_F(ImapFoldersDovecot, CopyAndMoveGoInUidRunsAndMovedMessagesLeaveTheSource)
{
    Use(dotServer, u"INBOX"_s);
    FillMailbox(u"INBOX.Work"_s, 6);
    CreateMailbox(u"INBOX.Dest"_s);
    CImapManeger client;
    ASSERT_TRUE(client.ImapCopyRemoteMessages(job.get(), account.host, Port(), account.user, account.password,
                                              Folder(u"Work.ctx"_s), {u"6"_s, u"1"_s}, Folder(u"Dest.ctx"_s)))
        << client.SessionCommandLog().toStdString();
    ASSERT_TRUE(client.ImapMoveRemoteMessages(job.get(), account.host, Port(), account.user, account.password,
                                              Folder(u"Work.ctx"_s), {u"5"_s, u"3"_s, u"4"_s, u"2"_s},
                                              Folder(u"Dest.ctx"_s)))
        << client.SessionCommandLog().toStdString();
    EXPECT_TRUE(client.SessionCommandLog().contains(u"UID COPY 2:5 \"INBOX.Dest\""_s))
        << client.SessionCommandLog().toStdString();
    EXPECT_EQ(dovecot->MessageUids(account.user, u"INBOX.Work"_s), (QList<quint32>{1, 6}));
    EXPECT_EQ(dovecot->MessageUids(account.user, u"INBOX.Dest"_s).size(), 6);
}

TEST_F(ImapFoldersDovecot, FlagChangesReachTheStoredMessages)
{
    Use(slashServer);
    FillMailbox(u"Work"_s, 3);
    CImapManeger client;
    ASSERT_TRUE(client.ImapUpdateRemoteFlags(job.get(), account.host, Port(), account.user, account.password,
                                             Folder(u"Work.ctx"_s), {u"1"_s, u"2"_s},
                                             ImapFlagSeen | ImapFlagFlagged | ImapFlagAnswered, true))
        << client.SessionCommandLog().toStdString();
    ASSERT_TRUE(client.ImapUpdateRemoteFlags(job.get(), account.host, Port(), account.user, account.password,
                                             Folder(u"Work.ctx"_s), {u"2"_s}, ImapFlagFlagged, false));
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 1), u"\\Answered \\Flagged \\Seen"_s);
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 2), u"\\Answered \\Seen"_s);
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 3), QString());
}

// The message goes up as the bytes it was stored with (its dot-stuffing removed), and the copies
// found by the program's identity field are deleted.
TEST_F(ImapFoldersDovecot, AnEightBitMessageIsAppendedByteForByteAndFoundByItsIdentity)
{
    Use(slashServer);
    CreateMailbox(u"日本語"_s);
    const QByteArray message = JapaneseMessage("<id-1@korvi>");
    const QByteArray stored = QByteArray(message).replace("\r\n.dot", "\r\n..dot");
    CImapManeger client;
    ASSERT_TRUE(client.ImapAppendOnline(job.get(), account.host, Port(), account.user, account.password,
                                        Folder(u"日本語.ctx"_s), ImapFlagSeen, stored, 0, 1))
        << client.SessionCommandLog().toStdString();
    ASSERT_TRUE(client.ImapAppendOnline(job.get(), account.host, Port(), account.user, account.password,
                                        Folder(u"日本語.ctx"_s), 0, JapaneseMessage("<id-2@korvi>"), 0, 1));
    EXPECT_EQ(dovecot->StoredMessage(account.user, u"日本語"_s, 1), message);
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"日本語"_s, 1), u"\\Seen"_s);

    QByteArray found;
    ASSERT_TRUE(client.ImapUidSearchOnline(job.get(), account.host, Port(), account.user, account.password,
                                           Folder(u"日本語.ctx"_s), "HEADER \"X-Korvi-MessageId\" \"<id-2@korvi>\"",
                                           found))
        << client.SessionCommandLog().toStdString();
    EXPECT_EQ(found, "2");
    ASSERT_TRUE(client.ImapDeleteRemoteMessages(job.get(), account.host, Port(), account.user, account.password,
                                                Folder(u"日本語.ctx"_s), QString::fromLatin1(found).split(u' ')));
    EXPECT_EQ(dovecot->MessageUids(account.user, u"日本語"_s), QList<quint32>{1});
}

// The body replaces nothing on the server and lands in the folder that holds the header.
TEST_F(ImapFoldersDovecot, ADownloadedBodyIsStoredInTheFolderOfItsHeader)
{
    Use(slashServer);
    CreateMailbox(u"Work"_s);
    ASSERT_EQ(dovecot->AppendMessage(account.user, u"Work"_s, JapaneseMessage("<body@korvi>")), 1u);
    const QString folder = Folder(u"Work.ctx"_s);
    ASSERT_TRUE(QDir().mkpath(folder.chopped(4)));
    CMailManeger& manager = TheMailManager();
    ASSERT_TRUE(manager.StoreReceivedMessage(nullptr, "Subject: header only\r\nMessage-ID: <body@korvi>\r\n\r\n.\r\n",
                                             folder, 0, nullptr, nullptr, true, false));
    CImapManeger client;
    ASSERT_TRUE(client.ImapDownloadBodies(job.get(), folder, {u"1"_s}, account.host, Port(), account.user,
                                          account.password, 0, u"<body@korvi>"_s))
        << client.SessionCommandLog().toStdString();
    ASSERT_EQ(manager.CountFolderMessages(folder, nullptr), 2);
    const QString text = manager.ReadMessageText(folder, 1, manager.ReadFolderIndex(folder));
    EXPECT_TRUE(text.contains(u"本文です。"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u".dot line"_s)) << text.toStdString();
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 1), QString());
}

}  // namespace
