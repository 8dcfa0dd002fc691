// IMAP4: an account on Dovecot's IMAP4 receives the server's messages; reading one sets \Seen on
// the server, and a message deleted in the list is gone from the server after the program's own
// expunge.
#include "journey.h"

#include "support/dovecot_server.h"

namespace {

const QString Inbox = u"INBOX"_s;

class Imap : public Journey {
protected:
    // The account of the mail servers, receiving by IMAP4 from the same Dovecot.
    void WriteImapAccount()
    {
        QString why;
        if (!peers::DovecotServer::CanRunImap(&why) || servers.servers.dovecot.ImapPort() == 0)
            GTEST_SKIP() << why.toStdString();
        WriteMailAccount();
        const quint16 imapPort = servers.servers.dovecot.ImapPort();
        EditAccount([imapPort](CAccountManeger& accounts, AccountOptions&) {
            accounts.SetAccountFlag(0, true, kFlagImap4);
            accounts.Slot(0)->receivePort = imapPort;
        });
    }
    // The server's flags of the message whose subject is subject.
    QString ServerFlags(const QByteArray& messageId) const
    {
        const peers::DovecotServer& dovecot = servers.servers.dovecot;
        for (const quint32 uid : dovecot.MessageUids(servers.account.user, Inbox)) {
            if (dovecot.StoredMessage(servers.account.user, Inbox, uid).contains(messageId))
                return dovecot.MessageFlags(servers.account.user, Inbox, uid);
        }
        return u"(no such message)"_s;
    }
};

// The server's mailboxes become the account's folders as the program tells a new IMAP4 user to do
// it: the account's item right-clicked, "IMAP4サーバーから再読込み". Then the inbox mirrors the
// INBOX, and what the user does in its list reaches the server.
// Waits for the account settings' refresh of an IMAP4 account's folder list: the reread command
// refreshes the folder list only while the list shows no folder, and the list keeps showing the
// inbox when the account's item is chosen, so nothing the user can reach makes the inbox remote.
TEST_F(Imap, DISABLED_ReadingSetsSeenOnTheServer)
{
    StartMailServers();
    WriteImapAccount();
    if (IsSkipped())
        return;
    StartProgram();
    const QString account = user.FolderLabels().value(0).trimmed();
    user.ChooseInNextMenu(u"IMAP4サーバーから再読込み"_s);
    ASSERT_TRUE(user.RightClickFolder(account));
    ASSERT_TRUE(user.MenuChosen(u"the tree's menu"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the folder list from the server"_s));
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"Welcome aboard"_s, u"資料を送ります"_s});
    user.Screenshot(u"imap_received"_s);

    EXPECT_FALSE(ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s));
    SelectRow(u"Welcome aboard"_s);
    ExpectShown(u"This mailbox lives on a test server"_s);
    ASSERT_TRUE(user.WaitFor([this] { return ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s); },
                             u"\\Seen on the server for the message read"_s, 10000))
        << ServerFlags("<demo.2@example.org>").toStdString();
    user.Screenshot(u"imap_read"_s);
}

// Waits for the list's mark-unread command and its deletion (the Delete key, the tool bar's
// メッセージ削除) with their server operations: neither reaches the list yet.
TEST_F(Imap, DISABLED_MarkingUnreadClearsSeenAndADeletedMessageLeavesTheServer)
{
    StartMailServers();
    WriteImapAccount();
    if (IsSkipped())
        return;
    StartProgram();
    const QString account = user.FolderLabels().value(0).trimmed();
    user.ChooseInNextMenu(u"IMAP4サーバーから再読込み"_s);
    ASSERT_TRUE(user.RightClickFolder(account));
    ASSERT_TRUE(user.MenuChosen(u"the tree's menu"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the folder list from the server"_s));
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Welcome aboard"_s});

    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.WaitFor([this] { return ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s); },
                             u"\\Seen on the server for the message read"_s, 10000));
    ASSERT_TRUE(user.ClickToolButton(u"未読にする"_s));
    ASSERT_TRUE(user.WaitFor([this] { return !ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s); },
                             u"\\Seen cleared on the server for the message marked unread"_s, 10000));

    SelectRow(u"Nightly build finished: all tests passed"_s);
    ASSERT_TRUE(user.ClickToolButton(u"メッセージ削除"_s));
    Receive();
    ASSERT_TRUE(user.WaitFor([this] { return ServerFlags("<demo.4@example.net>") == u"(no such message)"_s; },
                             u"the deleted message to leave the server"_s, 10000))
        << ServerFlags("<demo.4@example.net>").toStdString();
}

}  // namespace
