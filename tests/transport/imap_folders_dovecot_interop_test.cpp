// The IMAP4 folder operations against a real Dovecot on loopback, checked with Dovecot's own
// administration tool: the folder list of both delimiters below a mail directory, mailboxes
// created, renamed and deleted with their children, messages copied and moved in UID runs, flags
// changed, an 8-bit message appended and read back byte for byte, UID SEARCH on the program's own
// header field, and a body downloaded into the folder that holds its header. Then the online-mode
// entries that hand a mailbox to the receive: opening and re-reading a remote folder, a copy taken
// into the local target folder at once, and the bodies of stored headers.
#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "socket_test_server.h"
#include "support/dovecot_server.h"
#include "support/fake_store_rules.h"
#include "support/imap_dovecot_environment.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_response.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using peers::dotServer;
using peers::imapDovecotError;
using peers::slashServer;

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
            GTEST_SKIP() << imapDovecotError.toStdString();
        ASSERT_NE(slashServer, nullptr) << imapDovecotError.toStdString();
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
        job->options.keepReceivedSource = 0;
        accountFolder = accounts.GetAccountFolderPath(0);
    }
    QString Folder(const QString& relative) const { return accountFolder + relative; }
    int Port() const { return dovecot->ImapPort(); }
    // The local folder of a mapped mailbox, its directory made.
    QString LocalFolder(const QString& relative) const
    {
        const QString folder = Folder(relative);
        QDir().mkpath(folder.chopped(4));
        return folder;
    }
    // Test messages first..last in the mailbox (made when missing).
    void AppendTestMessages(const QString& name, int first, int last)
    {
        for (int i = first; i <= last; ++i)
            ASSERT_GT(dovecot->AppendMessage(account.user, name, peers::MakeTestMessage(i, 600)), 0u);
    }
    static QMap<int, int> EachOnce(int first, int last, int times = 1)
    {
        QMap<int, int> counts;
        for (int i = first; i <= last; ++i)
            counts[i] = times;
        return counts;
    }
    bool Open(const QString& folder, bool& gone)
    {
        CImapManeger client;
        gone = false;
        const bool ok = client.ImapOpenRemoteFolder(job.get(), folder, account.host, Port(), account.user,
                                                    account.password, gone);
        lastLog = client.SessionCommandLog();
        return ok;
    }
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
    const ScopedSetting<std::atomic<int>> communicating{CommunicatingFlag, 1};
    const ScopedSetting<int> warning{ReadCountForWarning, 1000000};
    const ScopedSetting<int> backupFile{MakeReceiveBackupFile, 0};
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
    QString lastLog;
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

// ---- Online mode: mailboxes into local folders ----

// Opening the inbox folder receives the INBOX; a mapped folder is synchronised and a second open
// stores nothing; a folder whose mailbox is gone says so and succeeds.
TEST_F(ImapFoldersDovecot, OpeningARemoteFolderReceivesOrSynchronisesIt)
{
    Use(slashServer);
    AppendTestMessages(u"INBOX"_s, 1, 3);
    CreateMailbox(u"Work"_s);
    AppendTestMessages(u"Work"_s, 11, 14);
    const QString work = LocalFolder(u"Work.ctx"_s);
    bool gone = true;

    ASSERT_TRUE(Open(job->inboxFolder, gone)) << lastLog.toStdString();
    EXPECT_FALSE(gone);
    EXPECT_EQ(peers::CountStoredTestMessages(job->inboxFolder), EachOnce(1, 3));

    ASSERT_TRUE(Open(work, gone)) << lastLog.toStdString();
    EXPECT_FALSE(gone);
    EXPECT_EQ(peers::CountStoredTestMessages(work), EachOnce(11, 14));
    EXPECT_EQ(ReadImapFolderUidCurrent(work), 4u);
    EXPECT_NE(ReadImapFolderUidValidity(work), 0u);
    ASSERT_TRUE(Open(work, gone)) << lastLog.toStdString();
    EXPECT_FALSE(lastLog.contains(u"BODY.PEEK"_s)) << lastLog.toStdString();
    EXPECT_EQ(peers::CountStoredTestMessages(work), EachOnce(11, 14));
    // The inbox folder was not touched by the folder's synchronisation.
    EXPECT_EQ(peers::CountStoredTestMessages(job->inboxFolder), EachOnce(1, 3));

    const QString missing = LocalFolder(u"Gone.ctx"_s);
    ASSERT_TRUE(Open(missing, gone)) << lastLog.toStdString();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(lastLog.contains(u" SELECT "_s)) << lastLog.toStdString();
    EXPECT_EQ(TheMailManager().CountFolderMessages(missing, nullptr), 0);
}

// A re-read fetches what the folder's state does not claim: with UidCurrent and UidValidity back
// at 0 the whole mailbox again; the inbox folder gets what the INBOX gained.
TEST_F(ImapFoldersDovecot, ARereadFetchesWhatTheFolderStateDoesNotClaim)
{
    Use(slashServer);
    CreateMailbox(u"Work"_s);
    AppendTestMessages(u"Work"_s, 1, 3);
    AppendTestMessages(u"INBOX"_s, 21, 21);
    const QString work = LocalFolder(u"Work.ctx"_s);
    bool gone = false;
    ASSERT_TRUE(Open(work, gone)) << lastLog.toStdString();
    ASSERT_TRUE(Open(job->inboxFolder, gone)) << lastLog.toStdString();
    const quint32 validity = ReadImapFolderUidValidity(work);
    ASSERT_NE(validity, 0u);

    WriteImapFolderUidCurrent(work, 0);
    WriteImapFolderUidValidity(work, 0);
    AppendTestMessages(u"INBOX"_s, 22, 22);
    for (const QString& folder : {work, job->inboxFolder}) {
        CImapManeger client;
        ASSERT_TRUE(
            client.ImapRereadRemoteFolder(job.get(), folder, account.host, Port(), account.user, account.password))
            << client.SessionCommandLog().toStdString();
    }
    EXPECT_EQ(peers::CountStoredTestMessages(work), EachOnce(1, 3, 2));
    EXPECT_EQ(ReadImapFolderUidCurrent(work), 3u);
    EXPECT_EQ(ReadImapFolderUidValidity(work), validity);
    EXPECT_EQ(peers::CountStoredTestMessages(job->inboxFolder), EachOnce(21, 22));
}

// With copies taken at once the target folder holds them before the next command, and the
// commands after it act on the source again; a move leaves the source marked \Deleted.
TEST_F(ImapFoldersDovecot, CopiedMessagesAreTakenIntoTheTargetFolderAtOnce)
{
    Use(slashServer);
    CreateMailbox(u"Work"_s);
    AppendTestMessages(u"Work"_s, 1, 4);
    CreateMailbox(u"Dest"_s);
    const QString source = LocalFolder(u"Work.ctx"_s);
    const QString dest = LocalFolder(u"Dest.ctx"_s);
    const ScopedSetting<int> taken{Imap4GetCopiedMessage, 1};
    CImapManeger client;
    ASSERT_TRUE(client.ImapConnectAndLogin(job.get(), account.host, Port(), account.user, account.password, nullptr));
    ASSERT_TRUE(client.ImapSelectFolder(source)) << client.SessionCommandLog().toStdString();

    ASSERT_TRUE(client.ImapCopyUids(job.get(), source, "2:3", dest, false)) << client.SessionCommandLog().toStdString();
    EXPECT_EQ(peers::CountStoredTestMessages(dest), (QMap<int, int>{{2, 1}, {3, 1}}));
    QByteArray found;
    ASSERT_TRUE(client.ImapUidSearch("ALL", found));
    EXPECT_EQ(found, "1 2 3 4");

    ASSERT_TRUE(client.ImapCopyUids(job.get(), source, "4", job->inboxFolder, true))
        << client.SessionCommandLog().toStdString();
    EXPECT_EQ(peers::CountStoredTestMessages(job->inboxFolder), EachOnce(4, 4));
    EXPECT_EQ(peers::CountStoredTestMessages(dest), (QMap<int, int>{{2, 1}, {3, 1}}));
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 4), u"\\Deleted"_s);
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 3), QString());
    EXPECT_EQ(dovecot->MessageUids(account.user, u"INBOX"_s), QList<quint32>{1});
    client.ImapDisconnect(true, false);
}

// Header mode stores the headers; the bodies fetched later are whole, stored once each, and the
// flag changes the store asks for reach the server by UID.
TEST_F(ImapFoldersDovecot, BodiesOfStoredHeadersAreStoredWholeOnce)
{
    Use(slashServer);
    CreateMailbox(u"Work"_s);
    AppendTestMessages(u"Work"_s, 1, 3);
    const QString work = LocalFolder(u"Work.ctx"_s);
    bool gone = false;
    ASSERT_TRUE(Open(work, gone)) << lastLog.toStdString();
    CMailManeger& manager = TheMailManager();
    ASSERT_EQ(manager.CountFolderMessages(work, nullptr), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(
            manager.ReadMessageText(work, k, manager.ReadFolderIndex(work)).contains(u"The body of a message"_s));

    // The store asks, as a sorting rule may, for \Flagged to be added to message 2 only.
    FakeStoreRules rules;
    rules.decide = [this](QStringView header, StoreDecision*) {
        if (header.contains(u"<interop.2@"))
            job->imapSessionWords[1] = ImapFlagFlagged;
    };
    StoreRulesStep* const saved = SetStoreRulesStep(&rules);
    CImapManeger client;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
        const QString uid = QString::number(k + 1);
        ok = client.ImapDownloadBodies(job.get(), work, {uid}, account.host, Port(), account.user, account.password, k,
                                       u"<interop.%1@example.net>"_s.arg(k + 1));
    }
    SetStoreRulesStep(saved);
    ASSERT_TRUE(ok) << client.SessionCommandLog().toStdString();
    EXPECT_EQ(job->imapSessionText1, u"3"_s);

    // The header copies stay until the message list replaces them; each body is there once, whole.
    const QString index = manager.ReadFolderIndex(work);
    ASSERT_EQ(manager.CountFolderMessages(work, nullptr), 6);
    for (int k = 3; k < 6; ++k) {
        const QString text = manager.ReadMessageText(work, k, index);
        EXPECT_TRUE(text.contains(u"<interop.%1@example.net>"_s.arg(k - 2))) << k;
        EXPECT_TRUE(text.contains(u"The body of a message"_s)) << k;
        EXPECT_TRUE(text.contains(u"本文です。"_s)) << k;
    }
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 1), QString());
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 2), u"\\Flagged"_s);
    EXPECT_EQ(dovecot->MessageFlags(account.user, u"Work"_s, 3), QString());
}

}  // namespace
