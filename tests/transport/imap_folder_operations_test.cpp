// The IMAP4 folder operations against scripted servers on 127.0.0.1: the hierarchy delimiter,
// local folders and server names, the folder list and its cut, mailboxes created, deleted and
// renamed, and the message operations with their UID runs, flag masks and literals.
#include "transport/imap_client.h"

#include "foundation/account_records.h"
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "imap_fake_server.h"
#include "mail/account_flags.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/current_account_guard.h"
#include "support/scoped_setting.h"
#include "support/shown_transfer_texts.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/connection_security.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_response.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using imaptest::FakeImapServer;
using imaptest::Script;

const QString kFolderServerHost = u"127.0.0.1"_s;

// Stands in for the folder tree the client reports to. It keeps the arguments of the latest
// UpdateRemoteFolders call and counts the calls, so a test can tell one update from none or
// several.
class FakeFolderHost : public ImapFolderServices {
public:
    void UpdateRemoteFolders(int account, const QList<ImapListEntry>& entries, bool complete) override
    {
        ++updates;
        updatedAccount = account;
        listed = entries;
        listComplete = complete;
    }
    void ShowWaitCursor(bool on) override
    {
        // Each "on" must be paired with an "off": the fixture's destructor expects a depth of 0.
        // The depth is back at 0 by the time a test looks, so cursorShown stays true once the
        // cursor was shown at all.
        cursorDepth += on ? 1 : -1;
        cursorShown |= on;
    }
    int updates = 0;
    int updatedAccount = -1;
    QList<ImapListEntry> listed;
    bool listComplete = false;
    int cursorDepth = 0;
    bool cursorShown = false;
};

class BeepingFrame : public ImapFrameServices {
public:
    void Beep() override { ++beeps; }
    int beeps = 0;
};

// "A0002 LIST "" """ and its answer with the delimiter token as given.
Script& Delimiter(Script& script, const QByteArray& tag, const QByteArray& token)
{
    // LIST with two empty names asks for the delimiter without listing a mailbox. The steps are
    // appended at the script's current end, so this must be called in conversation order and with
    // the client's next tag: Script::LogOn uses A0000 and A0001, hence A0002 after it. Returning
    // the script lets further steps be chained.
    return script.C(tag + " LIST \"\" \"\"\r\n").S("* LIST (\\Noselect) " + token + " \"\"\r\n" + tag + " OK\r\n");
}

// An IMAP4 account (slot 0, the current account) in a data folder of its own, with a session job.
class ImapFolderOperations : public ::testing::Test {
protected:
    // The members, among them the temporary data folder and the account guard, are already built
    // when this body runs, so the account can be set up and its folder path read here. Tests
    // change job_.options or the account's flags afterwards, before the client connects.
    ImapFolderOperations()
    {
        CAccountManeger& accounts = TheAccountManager();
        accounts.SetAccountFlag(CurrentAccountGuard::kIndex, true, kFlagImap4);
        accounts.SetDefaultAccountPaths(CurrentAccountGuard::kIndex);
        account_ = accounts.GetAccountFolderPath(CurrentAccountGuard::kIndex);
        SetImapFrameServices(&frame_);
        SetImapFolderServices(&host_);
        // A dialog is run if it brings a function for that and is cancelled otherwise. Any other
        // request is taken as a message box: its text is kept and boxAnswer_ is returned, so no
        // test waits for a user. The hook uses this fixture's members and has to be taken out
        // before they are destroyed.
        previousHook_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog)
                return request.run ? request.run() : platform::IDCANCEL;
            boxes_.append(request.text);
            return boxAnswer_;
        });
        job_.accountIndex = CurrentAccountGuard::kIndex;
        job_.options.receiveSecurity = SecurityPlain;
        // The counter is shared by the whole process, so the destructor compares it with this
        // starting value and not with 0.
        busyBefore_ = BusyCounter.load();
    }
    // Runs after the test body, when its clients are gone, and checks for every test that busy
    // marks and wait cursors were balanced, on failed operations too. The services and the hook
    // are taken out here because host_, frame_ and boxes_ are destroyed right after this body.
    ~ImapFolderOperations() override
    {
        EXPECT_EQ(BusyCounter.load(), busyBefore_);
        EXPECT_EQ(host_.cursorDepth, 0);
        platform::SetModalHook(previousHook_);
        SetImapFolderServices(nullptr);
        SetImapFrameServices(nullptr);
    }

    // User and password must stay those of Script::LogOn. Any other text differs from the scripted
    // LOGIN line and ends the server's run there.
    bool LogOn(CImapManeger& client, quint16 port)
    {
        return client.ImapConnectAndLogin(&job_, kFolderServerHost, port, u"taro"_s, u"secret"_s, nullptr);
    }
    // The parts are joined as they are, so the account path has to end in a separator. The
    // relative part uses "/" between levels whatever the server's delimiter is.
    QString Folder(const QString& relative) const { return account_ + relative; }
    void SetOption(quint32 option, bool on)
    {
        TheAccountManager().SetAccountOption(CurrentAccountGuard::kIndex, on, option);
    }
    // Result() waits for the server to end, so call this after the client has logged out. The
    // tests hold the client in an inner block for that reason: leaving the block sends the LOGOUT
    // the script still expects. A command too many, too few or different leaves finished false,
    // and the message shows expected and received bytes.
    static void ExpectPlayed(FakeImapServer& server)
    {
        EXPECT_TRUE(server.Result().finished) << server.Result().failure.toStdString();
    }

    // Members are built in this order and destroyed in reverse, so the data folder exists before
    // everything else here and goes last.
    TemporaryDataFolder data_;
    CurrentAccountGuard guard_;
    const sockettest::SocketSettingsScope sockets_{0};
    const ScopedSetting<int> collect_{CollectLog, 1};
    const ScopedSetting<int> underInbox_{EnUnderInbox, 0};
    const ScopedSetting<int> getCopied_{Imap4GetCopiedMessage, 0};
    // Well above the few mailboxes most tests list, so that no question about a cut list comes up.
    // The test of the cut sets a lower limit of its own.
    const ScopedSetting<int> maxFolders_{MaxImap4FolderCount, 310};
    const ScopedSetting<QString> reserveTitle_{RsvBoxTitle, QString()};
    const ScopedSetting<int> boxForTour_{DoNotOpenErrorBoxForTR, 0};
    // The fake server likewise gives the client 5000 ms for each expected step.
    const ScopedSetting<std::atomic<int>> timeout_{CImapManeger::ReplyTimeoutMs, 5000};
    // The frame's word while it talks to a server: errors are reported, not taken as a stop.
    const ScopedSetting<std::atomic<int>> communicating_{CommunicatingFlag, 1};
    ShownTransferTexts shown_;
    BeepingFrame frame_;
    FakeFolderHost host_;
    platform::ModalHook previousHook_;
    // Texts of the message boxes in the order shown. A test that runs several rounds has to clear
    // it between them.
    QStringList boxes_;
    // What the modal hook answers to a message box. Set it before the call that may ask.
    int boxAnswer_ = platform::IDYES;
    CComInfo job_;
    QString account_;
    int busyBefore_ = 0;
};

// ---- The delimiter ----

TEST_F(ImapFolderOperations, TheDelimiterIsAskedOnceAndTakenFromTheListReply)
{
    // Token is what stands in the LIST reply, delimiter what the client must make of it. The
    // quoted backslash travels as two backslashes between quotes and means one. NIL, without
    // quotes, means the server has no hierarchy, so there is nothing to learn.
    const struct {
        const char* label;
        QByteArray token;
        QString delimiter;  // empty: not learned
    } rows[] = {
        {"slash", "\"/\"", u"/"_s},
        {"dot", "\".\"", u"."_s},
        {"quoted backslash", "\"\\\\\"", u"\\"_s},
        {"longer token cut to its first character", "\"::\"", u":"_s},
        {"flat name space", "NIL", QString()},
    };
    for (const auto& row : rows) {
        Script script;
        script.LogOn();
        // The script shows whether the reply was kept. After "/" the tags run A0002 LIST, A0003
        // LOGOUT; after NIL they run A0002 LIST, A0003 LIST, A0004 LOGOUT.
        Delimiter(script, "A0002", row.token);
        // Not learned: asked again on the next call; learned: never again.
        if (row.delimiter.isEmpty())
            Delimiter(script, "A0003", row.token).C("A0004 LOGOUT\r\n").S("A0004 OK\r\n");
        else
            script.C("A0003 LOGOUT\r\n").S("A0003 OK\r\n");
        FakeImapServer server(script);
        {
            CImapManeger client;
            ASSERT_TRUE(LogOn(client, server.Port())) << row.label;
            EXPECT_EQ(client.ImapGetDelimiter(), row.delimiter) << row.label;
            // The second call is the real check. For a learned delimiter another LIST would arrive
            // where the script expects LOGOUT, and the run would end as a failure.
            EXPECT_EQ(client.ImapGetDelimiter(), row.delimiter) << row.label;
            // "ini" is the cache's mark for a delimiter not yet known. It stays after a NIL reply,
            // which is why the next call asks again.
            EXPECT_EQ(client.delimiterCache, row.delimiter.isEmpty() ? u"ini"_s : row.delimiter) << row.label;
        }
        ExpectPlayed(server);
    }
}

// ---- Local folders and server names ----

TEST_F(ImapFolderOperations, LocalFoldersMapToServerNamesBelowTheMailDirectory)
{
    job_.options.imapMailDirectory = u"Mail"_s;
    job_.options.imapDraftsFolder = u"Drafts"_s;
    job_.options.imapSentFolder = u"Sent Items"_s;
    job_.options.imapWaitingFolder = u"Outbox"_s;
    // Drafts and sent are mapped, the waiting box is not, although a server name is set for all
    // three. The name alone must not switch a mapping on.
    SetOption(kImapDraftsOption, true);
    SetOption(kImapSentOption, true);
    SetOption(kImapWaitingOption, false);
    Script script;
    // No delimiter question and no other command between login and logout: turning folders into
    // names and back must work without the server, and anything sent would break the script.
    script.LogOn().C("A0002 LOGOUT\r\n").S("A0002 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        // Nothing is named while the delimiter is not known.
        EXPECT_EQ(client.ImapServerNameOfFolder(Folder(u"Work.ctx"_s), false), QByteArray());

        // Each level of the local path is turned back into its real name, encoded in modified
        // UTF-7 and joined with the delimiter below "Mail". With ".", "a/b.ctx" gives "Mail.a.b",
        // while the escaped slash in "x_s$l$a#_y.ctx" is part of one level and gives "Mail.x/y".
        // The name 日本語 is six UTF-16 bytes, which make the eight characters between "&" and "-".
        const struct {
            const char* label;
            QString delimiter;
            QString relative;
            QByteArray server;  // empty: never on the server
        } rows[] = {
            {"inbox stays outside", u"/"_s, u"受信.ctx"_s, "INBOX"},
            {"nested folder", u"/"_s, u"a/b.ctx"_s, "Mail/a/b"},
            {"japanese in modified utf-7", u"/"_s, u"日本語.ctx"_s, "Mail/&ZeVnLIqe-"},
            {"clash marker comes off", u"/"_s, u"Rx$_受信.ctx"_s, "Mail/&U9dP4Q-"},
            {"sent mapping", u"/"_s, u"送信.ctx"_s, "Mail/Sent Items"},
            {"drafts mapping", u"/"_s, u"送信/草稿.ctx"_s, "Mail/Drafts"},
            {"outbox mapping off", u"/"_s, u"送信/待ち.ctx"_s, ""},
            {"trash is local", u"/"_s, u"ごみ箱.ctx"_s, ""},
            {"remote folder is local", u"/"_s, u"リモート.ctx"_s, ""},
            {"import folder is local", u"/"_s, u"インポート.ctx"_s, ""},
            {"scheduled box is local", u"/"_s, u"送信/予約.ctx"_s, ""},
            {"dot delimiter", u"."_s, u"a/b.ctx"_s, "Mail.a.b"},
            {"slash inside a level", u"."_s, u"x_s$l$a#_y.ctx"_s, "Mail.x/y"},
            {"backslash delimiter", u"\\"_s, u"a/b.ctx"_s, "Mail\\a\\b"},
        };
        for (const auto& row : rows) {
            // The delimiter is put into the cache by hand, which spares a server and a session for
            // each row.
            client.delimiterCache = row.delimiter;
            EXPECT_EQ(client.ImapServerNameOfFolder(Folder(row.relative), false), row.server) << row.label;
        }
        client.delimiterCache = u"/"_s;
        // Quoted names go through the quoting rules: a double quote and a backslash escaped.
        EXPECT_EQ(client.ImapServerNameOfFolder(Folder(u"say_q$u$o#_hi_y$e$n#_.ctx"_s), true),
                  "\"Mail/say\\\"hi\\\\\"");
        // A folder without a mailbox stays an empty result when quoting is asked for. A pair of
        // quotes instead would be a valid name in a command and could not be told from a real one.
        EXPECT_EQ(client.ImapServerNameOfFolder(Folder(u"ごみ箱.ctx"_s), true), QByteArray());
        // A folder of no account, or of another one, has no mailbox here.
        EXPECT_EQ(client.ImapServerNameOfFolder(u"/tmp/elsewhere/Work.ctx"_s, false), QByteArray());
        {
            // With this setting the inbox is named below the mail directory too. With the
            // fixture's 0 the same folder gave plain "INBOX" in the table above.
            const ScopedSetting underInbox(EnUnderInbox, 1);
            EXPECT_EQ(client.ImapServerNameOfFolder(Folder(u"受信.ctx"_s), false), "Mail/INBOX");
        }

        // Back from LIST entries (already local relative names) to folder paths.
        QList<ImapListEntry> entries = {
            {u"INBOX"_s, 0},      {u"Drafts"_s, 0}, {u"Work/Sub"_s, 8}, {u"Outbox"_s, 0}, {u"Sent_s$p$a#_Items"_s, 0},
            {u"Left alone"_s, 0},
        };
        // Works in place on the first 5 entries: the names become full paths and the attributes
        // stay. The sixth entry lies beyond the count and must come back as it was.
        client.ImapFolderPathsOfServerNames(entries, 5, CurrentAccountGuard::kIndex);
        EXPECT_EQ(entries[0].name, Folder(u"受信.ctx"_s));
        EXPECT_EQ(entries[1].name, Folder(u"送信/草稿.ctx"_s));
        EXPECT_EQ(entries[2].name, Folder(u"Work/Sub.ctx"_s));
        EXPECT_EQ(entries[3].name, Folder(u"Outbox.ctx"_s));  // its mapping is off
        // The list shows a mapped name with a blank in its escaped local form.
        EXPECT_EQ(entries[4].name, Folder(u"送信.ctx"_s));
        EXPECT_EQ(entries[5].name, u"Left alone"_s);
        EXPECT_EQ(entries[2].attributes, 8);
    }
    ExpectPlayed(server);
}

// ---- The folder list ----

TEST_F(ImapFolderOperations, TheListBelowAMailDirectoryAsksForTheInboxOnItsOwn)
{
    job_.options.imapMailDirectory = u"Mail"_s;
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 LIST \"\" \"Mail/*\"\r\n")
        .S("* LIST () \"/\" Mail/Work\r\n* LIST (\\HasNoChildren \\Marked) \"/\" \"Mail/Work/Sub\"\r\n"
           "* LIST () \"/\" Mail/&U9dP4Q-\r\nA0003 OK\r\n")
        .C("A0004 LIST \"\" \"INBOX\"\r\n")
        .S("* LIST (\\Unmarked) \"/\" INBOX\r\nA0004 OK\r\n")
        .C("A0005 LOGOUT\r\n")
        .S("A0005 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        ASSERT_TRUE(client.ImapRefreshFolderList(&job_));
    }
    ExpectPlayed(server);
    // Two LIST commands were sent, but the tree must get their results together in one update.
    ASSERT_EQ(host_.updates, 1);
    EXPECT_EQ(host_.updatedAccount, CurrentAccountGuard::kIndex);
    EXPECT_TRUE(host_.listComplete);
    // Three mailboxes below "Mail" and the INBOX. The "Mail/" part is gone from the local paths,
    // and the INBOX is last because its LIST came second.
    ASSERT_EQ(host_.listed.size(), 4);
    EXPECT_EQ(host_.listed[0].name, Folder(u"Work.ctx"_s));
    EXPECT_EQ(host_.listed[1].name, Folder(u"Work/Sub.ctx"_s));
    // The server also sent \HasNoChildren, which must add no bit to the value.
    EXPECT_EQ(host_.listed[1].attributes, ImapListMarked);
    // A mailbox named like the local inbox keeps its own folder.
    EXPECT_EQ(host_.listed[2].name, Folder(u"Rx$_受信.ctx"_s));
    EXPECT_EQ(host_.listed[3].name, Folder(u"受信.ctx"_s));
    EXPECT_EQ(host_.listed[3].attributes, ImapListUnmarked);
}

// More mailboxes than the limit: the user is asked; No leaves the tree alone, Yes takes the cut
// list with the INBOX added after the last real mailbox, and the tree is told it is incomplete.
TEST_F(ImapFolderOperations, ACutListAsksFirstAndNeverReplacesAListedMailbox)
{
    // Replaces the fixture's 310 for this test. The listing below has 151 mailboxes, one more than
    // this limit, and none of them is the INBOX.
    const ScopedSetting limit(MaxImap4FolderCount, 150);
    QByteArray listing;
    for (int i = 1; i <= 151; ++i)
        listing += "* LIST () \".\" Box" + QByteArray::number(i).rightJustified(3, '0') + "\r\n";
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        // The fixture lives through both rounds, so what the first one recorded has to go.
        // Assigning to host_ keeps the object at its address, which the client was given in the
        // constructor.
        host_ = FakeFolderHost();
        boxes_.clear();
        boxAnswer_ = answer;
        Script script;
        script.LogOn();
        Delimiter(script, "A0002", "\".\"")
            .C("A0003 LIST \"\" \"*\"\r\n")
            .S(listing + "A0003 OK\r\n")
            .C("A0004 LOGOUT\r\n")
            .S("A0004 OK\r\n");
        FakeImapServer server(script);
        {
            CImapManeger client;
            ASSERT_TRUE(LogOn(client, server.Port()));
            // Answering No is a choice and not an error, so the refresh succeeds in both rounds.
            EXPECT_TRUE(client.ImapRefreshFolderList(&job_));
        }
        ExpectPlayed(server);
        ASSERT_EQ(boxes_.size(), 1);
        // The limit shown is cut to whole hundreds.
        EXPECT_TRUE(boxes_[0].startsWith(u"サーバー側のフォルダ数が、約 100 個 を越える"_s)) << boxes_[0].toStdString();
        if (answer == platform::IDNO) {
            EXPECT_EQ(host_.updates, 0);
            continue;
        }
        ASSERT_EQ(host_.updates, 1);
        EXPECT_FALSE(host_.listComplete);
        // 150 mailboxes are kept and the INBOX is added as number 151. Index 149 must still be
        // Box150: putting the INBOX into the last allowed place would lose a mailbox the server
        // listed. Box151 is what the cut removes.
        ASSERT_EQ(host_.listed.size(), 151);
        EXPECT_EQ(host_.listed[149].name, Folder(u"Box150.ctx"_s));
        EXPECT_EQ(host_.listed[150].name, Folder(u"受信.ctx"_s));
        // The server did not list this INBOX, so its attributes are supplied by the client.
        EXPECT_EQ(host_.listed[150].attributes, ImapListNoInferiors);
    }
}

// ---- Mailboxes ----

TEST_F(ImapFolderOperations, CreateAsParentEndsInTheDelimiterAndReadsTheNewAttributes)
{
    job_.options.imapMailDirectory = u"Mail"_s;
    Script script;
    script.LogOn()
        .C("A0002 LIST \"\" \"\"\r\n")
        .S("* LIST (\\Noselect) \"/\" \"\"\r\nA0002 OK\r\n")
        .C("A0003 CREATE \"Mail/&ZeVnLIqe-/\"\r\n")
        .S("A0003 OK\r\n")
        .C("A0004 LIST \"\" \"Mail/&ZeVnLIqe-\"\r\n")
        .S("* LIST (\\Noselect \\HasChildren) \"/\" Mail/&ZeVnLIqe-\r\nA0004 OK\r\n")
        // Unknown attributes: the kind asked for stands in.
        .C("A0005 CREATE \"Mail/Leaf\"\r\n")
        .S("A0005 OK\r\n")
        .C("A0006 LIST \"\" \"Mail/Leaf\"\r\n")
        .S("A0006 OK\r\n")
        .C("A0007 CREATE \"Mail/Refused\"\r\n")
        .S("A0007 NO [ALREADYEXISTS] exists\r\n")
        .C("A0008 LOGOUT\r\n")
        .S("A0008 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        int result = 0;
        // There is no LogOn before this: the operation connects and logs in by itself. The script
        // has a single login for all three operations, so the later ones must go on with the open
        // session.
        ASSERT_TRUE(client.ImapCreateRemoteFolder(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                                  Folder(u"日本語.ctx"_s), true, result));
        // The value comes from the LIST sent after the CREATE. \HasChildren in that reply adds
        // nothing to it.
        EXPECT_EQ(result, ImapListNoSelect);
        EXPECT_TRUE(host_.cursorShown);
        ASSERT_TRUE(client.ImapCreateRemoteFolder(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                                  Folder(u"Leaf.ctx"_s), false, result));
        // The LIST for "Leaf" came back empty, so the result follows from the false passed for a
        // parent: a mailbox that takes no children.
        EXPECT_EQ(result, ImapListNoInferiors);
        EXPECT_FALSE(client.ImapCreateRemoteFolder(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                                   Folder(u"Refused.ctx"_s), false, result));
        // The trash is local: nothing is sent for it.
        EXPECT_FALSE(client.ImapCreateMailbox(Folder(u"ごみ箱.ctx"_s), false));
    }
    ExpectPlayed(server);
    // Just the refused CREATE is reported. The trash call fails without a report of its own.
    ASSERT_EQ(shown_.Reports().size(), 1);
    EXPECT_EQ(shown_.Reports()[0].message, u"エラーが発生しました"_s);
    EXPECT_TRUE(shown_.Statuses().contains(u"完了"_s));
}

// Children go first, grandchildren before them; a name that is not below the mailbox is never
// deleted with it, whatever the server lists.
TEST_F(ImapFolderOperations, DeletingAMailboxDeletesItsTreeDepthFirst)
{
    Script script;
    script.LogOn();
    // "%" matches a single level, so the client asks again for each child: "A/%", then "A/B/%",
    // then "A/B/C/%", which is empty. The deletions then run back up: A/B/C, A/B, A. The INBOX and
    // "A" itself in the first reply do not start with "A/" and are passed over; following "A"
    // would list the same level again.
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 LIST \"\" \"A/%\"\r\n")
        .S("* LIST () \"/\" A/B\r\n* LIST () \"/\" INBOX\r\n* LIST () \"/\" A\r\nA0003 OK\r\n")
        .C("A0004 LIST \"\" \"A/B/%\"\r\n")
        .S("* LIST () \"/\" \"A/B/C\"\r\nA0004 OK\r\n")
        .C("A0005 LIST \"\" \"A/B/C/%\"\r\n")
        .S("A0005 OK\r\n")
        .C("A0006 DELETE \"A/B/C\"\r\n")
        .S("A0006 OK\r\n")
        .C("A0007 DELETE \"A/B\"\r\n")
        .S("A0007 OK\r\n")
        .C("A0008 DELETE \"A\"\r\n")
        .S("A0008 OK\r\n")
        .C("A0009 LOGOUT\r\n")
        .S("A0009 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        EXPECT_TRUE(client.ImapDeleteFolderMailbox(Folder(u"A.ctx"_s)));
    }
    ExpectPlayed(server);
}

// Before a rename the client asks with LIST whether the old mailbox exists, and sends RENAME just
// when it does. A mailbox that is open is closed first.
TEST_F(ImapFolderOperations, RenameSendsNothingForAMailboxTheServerDoesNotHave)
{
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\".\"")
        .C("A0003 LIST \"\" \"Old\"\r\n")
        .S("A0003 OK\r\n")
        .C("A0004 SELECT \"Here\"\r\n")
        .S("* 0 EXISTS\r\n* FLAGS (\\Seen)\r\nA0004 OK [READ-WRITE]\r\n")
        .C("A0005 LIST \"\" \"Here\"\r\n")
        .S("* LIST () \".\" Here\r\nA0005 OK\r\n")
        .C("A0006 CLOSE\r\n")
        .S("A0006 OK\r\n")
        .C("A0007 RENAME \"Here\" \"There.&ZeVnLA-\"\r\n")
        .S("A0007 OK\r\n")
        .C("A0008 LOGOUT\r\n")
        .S("A0008 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        // Same source and target: the script has no LIST or RENAME for "Same", and the call still
        // succeeds.
        EXPECT_TRUE(client.ImapRenameFolderMailbox(Folder(u"Same.ctx"_s), Folder(u"Same.ctx"_s)));
        // The LIST for "Old" is answered without an entry. With nothing on the server to rename,
        // this counts as success.
        EXPECT_TRUE(client.ImapRenameFolderMailbox(Folder(u"Old.ctx"_s), Folder(u"New.ctx"_s)));
        ASSERT_TRUE(client.ImapSelectFolder(Folder(u"Here.ctx"_s)));
        // Here the LIST finds the mailbox while it is selected, so CLOSE goes out before RENAME.
        // In the new name the local "/" becomes the server's ".", and 日本 is encoded as its own
        // level.
        EXPECT_TRUE(client.ImapRenameFolderMailbox(Folder(u"Here.ctx"_s), Folder(u"There/日本.ctx"_s)));
        EXPECT_FALSE(client.Selected());
    }
    ExpectPlayed(server);
}

// The return value tells whether the question was answered, the output whether the mailbox is
// there. An OK without an entry means it does not exist; a NO says nothing about it and makes the
// call fail.
TEST_F(ImapFolderOperations, ExistenceAndAttributesComeFromAListOfTheOneName)
{
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 LIST \"\" \"Work\"\r\n")
        .S("* LIST (\\Noinferiors) \"/\" Work\r\nA0003 OK\r\n")
        .C("A0004 LIST \"\" \"Work\"\r\n")
        .S("* LIST (\\Noinferiors) \"/\" Work\r\nA0004 OK\r\n")
        .C("A0005 LIST \"\" \"Gone\"\r\n")
        .S("A0005 OK\r\n")
        .C("A0006 LIST \"\" \"Gone\"\r\n")
        .S("A0006 NO failed\r\n")
        .C("A0007 LOGOUT\r\n")
        .S("A0007 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        ASSERT_TRUE(LogOn(client, server.Port()));
        bool exists = false;
        EXPECT_TRUE(client.ImapRemoteMailboxExists(Folder(u"Work.ctx"_s), exists));
        EXPECT_TRUE(exists);
        int flags = 0;
        EXPECT_TRUE(client.ImapGetMailboxFlags(Folder(u"Work.ctx"_s), flags));
        EXPECT_EQ(flags, ImapListNoInferiors);
        exists = false;
        EXPECT_TRUE(client.ImapRemoteMailboxExists(Folder(u"Gone.ctx"_s), exists));
        EXPECT_FALSE(exists);
        // The same question as before, now answered with NO, so the call returns false and the
        // caller must not rely on exists.
        EXPECT_FALSE(client.ImapRemoteMailboxExists(Folder(u"Gone.ctx"_s), exists));
        // A local-only folder is asked nothing and is not there.
        EXPECT_TRUE(client.ImapRemoteMailboxExists(Folder(u"ごみ箱.ctx"_s), exists));
        EXPECT_FALSE(exists);
    }
    ExpectPlayed(server);
}

// A folder that left the server is reported gone; the inbox of an account that does not receive
// on selection is only selected.
TEST_F(ImapFolderOperations, OpeningARemoteFolder)
{
    // With this flag the script for the inbox ends after SELECT: no message is fetched, though the
    // mailbox reports four.
    TheAccountManager().SetAccountFlag(CurrentAccountGuard::kIndex, true, kFlagImapNoAutoReceive);
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 LIST \"\" \"Work\"\r\n")
        .S("A0003 OK\r\n")
        .C("A0004 LIST \"\" \"INBOX\"\r\n")
        .S("* LIST () \"/\" INBOX\r\nA0004 OK\r\n")
        .C("A0005 SELECT \"INBOX\"\r\n")
        .S("* 4 EXISTS\r\n* FLAGS (\\Seen)\r\nA0005 OK [READ-WRITE]\r\n")
        .C("A0006 CLOSE\r\n")
        .S("A0006 OK\r\n")
        .C("A0007 LOGOUT\r\n")
        .S("A0007 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        bool gone = false;
        // A missing folder is a successful call with gone set, so the caller can tell it from a
        // failed connection. No SELECT is sent for it.
        EXPECT_TRUE(client.ImapOpenRemoteFolder(&job_, Folder(u"Work.ctx"_s), kFolderServerHost, server.Port(),
                                                u"taro"_s, u"secret"_s, gone));
        EXPECT_TRUE(gone);
        EXPECT_TRUE(host_.cursorShown);
        gone = false;
        // The session of the first call is used again, as the script has one login. The flag was
        // reset above so that this call has to leave it false.
        EXPECT_TRUE(client.ImapOpenRemoteFolder(&job_, Folder(u"受信.ctx"_s), kFolderServerHost, server.Port(),
                                                u"taro"_s, u"secret"_s, gone));
        EXPECT_FALSE(gone);
    }
    ExpectPlayed(server);
}

// ---- Messages ----

// UIDs in any order go out sorted, in runs of consecutive values, with the position of each run;
// a text that is not a UID never reaches the command line.
TEST_F(ImapFolderOperations, MovingSendsRunsOfConsecutiveUidsWithTheirPositions)
{
    // For each run the copy comes before the \Deleted mark, so a failed copy leaves the original
    // unmarked. The CLOSE at the end is what removes the marked messages from the mailbox.
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 SELECT \"Work\"\r\n")
        .S("* 9 EXISTS\r\n* FLAGS (\\Seen \\Deleted)\r\nA0003 OK [READ-WRITE]\r\n")
        .C("A0004 UID COPY 3:5 \"Dest\"\r\n")
        .S("A0004 OK\r\n")
        .C("A0005 UID STORE 3:5 +FLAGS (\\Deleted)\r\n")
        .S("A0005 OK\r\n")
        .C("A0006 UID COPY 9 \"Dest\"\r\n")
        .S("A0006 OK\r\n")
        .C("A0007 UID STORE 9 +FLAGS (\\Deleted)\r\n")
        .S("A0007 OK\r\n")
        .C("A0008 CLOSE\r\n")
        .S("A0008 OK\r\n")
        .C("A0009 LOGOUT\r\n")
        .S("A0009 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        // "1:*" would address the whole mailbox and is dropped. The other four are sorted to 3, 4,
        // 5, 9 and give the runs 3:5 and 9.
        EXPECT_TRUE(client.ImapMoveRemoteMessages(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                                  Folder(u"Work.ctx"_s), {u"9"_s, u"4"_s, u"1:*"_s, u"3"_s, u"5"_s},
                                                  Folder(u"Dest.ctx"_s)));
    }
    ExpectPlayed(server);
    const QStringList statuses = shown_.Statuses();
    // Positions count the messages that are left after the drop: 1-3 of 4 for the first run, and a
    // single number for a run of one.
    EXPECT_TRUE(statuses.contains(u"Dest へ移動中 ... 1-3/4"_s)) << statuses.join(u'|').toStdString();
    EXPECT_TRUE(statuses.contains(u"Dest へ移動中 ... 4/4"_s)) << statuses.join(u'|').toStdString();
    EXPECT_EQ(statuses.last(), u"完了"_s);
}

// A failed run stops the operation: nothing after it is sent and the session logs out.
TEST_F(ImapFolderOperations, DeletingStopsAtTheFirstFailedRun)
{
    // The UIDs 2, 1, 7 make the runs 1:2 and 7, and the first one is refused. The script has no
    // STORE for 7 and no CLOSE either, since CLOSE would remove whatever is marked \Deleted in the
    // mailbox.
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 SELECT \"Work\"\r\n")
        .S("* 9 EXISTS\r\n* FLAGS (\\Seen \\Deleted)\r\nA0003 OK [READ-WRITE]\r\n")
        .C("A0004 UID STORE 1:2 +FLAGS (\\Deleted)\r\n")
        .S("A0004 NO failed\r\n")
        .C("A0005 LOGOUT\r\n")
        .S("A0005 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        EXPECT_FALSE(client.ImapDeleteRemoteMessages(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                                     Folder(u"Work.ctx"_s), {u"2"_s, u"1"_s, u"7"_s}));
        // Checked while the client still exists, so the LOGOUT was sent by the failed operation
        // and not by the end of the block.
        EXPECT_FALSE(client.LoggedOn());
    }
    ExpectPlayed(server);
    EXPECT_TRUE(shown_.Statuses().contains(u"削除中 ... 1-2/3"_s));
    ASSERT_EQ(shown_.Reports().size(), 1);
    EXPECT_EQ(shown_.Reports()[0].message, u"エラーが発生しました"_s);
}

// The inbox's messages carry the UID with "_" and the mailbox's UIDVALIDITY as their server id:
// those of the selected mailbox's UIDVALIDITY go out as plain UIDs beside ids that are UIDs
// alone; a key of an older UIDVALIDITY names no message the server still has under that UID.
TEST_F(ImapFolderOperations, DeletingTakesTheUidOfKeysOfTheSelectedUidValidity)
{
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 SELECT \"Work\"\r\n")
        .S("* 9 EXISTS\r\n* FLAGS (\\Seen \\Deleted)\r\n* OK [UIDVALIDITY 1797566441] UIDs valid\r\n"
           "A0003 OK [READ-WRITE]\r\n")
        .C("A0004 UID STORE 2:4 +FLAGS (\\Deleted)\r\n")
        .S("A0004 OK\r\n")
        .C("A0005 CLOSE\r\n")
        .S("A0005 OK\r\n")
        .C("A0006 LOGOUT\r\n")
        .S("A0006 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        // From the six ids, 4, 2 and 3 remain and go out as the one run 2:4. Dropped are the 7
        // with another UIDVALIDITY, "5_" with nothing after the mark and the last one with no UID
        // before it.
        EXPECT_TRUE(client.ImapDeleteRemoteMessages(
            &job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s, Folder(u"Work.ctx"_s),
            {u"4_1797566441"_s, u"2_1797566441"_s, u"7_1797566440"_s, u"3"_s, u"5_"_s, u"_1797566441"_s}));
    }
    ExpectPlayed(server);
    // The total is 3 and not 6: dropped ids are not counted as work.
    EXPECT_TRUE(shown_.Statuses().contains(u"削除中 ... 1-3/3"_s)) << shown_.Statuses().join(u'|').toStdString();
}

// Only flags the mailbox keeps are sent; a change of none of them sends nothing and succeeds.
TEST_F(ImapFolderOperations, FlagChangesKeepToThePermanentFlags)
{
    // The server lists \Flagged under FLAGS but not under PERMANENTFLAGS, so a change to it would
    // not outlast the session. The client has to go by the second list.
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 SELECT \"Work\"\r\n")
        .S("* FLAGS (\\Seen \\Flagged \\Deleted)\r\n* OK [PERMANENTFLAGS (\\Seen \\Deleted)] ok\r\n"
           "A0003 OK [READ-WRITE]\r\n")
        .C("A0004 CLOSE\r\n")
        .S("A0004 OK\r\n")
        .C("A0005 SELECT \"Work\"\r\n")
        .S("* FLAGS (\\Seen \\Flagged \\Deleted)\r\n* OK [PERMANENTFLAGS (\\Seen \\Deleted)] ok\r\n"
           "A0005 OK [READ-WRITE]\r\n")
        .C("A0006 UID STORE 3 -FLAGS (\\Seen)\r\n")
        .S("A0006 OK\r\n")
        .C("A0007 STORE 2:4 +FLAGS (\\Seen)\r\n")
        .S("A0007 OK\r\n")
        .C("A0008 STORE 2:4 -FLAGS (\\Deleted)\r\n")
        .S("A0008 OK\r\n")
        .C("A0009 UID STORE 8 +FLAGS (\\Seen)\r\n")
        .S("A0009 NO failed\r\n")
        .C("A0010 STORE 6 +FLAGS (\\Deleted)\r\n")
        .S("A0010 OK\r\n")
        .C("A0011 CLOSE\r\n")
        .S("A0011 OK\r\n")
        .C("A0012 LOGOUT\r\n")
        .S("A0012 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        // \Flagged is the one flag asked for and is filtered out, so the script has SELECT and
        // CLOSE with no STORE between them.
        EXPECT_TRUE(client.ImapUpdateRemoteFlags(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                                 Folder(u"Work.ctx"_s), {u"3"_s}, ImapFlagFlagged, true));
        // The session from the call above is still open, and the script expects no second login
        // here.
        ASSERT_TRUE(LogOn(client, server.Port()));
        ASSERT_TRUE(client.ImapSelectFolder(Folder(u"Work.ctx"_s)));
        // Two flags are asked for, but just \Seen is left in the command.
        EXPECT_TRUE(client.ImapStoreFlagsByUid("3", ImapFlagSeen | ImapFlagFlagged, false));
        // Added bits, then removed bits (high half); the removal is skipped after a failed addition.
        EXPECT_TRUE(client.ImapApplyFlagChangesByIndex(1, 3, ImapFlagSeen | (ImapFlagDeleted | ImapFlagFlagged) << 16));
        // The server refuses to add \Seen, so no command to remove \Deleted may follow. The next
        // scripted command is already the one for message 6.
        EXPECT_FALSE(client.ImapApplyFlagChangesByUid("8", ImapFlagSeen | ImapFlagDeleted << 16));
        // \Deleted by number is sent whatever the mask.
        EXPECT_TRUE(client.ImapStoreDeletedByIndex(5));
        client.ImapDisconnect(false, false);
    }
    ExpectPlayed(server);
}

// The literal counts bytes; the message loses its dot-stuffing on the way.
TEST_F(ImapFolderOperations, AppendSendsTheMessageBytesWithoutDotStuffing)
{
    // The header holds ISO-2022-JP bytes and the body UTF-8, so any conversion of the text on the
    // way would change the bytes the script compares.
    const QByteArray stored = "Subject: \x1b$BF|K\\\x1b(B\r\n\r\n\xe6\x97\xa5\xe6\x9c\xac\r\n..dot\r\n";
    // One byte shorter than the stored form, 37 instead of 38, and the announced length must be
    // this one. The two characters of 日本 in the body count as six bytes.
    const QByteArray sent = "Subject: \x1b$BF|K\\\x1b(B\r\n\r\n\xe6\x97\xa5\xe6\x9c\xac\r\n.dot\r\n";
    Script script;
    script.LogOn();
    // The message may go out just after the server's "+" line. The CR LF behind it ends the
    // command and is not part of the announced length.
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 APPEND \"&ZeVnLA-\" (\\Seen \\Flagged) {" + QByteArray::number(sent.size()) + "}\r\n")
        .S("+ go ahead\r\n")
        .C(sent + "\r\n")
        .S("A0003 OK [APPENDUID 5 12] done\r\n")
        .C("A0004 LOGOUT\r\n")
        .S("A0004 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        // The last two arguments are the position from 0 and the total, so 1 and 3 show as "2/3"
        // in the status.
        EXPECT_TRUE(client.ImapAppendOnline(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                            Folder(u"日本.ctx"_s), ImapFlagSeen | ImapFlagFlagged, stored, 1, 3));
        // A local-only folder: nothing is appended.
        EXPECT_FALSE(client.ImapAppendOnline(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                             Folder(u"ごみ箱.ctx"_s), 0, stored, 0, 1));
    }
    ExpectPlayed(server);
    EXPECT_TRUE(shown_.Statuses().contains(u"日本 へ保存中 ... 2/3"_s));
}

// A server offering LITERAL+ takes the message with its command in one write, with no "+ "
// between them, for every append of the kept session; a refused one still fails.
TEST_F(ImapFolderOperations, AppendUsesNonSynchronizingLiteralsWhenOffered)
{
    const QByteArray first = "Subject: one\r\n\r\nbody\r\n";
    const QByteArray second = "Subject: two\r\n\r\n\xe6\x97\xa5\r\n";
    Script script;
    // This capability is what switches the client to the "{n+}" form. With the default list of
    // Script::LogOn it has to wait for the server's "+" line.
    script.LogOn("IMAP4rev1 LITERAL+ AUTH=CRAM-MD5");
    // Command and message stand in one client step, with no server bytes between them. A client
    // that waited for a "+" would leave the step incomplete, and the run would fail after 5
    // seconds.
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 APPEND \"Work\" (\\Seen) {" + QByteArray::number(first.size()) + "+}\r\n" + first + "\r\n")
        .S("A0003 OK [APPENDUID 5 12] done\r\n")
        .C("A0004 APPEND \"Work\" {" + QByteArray::number(second.size()) + "+}\r\n" + second + "\r\n")
        .S("A0004 NO [OVERQUOTA] quota exceeded\r\n")
        .C("A0005 LOGOUT\r\n")
        .S("A0005 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        EXPECT_TRUE(client.ImapAppendOnline(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                            Folder(u"Work.ctx"_s), ImapFlagSeen, first, 0, 2));
        // With no flags to set, the command has no flag list at all. The NO arrives after the
        // whole message was sent and must still make the call fail.
        EXPECT_FALSE(client.ImapAppendOnline(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                             Folder(u"Work.ctx"_s), 0, second, 1, 2));
    }
    ExpectPlayed(server);
}

// The search text goes into the command as the caller wrote it, so the caller does the quoting.
// The mailbox is selected before the search and closed after it.
TEST_F(ImapFolderOperations, UidSearchGivesTheMatchingUids)
{
    Script script;
    script.LogOn();
    Delimiter(script, "A0002", "\"/\"")
        .C("A0003 SELECT \"INBOX\"\r\n")
        .S("* 3 EXISTS\r\nA0003 OK [READ-WRITE]\r\n")
        .C("A0004 UID SEARCH HEADER \"X-Korvi-MessageId\" \"<a@b>\"\r\n")
        .S("* SEARCH 4 17\r\nA0004 OK\r\n")
        .C("A0005 CLOSE\r\n")
        .S("A0005 OK\r\n")
        .C("A0006 LOGOUT\r\n")
        .S("A0006 OK\r\n");
    FakeImapServer server(script);
    {
        CImapManeger client;
        QByteArray result;
        EXPECT_TRUE(client.ImapUidSearchOnline(&job_, kFolderServerHost, server.Port(), u"taro"_s, u"secret"_s,
                                               Folder(u"受信.ctx"_s), "HEADER \"X-Korvi-MessageId\" \"<a@b>\"",
                                               result));
        // The result is the text behind "* SEARCH" as sent, with the UIDs separated by blanks.
        EXPECT_EQ(result, "4 17");
    }
    ExpectPlayed(server);
    EXPECT_TRUE(shown_.Statuses().contains(u"検索中 ..."_s));
}

}  // namespace
