// IMAP4: an account on Dovecot's IMAP4 receives the server's messages; reading one sets \Seen on
// the server, and a message deleted in the list is gone from the server after the program's own
// expunge.
#include "journey.h"

#include "app/menu_bar.h"
#include "foundation/mailer_settings.h"
#include "mail/menu_services.h"
#include "mail/move_manager.h"
#include "support/scoped_setting.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "settings/account/account_page.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/beep_counter.h"
#include "support/dovecot_server.h"
#include "mail/folder_paths.h"
#include "transport/imap_folder_state.h"
#include "views/dialogs/folder_dialogs.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <algorithm>

namespace {

const QString Inbox = u"INBOX"_s;

class Imap : public Journey {
protected:
    // The account settings sheet on the running program: the receive server's kind becomes IMAP4
    // (from POP3, three steps down its list) and its port the IMAP4 server's, typed; OK, then the
    // advice the program gives about an account that became IMAP4.
    void MakeImapInSheet(quint16 imapPort)
    {
        user.AnswerNextModal(u"OK"_s, [this, imapPort](QWidget* sheet) {
            QApplication::setActiveWindow(sheet);
            // The sheet opens on the page it last closed on: the basic page's tab first.
            auto* tabs = sheet->findChild<QTabBar*>();
            ASSERT_NE(tabs, nullptr);
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (tabs->tabText(tab).startsWith(u"基本"_s))
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
            }
            auto* kind = sheet->findChild<QComboBox*>(QString::number(CAccountPage::kReceiveTypeId));
            ASSERT_NE(kind, nullptr);
            kind->setFocus();
            for (int step = 0; step < 3; ++step)
                ASSERT_TRUE(user.PressKey(Qt::Key_Down));
            ASSERT_EQ(kind->currentText(), u"IMAP4"_s);
            auto* port = sheet->findChild<QLineEdit*>(QString::number(CAccountPage::kReceivePortId));
            ASSERT_NE(port, nullptr);
            port->setFocus();
            port->selectAll();
            ASSERT_TRUE(user.TypeText(QString::number(imapPort)));
        });
        user.AnswerNextModal(u"OK"_s);
        ASSERT_TRUE(user.RunCommand(33150));
        ASSERT_TRUE(user.ModalAnswered(u"the account settings"_s));
        ASSERT_TRUE(user.ModalAnswered(u"the advice to reload the server's folders"_s));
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

    // Waits until the inbox's message is gone from the server or marked deleted there.
    bool WaitUntilLeftServer(const QByteArray& messageId, const QString& what)
    {
        const bool left = user.WaitFor(
            [&] {
                const QString flags = ServerFlags(messageId);
                return flags == u"(no such message)"_s || flags.contains(u"\\Deleted"_s);
            },
            what, 10000);
        if (!left)
            ADD_FAILURE() << ServerFlags(messageId).toStdString();
        return left;
    }

    // The program on an account made IMAP4 in the sheet, received, showing its inbox; skips where
    // Dovecot cannot serve IMAP4.
    void StartOnImapInbox(bool threadEditing = false, int flaggedMark = 0)
    {
        StartMailServers();
        QString why;
        if (!peers::DovecotServer::CanRunImap(&why) || servers.servers.dovecot.ImapPort() == 0)
            GTEST_SKIP() << why.toStdString();
        WriteMailAccount();
        // The account's mark that stands for the server's \Flagged.
        if (flaggedMark != 0)
            EditAccount(
                [flaggedMark](CAccountManeger&, AccountOptions& options) { options.imapFlagMark = flaggedMark; });
        // ---- Thread editing: threads shown and 「スレッド編集」 on from the start.
        if (threadEditing) {
            WriteProfile(u"Mailer"_s, u"ThreadViewing"_s, u"1"_s);
            WriteProfile(u"Mailer"_s, u"EnableThreadChange"_s, u"1"_s);
        }
        StartProgram();
        MakeImapInSheet(servers.servers.dovecot.ImapPort());
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(user.WaitUntilIdle(u"the folder list from the server"_s));
        Receive();
        OpenFolder(u"受信"_s);
    }
};

// The account becomes IMAP4 as a user makes it so: the account settings sheet, the receive server's
// kind and port changed on its basic page, OK. The program advises reloading from the server, and
// reads the server's mailboxes on its own: the inbox mirrors the INBOX, and reading a message in
// its list reaches the server.
TEST_F(Imap, ReadingSetsSeenOnTheServer)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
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

// Thread editing rewrites stored messages, which an IMAP4 folder keeps on the server: a message
// dropped on another and 「スレッドを切断」 both meet the same refusal, and nothing is rewritten.
TEST_F(Imap, ThreadEditingIsRefusedInAnImapFolder)
{
    StartOnImapInbox(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"来週の打ち合わせについて"_s, u"Re: 来週の打ち合わせについて"_s, u"Welcome aboard"_s});
    const QString refusal = StringTableText(ImapThreadEditStringId);

    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.DragListRow(u"Welcome aboard"_s, u"来週の打ち合わせについて"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the refusal of a drop in an IMAP4 folder"_s));
    EXPECT_EQ(user.AnsweredModalTexts().last(), refusal);

    SelectRow(u"Re: 来週の打ち合わせについて"_s);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_CUT_FROM_THREAD));
    ASSERT_TRUE(user.ModalAnswered(u"the refusal of スレッドを切断 in an IMAP4 folder"_s));
    EXPECT_EQ(user.AnsweredModalTexts().last(), refusal);
}

// An IMAP4 account's messages live on the server: メール編集 beeps and stays off, and the reading
// view takes no typing.
TEST_F(Imap, MailEditingBeepsAndWritesNothing)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});
    SelectRow(u"Welcome aboard"_s);
    ExpectShown(u"This mailbox lives on a test server"_s);
    const BeepCounter counter;
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MAIL_EDIT));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(MailMessageView()->IsMailEditMode());
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_FOCUS_VIEW));
    ASSERT_TRUE(user.TypeText(u"書き換え"_s));
    EXPECT_FALSE(user.ViewText().contains(u"書き換え"_s));
}

// The menu's 未読にする on a message read clears \Seen on the server.
TEST_F(Imap, MarkingUnreadClearsSeen)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});

    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.WaitFor([this] { return ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s); },
                             u"\\Seen on the server for the message read"_s, 10000));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_MARK_UNREAD));
    ASSERT_TRUE(user.WaitFor([this] { return !ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s); },
                             u"\\Seen cleared on the server for the message marked unread"_s, 10000));
    user.Screenshot(u"imap_marked_unread"_s);
}

// 削除 of the menu in the inbox reaches the server: the message is copied to the server's trash
// and leaves the server's INBOX, and the next receive does not bring it back.
TEST_F(Imap, MarkingUnreadClearsSeenAndADeletedMessageLeavesTheServer)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});

    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.WaitFor([this] { return ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s); },
                             u"\\Seen on the server for the message read"_s, 10000));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_MARK_UNREAD));
    ASSERT_TRUE(user.WaitFor([this] { return !ServerFlags("<demo.2@example.org>").contains(u"\\Seen"_s); },
                             u"\\Seen cleared on the server for the message marked unread"_s, 10000));

    SelectRow(u"Nightly build finished: all tests passed"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_DELETE_MESSAGES));
    Receive();
    ASSERT_TRUE(user.WaitFor([this] { return ServerFlags("<demo.4@example.net>") == u"(no such message)"_s; },
                             u"the deleted message to leave the server"_s, 10000))
        << ServerFlags("<demo.4@example.net>").toStdString();
    // Online, the deletion is the server's: the message waits in the server's Trash.
    const peers::DovecotServer& dovecot = servers.servers.dovecot;
    const auto inTrash = [&] {
        for (const QString& mailbox : dovecot.MailboxNames(servers.account.user)) {
            if (!mailbox.endsWith(u"Trash"_s))
                continue;
            for (const quint32 uid : dovecot.MessageUids(servers.account.user, mailbox))
                if (dovecot.StoredMessage(servers.account.user, mailbox, uid).contains("<demo.4@example.net>"))
                    return true;
        }
        return false;
    };
    EXPECT_TRUE(inTrash()) << dovecot.MailboxNames(servers.account.user).join(u", "_s).toStdString();
}

// The size column sorts an IMAP4 folder by the sizes the server gives: a message with a long header
// and a short body comes before one with a short header and a long body, whatever part of each
// the inbox holds.
TEST_F(Imap, TheInboxSortsByTheServersSizes)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});
    peers::DovecotServer& dovecot = servers.servers.dovecot;
    QByteArray longHeader = "From: Size Sender <size@example.org>\r\nTo: " + servers.account.address.toUtf8()
                            + "\r\nSubject: Long header\r\nMessage-ID: <size.header@example.org>\r\n";
    for (int line = 0; line < 60; ++line)
        longHeader += "X-Trace-" + QByteArray::number(line) + ": " + QByteArray(60, 'h') + "\r\n";
    ASSERT_NE(dovecot.AppendMessage(servers.account.user, Inbox, longHeader + "\r\nshort\r\n"), 0u);
    QByteArray longBody = "From: Size Sender <size@example.org>\r\nTo: " + servers.account.address.toUtf8()
                          + "\r\nSubject: Long body\r\nMessage-ID: <size.body@example.org>\r\n\r\n";
    for (int line = 0; line < 400; ++line)
        longBody += QByteArray(70, 'b') + "\r\n";
    ASSERT_NE(dovecot.AppendMessage(servers.account.user, Inbox, longBody), 0u);
    Receive();
    ExpectListed({u"Long header"_s, u"Long body"_s});

    // The server's sizes, smallest first: the order the column must give.
    QList<std::pair<qsizetype, QByteArray>> sizes;
    for (const quint32 uid : dovecot.MessageUids(servers.account.user, Inbox)) {
        const QByteArray stored = dovecot.StoredMessage(servers.account.user, Inbox, uid);
        // The size a server gives counts every line end as CR LF.
        const qsizetype virtualSize = stored.size() + stored.count('\n') - stored.count("\r\n");
        const qsizetype idAt = stored.indexOf("Message-ID: <");
        sizes.append({virtualSize, stored.mid(idAt + 12, stored.indexOf('>', idAt) - idAt - 11)});
    }
    std::sort(sizes.begin(), sizes.end());
    const auto position = [&](const QByteArray& id) {
        for (qsizetype i = 0; i < sizes.size(); ++i)
            if (sizes[i].second == id)
                return i;
        return qsizetype(-1);
    };
    ASSERT_LT(position("<size.header@example.org>"), position("<size.body@example.org>"));

    ASSERT_TRUE(user.ClickListHeader(StringTableText(SizeColumnStringId)));
    const QStringList shown = user.ListSubjects();
    EXPECT_LT(shown.indexOf(u"Long header"_s), shown.indexOf(u"Long body"_s)) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.indexOf(u"Long body"_s), position("<size.body@example.org>")) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.indexOf(u"Welcome aboard"_s), position("<demo.2@example.org>")) << shown.join(u'\n').toStdString();
    user.Screenshot(u"imap_sorted_by_size"_s);
}

// Deleting messages of an IMAP4 folder through the list's folder-wide delete, as the frame asks it
// to (with the server follow-up): the chosen message leaves the server, and only that one. The
// inbox's records name their messages by the UID with the mailbox's UIDVALIDITY.
TEST_F(Imap, DeleteFolderMessagesRemovesThemOnTheServer)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});
    ASSERT_NE(ServerFlags("<demo.2@example.org>"), u"(no such message)"_s);

    // The folder's record of the message, found in its texts as stored.
    const QString inbox = CurrentFolderSet.inbox;
    CMailManeger& manager = TheMailManager();
    const int count = manager.CountFolderMessages(inbox, nullptr);
    const QString index = manager.ReadFolderIndex(inbox);
    QByteArray flags(count, 0);
    int chosen = -1;
    for (int n = 0; n < count; ++n) {
        if (manager.ReadMessageText(inbox, n, index).contains(u"<demo.2@example.org>"_s))
            chosen = n;
    }
    ASSERT_GE(chosen, 0);
    flags[chosen] = 1;
    CRegList* list = user.MailWindow() ? user.MailWindow()->List() : nullptr;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->DeleteFolderMessages(inbox, &flags, false, true), 1);
    ASSERT_TRUE(user.WaitUntilIdle(u"the server operation to end"_s));
    ASSERT_TRUE(WaitUntilLeftServer("<demo.2@example.org>", u"the deleted message to leave the server"_s));
    EXPECT_FALSE(user.ListSubjects().contains(u"Welcome aboard"_s));
    for (const QByteArray id : {"<demo.1@example.jp>", "<demo.4@example.net>"}) {
        const QString flags = ServerFlags(id);
        EXPECT_TRUE(flags != u"(no such message)"_s && !flags.contains(u"\\Deleted"_s))
            << id.constData() << " went with it: " << flags.toStdString();
    }
}

// Moving a message from the inbox to another mailbox of the same server through the list: the
// server copies it (UID COPY) and the inbox's copy leaves the server; the target's files hold the
// message once, as the server operation fetched it, with no second copy from the list.
TEST_F(Imap, AMoveBetweenServerMailboxesIsTheServersCopy)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});
    peers::DovecotServer& dovecot = servers.servers.dovecot;
    QString error;
    ASSERT_TRUE(dovecot.CreateMailbox(servers.account.user, u"Archive"_s, &error)) << error.toStdString();
    // The local folder that mirrors the new mailbox, as the folder list makes it.
    const QString archive = CurrentFolderSet.account + u"Archive.ctx"_s;
    QDir().mkpath(archive.chopped(4));
    QFile(archive).open(QIODevice::WriteOnly);
    WriteImapFolderRemoteFlag(archive, true);

    SelectRow(u"Welcome aboard"_s);
    CRegList* list = user.MailWindow() ? user.MailWindow()->List() : nullptr;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->MoveSelectedToFolder(archive));
    ASSERT_TRUE(user.WaitUntilIdle(u"the server operation to end"_s));
    const auto archived = [&] {
        QStringList found;
        for (const quint32 uid : dovecot.MessageUids(servers.account.user, u"Archive"_s))
            if (dovecot.StoredMessage(servers.account.user, u"Archive"_s, uid).contains("<demo.2@example.org>"))
                found.append(QString::number(uid));
        return found;
    };
    ASSERT_TRUE(user.WaitFor([&] { return archived().size() == 1; }, u"the server's copy in Archive"_s, 10000))
        << archived().join(u',').toStdString();
    ASSERT_TRUE(WaitUntilLeftServer("<demo.2@example.org>", u"the moved message to leave the inbox on the server"_s));
    EXPECT_FALSE(user.ListSubjects().contains(u"Welcome aboard"_s));
    // The server operation brings its copy into the target's files; the list adds none of its own.
    CMailManeger& manager = TheMailManager();
    ASSERT_EQ(manager.CountFolderMessages(archive, nullptr), 1);
    EXPECT_TRUE(
        manager.ReadMessageText(archive, 0, manager.ReadFolderIndex(archive)).contains(u"<demo.2@example.org>"_s));
}

// Marks of several messages reach the server as one flag operation: three marked unread lose
// \Seen together and marked read get it back; the account's flagged mark sets \Flagged and
// taking it off clears it.
TEST_F(Imap, MarksOfTheSelectionReachTheServer)
{
    StartOnImapInbox(false, 3);
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"来週の打ち合わせについて"_s, u"Welcome aboard"_s, u"資料を送ります"_s});
    const QList<QByteArray> ids{"<demo.1@example.jp>", "<demo.2@example.org>", "<demo.4@example.net>"};
    const auto allSeen = [&](bool seen) {
        return std::all_of(ids.begin(), ids.end(),
                           [&](const QByteArray& id) { return ServerFlags(id).contains(u"\\Seen"_s) == seen; });
    };
    const auto flagsText = [&] {
        QStringList flags;
        for (const QByteArray& id : ids)
            flags << QString::fromLatin1(id) + u' ' + ServerFlags(id);
        return flags.join(u"; "_s).toStdString();
    };

    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_SELECT_ALL));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_MARK_UNREAD));
    ASSERT_TRUE(user.WaitFor([&] { return allSeen(false); }, u"\\Seen cleared on every message"_s, 10000))
        << flagsText();
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_MARK_READ));
    ASSERT_TRUE(user.WaitFor([&] { return allSeen(true); }, u"\\Seen on every message"_s, 10000)) << flagsText();

    SelectRow(u"Welcome aboard"_s);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_MARK_FIRST + 2));
    ASSERT_TRUE(user.WaitFor([&] { return ServerFlags("<demo.2@example.org>").contains(u"\\Flagged"_s); },
                             u"\\Flagged on the server for the flagged mark"_s, 10000))
        << flagsText();
    EXPECT_FALSE(ServerFlags("<demo.1@example.jp>").contains(u"\\Flagged"_s));
    user.Screenshot(u"imap_flagged_mark"_s);
    ASSERT_TRUE(user.RunCommand(CRegList::ID_MARK_CLEAR));
    ASSERT_TRUE(user.WaitFor([&] { return !ServerFlags("<demo.2@example.org>").contains(u"\\Flagged"_s); },
                             u"\\Flagged cleared with the mark"_s, 10000))
        << flagsText();
}

// Online mode off (a setting of the profile, which no window offers): a deletion in the inbox asks
// whether to delete here only; いいえ keeps every message, here and on the server.
TEST_F(Imap, OfflineADeletionAsksAndNoKeepsEverything)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});
    const QStringList before = user.ListSubjects();
    const ScopedSetting<int> offline(EnImap4Online, 0);

    SelectRow(u"Welcome aboard"_s);
    user.AnswerNextModal(u"いいえ"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_DELETE_MESSAGES));
    ASSERT_TRUE(user.ModalAnswered(u"the question before an offline deletion"_s));
    EXPECT_EQ(user.AnsweredModalTexts().last(), StringTableText(ImapOfflineDeleteStringId));
    EXPECT_EQ(user.ListSubjects(), before);
    const QString flags = ServerFlags("<demo.2@example.org>");
    EXPECT_TRUE(flags != u"(no such message)"_s && !flags.contains(u"\\Deleted"_s)) << flags.toStdString();
}

// A message of a local folder moved into the inbox: the question about rebuilding, then the
// message goes up to the server's INBOX and leaves the local folder.
TEST_F(Imap, ALocalMessageMovedToTheInboxIsUploaded)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});
    StoreTextMail(CurrentFolderSet.sent, u"議事録の控え"_s, 9, u"議事録を送ります。\n"_s, "upload.");
    const ScopedSetting<int> moveByDefault(DefaultMoveOnMoveMenu, 1);
    const ScopedSetting<MoveMenuGroups> groups(TheMoveManager().groups);
    MoveMenuGroup& inboxGroup = TheMoveManager().groups[0];
    inboxGroup.count = 1;
    inboxGroup.names[0] = u"サーバーの受信"_s;
    inboxGroup.folders[0] = TheMenuServices().StripDataFolderPrefix(CurrentFolderSet.inbox);
    const peers::DovecotServer& dovecot = servers.servers.dovecot;
    const auto uploaded = [&] {
        int found = 0;
        for (const quint32 uid : dovecot.MessageUids(servers.account.user, Inbox))
            found += dovecot.StoredMessage(servers.account.user, Inbox, uid).contains("<upload.") ? 1 : 0;
        return found;
    };
    ASSERT_EQ(uploaded(), 0);

    OpenFolder(u"送信"_s);
    ExpectListed({u"議事録の控え"_s});
    SelectRow(u"議事録の控え"_s);
    user.AnswerNextModal(u"はい"_s, [this](QWidget*) { user.Screenshot(u"imap_upload_question"_s); });
    user.ChooseInNextMenu(u"サーバーの受信"_s);
    ASSERT_TRUE(user.RunCommand(MenuBar::ID_MOVE_MENU));
    ASSERT_TRUE(user.MenuChosen(u"the move menu's inbox entry"_s));
    ASSERT_TRUE(user.ModalAnswered(u"the question before the rebuilt upload"_s));
    EXPECT_EQ(user.AnsweredModalTexts().last(), StringTableText(ReconstructToServerStringId));
    ASSERT_TRUE(user.WaitFor([&] { return uploaded() == 1; }, u"the message in the server's INBOX"_s, 10000));
    ASSERT_TRUE(user.WaitFor([this] { return !user.ListSubjects().contains(u"議事録の控え"_s); },
                             u"the moved message to leave the local folder"_s));
    // Once: the upload and the inbox's reread after it add no second copy.
    ASSERT_TRUE(user.WaitUntilIdle(u"the upload to end"_s));
    EXPECT_EQ(uploaded(), 1);
}

// オンラインモード switches the account's online mode off and on again. フォルダの修復 refuses the
// server's inbox, whose messages live on the server; on a local folder whose index was cut it asks
// first, then the folder lists its message again.
TEST_F(Imap, OnlineModeTogglesAndTheRepairMendsOnlyALocalFolder)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectListed({u"Welcome aboard"_s});
    const ScopedSetting<int> online(EnImap4Online);
    const int before = EnImap4Online;
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TOGGLE_IMAP_ONLINE));
    EXPECT_EQ(EnImap4Online, before != 0 ? 0 : 1);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TOGGLE_IMAP_ONLINE));
    EXPECT_EQ(EnImap4Online, before);

    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REPAIR_FOLDER));
    ASSERT_TRUE(user.ModalAnswered(u"the refusal to repair the server's inbox"_s));
    EXPECT_EQ(user.AnsweredModalTexts().last(), StringTableText(RepairRemoteFolderStringId));
    ExpectListed({u"Welcome aboard"_s});

    const QString local = CurrentFolderSet.sent;
    StoreTextMail(local, u"修復する控え"_s, 10, u"索引の切れたフォルダです。\n"_s, "repair.");
    {
        QFile index(GetIndexPath(local));
        ASSERT_TRUE(index.exists());
        ASSERT_TRUE(index.resize(14));
    }
    OpenFolder(u"送信"_s);
    user.AnswerNextModal(u"はい"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REPAIR_FOLDER));
    ASSERT_TRUE(user.ModalAnswered(u"the repair question"_s));
    EXPECT_EQ(user.AnsweredModalTexts().last(), StringTableText(RepairFolderQuestionStringId));
    ASSERT_TRUE(user.WaitUntilIdle(u"the repair to end"_s));
    ExpectListed({u"修復する控え"_s});
}

}  // namespace

namespace {

// A folder of an IMAP4 account made, renamed and deleted in the tree reaches the server: 新規フォルダ
// with 「フォルダを作成」 makes the mailbox, F2 renames it, Delete with 「サーバー側のフォルダも削除」
// deletes it (the server's own listing, doveadm mailbox list, says so each time).
TEST_F(Imap, FolderCommandsReachTheServersMailboxes)
{
    StartOnImapInbox();
    if (IsSkipped() || HasFatalFailure())
        return;
    CFolderTree* tree = user.MailWindow() ? user.MailWindow()->Tree() : nullptr;
    ASSERT_NE(tree, nullptr);
    const peers::DovecotServer& dovecot = servers.servers.dovecot;
    const QString mailUser = servers.account.user;
    auto listed = [&](const QString& name) {
        const QStringList names = dovecot.MailboxNames(mailUser);
        return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.endsWith(name); });
    };
    const QString rootLabel = tree->TreeModel()->RootItem()->label;
    OpenFolder(rootLabel);
    tree->setFocus();

    ASSERT_TRUE(user.RunCommand(CFolderTree::ID_NEW_FOLDER));
    ASSERT_TRUE(user.WaitFor([tree] { return tree->IsEditingLabel(); }, u"the label editor to open"_s));
    ASSERT_TRUE(user.TypeText(u"Projects"_s));
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.ModalAnswered(u"what the server makes for the new folder"_s));
    ASSERT_TRUE(user.WaitFor([&] { return listed(u"Projects"_s); }, u"the mailbox on the server"_s, 10000))
        << dovecot.MailboxNames(mailUser).join(u", "_s).toStdString();

    tree->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_F2));
    ASSERT_TRUE(user.WaitFor([tree] { return tree->IsEditingLabel(); }, u"F2 to open the label editor"_s));
    ASSERT_TRUE(user.TypeText(u"Archive2024"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.WaitFor([&] { return listed(u"Archive2024"_s) && !listed(u"Projects"_s); },
                             u"the mailbox renamed on the server"_s, 10000))
        << dovecot.MailboxNames(mailUser).join(u", "_s).toStdString();

    tree->setFocus();
    user.AnswerNextModal(u"はい"_s, [](QWidget* dialog) {
        auto* check = dialog->findChild<QCheckBox*>(QString::number(CRemoveFolderDialog::kRemoveOnServerId));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isChecked());
    });
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.ModalAnswered(u"the question before the server's folder is deleted"_s));
    ASSERT_TRUE(user.WaitFor([&] { return !listed(u"Archive2024"_s); }, u"the mailbox gone from the server"_s, 10000))
        << dovecot.MailboxNames(mailUser).join(u", "_s).toStdString();
    EXPECT_FALSE(QFileInfo::exists(CurrentFolderSet.account + u"Archive2024.ctx"_s));
}

}  // namespace

namespace {

// The share of the icon's pixels, in a fresh paint of the tree, that show image where it is opaque
// and cover (the overlay, when given) leaves it free, and that show cover where cover is opaque.
double IconMatch(CFolderTree* tree, HTREEITEM item, const QImage& image, const QImage* cover)
{
    const QModelIndex index = tree->TreeModel()->IndexOf(item);
    tree->scrollTo(index);
    const QRect row = tree->visualRect(index);
    const QImage painted = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint origin(row.left() + 1, row.top() + (row.height() - 16) / 2);
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    const QImage overlay = cover ? cover->convertToFormat(QImage::Format_ARGB32) : QImage();
    int probed = 0;
    int matched = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QRgb expected = 0;
            if (!overlay.isNull() && qAlpha(overlay.pixel(x, y)) == 255)
                expected = overlay.pixel(x, y);
            else if (qAlpha(picture.pixel(x, y)) == 255 && (overlay.isNull() || qAlpha(overlay.pixel(x, y)) == 0))
                expected = picture.pixel(x, y);
            else
                continue;
            ++probed;
            matched += painted.pixel(origin + QPoint(x, y)) == expected ? 1 : 0;
        }
    }
    return probed == 0 ? 0.0 : double(matched) / probed;
}

// Mailboxes made on the server after the program read its list reach the tree when the user asks
// for them: the account's item chosen, its context menu's 「IMAP4サーバーから再読込み」 reads the
// server's list again, and 「仕事」 and a/b/c appear without a restart, each with the remote mark over
// its icon, and the levels the server cannot select (a, a/b of its mbox layout) grey.
TEST_F(Imap, TheServersMailboxesAppearInTheTreeAfterTheReread)
{
    StartMailServers();
    QString why;
    if (!peers::DovecotServer::CanRunImap(&why) || servers.servers.dovecot.ImapPort() == 0)
        GTEST_SKIP() << why.toStdString();
    peers::DovecotServer& dovecot = servers.servers.dovecot;
    WriteMailAccount();
    StartProgram();
    CFolderTree* tree = user.MailWindow() ? user.MailWindow()->Tree() : nullptr;
    ASSERT_NE(tree, nullptr);
    MakeImapInSheet(dovecot.ImapPort());
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(user.WaitUntilIdle(u"the folder list from the server"_s));
    Receive();
    OpenFolder(u"受信"_s);
    const QStringList inbox = user.ListSubjects();
    ASSERT_FALSE(inbox.isEmpty());

    QString error;
    for (const QString& mailbox : {u"仕事"_s, u"a/b/c"_s})
        ASSERT_TRUE(dovecot.CreateMailbox(servers.account.user, mailbox, &error)) << error.toStdString();
    const QString account = CurrentFolderSet.account;
    EXPECT_EQ(tree->GetItemOfPath(account + u"仕事.ctx"_s), nullptr) << "not listed yet";

    // The account's item, not a folder: the reread is the account's, and the inbox shown before
    // is neither asked about nor emptied.
    OpenFolder(tree->TreeModel()->RootItem()->label);
    EXPECT_TRUE(user.ListSubjects().isEmpty()) << "an account shows no folder's messages";
    tree->setFocus();
    user.ChooseInNextMenu(u"IMAP4サーバーから再読込み"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Menu));
    ASSERT_TRUE(user.MenuChosen(u"the tree's IMAP4サーバーから再読込み"_s));
    ASSERT_TRUE(user.WaitFor([&] { return tree->GetItemOfPath(account + u"仕事.ctx"_s) != nullptr; },
                             u"仕事 in the tree"_s, 10000))
        << user.FolderLabels().join(u'\n').toStdString();
    ASSERT_TRUE(user.WaitUntilIdle(u"the reread of the server's list"_s));
    ASSERT_TRUE(user.ExpandFolder(u"a"_s));
    ASSERT_TRUE(user.ExpandFolder(u"b"_s));
    const std::vector<QImage>& images = tree->ImageList();
    const QImage& overlay = images[size_t(tree->RemoteOverlayImage())];
    for (const QString& relative : {u"仕事"_s, u"a"_s, u"a/b"_s, u"a/b/c"_s}) {
        SCOPED_TRACE(relative.toStdString());
        HTREEITEM item = tree->GetItemOfPath(account + relative + u".ctx"_s);
        ASSERT_NE(item, nullptr) << user.FolderLabels().join(u'\n').toStdString();
        EXPECT_EQ(item->overlay, 1);
        const bool grey = relative == u"a"_s || relative == u"a/b"_s;
        EXPECT_EQ(item->image >= tree->GreyFolderFirstImage() && item->image < tree->RemoteOverlayImage(), grey);
        EXPECT_GT(IconMatch(tree, item, images[size_t(item->image)], &overlay), 0.9) << "the icon as painted";
    }
    // The grey picture is not the plain folder's: the probe tells them apart.
    HTREEITEM a = tree->GetItemOfPath(account + u"a.ctx"_s);
    EXPECT_LT(IconMatch(tree, a, images[CFolderTree::kClosedFolderImage], &overlay), 0.9);
    user.Screenshot(u"imap_server_folders"_s);

    OpenFolder(u"受信"_s);
    EXPECT_EQ(user.ListSubjects(), inbox) << "the inbox keeps its messages";
}

}  // namespace
